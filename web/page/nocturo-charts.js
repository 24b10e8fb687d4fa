// The charts of a run, drawn with uPlot: one plot per panel of the chart the module describes
// (web/bindings/web_charts.h), its levels drawn across it as dashed lines. Drag across a plot to
// zoom along its x axis, double-click to see the whole again; the legend gives the values under
// the pointer; each plot is saved as PNG by its own button.
'use strict';

const NocturoCharts = (() => {
  const kColours = ['#1f5fa8', '#c0392b', '#e08e0b', '#2e8b57', '#7d3c98', '#555555'];
  const kLevelColours = ['#444444', '#d35400', '#b03a2e', '#117a65', '#6c3483'];
  let plots = [];

  function valuesOf(series) {
    const values = new Array(series.length);
    for (let i = 0; i < series.length; ++i) values[i] = Number.isNaN(series[i]) ? null : series[i];
    return values;
  }

  // The y range takes in the levels, which a flat light curve may lie far from.
  function rangeWith(levels) {
    return (plot, min, max) => {
      for (const level of levels) {
        min = min === null ? level.value : Math.min(min, level.value);
        max = max === null ? level.value : Math.max(max, level.value);
      }
      if (min === null) return [0, 1];
      const pad = (max - min) * 0.05 || Math.abs(max) * 0.05 || 1;
      return [min - pad, max + pad];
    };
  }

  function drawLevels(levels) {
    return (plot) => {
      const context = plot.ctx;
      const {left, top, width, height} = plot.bbox;
      context.save();
      context.beginPath();
      context.rect(left, top, width, height);
      context.clip();
      context.font = `${Math.round(12 * devicePixelRatio)}px sans-serif`;
      context.textAlign = 'right';
      levels.forEach((level, index) => {
        const y = Math.round(plot.valToPos(level.value, 'y', true));
        context.strokeStyle = context.fillStyle = kLevelColours[index % kLevelColours.length];
        context.setLineDash([6 * devicePixelRatio, 4 * devicePixelRatio]);
        context.lineWidth = devicePixelRatio;
        context.beginPath();
        context.moveTo(left, y);
        context.lineTo(left + width, y);
        context.stroke();
        context.fillText(level.label, left + width - 4, y - 4);
      });
      context.restore();
    };
  }

  function optionsOf(panel, width) {
    const series = [{label: panel.x.label}];
    panel.series.forEach((line, index) => {
      const colour = kColours[index % kColours.length];
      series.push(line.points
          ? {label: line.label, stroke: colour, width: 0, paths: () => null,
            points: {show: true, size: 6, fill: colour, stroke: colour}}
          : {label: line.label, stroke: colour, width: 1, spanGaps: false,
            points: {show: false}});
    });
    return {
      width,
      height: 320,
      title: panel.title,
      series,
      scales: {x: {time: false}, y: {range: rangeWith(panel.levels)}},
      axes: [{label: panel.x.label}, {label: panel.y.label, size: 70}],
      cursor: {drag: {x: true, y: false}},
      hooks: {draw: [drawLevels(panel.levels)]},
    };
  }

  // The plot as a picture: its title above the canvas uPlot draws on.
  function savePng(plot, name) {
    const source = plot.ctx.canvas;
    const titleHeight = Math.round(28 * devicePixelRatio);
    const canvas = document.createElement('canvas');
    canvas.width = source.width;
    canvas.height = source.height + titleHeight;
    const context = canvas.getContext('2d');
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, canvas.width, canvas.height);
    context.fillStyle = '#000000';
    context.font = `bold ${Math.round(14 * devicePixelRatio)}px sans-serif`;
    context.textAlign = 'center';
    context.fillText(name, canvas.width / 2, titleHeight * 0.7);
    context.drawImage(source, 0, titleHeight);
    canvas.toBlob((blob) => {
      const link = document.createElement('a');
      link.href = URL.createObjectURL(blob);
      link.download = name.replace(/[\\/:*?"<>|]/g, '_') + '.png';
      document.body.appendChild(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }, 'image/png');
  }

  return {
    clear(container) {
      for (const plot of plots) plot.destroy();
      plots = [];
      container.replaceChildren();
    },

    draw(container, chart, series) {
      this.clear(container);
      const heading = document.createElement('h2');
      heading.textContent = chart.title;
      container.appendChild(heading);
      const width = Math.max(480, container.clientWidth - 8);
      chart.panels.forEach((panel, index) => {
        const box = document.createElement('div');
        box.className = 'panel';
        container.appendChild(box);
        const data = [Array.from(series[panel.x.series])];
        for (const line of panel.series) data.push(valuesOf(series[line.series]));
        const plot = new uPlot(optionsOf(panel, width), data, box);
        const save = document.createElement('button');
        save.type = 'button';
        save.className = 'save-png';
        save.id = `chart-png-${index}`;
        save.textContent = 'Save as PNG';
        save.addEventListener('click', () => savePng(plot, `${chart.title} – ${panel.title}`));
        box.appendChild(save);
        plots.push(plot);
      });
    },
  };
})();
