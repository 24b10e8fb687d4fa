// How fast the page is against the Linux runner, in the same run of the same machine:
//   - a check of a 65,535-row recording, from the click on Next to the report, against the
//     runner's whole process on the same file (target: at most 3 times);
//   - detectability's default run (50,000 trials per duration) on the real export, from the
//     click to the report, against the runner's whole process (target: at most 3 times).
// Prints the figures; the verdicts are for reading, not a test.
//   NODE_PATH=build/web-npm/node_modules node bench/web/page_speed.js
'use strict';

const path = require('node:path');
const puppeteer = require('puppeteer-core');
const support = require('../../tests/web/support.js');

function nativeSeconds(command, options, file, repeats) {
  let best = Infinity;
  for (let at = 0; at < repeats; ++at) {
    const started = process.hrtime.bigint();
    support.runNative(command, options, file);
    best = Math.min(best, Number(process.hrtime.bigint() - started) / 1e9);
  }
  return best;
}

async function pageSeconds(page, check, file, parameter, settings, repeats) {
  let best = Infinity;
  for (let at = 0; at < repeats; ++at) {
    await page.reload();
    await page.waitForFunction(() => !document.getElementById('run').disabled);
    await page.$eval('#check', (list, value) => {
      list.value = value;
      list.dispatchEvent(new Event('change'));
    }, check);
    await (await page.$('#file')).uploadFile(file);
    await page.waitForFunction(() => !document.getElementById('run').disabled &&
        document.getElementById('file-name').textContent !== '');
    await page.$eval('#parameter', (input, value) => { input.value = value; }, parameter);
    for (const [id, value] of Object.entries(settings)) {
      await page.$eval(`#${id}`, (input, typed) => { input.value = typed; }, value);
    }
    const started = process.hrtime.bigint();
    await page.click('#run');
    await page.waitForFunction(() => document.getElementById('report').textContent !== '',
        {timeout: 600000, polling: 10});
    best = Math.min(best, Number(process.hrtime.bigint() - started) / 1e9);
  }
  return best;
}

function line(label, page, native) {
  const ratio = page / native;
  console.log(`${label.padEnd(44)} page ${page.toFixed(3)} s  runner ${native.toFixed(3)} s  ` +
      `ratio ${ratio.toFixed(2)}  ${ratio <= 3 ? 'within 3x' : 'BEYOND 3x'}`);
}

(async () => {
  const browser = await puppeteer.launch({executablePath: support.paths.chromium, headless: true,
    args: ['--no-sandbox']});
  const page = await browser.newPage();
  await page.goto(`file://${path.join(support.paths.web, 'index.html')}`);
  const comma = ['--thousands-separator', ','];
  for (const [check, name, parameter, options] of [
    ['occulted-signal', 'cos.csv', '0.8', ['--mag-drop', '0.8']],
    ['timestamps', 'cts.csv', '40', ['--exposure', '40']],
    ['acquisition-delay', 'aqd.csv', '3', ['--leds', '3']],
  ]) {
    const file = support.generated(65535, name);
    await page.evaluate(() => localStorage.clear());
    line(`${check}, 65,535 rows`, await pageSeconds(page, check, file, parameter, {}, 3),
        nativeSeconds(check, [...options, ...comma], file, 3));
  }
  line('detectability, default run (real export)',
      await pageSeconds(page, 'detectability', support.paths.realExport, '0.8',
          {duration: '1.2'}, 1),
      nativeSeconds('detectability', ['--mag-drop', '0.8', '--duration', '1.2', ...comma],
          support.paths.realExport, 1));
  await browser.close();
  support.removeGenerated();
})();
