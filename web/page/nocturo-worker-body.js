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

createNocturoModule({
  onProgress: (share) => postMessage({type: 'progress', id: requestId, share}),
  print: () => {},
  printErr: () => {},
}).then((instance) => {
  Module = instance;
  Module.FS.mkdir(kFolder);
  postMessage({type: 'ready', info: JSON.parse(Module.ccall('nocturo_info', 'string', [], []))});
}, (error) => {
  postMessage({type: 'failed', id: 0, text: String(error && error.message || error)});
});
