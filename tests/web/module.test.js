// The WebAssembly module under Node, called as the page's worker calls it: the recording in its
// memory file system, a JSON request, a JSON answer. Its reports, results files and boxes against
// the Linux runner's on the same recordings.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {describe, it, before, after} = require('node:test');
const support = require('./support.js');

const kFolder = '/data';
let Module = null;

function call(name, request) {
  return JSON.parse(Module.ccall(name, 'string', ['string'], [JSON.stringify(request)]));
}

function emptyFolder() {
  for (const entry of Module.FS.readdir(kFolder)) {
    if (entry !== '.' && entry !== '..') Module.FS.unlink(`${kFolder}/${entry}`);
  }
}

// One run on a copy of File, as the worker makes it: the answer, the results file's name and
// bytes, and the report and boxes with the folder set aside.
function runModule(request, file, cumulative) {
  emptyFolder();
  const name = path.basename(file);
  Module.FS.writeFile(`${kFolder}/${name}`, fs.readFileSync(file));
  if (cumulative) Module.FS.writeFile(`${kFolder}/${support.kCumulativeName}`, cumulative);
  const answer = call('nocturo_run', Object.assign({file: `${kFolder}/${name}`}, request));
  const results = answer.resultsFile
      ? support.bytesWithoutFolder(Module.FS.readFile(answer.resultsFile), kFolder) : null;
  return {
    answer,
    report: answer.report === undefined ? '' : support.withoutFolder(answer.report, kFolder),
    err: support.withoutFolder(support.boxesAsRunnerWrites(answer.messages || []), kFolder),
    resultsName: answer.resultsFile ? path.basename(answer.resultsFile) : null,
    results,
  };
}

function expectSameAsRunner(module, native) {
  assert.equal(module.report, native.report);
  assert.equal(module.err, native.err);
  assert.equal(module.resultsName, native.resultsName);
  assert.deepEqual(module.results, native.results);
}

describe('the WebAssembly module', () => {
  before(async () => {
    const create = require(support.paths.nodeModule);
    Module = await create({print: () => {}, printErr: () => {}});
    Module.FS.mkdir(kFolder);
  });
  after(() => support.removeGenerated());

  it('describes the checks as the window and the runner know them', () => {
    const info = JSON.parse(Module.ccall('nocturo_info', 'string', [], []));
    const version = fs.readFileSync(path.join(__dirname, '..', '..', 'CMakeLists.txt'), 'utf8')
        .match(/^ {2}VERSION ([0-9.]+)$/m)[1];
    assert.equal(info.version, version);
    assert.deepEqual(info.checks.map((check) => [check.command, check.prompt]), [
      ['occulted-signal', 'Input predicted magnitude drop'],
      ['timestamps', 'Input duration of exposition in millisecondes'],
      ['acquisition-delay', 'Select LED Signal Number'],
      ['detectability', 'Input predicted magnitude drop'],
    ]);
    assert.deepEqual(info.checks[2].roles, {'1': ['LED 1'], '3': ['LED 1', 'LED 2', 'LED 3']});
  });

  // Each row: the recording, the runner's command and options, the module's request.
  const cases = [
    ['real export', () => support.paths.realExport, 'occulted-signal', ['--mag-drop', '0.8'],
      {parameter: '0.8', separator: ','}],
    ['real export, blank separator', () => support.paths.realExport, 'timestamps',
      ['--exposure', '60', '--thousands-separator', ' '], {parameter: '60', separator: ' '}],
    ['real export, refused by the delay check', () => support.paths.realExport,
      'acquisition-delay', ['--leds', '1'], {parameter: '1', separator: ','}],
    ['real export, three LEDs of too few signals', () => support.paths.realExport,
      'acquisition-delay', ['--leds', '3'], {parameter: '3', separator: ','}],
    ['real export, a refused drop', () => support.paths.realExport, 'occulted-signal',
      ['--mag-drop', '0,8'], {parameter: '0,8', separator: ','}],
    ['real export, a refused exposure', () => support.paths.realExport, 'timestamps',
      ['--exposure', '40.5'], {parameter: '40.5', separator: ','}],
    ['real export, detectability', () => support.paths.realExport, 'detectability',
      ['--mag-drop', '0.8', '--duration', '1.2', '--trials', '3000', '--baseline', '7-600,700-1383'],
      {parameter: '0.8', separator: ',',
        detectability: {duration: '1.2', trials: '3000', baseline: '7-600,700-1383'}}],
    ['PyMovie, apertures by name', () => support.paths.pyMovie, 'occulted-signal',
      ['--mag-drop', '1.5', '--objects', 'led2'], {parameter: '1.5', objects: ['led2']}],
    ['PyMovie, three LEDs', () => support.paths.pyMovie, 'acquisition-delay', ['--leds', '3'],
      {parameter: '3'}],
    ['generated, clean objects', () => support.generated(4000, 'cos.csv'), 'occulted-signal',
      ['--mag-drop', '0.5'], {parameter: '0.5', separator: ','}],
    ['generated, irregular frames', () => support.generated(4000, 'cts.csv'), 'timestamps',
      ['--exposure', '40'], {parameter: '40', separator: ','}],
    ['generated, three LEDs', () => support.generated(4000, 'aqd.csv'), 'acquisition-delay',
      ['--leds', '3'], {parameter: '3', separator: ','}],
  ];
  for (const [label, file, command, options, request] of cases) {
    it(`runs ${command} as the runner does: ${label}`, () => {
      const separator = request.separator === undefined ? [] : ['--thousands-separator', request.separator];
      const native = support.runNative(command, [...options, ...separator], file());
      const module = runModule(Object.assign({check: command}, request), file());
      expectSameAsRunner(module, native);
      assert.equal(module.answer.parameterRefused, native.status === 2 && native.report === '');
    });
  }

  it('adds its row to the cumulative file the page keeps, as the runner to the file beside', () => {
    const earlier = support.runNative('occulted-signal', ['--mag-drop', '0.8'], support.paths.pyMovie)
        .results;
    const native = support.runNative('occulted-signal', ['--mag-drop', '0.8'],
        support.paths.realExport, (folder) =>
          fs.writeFileSync(path.join(folder, support.kCumulativeName), earlier));
    const module = runModule({check: 'occulted-signal', parameter: '0.8'},
        support.paths.realExport, earlier);
    expectSameAsRunner(module, native);
    assert.equal(module.results.toString('utf8').split('\r\n').length, 4);
  });

  it('refuses a file of an unknown format, as the window does', () => {
    const folder = support.temporaryFolder();
    const file = path.join(folder, 'notes.csv');
    fs.writeFileSync(file, 'Not a light curve\r\n1,2,3\r\n');
    emptyFolder();
    Module.FS.writeFile('/data/notes.csv', fs.readFileSync(file));
    const scan = call('nocturo_scan', {file: '/data/notes.csv', size: 30});
    assert.equal(scan.recognised, false);
    assert.deepEqual(scan.messages.map((box) => box.caption), ['Unknown Format']);
    const module = runModule({check: 'timestamps', parameter: '40'}, file);
    assert.equal(module.answer.outcome, 'unknown-format');
    assert.equal(module.err, support.runNative('timestamps', ['--exposure', '40'], file).err);
    fs.rmSync(folder, {recursive: true, force: true});
  });

  it('refuses by its size a file larger than the core reads, as the core words it', () => {
    const scan = call('nocturo_scan', {file: '/data/huge.csv', size: 2 ** 31});
    assert.match(scan.failure,
        /^Cannot read the file "\/data\/huge\.csv": its 2147483648 bytes are far more than any light curve holds/);
  });

  it('scans a PyMovie file for its apertures', () => {
    emptyFolder();
    Module.FS.writeFile('/data/p.csv', fs.readFileSync(support.paths.pyMovie));
    const scan = call('nocturo_scan', {file: '/data/p.csv', size: 10});
    assert.equal(scan.recognised, true);
    assert.equal(scan.pymovie, true);
    assert.deepEqual(scan.apertures.map((aperture) => aperture.name), ['target', 'led1', 'led2']);
  });

  it('refuses a detectability setting by its name, and a separator that cannot be one', () => {
    const setting = runModule({check: 'detectability', parameter: '0.8',
      detectability: {duration: '1.2', trials: 'many'}}, support.paths.realExport);
    assert.equal(setting.answer.setting.name, '--trials');
    assert.equal(setting.results, null);
    const separator = runModule({check: 'occulted-signal', parameter: '0.8', separator: '5'},
        support.paths.realExport);
    assert.equal(separator.answer.outcome, 'failed');
    assert.match(separator.err, /^Error\nThe thousands separator takes one character/);
  });
});
