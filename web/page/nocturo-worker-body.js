// The page's worker: it holds the WebAssembly module (createNocturoModule, defined just before
// this by the module's own script) and runs the header scans and the runs the page asks for, so
// that the page stays responsive. The recording and every file a run writes live in the module's
// memory file system, in one folder, for one request at a time.
'use strict';

const kFolder = '/data';
const kCumulativeName = '_CheckOccultSignal_Results.csv';
let Module = null;
let requestId = 0;

function call(name, request) {
  return JSON.parse(Module.ccall(name, 'string', ['string'], [JSON.stringify(request)]));
}

// The folder as a request finds it: the recording alone, and the cumulative results as the
// page keeps them.
function prepareFolder(name, bytes, cumulative) {
  const FS = Module.FS;
  for (const entry of FS.readdir(kFolder)) {
    if (entry !== '.' && entry !== '..') FS.unlink(kFolder + '/' + entry);
  }
  if (bytes) FS.writeFile(kFolder + '/' + name, new Uint8Array(bytes));
  if (cumulative) FS.writeFile(kFolder + '/' + kCumulativeName, new Uint8Array(cumulative));
  return kFolder + '/' + name;
}

function readIfThere(path) {
  try {
    return Module.FS.readFile(path);
  } catch (error) {
    return null;
  }
}

function seriesOf(answer) {
  const series = [];
  if (!answer.chart) return series;
  const count = Math.max(-1, ...answer.chart.panels.flatMap(
      (panel) => [panel.x.series, ...panel.series.map((s) => s.series)]));
  for (let index = 0; index <= count; ++index) {
    const pointer = Module._nocturo_series_data(index);
    const size = Module._nocturo_series_size(index);
    series.push(new Float64Array(Module.HEAPF64.buffer, pointer, size).slice());
  }
  return series;
}

function scan(message) {
  const path = prepareFolder(message.name, message.bytes, null);
  const answer = call('nocturo_scan', {file: path, size: message.size});
  prepareFolder(message.name, null, null);
  postMessage({type: 'scanned', id: message.id, answer});
}

function run(message) {
  requestId = message.id;
  const path = prepareFolder(message.name, message.bytes, message.cumulative);
  const request = Object.assign({}, message.request, {file: path});
  const answer = call('nocturo_run', request);
  const results = answer.resultsFile ? readIfThere(answer.resultsFile) : null;
  const cumulative = readIfThere(kFolder + '/' + kCumulativeName);
  const series = seriesOf(answer);
  prepareFolder(message.name, null, null);
  const transfer = series.map((values) => values.buffer);
  if (results) transfer.push(results.buffer);
  if (cumulative) transfer.push(cumulative.buffer);
  postMessage({type: 'done', id: message.id, answer, results, cumulative, series}, transfer);
}

self.onmessage = (event) => {
  const message = event.data;
  try {
    if (message.type === 'scan') scan(message);
    else if (message.type === 'run') run(message);
  } catch (error) {
    postMessage({type: 'failed', id: message.id, text: String(error && error.message || error)});
  }
};

// A recording of three LEDs lit 100 ms at every whole second, for the warm-up below.
function warmUpRecording(rows) {
  const lines = [
    'Tangra v3.7.0.5', 'Measurments of 3 objects', 'warm-up.adv',
    'Asteroidal Video (ADV2.16), Time: Timestamp Saving During Recording', '', '',
    'Reversed Gamma, Colour, Measured Band, Integration, Digital Filter, Signal Method, ' +
      'Background Method, Instrumental Delay Corrections, Camera, AAV Integration, First Frame, ' +
      'Last Frame, Reversed Camera Response, Video File Format, Acquisition Delay (ms)',
    `1.00,no,Red,no,NoFilter,AperturePhotometry,AverageBackground,Not Required,camera,,0,${rows - 1},,ADV,8.0`,
    '', 'Object, Type, Aperture, Tolerance, FWHM, Measured, StartingX, StartingY, Fixed',
    '1,OccultedStar,3.09,4.78,2.33,yes,141.7,100.0,no',
    '2,GuidingStar,3.09,,2.32,yes,105.9,300.0,no',
    '3,GuidingStar,3.09,,2.37,yes,165.0,500.0,no', '', '',
    'FrameNo,Time (UT),Signal (1), Background (1),Signal (2), Background (2),Signal (3), Background (3)',
  ];
  const two = (value) => String(value).padStart(2, '0');
  for (let row = 0; row < rows; ++row) {
    const ms = 8 * 3600000 + row * 40 + (row % 7 === 3 ? 1 : 0);
    const time = `${two(Math.floor(ms / 3600000))}:${two(Math.floor(ms / 60000) % 60)}:` +
      `${two(Math.floor(ms / 1000) % 60)}.${String(ms % 1000).padStart(3, '0')}`;
    const fields = [row, `[${time}]`];
    for (let led = 0; led < 3; ++led) {
      const lit = (ms - 8 - 4 * led) % 1000 < 100;
      fields.push((lit ? 9000 : 2000) + ((row * 37 + led * 11) % 97), 1000 + (row * 13) % 29);
    }
    lines.push(fields.join(','));
  }
  return new TextEncoder().encode(lines.join('\r\n') + '\r\n');
}

// The first run of freshly compiled WebAssembly goes at the speed of the browser's quick first
// compilation, several times slower than what it compiles once a function has run a while: a
// run of each check on a small recording brings the first real run up to speed. Its files go.
function warmUp() {
  const bytes = warmUpRecording(4000);
  for (const request of [
    {check: 'occulted-signal', parameter: '0.8'}, {check: 'timestamps', parameter: '40'},
    {check: 'acquisition-delay', parameter: '3'},
    {check: 'detectability', parameter: '0.8', detectability: {duration: '0.4', trials: '400'}},
  ]) {
    const path = prepareFolder('warm-up.csv', bytes, null);
    call('nocturo_run', Object.assign({file: path, separator: ','}, request));
  }
  prepareFolder('warm-up.csv', null, null);
}

createNocturoModule({
  onProgress: (share) => postMessage({type: 'progress', id: requestId, share}),
  print: () => {},
  printErr: () => {},
}).then((instance) => {
  Module = instance;
  Module.FS.mkdir(kFolder);
  try {
    warmUp();
  } catch (error) {
    // Only slower: the page works without it.
  }
  postMessage({type: 'ready', info: JSON.parse(Module.ccall('nocturo_info', 'string', [], []))});
}, (error) => {
  postMessage({type: 'failed', id: 0, text: String(error && error.message || error)});
});
