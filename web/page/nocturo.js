// The page: the window's steps in a browser. Pick the check, choose the recording (its header is
// scanned at once, a PyMovie file's apertures offered), type the parameter, click Next; the run
// goes to the worker (nocturo-worker-body.js), the report, the results file, the boxes the window
// would have shown and the chart come back.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const kLedItems = {'1 LED Signal': '1', '3 LED Signal': '3', '1': '1', '3': '3'};
  const kSettingFields = {
    '--duration': 'duration', '--baseline': 'baseline', '--false-alarm': 'false-alarm',
    '--trials': 'trials', '--seed': 'seed',
  };

  let info = null;
  let moduleReady = false;
  let worker = null;
  let workerUrl = null;
  let markReady = null;
  let ready = new Promise((resolve) => { markReady = resolve; });
  let nextId = 0;
  const pending = new Map();
  let recording = null;  // {name, size, bytes, scan}
  let running = false;
  let choosing = false;  // a chosen file is being read and scanned
  let ledCount = '1';    // the LED count of the last run, kept when the list's text is another
  const typed = {number: '', led: '1 LED Signal'};
  const urls = {results: null, cumulative: null};

  // ---- The worker ----

  function startWorker() {
    if (!workerUrl) {
      const source = `(${nocturoWorkerMain.toString()})();`;
      workerUrl = URL.createObjectURL(new Blob([source], {type: 'text/javascript'}));
    }
    worker = new Worker(workerUrl);
    worker.onmessage = onWorkerMessage;
    worker.onerror = (event) => {
      event.preventDefault();
      restartWorker(`The page's worker stopped: ${event.message || 'unknown error'}`);
    };
  }

  // A run that is cancelled or that broke the module: a new worker, a new module.
  function restartWorker(failure) {
    worker.terminate();
    moduleReady = false;
    for (const waiting of pending.values()) waiting.reject({cancelled: !failure, failure});
    pending.clear();
    ready = new Promise((resolve) => { markReady = resolve; });
    updateControls();
    startWorker();
  }

  function onWorkerMessage(event) {
    const message = event.data;
    if (message.type === 'ready') {
      info = message.info;
      moduleReady = true;
      showInfo();
      markReady();
      updateControls();
      return;
    }
    if (message.type === 'progress') {
      $('progress').value = Math.round(message.share * 1000);
      return;
    }
    const waiting = pending.get(message.id);
    if (message.type === 'failed') {
      if (waiting) pending.delete(message.id);
      // The module may be broken (out of memory): the next request gets a fresh one.
      restartWorker(message.text);
      if (waiting) waiting.reject({failure: message.text});
      else showBoxes([{caption: 'Error', text: message.text, icon: 'error'}]);
      return;
    }
    if (waiting) {
      pending.delete(message.id);
      updateControls();
      waiting.resolve(message);
    }
  }

  async function ask(message) {
    await ready;
    const id = ++nextId;
    return new Promise((resolve, reject) => {
      pending.set(id, {resolve, reject});
      updateControls();
      worker.postMessage(Object.assign({id}, message));
    });
  }

  // ---- What the page shows ----

  function showInfo() {
    $('version').textContent = info.version;
    $('false-alarm').value ||= info.detectability.falseAlarm;
    $('trials').value ||= info.detectability.trials;
    $('seed').value ||= info.detectability.seed;
    showCheck();
  }

  function checkInfo() {
    return info && info.checks.find((check) => check.command === $('check').value);
  }

  function updateControls() {
    $('run').disabled = !moduleReady || pending.size > 0 || running || choosing;
    $('status').textContent = moduleReady ? '' : 'Loading…';
  }

  function showBoxes(boxes) {
    const area = $('error');
    for (const box of boxes) {
      const entry = document.createElement('div');
      entry.className = `box ${box.icon}`;
      if (box.caption) {
        const caption = document.createElement('strong');
        caption.textContent = box.caption;
        entry.appendChild(caption);
      }
      const text = document.createElement('div');
      text.className = 'text';
      text.textContent = box.text;
      entry.appendChild(text);
      area.appendChild(entry);
    }
  }

  function clearOutput() {
    $('error').replaceChildren();
    $('report').textContent = '';
    $('warnings').textContent = '';
    $('results').hidden = true;
    $('offer-detectability').hidden = true;
    NocturoCharts.clear($('chart'));
  }

  function offerDownload(link, key, bytes, name) {
    if (urls[key]) URL.revokeObjectURL(urls[key]);
    urls[key] = URL.createObjectURL(new Blob([bytes], {type: 'text/csv'}));
    link.href = urls[key];
    link.download = name;
    link.hidden = false;
  }

  function showCumulative() {
    const bytes = NocturoStorage.load();
    const lines = bytes ? new TextDecoder().decode(bytes).split('\r\n').length - 1 : 0;
    $('cumulative-state').textContent = bytes
        ? `_CheckOccultSignal_Results.csv: ${lines} line${lines === 1 ? '' : 's'}`
        : 'No results yet.';
    $('cumulative-clear').hidden = !bytes;
    if (bytes) {
      offerDownload($('cumulative-download'), 'cumulative', bytes, '_CheckOccultSignal_Results.csv');
    } else {
      $('cumulative-download').hidden = true;
    }
  }

  // ---- The check, its parameter and the apertures ----

  function isLedCount() {
    return $('check').value === 'acquisition-delay';
  }

  function showCheck() {
    const check = checkInfo();
    const parameter = $('parameter');
    const wasLed = parameter.getAttribute('list') === 'led-items';
    if (wasLed !== isLedCount()) {
      typed[wasLed ? 'led' : 'number'] = parameter.value;
      parameter.value = typed[isLedCount() ? 'led' : 'number'];
    }
    if (isLedCount()) parameter.setAttribute('list', 'led-items');
    else parameter.removeAttribute('list');
    if (check) $('prompt').textContent = check.prompt;
    $('det-settings').hidden = $('check').value !== 'detectability';
    showApertures();
  }

  function ledCountOf(text) {
    return kLedItems[text.trim()];
  }

  // The roles the run gives its objects; a file with no more apertures than those leaves
  // nothing to choose.
  function shownRoles() {
    const check = checkInfo();
    if (!check || !recording || !recording.scan.pymovie) return [];
    const leds = isLedCount() ? (ledCountOf($('parameter').value) || ledCount) : '1';
    const roles = check.roles[leds] || [];
    return recording.scan.apertures.length > roles.length ? roles : [];
  }

  function showApertures() {
    const roles = shownRoles();
    $('apertures').hidden = roles.length === 0;
    ['aperture', 'aperture2', 'aperture3'].forEach((id, index) => {
      const list = $(id);
      const label = $(`${id}-label`);
      list.hidden = label.hidden = index >= roles.length;
      if (index >= roles.length) return;
      label.textContent = roles[index] + (roles.length === 1 ? ' aperture' : '');
      list.replaceChildren(...recording.scan.apertures.map((aperture, at) =>
        new Option(aperture.name + (aperture.white ? ' (white)' : ''), String(at))));
      list.selectedIndex = index;
    });
  }

  // Untouched, the lists give the run the apertures in their order: no names asked for.
  function requestedNames() {
    const roles = shownRoles();
    const chosen = ['aperture', 'aperture2', 'aperture3'].slice(0, roles.length)
        .map((id) => $(id).selectedIndex);
    if (chosen.every((index, object) => index === object)) return [];
    return chosen.map((index) => recording.scan.apertures[index].name);
  }

  function parameterText() {
    if (!isLedCount()) return $('parameter').value;
    const leds = ledCountOf($('parameter').value);
    if (leds) ledCount = leds;
    return ledCount;
  }

  function detectabilitySettings() {
    const settings = {};
    for (const [name, id] of
      [['duration', 'duration'], ['baseline', 'baseline'], ['falseAlarm', 'false-alarm'],
        ['trials', 'trials'], ['seed', 'seed']]) {
      settings[name] = $(id).value;
    }
    return settings;
  }

  // ---- Choosing the recording ----

  function forgetRecording(keepChoice) {
    recording = null;
    if (!keepChoice) $('file').value = '';
    $('file-name').textContent = '';
    showApertures();
  }

  async function chooseFile(file) {
    clearOutput();
    forgetRecording(true);
    if (!file) return;
    $('file-name').textContent = file.name;
    choosing = true;
    updateControls();
    try {
      const tooLarge = info !== null && file.size > info.maxFileBytes;
      const bytes = tooLarge ? null : await file.arrayBuffer();
      const reply = await ask({type: 'scan', name: file.name, size: file.size, bytes});
      const scan = reply.answer;
      if (scan.failure || !scan.recognised) {
        showBoxes(scan.failure ? [{caption: 'Error', text: scan.failure, icon: 'error'}]
                               : scan.messages);
        forgetRecording();
        return;
      }
      recording = {name: file.name, size: file.size, bytes, scan};
      showApertures();
      $('parameter').focus();
    } catch (error) {
      forgetRecording();
      if (error.cancelled) return;
      showBoxes([{caption: 'Error', text: error.failure || String(error.message || error),
        icon: 'error'}]);
    } finally {
      choosing = false;
      updateControls();
    }
  }

  // ---- Running ----

  function showBusy(on) {
    running = on;
    $('busy').hidden = !on;
    $('progress').value = 0;
    if (!on) {
      updateControls();
      return;
    }
    const detectability = $('check').value === 'detectability';
    const trials = $('trials').value.trim() || info.detectability.trials;
    $('progress-text').textContent = detectability
        ? `Simulating ${trials} trials per duration on ${recording.name}…`
        : `Checking ${recording.name}…`;
    if (!detectability) $('progress').removeAttribute('value');
    updateControls();
  }

  function showSettingRefusal(setting) {
    const id = kSettingFields[setting.name] || 'duration';
    showBoxes([{caption: 'Detectability', icon: 'warning',
      text: `${$(`${id}-label`).textContent} takes ${setting.expected}`}]);
    $(id).focus();
    $(id).select();
  }

  function showDone(check, reply) {
    const answer = reply.answer;
    if (answer.setting) {
      showSettingRefusal(answer.setting);
      return;
    }
    showBoxes(answer.messages || []);
    if (answer.parameterRefused) {
      $('parameter').value = '';
      $('parameter').focus();
    }
    if (reply.cumulative && check === 'occulted-signal') {
      if (!NocturoStorage.save(reply.cumulative)) {
        showBoxes([{caption: 'Warning', icon: 'warning', text:
          'The browser keeps no storage for this page: the cumulative results last until it closes.'}]);
      }
      showCumulative();
    }
    if (typeof answer.report === 'string') {
      $('report').textContent = answer.report;
      $('warnings').textContent = (answer.warnings || []).join(' ');
      if (reply.results) {
        const name = answer.resultsFile.slice(answer.resultsFile.lastIndexOf('/') + 1);
        offerDownload($('results'), 'results', reply.results, name);
        $('results').textContent = `Results file: ${name}`;
      }
      $('offer-detectability').hidden = check !== 'occulted-signal';
      // The report first: a chart of a long recording takes a moment to draw.
      if (answer.chart) setTimeout(() => NocturoCharts.draw($('chart'), answer.chart, reply.series));
    }
    // The window closes after these boxes: here the analysis of the file ends.
    if (answer.ended || answer.outcome === 'unknown-format') forgetRecording();
  }

  async function runClicked() {
    clearOutput();
    if (!recording) {
      showBoxes([info.noFile]);
      return;
    }
    const check = $('check').value;
    const request = {check, parameter: parameterText(), separator: $('separator').value,
      objects: requestedNames(), detectability: detectabilitySettings()};
    showBusy(true);
    try {
      const reply = await ask({type: 'run', name: recording.name, bytes: recording.bytes,
        request, cumulative: NocturoStorage.load()});
      showBusy(false);
      showDone(check, reply);
    } catch (error) {
      showBusy(false);
      if (!error.cancelled) {
        showBoxes([{caption: 'Error', text: error.failure || String(error), icon: 'error'}]);
      }
    }
  }

  // ---- Start ----

  function browserSeparator() {
    const parts = new Intl.NumberFormat(navigator.language).formatToParts(1234567.5);
    const group = parts.find((part) => part.type === 'group');
    return group ? group.value : '';
  }

  $('separator').value = browserSeparator();
  $('check').addEventListener('change', showCheck);
  $('parameter').addEventListener('input', () => { if (isLedCount()) showApertures(); });
  $('parameter').addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && !$('run').disabled) $('run').click();
  });
  $('file').addEventListener('change', () => chooseFile($('file').files[0]));
  $('run').addEventListener('click', runClicked);
  $('cancel').addEventListener('click', () => restartWorker(null));
  $('offer-detectability').addEventListener('click', () => {
    $('check').value = 'detectability';
    showCheck();
    $('duration').focus();
  });
  $('cumulative-clear').addEventListener('click', () => {
    if (!confirm('Clear the cumulative results of Check Occulted Signal kept in this browser?')) return;
    NocturoStorage.clear();
    showCumulative();
  });
  const drop = $('drop');
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    if (event.dataTransfer.files.length > 0) chooseFile(event.dataTransfer.files[0]);
  });
  // A file dropped beside the zone is not opened by the browser in the page's place.
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => event.preventDefault());
  showCumulative();
  startWorker();
})();
