// What the page's and the module's tests share: where things are (scripts/build-web.sh --test sets
// them), the Linux runner run on a copy of a recording in a folder of its own, generated
// recordings, and the comparison of what the two wrote with the folders they name set aside.
'use strict';

const {spawnSync} = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const repo = path.resolve(__dirname, '..', '..');
const paths = {
  web: process.env.NOCTURO_WEB_DIR || path.join(repo, 'build', 'web'),
  nodeModule: process.env.NOCTURO_NODE_MODULE ||
      path.join(repo, 'build', 'web-core', 'module', 'nocturo-core-node.js'),
  cli: process.env.NOCTURO_CLI || path.join(repo, 'build', 'release', 'bin', 'nocturo-cli'),
  benchFiles: process.env.NOCTURO_BENCH_FILES ||
      path.join(repo, 'build', 'release', 'bench', 'nocturo_bench_files'),
  chromium: process.env.NOCTURO_CHROMIUM || '/usr/bin/chromium',
  realExport: path.join(repo, 'tests', 'data',
      '20251204_75975_2000_CD121_UCAC4_412_136414-Camilleri.csv'),
  pyMovie: path.join(repo, 'tests', 'pymovie', 'data', 'three-apertures.csv'),
};

const kCumulativeName = '_CheckOccultSignal_Results.csv';
const kSideFileName = 'Contenu_tSmB.txt';

function temporaryFolder() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'nocturo-web-'));
}

// The folder a text names, as "<folder>/": the runner's temporary one or the module's /data.
function withoutFolder(text, folder) {
  return text.split(`${folder}/`).join('<folder>/');
}

// A results file's bytes with the folder it names set aside (an acquisition-delay file names its
// input), every other byte as it is.
function bytesWithoutFolder(bytes, folder) {
  return bytes && Buffer.from(withoutFolder(Buffer.from(bytes).toString('latin1'), folder), 'latin1');
}

// The runner on a copy of File under its own name in a new folder, after Before (the folder)
// has put there what it wants (an earlier cumulative file). Its report (standard output less
// the line break after the report), its boxes (standard error), its exit status and the results
// file it wrote, with its name.
function runNative(command, options, file, before) {
  const folder = temporaryFolder();
  const name = path.basename(file);
  fs.copyFileSync(file, path.join(folder, name));
  if (before) before(folder);
  const earlier = new Map(fs.readdirSync(folder).map((entry) =>
    [entry, fs.readFileSync(path.join(folder, entry))]));
  const run = spawnSync(paths.cli, [command, ...options, name], {cwd: folder});
  const written = fs.readdirSync(folder).filter((entry) => entry !== kSideFileName &&
      (!earlier.has(entry) || !earlier.get(entry).equals(fs.readFileSync(path.join(folder, entry)))));
  const resultsName = written.length === 1 ? written[0] : null;
  const result = {
    status: run.status,
    report: withoutFolder(run.stdout.toString('utf8').replace(/\n$/, ''), folder),
    err: withoutFolder(run.stderr.toString('utf8'), folder),
    resultsName,
    results: resultsName ? bytesWithoutFolder(fs.readFileSync(path.join(folder, resultsName)), folder)
                         : null,
  };
  fs.rmSync(folder, {recursive: true, force: true});
  return result;
}

// The boxes of a run as the runner writes them on standard error: caption and text, a line each.
function boxesAsRunnerWrites(boxes) {
  return boxes.map((box) => (box.caption ? `${box.caption}\n` : '') + `${box.text}\n`).join('');
}

// Recordings of Rows data rows from the benchmarks' generator: cos.csv (four clean objects),
// cts.csv (frames 40 ms apart, with irregularities) and aqd.csv (three clean LEDs).
const generatedFolders = new Map();
function generated(rows, name) {
  if (!generatedFolders.has(rows)) {
    const folder = temporaryFolder();
    const made = spawnSync(paths.benchFiles, ['write', folder, String(rows)]);
    if (made.status !== 0) throw new Error(`${paths.benchFiles} failed: ${made.stderr}`);
    generatedFolders.set(rows, folder);
  }
  return path.join(generatedFolders.get(rows), name);
}

function removeGenerated() {
  for (const folder of generatedFolders.values()) fs.rmSync(folder, {recursive: true, force: true});
  generatedFolders.clear();
}

module.exports = {
  paths, kCumulativeName, temporaryFolder, withoutFolder, bytesWithoutFolder, runNative, boxesAsRunnerWrites,
  generated, removeGenerated,
};
