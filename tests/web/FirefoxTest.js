'use strict';
// The page in Debian's firefox-esr at a pixel ratio: the form at its one CSS
// size with its client on device pixels, the button holding the keyboard with
// its focus ring shown, the client blank; then a click and a Space each leave
// exactly the figure on device pixels, with nothing thrown. With --colours,
// all of it in the colours the person asks for: a dark system theme, or the
// browser's own colours forced on pages (navy and yellow here), whose CSS
// Canvas colour is then the face. The form the page shows before the
// program's code runs is in that face too.
//
// Usage: node --experimental-websocket FirefoxTest.js --writes NATIVE_FIGURE_WRITES --page DIR
//        [--colours dark|forced] RATIO

const { Firefox } = require('./Firefox');
const { decodePng } = require('./Png');
const { buttonBox, differences, expectedClient, figureWrites } = require('./Figure');
const { serve } = require('./StaticServer');

function check(condition, message) {
  if (!condition) throw new Error(message);
}

const Layout = `(() => {
  const box = e => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }; };
  const canvas = document.querySelector('.form canvas'), button = document.querySelector('.form button');
  return { form: box(document.querySelector('.form')), canvas: box(canvas), button: box(button),
           backing: { width: canvas.width, height: canvas.height }, ratio: devicePixelRatio,
           viewport: { width: document.documentElement.clientWidth, height: document.documentElement.clientHeight },
           focused: document.activeElement === button, ring: button.matches(':focus-visible') };
})()`;

// The viewport's screenshot cut at the canvas's device pixels: a clip of
// fractional CSS pixels would be rounded to whole ones.
async function shownDifferences(page, expected, ratio) {
  const { canvas, button, backing, viewport } = await page.evaluate(Layout);
  const png = decodePng(await page.screenshot({ x: 0, y: 0, ...viewport }));
  const x0 = Math.round(canvas.x * ratio), y0 = Math.round(canvas.y * ratio);
  const width = Math.min(backing.width, png.width - x0), height = Math.min(backing.height, png.height - y0);
  const pixels = new Uint32Array(width * height);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const i = ((y0 + y) * png.width + x0 + x) * 4;
      pixels[y * width + x] = (png.rgba[i] << 16) | (png.rgba[i + 1] << 8) | png.rgba[i + 2];
    }
  return differences({ width, height, pixels }, expected, buttonBox(canvas, button, ratio));
}

async function expectClient(page, expected, ratio, what) {
  let found;
  await page.poll(async () => (found = await shownDifferences(page, expected, ratio)).length === 0, what, 3000)
    .catch(() => { throw new Error(`${what}:\n  ${found.join('\n  ')}`); });
}

const Colours = {
  light: { prefs: {}, face: 0xf0f0f0 },
  dark: { prefs: { 'ui.systemUsesDarkTheme': 1, 'layout.css.prefers-color-scheme.content-override': 0 }, face: 0x202020 },
  forced: { prefs: { 'browser.display.document_color_use': 2, 'browser.display.use_system_colors': false,
                     'browser.display.background_color': '#000080', 'browser.display.foreground_color': '#ffff00' },
            face: 0x000080 },
};

async function main() {
  const options = { ratio: 1, colours: 'light' };
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i].startsWith('--')) options[argv[i].slice(2)] = argv[++i];
    else options.ratio = Number(argv[i]);
  }
  const writes = figureWrites(options.writes);
  const ratio = options.ratio;
  // The program's code held back at first, to look at the form the page
  // shows before it.
  let release;
  const held = new Promise(resolve => { release = resolve; });
  const server = await serve({ '/page/': options.page }, { hold: url => url.endsWith('.wasm') ? held : undefined });
  const colours = Colours[options.colours];
  check(colours, `unknown colours ${options.colours}`);
  const browser = await Firefox.launch({ ratio, more: colours.prefs });
  try {
    const page = await browser.page();
    await page.navigate(server.url('/page/'));
    await page.poll(() => page.evaluate('!!document.querySelector("#first-form button")'), 'the first form');
    const first = await page.evaluate(Layout);
    await expectClient(page, expectedClient([], first.backing.width, first.backing.height, undefined, colours.face), ratio,
      'before the program runs the first form is in the face');
    release();
    await page.poll(() => page.evaluate('!document.getElementById("first-form") && !!document.querySelector(".form button")'),
      'the program to take the form over');
    const at = await page.poll(async () => {
      const layout = await page.evaluate(Layout);
      return layout.backing.width > 1 && layout;
    }, 'the canvas');
    check(at.ratio === ratio, `the page's ratio is ${at.ratio}, not ${ratio}`);
    check(at.form.width === 456 && at.form.height === 426, `the form is ${at.form.width}x${at.form.height} CSS pixels`);
    const whole = v => Math.abs(v * ratio - Math.round(v * ratio)) < 0.02;
    check(whole(at.canvas.x) && whole(at.canvas.y), `the client starts at (${at.canvas.x * ratio}, ${at.canvas.y * ratio}) device pixels`);
    check(at.focused, 'the button does not have the keyboard');
    check(at.ring, 'the button has the keyboard but shows no focus ring');
    const { width, height } = at.backing;
    await expectClient(page, expectedClient([], width, height, undefined, colours.face), ratio, 'before a press the client is background only');

    await page.click(at.button.x + at.button.width / 2, at.button.y + at.button.height / 2);
    await expectClient(page, expectedClient(writes, width, height, undefined, colours.face), ratio, 'after a click the client shows the figure');
    await page.key(' ');
    await expectClient(page, expectedClient(writes, width, height, undefined, colours.face), ratio, 'after Space the client shows the figure');
    check(page.errors.length === 0, `the page threw: ${page.errors.join('\n')}`);
    console.log(`firefox at ratio ${ratio} in ${options.colours} colours: passed`);
  } finally {
    release();
    await browser.close();
    await server.close();
  }
}

main().catch(error => {
  console.error(error.stack || String(error));
  process.exitCode = 1;
});
