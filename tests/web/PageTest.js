'use strict';
// The page in Debian's chromium, headless: what a person sees and does, found
// the way assistive technology finds it (the accessibility tree), pressed with
// real input events, and checked on the screenshot's device pixels.
//
// Usage: node PageTest.js --writes NATIVE_FIGURE_WRITES --page DIR --failonce DIR [--screen WxH] CASE [RATIO]
// CASE: start | click | space | enter | escape | resize | caption_double_click | ratio_change | error_box |
//       load_failures | huge | phone

const fs = require('fs');
const os = require('os');
const path = require('path');
const { Chromium } = require('./Chromium');
const { decodePng } = require('./Png');
const { buttonBox, differences, figureWrites, expectedClient } = require('./Figure');
const { serve } = require('./StaticServer');

const Caption = 'Form1';
const ButtonName = 'рисовать';

function parseArguments(argv) {
  const options = { ratio: 1 };
  const rest = [];
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i].startsWith('--')) options[argv[i].slice(2)] = argv[++i];
    else rest.push(argv[i]);
  }
  [options.case, options.ratio = 1] = rest;
  options.ratio = Number(options.ratio);
  return options;
}

function check(condition, message) {
  if (!condition) throw new Error(message);
}

const Desktop = { width: 900, height: 700, mobile: false };

class PageSession {
  // The browser runs at the ratio as a screen of that density gives it (see
  // main), or, to change it while the page runs, at one the browser emulates.
  // Screen: { width, height, mobile } in CSS pixels, to emulate.
  // Started: waits until the program has taken the page's first form over
  // and fitted its client, which the button alone does not show (the page's
  // own first form has a button before the program runs).
  static async open(browser, url, ratio, screen = null, { profile = false, started = true } = {}) {
    const page = await browser.newPage({ profile });
    if (screen) {
      await page.send('Emulation.setDeviceMetricsOverride', { deviceScaleFactor: ratio, ...screen });
      if (screen.mobile) await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    }
    await Promise.all(['Accessibility.enable', 'DOM.enable'].map(m => page.send(m)));
    const errors = [];
    page.browser.listeners.add(message => {
      if (message.sessionId !== page.sessionId) return;
      if (message.method === 'Runtime.exceptionThrown') errors.push(message.params.exceptionDetails.exception?.description);
    });
    await page.navigate(url);
    const session = new PageSession(page, ratio, errors);
    session.button = await session.findButton(ButtonName);
    if (started) await session.settle();
    return session;
  }

  // Once the program runs and the canvas's backing store has followed the
  // canvas's box, steady across two looks: the browser measures the box and
  // tells the program a frame after a layout changes.
  async settle() {
    let last = '';
    await this.page.poll(async () => {
      const now = await this.page.evaluate(`(() => {
        const canvas = document.querySelector('.form canvas'), r = canvas && canvas.getBoundingClientRect();
        if (document.getElementById('first-form') || !r) return 'not started';
        const fitted = Math.abs(canvas.width - r.width * devicePixelRatio) <= 1 &&
          Math.abs(canvas.height - r.height * devicePixelRatio) <= 1;
        return fitted ? canvas.width + 'x' + canvas.height : 'fitting';
      })()`);
      const steady = now === last && now.includes('x');
      last = now;
      return steady;
    }, 'the program to fit its client').catch(error => { throw new Error(`${error.message}: ${last}`); });
  }

  constructor(page, ratio, errors) {
    Object.assign(this, { page, ratio, errors });
  }

  // The one button of that accessible name, waited for.
  async findButton(name) {
    return this.page.poll(async () => {
      const { nodes } = await this.queryAXTree({ accessibleName: name, role: 'button' });
      const shown = nodes.filter(n => !n.ignored);
      if (shown.length > 1) throw new Error(`${shown.length} buttons named ${name}`);
      return shown[0];
    }, `a button named "${name}"`);
  }

  async queryAXTree(query) {
    const { root } = await this.page.send('DOM.getDocument');
    return this.page.send('Accessibility.queryAXTree', { backendNodeId: root.backendNodeId, ...query });
  }

  async isFocused(axNode) {
    const { nodes } = await this.page.send('Accessibility.getPartialAXTree',
      { backendNodeId: axNode.backendDOMNodeId, fetchRelatives: false });
    return nodes[0].properties?.some(p => p.name === 'focused' && p.value.value) ?? false;
  }

  // The middle of an element, in CSS pixels of the viewport.
  async centre(backendNodeId) {
    const { model } = await this.page.send('DOM.getBoxModel', { backendNodeId });
    const q = model.border;
    return { x: (q[0] + q[4]) / 2, y: (q[1] + q[5]) / 2 };
  }

  async click(backendNodeId) {
    const { x, y } = await this.centre(backendNodeId);
    await this.drag({ x, y }, { x, y });
  }

  // A real pointer: moved to From, pressed, moved to To in steps, released.
  async drag(from, to) {
    const mouse = (type, { x, y }, extra = {}) => this.page.send('Input.dispatchMouseEvent',
      { type, x, y, button: 'left', buttons: type === 'mouseReleased' ? 0 : 1, clickCount: 1, ...extra });
    await mouse('mouseMoved', from, { button: 'none', buttons: 0 });
    await mouse('mousePressed', from);
    for (let step = 1; step <= 4; ++step)
      await mouse('mouseMoved', { x: from.x + (to.x - from.x) * step / 4, y: from.y + (to.y - from.y) * step / 4 });
    await mouse('mouseReleased', to);
  }

  // Two clicks in a row at one point, as a double click comes.
  async doubleClick(at) {
    const mouse = (type, clickCount) => this.page.send('Input.dispatchMouseEvent',
      { type, ...at, button: 'left', buttons: type === 'mouseReleased' ? 0 : 1, clickCount });
    await this.page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', ...at, button: 'none', buttons: 0 });
    for (const clickCount of [1, 2]) {
      await mouse('mousePressed', clickCount);
      await mouse('mouseReleased', clickCount);
    }
  }

  // A finger's tap on the middle of an element.
  async tap(backendNodeId) {
    const { x, y } = await this.centre(backendNodeId);
    await this.page.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await this.page.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  async key(name) {
    const keys = {
      Space: { key: ' ', code: 'Space', windowsVirtualKeyCode: 32, text: ' ' },
      Enter: { key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' },
      Escape: { key: 'Escape', code: 'Escape', windowsVirtualKeyCode: 27 },
    };
    await this.page.send('Input.dispatchKeyEvent', { type: 'keyDown', ...keys[name] });
    await this.page.send('Input.dispatchKeyEvent', { type: 'keyUp', ...keys[name], text: undefined });
  }

  // Where the client area's canvas and the button are, in CSS pixels.
  layout() {
    return this.page.evaluate(`(() => {
      const box = e => { const r = e.getBoundingClientRect(); return { x: r.x, y: r.y, width: r.width, height: r.height }; };
      const canvas = document.querySelector('.form canvas');
      return { form: box(document.querySelector('.form')), canvas: box(canvas), backing: { width: canvas.width, height: canvas.height },
               button: box(document.querySelector('.form button')), grip: document.querySelector('.form .grip') && box(document.querySelector('.form .grip')) };
    })()`);
  }

  // The canvas as it shows on the screen, on device pixels: 0xRRGGBB each.
  async shownClient() {
    // The canvas's box in CSS pixels may end within a device pixel: the clip
    // is its backing store's size.
    const { canvas, backing } = await this.layout();
    const clip = { x: canvas.x, y: canvas.y, width: backing.width / this.ratio, height: backing.height / this.ratio };
    const { data } = await this.page.send('Page.captureScreenshot',
      { format: 'png', clip: { ...clip, scale: 1 }, captureBeyondViewport: false });
    const png = decodePng(Buffer.from(data, 'base64'));
    const pixels = new Uint32Array(png.width * png.height);
    for (let i = 0; i < pixels.length; ++i)
      pixels[i] = (png.rgba[i * 4] << 16) | (png.rgba[i * 4 + 1] << 8) | png.rgba[i * 4 + 2];
    return { width: png.width, height: png.height, pixels };
  }

  // The first few differences from the expected client outside the button.
  async differences(expected) {
    const shown = await this.shownClient();
    if (shown.width !== expected.width || shown.height !== expected.height)
      return [`the client shows ${shown.width}x${shown.height} device pixels, not ${expected.width}x${expected.height}`];
    const { canvas, button } = await this.layout();
    return differences(shown, expected, buttonBox(canvas, button, this.ratio));
  }

  async expectClient(expected, what) {
    // A screenshot waits for a frame; the press may land in the frame after.
    let found;
    await this.page.poll(async () => (found = await this.differences(expected)).length === 0, what, 3000)
      .catch(() => { throw new Error(`${what}:\n  ${found.join('\n  ')}`); });
  }

  // As when the page moves to a screen of another density or is zoomed. The
  // emulation tells the page's media queries of a new ratio only along with
  // a new viewport size, as a zoom would change it too.
  async setRatio(ratio) {
    await this.page.send('Emulation.setDeviceMetricsOverride',
      { width: 900 + ratio, height: 700, deviceScaleFactor: ratio, mobile: false });
    this.ratio = ratio;
  }

  async buttonPlace() {
    const { button, canvas } = await this.layout();
    return [button.x - canvas.x, button.y - canvas.y, button.width, button.height].join();
  }

  async clientSize() {
    const { backing } = await this.layout();
    return backing;
  }

  // The client's size once the page has taken a drag in, within a device
  // pixel of Want (a fractional ratio rounds the client's edges): the
  // browser may hand the last moves over, and measure the canvas, a frame
  // after the release.
  async clientSizeNear(want, what) {
    let last;
    return this.page.poll(async () => {
      const now = await this.clientSize();
      const near = Math.abs(now.width - want.width) <= 1 && Math.abs(now.height - want.height) <= 1;
      const steady = last && last.width === now.width && last.height === now.height;
      last = now;
      return near && steady && now;
    }, what).catch(() => { throw new Error(`${what} is ${last.width}x${last.height}, not ${want.width}x${want.height}`); });
  }

  checkNoErrors() {
    check(this.errors.length === 0, `the page threw: ${this.errors.join('\n')}`);
  }
}

const Cases = {
  // The form's caption, the page's title, and the button focused and named.
  async start(browser, options) {
    const session = await PageSession.open(browser, options.url, options.ratio);
    check(await session.page.evaluate('document.title') === Caption, 'the page is not titled Form1');
    const { nodes } = await session.queryAXTree({ accessibleName: Caption });
    check(nodes.some(n => !n.ignored && n.role.value !== 'RootWebArea'), 'nothing on the page is named Form1');
    check(await session.isFocused(session.button), 'the button is not focused');
    check(await session.page.evaluate('document.querySelector(".form button").matches(":focus-visible")'),
      'the button has the keyboard but shows no focus ring');
    // At every ratio the form has one size in CSS pixels, and its client
    // starts on a device pixel. The button follows the text's height in
    // device pixels, which at a whole ratio is the ratio's multiple of the
    // stored one, and lands on whole device pixels at every ratio.
    const { form, canvas, button, grip } = await session.layout();
    check(grip.width >= 24 && grip.height >= 24, `the grip is ${grip.width}x${grip.height}, under a finger's 24x24`);
    check(form.width === 456 && form.height === 426, `the form is ${form.width}x${form.height} CSS pixels, not 456x426`);
    const r = options.ratio, whole = v => Math.abs(v * r - Math.round(v * r)) < 0.02;
    check(whole(canvas.x) && whole(canvas.y), `the client starts at (${canvas.x * r}, ${canvas.y * r}) device pixels`);
    check([button.x, button.y, button.width, button.height].every(whole),
      `the button is at ${[button.x, button.y, button.width, button.height].map(v => v * r)} device pixels`);
    const place = await session.buttonPlace();
    check(!Number.isInteger(r) || place === '8,8,75,25', `the button is at ${place} in CSS pixels, not 8,8,75,25`);
    const { width, height } = await session.clientSize();
    await session.expectClient(expectedClient([], width, height), 'before a press the client is background only');
    session.checkNoErrors();
  },

  // Each way of pressing leaves exactly the figure.
  async press(browser, options, way) {
    const session = await PageSession.open(browser, options.url, options.ratio);
    const { width, height } = await session.clientSize();
    if (way === 'click') await session.click(session.button.backendDOMNodeId);
    else await session.key(way === 'space' ? 'Space' : 'Enter');
    await session.expectClient(expectedClient(options.writes, width, height), `after ${way} the client shows the figure`);
    session.checkNoErrors();
  },

  // Escape presses the form's Cancel button, which this form has none of.
  async escape(browser, options) {
    const session = await PageSession.open(browser, options.url, options.ratio);
    const { width, height } = await session.clientSize();
    await session.key('Escape');
    await session.key('Space');
    await session.key('Escape');
    await session.expectClient(expectedClient(options.writes, width, height), 'Escape leaves the figure as it was');
    check(await session.isFocused(session.button), 'after Escape the button is not focused');
    session.checkNoErrors();
  },

  // A new pixel ratio while running: the form fits the new density as at the
  // start (the same place and size in CSS pixels), the client starts again as
  // background, and the next press lands exactly on the new device pixels.
  async ratio_change(browser, options) {
    const session = await PageSession.open(browser, options.url, options.ratio, Desktop);
    const before = await session.clientSize();
    await session.click(session.button.backendDOMNodeId);
    await session.expectClient(expectedClient(options.writes, before.width, before.height), 'the figure before the change');
    const ratio = options.ratio === 1 ? 2 : 1;
    await session.setRatio(ratio);
    const expected = { width: before.width / options.ratio * ratio, height: before.height / options.ratio * ratio };
    const after = await session.page.poll(async () => {
      const size = await session.clientSize();
      return size.width === expected.width && size.height === expected.height && size;
    }, `a backing store of ${expected.width}x${expected.height} at ratio ${ratio}`).catch(async error => {
      const size = await session.clientSize();
      throw new Error(`${error.message}: it is ${size.width}x${size.height}`);
    });
    await session.expectClient(expectedClient([], after.width, after.height), 'after the change the client is background');
    const place = await session.buttonPlace();
    check(place === '8,8,75,25', `after the change the button is at ${place} in CSS pixels, not 8,8,75,25`);
    await session.key('Space');
    await session.expectClient(expectedClient(options.writes, after.width, after.height), 'a press draws the figure at the new ratio');
    session.checkNoErrors();
  },

  // Shrinking keeps what stays visible; enlarging again shows the background
  // where the client came back, and more of the figure on the next press.
  async resize(browser, options) {
    const session = await PageSession.open(browser, options.url, options.ratio);
    const full = await session.clientSize();
    await session.click(session.button.backendDOMNodeId);
    await session.expectClient(expectedClient(options.writes, full.width, full.height), 'the figure before resizing');

    const { grip } = await session.layout();
    const corner = { x: grip.x + grip.width / 2, y: grip.y + grip.height / 2 };
    const shrunkCorner = { x: corner.x - 150, y: corner.y - 120 };
    await session.drag(corner, shrunkCorner);
    const r = options.ratio;
    const shrunk = await session.clientSizeNear({ width: full.width - 150 * r, height: full.height - 120 * r },
      'shrunk by 150x120 CSS pixels the client');
    await session.expectClient(expectedClient(options.writes, shrunk.width, shrunk.height), 'the figure cut by shrinking');

    const enlargedCorner = { x: corner.x + 60, y: corner.y + 40 };
    await session.drag(shrunkCorner, enlargedCorner);
    const enlarged = await session.clientSizeNear({ width: full.width + 60 * r, height: full.height + 40 * r },
      'enlarged the client');
    await session.expectClient(expectedClient(options.writes, enlarged.width, enlarged.height, shrunk),
      'after enlarging the figure only where it stayed visible');

    await session.click(session.button.backendDOMNodeId);
    await session.expectClient(expectedClient(options.writes, enlarged.width, enlarged.height),
      'the next press draws the whole figure again');
    session.checkNoErrors();
  },

  // A double click on the caption bar maximises the form, keeping what was
  // drawn where it stays; the next press draws the figure exactly, and a
  // second double click gives the form back its size and place.
  async caption_double_click(browser, options) {
    const session = await PageSession.open(browser, options.url, options.ratio);
    const r = options.ratio;
    const full = await session.clientSize();
    const before = await session.layout();
    await session.key('Space');
    await session.expectClient(expectedClient(options.writes, full.width, full.height), 'the figure before maximising');
    const caption = () => session.page.evaluate(`(() => {
      const r = document.querySelector('.form .caption').getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    })()`);

    await session.doubleClick(await caption());
    const viewport = await session.page.evaluate('[innerWidth, innerHeight]');
    // The frame: a border of 4 around, a caption bar of 22, whole device pixels.
    const maximised = await session.clientSizeNear(
      { width: (viewport[0] - 8) * r, height: (viewport[1] - 8 - 22) * r }, 'maximised the client');
    const { form, grip } = await session.layout();
    check(form.x === 0 && form.y === 0 && form.width === viewport[0] && form.height === viewport[1],
      `maximised the form is at ${JSON.stringify(form)} in a viewport of ${viewport}`);
    check(grip.width === 0, 'maximised the grip shows');
    await session.expectClient(expectedClient(options.writes, maximised.width, maximised.height, full),
      'maximised the figure only where it was');
    await session.key('Space');
    await session.expectClient(expectedClient(options.writes, maximised.width, maximised.height),
      'maximised a press draws the whole figure');

    await session.doubleClick(await caption());
    const restored = await session.clientSizeNear(full, 'restored the client');
    const after = await session.layout();
    check(JSON.stringify(after.form) === JSON.stringify(before.form),
      `restored the form is at ${JSON.stringify(after.form)}, not ${JSON.stringify(before.form)}`);
    await session.expectClient(expectedClient(options.writes, restored.width, restored.height), 'restored the figure stays');
    check(await session.isFocused(session.button), 'after the double clicks the button does not have the keyboard');
    session.checkNoErrors();
  },

  // A handler's exception reaches a modal box of the page; the program goes on.
  async error_box(browser, options) {
    const session = await PageSession.open(browser, options.failonce, options.ratio);
    const { width, height } = await session.clientSize();
    await session.click(session.button.backendDOMNodeId);
    const ok = await session.findButton('OK');
    check(await session.isFocused(ok), 'the box\'s OK button is not focused');
    const box = await session.page.evaluate(`(() => {
      const box = document.querySelector('dialog[open]');
      if (!box) return null;
      const name = document.getElementById(box.getAttribute('aria-labelledby'))?.textContent;
      const icon = box.querySelector('.stop');
      return { name, text: box.textContent, modal: box.matches(':modal'), icon: !!icon && icon.getBoundingClientRect().width > 0 };
    })()`);
    check(box, 'no box is open');
    check(box.modal, 'the box is not modal');
    check(box.name === 'Failonce', `the box is titled "${box.name}", not the application's title "Failonce"`);
    check(box.text.includes('Error creating window device context'), `the box says "${box.text}"`);
    check(box.icon, 'the box shows no stop icon');

    // While the box is open the form takes no input: this press is lost.
    await session.click(session.button.backendDOMNodeId);
    await session.click(ok.backendDOMNodeId);
    await session.page.poll(() => session.page.evaluate('!document.querySelector("dialog[open]")'), 'the box to close');
    await session.expectClient(expectedClient([], width, height), 'the form took no press while the box was open');
    check(await session.isFocused(session.button), 'the form\'s button does not get the keyboard back');
    await session.key('Space');
    await session.expectClient(expectedClient(options.writes, width, height), 'the program goes on and draws the figure');
    session.checkNoErrors();
  },
};
// However the page is broken or opened, it says what is wrong in plain words
// and throws nothing; a second copy of the script leaves the program running.
// Each row: a variant of the page's folder, and what the page must say (or
// null: the program runs).
const LoadCases = [
  { name: 'the code missing', change: dir => fs.rmSync(path.join(dir, 'parabola.wasm')),
    says: /parabola\.wasm\) could not be fetched: the server answered 404/ },
  { name: 'the code empty', change: dir => fs.writeFileSync(path.join(dir, 'parabola.wasm'), ''),
    says: /came back empty/ },
  { name: 'an 8-byte module', says: /WebAssembly file of 8 bytes without the program/,
    change: dir => fs.writeFileSync(path.join(dir, 'parabola.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0])) },
  { name: 'a web page for the code', says: /the server sent a web page/,
    change: dir => fs.writeFileSync(path.join(dir, 'parabola.wasm'), '<!DOCTYPE html><title>Not here</title>') },
  { name: 'text for the code', says: /is not WebAssembly \(it starts "Moved elsewhere"\)/,
    change: dir => fs.writeFileSync(path.join(dir, 'parabola.wasm'), 'Moved elsewhere') },
  { name: 'the code cut short', says: /parabola\.wasm\) is damaged/,
    change: dir => { const file = path.join(dir, 'parabola.wasm'); fs.truncateSync(file, fs.statSync(file).size >> 1); } },
  { name: 'the script twice', says: null, change: dir => {
    const file = path.join(dir, 'index.html'), html = fs.readFileSync(file, 'utf8');
    fs.writeFileSync(file, html.replace('</body>', '<script src="parabola.js"></script>\n</body>'));
  } },
  { name: 'opened as a file', file: true, says: /opened as a file.*python3 -m http\.server 8000.*http:\/\/localhost:8000\//,
    change: () => {} },
];

Cases.load_failures = async (browser, options) => {
  const failed = [];
  for (const row of LoadCases) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'parabola-load-'));
    const server = await serve({ '/page/': dir });
    const page = await browser.newPage();
    try {
      fs.cpSync(options.page, dir, { recursive: true });
      row.change(dir);
      const errors = [];
      browser.listeners.add(message => {
        if (message.sessionId === page.sessionId && message.method === 'Runtime.exceptionThrown')
          errors.push(message.params.exceptionDetails.exception?.description ?? message.params.exceptionDetails.text);
      });
      await page.navigate(row.file ? `file://${dir}/index.html` : server.url('/page/'));
      if (row.says) {
        const text = await page.poll(() => page.evaluate('document.querySelector(".load-error")?.textContent'),
          'a message that the program could not be loaded');
        if (!row.says.test(text)) failed.push(`${row.name}: the page says "${text}"`);
      } else {
        await page.poll(() => page.evaluate('!!document.querySelector(".form button")'), 'the button');
        await page.evaluate('new Promise(r => setTimeout(r, 500))');
        const state = await page.evaluate(`({ forms: document.querySelectorAll('.form').length,
          message: document.querySelector('.load-error')?.textContent })`);
        if (state.forms !== 1 || state.message) failed.push(`${row.name}: ${state.forms} forms, message "${state.message}"`);
      }
      if (errors.length) failed.push(`${row.name}: the page threw ${errors.join('; ')}`);
    } finally {
      await page.close();
      await server.close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }
  check(failed.length === 0, failed.join('\n'));
};
// At a high ratio a form enlarged by the grip far past the screen would ask
// for a canvas no browser draws: the client stops at the largest one, and a
// press still draws the figure, with nothing thrown.
Cases.huge = async (browser, options) => {
  const session = await PageSession.open(browser, options.url, options.ratio, Desktop);
  const { grip } = await session.layout();
  const corner = { x: grip.x + grip.width / 2, y: grip.y + grip.height / 2 };
  await session.drag(corner, { x: corner.x + 20000, y: corner.y + 20000 });
  const { backing } = await session.layout();
  check(backing.width <= 8192 && backing.height <= 8192 && backing.width >= 4480,
    `enlarged to 20000 CSS pixels the canvas is ${backing.width}x${backing.height}`);
  await session.key('Space');
  // The last write to each pixel, read back from the canvas.
  const last = new Map(options.writes.map(([x, y, rgb]) => [`${x},${y}`, [x, y, rgb]]));
  const wrong = await session.page.poll(() => session.page.evaluate(`(() => {
    const context = document.querySelector('.form canvas').getContext('2d');
    const wrong = ${JSON.stringify([...last.values()])}.filter(([x, y, rgb]) => {
      const [r, g, b] = context.getImageData(x, y, 1, 1).data;
      return ((r << 16) | (g << 8) | b) !== rgb;
    }).length;
    return wrong === 0 ? 'none' : null;
  })()`), 'the figure on the canvas').catch(() => 'some');
  check(wrong === 'none', 'the figure is not on the enlarged canvas');
  check(!(await session.page.evaluate('!!document.querySelector("dialog[open]")')), 'an error box opened');
  session.checkNoErrors();
};
const Emulated = new Set(['ratio_change', 'huge']);

// The page shows its form before the program's code has come in; a press
// then is carried out once the program runs: the figure appears, and the
// drawing's words were said once (each press says them with or without a
// trailing space, in turn).
// The page with the program's code held back until release(), to look at
// what it shows before the program runs.
async function withCodeHeld(browser, options, look) {
  let release;
  const held = new Promise(resolve => { release = resolve; });
  const server = await serve({ '/page/': options.page }, { hold: url => url.endsWith('.wasm') ? held : undefined });
  try {
    await look(await PageSession.open(browser, server.url('/page/'), options.ratio, null, { started: false }), release);
  } finally {
    release();
    await server.close();
  }
}

Cases.early = (browser, options) => withCodeHeld(browser, options, async (session, release) => {
  check(await session.page.evaluate('!!document.getElementById("first-form") && document.title === "Form1"'),
    'the page shows no form of its own before the program runs');
  await session.click(session.button.backendDOMNodeId);
  release();
  await session.settle();
  session.button = await session.findButton(ButtonName);
  const { width, height } = await session.clientSize();
  await session.expectClient(expectedClient(options.writes, width, height), 'the early press drew the figure');
  await session.page.evaluate('new Promise(r => setTimeout(r, 300))');
  const said = await session.page.evaluate('document.querySelector(".spoken").textContent');
  check(said === Words, `after one early press the live region holds ${JSON.stringify(said)}: pressed ${said ? 'twice' : 'never'}`);
  check(await session.isFocused(session.button), 'the button does not have the keyboard');
  session.checkNoErrors();
});

// Installable, and once loaded it opens and draws with no network at all:
// the browser offline and the server gone.
Cases.offline = async (browser, options) => {
  const session = await PageSession.open(browser, options.url, options.ratio, null, { profile: true });
  const { page } = session;
  await page.poll(() => page.evaluate('navigator.serviceWorker.ready.then(r => !!r.active && r.active.state === "activated")'),
    'the service worker to take over');
  const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
  check(installabilityErrors.length === 0, `the page is not installable: ${JSON.stringify(installabilityErrors)}`);
  const manifest = await page.send('Page.getAppManifest');
  check(manifest.errors.length === 0, `the manifest has errors: ${JSON.stringify(manifest.errors)}`);

  await options.server.close();
  await page.send('Network.enable');
  await page.send('Network.emulateNetworkConditions', { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  const loaded = page.waitForEvent('Page.loadEventFired');
  await page.send('Page.reload', { ignoreCache: false });
  await loaded;
  session.button = await session.findButton(ButtonName);
  await session.settle();
  const { width, height } = await session.clientSize();
  await session.expectClient(expectedClient([], width, height), 'offline the page opens blank');
  await session.key('Space');
  await session.expectClient(expectedClient(options.writes, width, height), 'offline a press draws the figure');
  session.checkNoErrors();
};

// The drawing's words, as the figure says them.
const Words = /FigureDescription =\s*"([^"]*)"/.exec(
  fs.readFileSync(path.join(__dirname, '..', '..', 'figure', 'PlotFigure.h'), 'utf8'))[1];

// For a screen reader: nothing said and no image before a press; after one
// the canvas is an image named by the drawing's words, and a polite live
// region says them, again at the next press; the button is read as Russian.
Cases.reader = async (browser, options) => {
  const session = await PageSession.open(browser, options.url, options.ratio);
  const heard = async () => {
    const { nodes } = await session.page.send('Accessibility.getFullAXTree');
    const region = nodes.find(n => n.role?.value !== 'StaticText'
      && n.properties?.some(p => p.name === 'live' && p.value.value === 'polite'));
    const texts = nodes.filter(n => n.role?.value === 'StaticText' && region?.childIds?.includes(n.nodeId))
      .map(n => n.name?.value ?? '');
    const images = nodes.filter(n => n.role?.value === 'image' && !n.ignored).map(n => n.name?.value);
    return { region: !!region, said: texts.join('').replace(/\u00a0/g, '').trim(), images };
  };
  const before = await heard();
  check(before.region, 'the page has no polite live region');
  check(before.said === '' && before.images.length === 0,
    `before a press the page says "${before.said}" and shows images ${JSON.stringify(before.images)}`);
  check(await session.page.evaluate('document.querySelector(".form button").closest("[lang]").lang') === 'ru',
    'the button is not read as Russian');
  for (const press of ['first', 'second']) {
    const versions = await session.page.evaluate('document.querySelector(".spoken").textContent');
    await session.key('Space');
    const after = await session.page.poll(async () => {
      const now = await heard();
      const changed = await session.page.evaluate('document.querySelector(".spoken").textContent') !== versions;
      return changed && now.said === Words && now;
    }, `the ${press} press said`).catch(async error => { throw new Error(`${error.message}: ${JSON.stringify(await heard())}`); });
    check(after.images.length === 1 && after.images[0] === Words, `after the ${press} press the images are ${JSON.stringify(after.images)}`);
  }
  session.checkNoErrors();
};

// A phone, upright and then turned: the form too large for its screen fills
// the viewport (caption kept, no grip), nothing scrolls sideways, the button
// is large enough for a finger, and a tap draws the figure exactly.
Cases.phone = async (browser, options) => {
  const [width, height] = options.screen.split('x').map(Number);
  // A phone's screen: its size emulated, its ratio the browser's own (see main).
  const session = await PageSession.open(browser, options.url, 0, { width, height, mobile: true });
  session.ratio = options.ratio;
  const state = () => session.page.evaluate(`(() => {
    const box = e => { const r = e.getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; };
    const form = document.querySelector('.form');
    return { form: box(form), caption: box(form.querySelector('.caption')), grip: box(form.querySelector('.grip')),
             viewport: [innerWidth, innerHeight], scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight] };
  })()`);
  for (const [w, h, turned] of [[width, height, false], [height, width, true]]) {
    const where = turned ? 'turned sideways' : 'upright';
    if (turned)
      await session.page.send('Emulation.setDeviceMetricsOverride', { width: w, height: h, deviceScaleFactor: 0,
        mobile: true, screenOrientation: { type: 'landscapePrimary', angle: 90 } });
    const s = await session.page.poll(async () => {
      const now = await state();
      return now.viewport[0] === w && Math.abs(now.form[2] - w) <= 1 && now;
    }, `the form to fill the viewport ${where}`).catch(async error => { throw new Error(`${error.message}: ${JSON.stringify(await state())}`); });
    // The program refits its backing store a frame after the layout turns;
    // until then the client's size is the one before.
    await session.settle();
    check(s.scroll[0] <= s.viewport[0], `${where} the page scrolls sideways: ${s.scroll[0]} wide in a viewport of ${s.viewport[0]}`);
    check(Math.abs(s.form[0]) < 1 && Math.abs(s.form[1]) < 1 && Math.abs(s.form[3] - h) <= 1,
      `${where} the form is at ${s.form} in a viewport of ${w}x${h}`);
    // 22 CSS pixels, to the nearest whole device pixel.
    check(Math.abs(s.caption[3] - 22) * options.ratio < 1, `${where} the caption bar is ${s.caption[3]} high`);
    check(s.grip[2] === 0, `${where} the grip shows`);
    const { button } = await session.layout();
    check(button.width >= 24 && button.height >= 24, `${where} the button is ${button.width}x${button.height}, under 24x24`);
    const { width: cw, height: ch } = await session.clientSize();
    await session.tap(session.button.backendDOMNodeId);
    await session.expectClient(expectedClient(options.writes, cw, ch), `${where} a tap draws the figure`);
  }
  session.checkNoErrors();
};

Cases.click = (b, o) => Cases.press(b, o, 'click');
// Each way a person asks for other colours, emulated while the page runs:
// the canvas starts again in the palette's face (under forced colours the
// CSS Canvas colour), no light pixel left on it, and a press draws exactly
// the figure on that face.
const MediaCases = [
  { name: 'dark', features: [{ name: 'prefers-color-scheme', value: 'dark' }], face: 0x202020 },
  { name: 'more contrast', features: [{ name: 'prefers-contrast', value: 'more' }], face: 0xffffff },
  { name: 'more contrast, dark',
    features: [{ name: 'prefers-contrast', value: 'more' }, { name: 'prefers-color-scheme', value: 'dark' }],
    face: 0x000000 },
  { name: 'forced colours', features: [{ name: 'forced-colors', value: 'active' }], face: 'Canvas' },
  { name: 'forced colours, dark',
    features: [{ name: 'forced-colors', value: 'active' }, { name: 'prefers-color-scheme', value: 'dark' }],
    face: 'Canvas' },
  { name: 'light again', features: [], face: 0xf0f0f0 },
];

// A colour of a media case as 0xRRGGBB: a CSS system colour as this browser
// resolves it, on an element the forced colours leave alone.
const resolved = (page, colour) => typeof colour === 'number' ? colour : page.evaluate(`(() => {
  const e = document.createElement('div');
  e.style.cssText = 'forced-color-adjust: none; background-color: ${colour}';
  document.body.append(e);
  const [r, g, b] = getComputedStyle(e).backgroundColor.match(/\\d+/g).map(Number);
  e.remove();
  return (r << 16) | (g << 8) | b;
})()`);

Cases.palette = async (browser, options) => {
  const session = await PageSession.open(browser, options.url, options.ratio);
  const { page } = session;
  const { width, height } = await session.clientSize();
  for (const media of MediaCases) {
    await page.send('Emulation.setEmulatedMedia', { features: media.features });
    const face = await resolved(page, media.face);
    await session.expectClient(expectedClient([], width, height, undefined, face), `${media.name}: the face`);
    await session.key('Space');
    await session.expectClient(expectedClient(options.writes, width, height, undefined, face),
      `${media.name}: the figure on the face`);
  }
  session.checkNoErrors();
};

// The form the page shows before the program's code has come in (its code
// held back here) is already in each case's palette, so that nothing
// changes colour when the program takes over: no light pixel in its client,
// and its frame, caption, text and button in the colours the program then
// gives the same form under the same wishes.
const FormColours = `(() => {
  const form = document.querySelector('.form'), caption = form.querySelector('.caption');
  const button = form.querySelector('.client button'), s = e => getComputedStyle(e);
  return JSON.stringify({ face: s(form).backgroundColor, frame: s(form).borderTopColor, text: s(form).color,
    caption: s(caption).backgroundColor, captionText: s(caption).color, button: s(button).color,
    buttonFace: s(button).backgroundColor, bevel: s(button).borderColor, shadow: s(button).boxShadow });
})()`;

Cases.first_form_palette = (browser, options) => withCodeHeld(browser, options, async (session, release) => {
  const { page } = session;
  const first = new Map();
  for (const media of MediaCases) {
    await page.send('Emulation.setEmulatedMedia', { features: media.features });
    check(await page.evaluate('!!document.getElementById("first-form")'), `${media.name}: the program ran while held`);
    const face = await resolved(page, media.face);
    const { width, height } = await session.clientSize();
    await session.expectClient(expectedClient([], width, height, undefined, face), `${media.name}: the first form's face`);
    first.set(media, await page.evaluate(FormColours));
  }
  release();
  await session.settle();
  for (const media of MediaCases) {
    await page.send('Emulation.setEmulatedMedia', { features: media.features });
    let now;
    await page.poll(async () => (now = await page.evaluate(FormColours)) === first.get(media),
      `${media.name}: the program's colours`).catch(() => {
      throw new Error(`${media.name}: the first form had ${first.get(media)}, the program has ${now}`);
    });
  }
  session.checkNoErrors();
});

Cases.space = (b, o) => Cases.press(b, o, 'space');
Cases.enter = (b, o) => Cases.press(b, o, 'enter');

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const run = Cases[options.case];
  if (!run) throw new Error(`unknown case ${options.case}; one of ${Object.keys(Cases).join(', ')}`);
  options.writes = figureWrites(options.writes);
  const server = await serve({ '/page/': options.page, '/failonce/': options.failonce || options.page });
  options.url = server.url('/page/');
  options.server = server;
  options.failonce = server.url('/failonce/');
  // An emulated ratio leaves the page's boxes at whole CSS pixels, as no
  // screen of a fractional ratio does: the cases run at a forced one.
  const screen = Emulated.has(options.case) ? [] : [`--force-device-scale-factor=${options.ratio}`];
  const browser = await Chromium.launch({ args: [...screen, '--window-size=900,700'] });
  try {
    await run(browser, options);
    console.log(`${options.case} at ratio ${options.ratio}: passed`);
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch(error => {
  console.error(error.stack || String(error));
  process.exitCode = 1;
});
