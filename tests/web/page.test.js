// The page in headless Chromium, opened from disk as a user opens it (no server, no special
// flags): choose files, run each check and detectability, and hold the report and the results
// file offered for download against what the Linux runner prints and writes for the same file.
'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {describe, it, before, after, beforeEach} = require('node:test');
const puppeteer = require('puppeteer-core');
const support = require('./support.js');

const kPageUrl = `file://${path.join(support.paths.web, 'index.html')}`;
let browser = null;
let page = null;

async function openPage(language) {
  if (page) await page.close();
  page = await browser.newPage();
  page.on('dialog', (dialog) => dialog.accept());
  if (language) {
    await page.evaluateOnNewDocument((tag) => {
      Object.defineProperty(navigator, 'language', {get: () => tag});
    }, language);
  }
  await page.goto(kPageUrl);
  await page.waitForFunction(() => !document.getElementById('run').disabled);
}

const text = (selector) => page.$eval(selector, (element) => element.textContent);

async function chooseFile(file) {
  const input = await page.$('#file');
  await input.uploadFile(file);
  await page.waitForFunction(() => !document.getElementById('run').disabled &&
      document.getElementById('file-name').textContent !== '');
}

async function setValue(selector, value) {
  await page.$eval(selector, (element, typed) => {
    element.value = typed;
    element.dispatchEvent(new Event(element.tagName === 'SELECT' ? 'change' : 'input'));
  }, value);
}

// Next, and the run's end: a report or a box.
async function run() {
  await page.click('#run');
  await page.waitForFunction(() => document.getElementById('busy').hidden &&
      !document.getElementById('run').disabled &&
      (document.getElementById('report').textContent !== '' ||
       document.getElementById('error').textContent !== ''), {timeout: 600000});
}

// The file a download link offers: its name and its bytes.
async function offered(selector) {
  const [name, bytes] = await page.$eval(selector, async (link) => {
    const response = await fetch(link.href);
    return [link.download, Array.from(new Uint8Array(await response.arrayBuffer()))];
  });
  return {name, bytes: Buffer.from(bytes)};
}

async function expectSameAsRunner(native) {
  assert.equal(support.withoutFolder(await text('#report'), '/data'), native.report);
  const results = await offered('#results');
  assert.equal(results.name, native.resultsName);
  assert.deepEqual(support.bytesWithoutFolder(results.bytes, '/data'), native.results);
}

describe('the page', () => {
  before(async () => {
    browser = await puppeteer.launch({executablePath: support.paths.chromium, headless: true,
      args: ['--no-sandbox', '--lang=en-US']});
  });
  after(async () => {
    await browser.close();
    support.removeGenerated();
  });
  beforeEach(async () => {
    await openPage();
    await page.evaluate(() => localStorage.clear());
  });

  it('holds every element a user works with in its static HTML, Next off until ready', () => {
    const html = fs.readFileSync(path.join(support.paths.web, 'index.html'), 'utf8');
    for (const id of ['file', 'check', 'parameter', 'duration', 'trials', 'aperture', 'run',
      'report', 'results', 'chart', 'error']) {
      assert.match(html, new RegExp(`id="${id}"`), id);
    }
    assert.match(html, /<button id="run" type="button" disabled>/);
    assert.deepEqual(html.match(/<option value="([a-z-]+)">/g).slice(0, 4), [
      '<option value="occulted-signal">', '<option value="timestamps">',
      '<option value="acquisition-delay">', '<option value="detectability">']);
  });

  const cases = [
    ['occulted-signal', 'the real export', () => support.paths.realExport, '0.8', ['--mag-drop', '0.8']],
    ['timestamps', 'the real export', () => support.paths.realExport, '60', ['--exposure', '60']],
    ['timestamps', 'a generated recording', () => support.generated(4000, 'cts.csv'), '40',
      ['--exposure', '40']],
    ['acquisition-delay', 'a generated recording', () => support.generated(4000, 'aqd.csv'),
      '3 LED Signal', ['--leds', '3']],
    ['occulted-signal', 'a generated recording', () => support.generated(4000, 'cos.csv'), '0.5',
      ['--mag-drop', '0.5']],
  ];
  for (const [check, label, file, parameter, options] of cases) {
    it(`runs ${check} on ${label} as the runner does`, async () => {
      await setValue('#check', check);
      await chooseFile(file());
      await setValue('#parameter', parameter);
      assert.equal(await page.$eval('#separator', (input) => input.value), ',');
      await run();
      assert.equal(await text('#error'), '');
      await expectSameAsRunner(support.runNative(check, [...options, '--thousands-separator', ','],
          file()));
      assert.ok(await page.$('#chart canvas'), 'a chart is drawn');
    });
  }

  it('reads the chosen aperture of a PyMovie file', async () => {
    await chooseFile(support.paths.pyMovie);
    assert.deepEqual(await page.$$eval('#aperture option', (items) => items.map((item) => item.text)),
        ['target', 'led1', 'led2']);
    await page.select('#aperture', '2');
    await setValue('#parameter', '1.5');
    await run();
    await expectSameAsRunner(support.runNative('occulted-signal',
        ['--mag-drop', '1.5', '--objects', 'led2', '--thousands-separator', ','], support.paths.pyMovie));
  });

  it('uses the thousands separator of the browser\'s language, and another typed beside it', async () => {
    await openPage('de-DE');
    assert.equal(await page.$eval('#separator', (input) => input.value), '.');
    await chooseFile(support.paths.realExport);
    await setValue('#parameter', '0.8');
    await run();
    await expectSameAsRunner(support.runNative('occulted-signal',
        ['--mag-drop', '0.8', '--thousands-separator', '.'], support.paths.realExport));
    await page.evaluate(() => localStorage.clear());
    await setValue('#separator', '\u00a0');
    await run();
    await expectSameAsRunner(support.runNative('occulted-signal',
        ['--mag-drop', '0.8', '--thousands-separator', '\u00a0'], support.paths.realExport));
  });

  it('offers detectability after an occulted-signal report and runs it in the worker', async () => {
    await chooseFile(support.paths.realExport);
    await setValue('#parameter', '0.8');
    await run();
    await page.click('#offer-detectability');
    assert.equal(await page.$eval('#check', (list) => list.value), 'detectability');
    assert.equal(await page.$eval('#det-settings', (set) => set.hidden), false);
    await setValue('#duration', '1.2');
    await setValue('#trials', '4000');
    await setValue('#baseline', '7-600,700-1383');
    await run();
    await expectSameAsRunner(support.runNative('detectability', ['--mag-drop', '0.8',
      '--duration', '1.2', '--trials', '4000', '--baseline', '7-600,700-1383',
      '--thousands-separator', ','], support.paths.realExport));
  });

  it('shows detectability\'s progress and cancels it, the page usable after', async () => {
    await setValue('#check', 'detectability');
    await chooseFile(support.paths.realExport);
    await setValue('#parameter', '0.8');
    await setValue('#duration', '1.2');
    await setValue('#trials', '500000');
    await page.click('#run');
    await page.waitForFunction(() => document.getElementById('progress').value > 0);
    assert.match(await text('#progress-text'), /^Simulating 500000 trials per duration on /);
    await page.click('#cancel');
    await page.waitForFunction(() => document.getElementById('busy').hidden &&
        !document.getElementById('run').disabled);
    assert.equal(await text('#report'), '');
    assert.equal(await text('#error'), '');
    await setValue('#check', 'timestamps');
    await setValue('#parameter', '60');
    await run();
    assert.match(await text('#report'), /^RESULTS/);
  });

  it('tells the errors in a visible message and stays usable', async () => {
    const folder = support.temporaryFolder();
    const unknown = path.join(folder, 'notes.csv');
    fs.writeFileSync(unknown, 'Not a light curve\r\n');
    await (await page.$('#file')).uploadFile(unknown);
    await page.waitForFunction(() => document.getElementById('error').textContent !== '');
    assert.match(await text('#error'), /^Unknown FormatUnaccepted file format\./);
    // Larger than the core reads: refused by its size, without reading it.
    const huge = path.join(folder, 'huge.csv');
    fs.closeSync(fs.openSync(huge, 'w'));
    fs.truncateSync(huge, 2 ** 30 + 1);
    await (await page.$('#file')).uploadFile(huge);
    await page.waitForFunction(() => /far more than any light curve/.test(
        document.getElementById('error').textContent));
    fs.rmSync(folder, {recursive: true, force: true});
    await page.click('#run');
    assert.match(await text('#error'), /ERROR: file not found or no csv file selected\./);
    await chooseFile(support.paths.realExport);
    await setValue('#parameter', '0,8');
    await run();
    assert.equal(await text('#error'), 'The value entered is not a valid decimal number.');
    assert.equal(await page.$eval('#parameter', (input) => input.value), '');
    assert.equal(await text('#report'), '');
    await setValue('#parameter', '0.8');
    await run();
    assert.match(await text('#report'), /Conclusion {9}: Meaningful/);
  });

  it('keeps the cumulative results across runs and visits, to download and to clear', async () => {
    for (const drop of ['0.8', '1.2']) {
      await chooseFile(support.paths.realExport);
      await setValue('#parameter', drop);
      await run();
    }
    const comma = ['--thousands-separator', ','];
    const first = support.runNative('occulted-signal', ['--mag-drop', '0.8', ...comma],
        support.paths.realExport).results;
    const native = support.runNative('occulted-signal', ['--mag-drop', '1.2', ...comma],
        support.paths.realExport,
        (folder) => fs.writeFileSync(path.join(folder, support.kCumulativeName), first));
    await openPage();
    assert.equal(await text('#cumulative-state'), '_CheckOccultSignal_Results.csv: 3 lines');
    const kept = await offered('#cumulative-download');
    assert.equal(kept.name, support.kCumulativeName);
    assert.deepEqual(kept.bytes, native.results);
    await page.click('#cumulative-clear');
    assert.equal(await text('#cumulative-state'), 'No results yet.');
    assert.equal(await page.evaluate(() => localStorage.length), 0);
  });

  it('takes a dropped file, and exports a chart as PNG', async () => {
    const bytes = Array.from(fs.readFileSync(support.paths.realExport));
    await page.evaluate((content) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(content)], 'dropped.csv'));
      document.getElementById('drop').dispatchEvent(
          new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
    }, bytes);
    await page.waitForFunction(() => document.getElementById('file-name').textContent === 'dropped.csv' &&
        !document.getElementById('run').disabled);
    await setValue('#check', 'timestamps');
    await setValue('#parameter', '60');
    await run();
    assert.match(await text('#report'), /dropped\.csv|RESULTS/);
    const folder = support.temporaryFolder();
    const session = await page.createCDPSession();
    await session.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: folder});
    await page.click('#chart-png-0');
    const deadline = Date.now() + 20000;
    let saved = [];
    while (saved.length === 0 && Date.now() < deadline) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      saved = fs.readdirSync(folder).filter((name) => name.endsWith('.png'));
    }
    assert.equal(saved.length, 1);
    assert.deepEqual(fs.readFileSync(path.join(folder, saved[0])).subarray(1, 4), Buffer.from('PNG'));
    fs.rmSync(folder, {recursive: true, force: true});
  });

  it('checks a 1,000,000-row recording, the page answering while the worker runs', async () => {
    const file = support.generated(1000000, 'cts.csv');
    await setValue('#check', 'timestamps');
    await chooseFile(file);
    await setValue('#parameter', '40');
    await page.click('#run');
    // A frozen page would answer only once the run is over, its progress hidden again.
    let answeredDuringRun = false;
    while (!(await page.$eval('#busy', (busy) => busy.hidden))) answeredDuringRun = true;
    assert.ok(answeredDuringRun, 'the page answered while the run was under way');
    await page.waitForFunction(() => document.getElementById('report').textContent !== '');
    await expectSameAsRunner(support.runNative('timestamps',
        ['--exposure', '40', '--thousands-separator', ','], file));
  });
});
