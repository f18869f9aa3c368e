'use strict';
// Time to first frame of the page against its floor (floor.html: the same
// form, button and 402 writes in plain HTML and JavaScript), in headless
// chromium, in pairs run back to back in turn; a ratio is the median of the
// pairs' ratios. Each load gets a fresh browser context: nothing cached.
//
// Usage: node FirstFrameBench.js --page DIR --writes NATIVE_FIGURE_WRITES [--pairs N]

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { Chromium } = require('../../tests/web/Chromium');
const { serve } = require('../../tests/web/StaticServer');

// Runs in each page before its own scripts: the time, from the start of the
// navigation, of the first frame that holds the captioned button and the canvas.
const Probe = `window.firstFrame = new Promise(resolve => {
  const look = now => {
    const button = document.querySelector('button');
    if (button && button.textContent === 'рисовать' && document.querySelector('canvas')) resolve(now);
    else requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
});`;

function options(argv) {
  const o = { pairs: 31 };
  for (let i = 0; i < argv.length; i += 2) o[argv[i].replace(/^--/, '')] = argv[i + 1];
  o.pairs = Number(o.pairs);
  if (!o.page || !o.writes) throw new Error('usage: FirstFrameBench.js --page DIR --writes NATIVE_FIGURE_WRITES [--pairs N]');
  return o;
}

// The floor with the native build's writes filled in, in a folder of its own.
function makeFloor(writesExecutable) {
  const writes = execFileSync(writesExecutable, { encoding: 'utf8' }).trim().split('\n')
    .map(line => { const [x, y, c] = line.split(' '); return `${x},${y},0x${c}`; }).join(',');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'parabola-floor-'));
  const html = fs.readFileSync(path.join(__dirname, 'floor.html'), 'utf8').replace('/*WRITES*/', writes);
  fs.writeFileSync(path.join(folder, 'index.html'), html);
  return folder;
}

async function firstFrame(browser, url) {
  const page = await browser.newPage();
  let timer;
  try {
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: Probe });
    await page.navigate(url);
    const timeout = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error(`${url} showed no button in 30 s`)), 30000);
    });
    const frame = await Promise.race([page.evaluate('window.firstFrame'), timeout]);
    // When the last of the page's own files had come in.
    const fetched = await page.evaluate(`Math.max(0, ...performance.getEntriesByType('resource')
      .filter(e => /\\.(js|wasm)$/.test(e.name)).map(e => e.responseEnd))`);
    return { frame, fetched };
  } finally {
    clearTimeout(timer);
    await page.close();
  }
}

const median = values => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function gzipSize(file) {
  return zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
}

async function main() {
  const o = options(process.argv.slice(2));
  const floor = makeFloor(o.writes);
  const server = await serve({ '/page/': o.page, '/floor/': floor });
  const browser = await Chromium.launch();
  try {
    const urls = { page: server.url('/page/'), floor: server.url('/floor/') };
    // One of each first, unmeasured: the browser's own first start.
    await firstFrame(browser, urls.page);
    await firstFrame(browser, urls.floor);
    const times = { page: [], floor: [] }, ratios = [], fetched = [];
    for (let i = 0; i < o.pairs; ++i) {
      const order = i % 2 ? ['floor', 'page'] : ['page', 'floor'];
      const t = {};
      for (const which of order) t[which] = await firstFrame(browser, urls[which]);
      times.page.push(t.page.frame);
      times.floor.push(t.floor.frame);
      fetched.push(t.page.fetched);
      ratios.push(t.page.frame / t.floor.frame);
    }
    // The program's own code; the service worker comes after the page has loaded.
    const files = fs.readdirSync(o.page).filter(f => /\.(js|wasm)$/.test(f) && f !== 'sw.js');
    const gzip = files.reduce((sum, f) => sum + gzipSize(path.join(o.page, f)), 0);
    const row = (what, page, floor, ratio, goal) =>
      console.log(`${what.padEnd(38)}${page.padStart(10)}${floor.padStart(11)}${ratio.padStart(8)}${goal.padStart(12)}`);
    row('', 'page', 'floor', 'ratio', 'goal');
    row('start-up to first frame', `${median(times.page).toFixed(1)} ms`, `${median(times.floor).toFixed(1)} ms`,
      `${median(ratios).toFixed(2)}x`, '<= 1.1x');
    row('  of it, until .js and .wasm came in', `${median(fetched).toFixed(1)} ms`, '', '', '');
    row('.wasm and .js, gzip -9', `${gzip} B`, '', '', '<= 40000 B');
    console.log(`  (${files.sort().join(', ')})`);
    console.log(`Medians of ${o.pairs} pairs, each pair run back to back in turn; a ratio is the median of the`);
    console.log(`pairs' ratios. Headless ${(await browser.send('Browser.getVersion')).product}, a fresh browser context per load.`);
  } finally {
    await browser.close();
    await server.close();
    fs.rmSync(floor, { recursive: true, force: true });
  }
}

main().catch(error => {
  console.error(error.stack || String(error));
  process.exitCode = 1;
});
