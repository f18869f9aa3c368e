'use strict';
// Debian's firefox-esr, headless, driven over WebDriver BiDi with node's own
// WebSocket (node 20: --experimental-websocket): nothing downloaded. The pixel
// ratio is the profile's, as a screen of that density would give it.

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { BrowserProcess, poll } = require('./BrowserProcess');

const DefaultExecutable = '/usr/bin/firefox-esr';

// A quiet profile: no first-run pages, updates, telemetry or default-browser
// question, and no network but the tests' loopback server.
const Preferences = {
  'browser.shell.checkDefaultBrowser': false,
  'browser.startup.homepage_override.mstone': 'ignore',
  'browser.startup.page': 0,
  'datareporting.policy.dataSubmissionEnabled': false,
  'toolkit.telemetry.reportingpolicy.firstRun': false,
  'app.update.disabledForTesting': true,
  'browser.aboutwelcome.enabled': false,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'extensions.update.enabled': false,
  'browser.safebrowsing.update.enabled': false,
  'remote.active-protocols': 1,
  'gfx.color_management.mode': 0,
};

class Firefox extends BrowserProcess {
  // More: preferences beyond the test profile's own.
  static async launch({ executable = process.env.FIREFOX || DefaultExecutable, ratio = 1, width = 900, height = 700,
                        more = {} } = {}) {
    if (typeof WebSocket != 'function') throw new Error('node has no WebSocket: run it with --experimental-websocket');
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'parabola-firefox-'));
    const prefs = { ...Preferences, 'layout.css.devPixelsPerPx': String(ratio), ...more };
    fs.writeFileSync(path.join(profile, 'user.js'),
      Object.entries(prefs).map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`).join(''));
    const child = spawn(executable, ['--headless', '--no-remote', '--profile', profile, '--remote-debugging-port=0',
      `--width=${width}`, `--height=${height}`, 'about:blank'],
    { stdio: ['ignore', 'ignore', 'pipe'], detached: true, env: { ...process.env, MOZ_CRASHREPORTER_DISABLE: '1' } });
    const browser = new Firefox(child, profile);
    Object.assign(browser, { width, height });
    // The browser names its socket on standard error once it listens.
    const address = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`firefox did not listen within 30 s\n${browser.stderr}`)), 30000);
      const look = () => {
        const found = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(browser.stderr);
        if (found) { clearTimeout(timer); resolve(found[1]); }
      };
      child.stderr.on('data', look);
      browser.exited.then(() => { clearTimeout(timer); reject(new Error(`firefox exited\n${browser.stderr}`)); });
    });
    await browser.connect(`${address.replace(/\/$/, '')}/session`);
    await browser.send('session.new', { capabilities: {} });
    await browser.send('session.subscribe', { events: ['log.entryAdded'] });
    return browser;
  }

  connect(url) {
    return new Promise((resolve, reject) => {
      const socket = this.socket = new WebSocket(url);
      socket.onopen = resolve;
      socket.onerror = () => reject(new Error(`cannot connect to ${url}`));
      socket.onmessage = event => this.receive(JSON.parse(event.data));
      socket.onclose = () => this.failPending('firefox closed the session');
    });
  }

  failure(message) {
    return message.type === 'error' && `${message.error}: ${message.message}`;
  }

  send(method, params = {}, timeoutMs = 30000) {
    return this.call(method, id => this.socket.send(JSON.stringify({ id, method, params })), timeoutMs);
  }

  // A new window in front, which has the keyboard as a person's would: the
  // first one a headless browser opens never gets it.
  async page() {
    const { context } = await this.send('browsingContext.create', { type: 'window', background: false });
    await this.send('browsingContext.activate', { context });
    await this.send('browsingContext.setViewport', { context, viewport: { width: this.width, height: this.height } });
    return new FirefoxPage(this, context);
  }

  askToClose() {
    return this.send('browser.close', {}, 5000);
  }

  hangUp() {
    try { this.socket.close(); } catch { /* closed */ }
  }
}

class FirefoxPage {
  constructor(browser, context) {
    Object.assign(this, { browser, context });
    // Errors the page's scripts did not catch.
    this.errors = [];
    browser.listeners.add(message => {
      const entry = message.method === 'log.entryAdded' && message.params;
      if (entry && entry.type === 'javascript' && entry.level === 'error' && entry.source?.context === context)
        this.errors.push(entry.text);
    });
  }

  navigate(url) {
    return this.browser.send('browsingContext.navigate', { context: this.context, url, wait: 'complete' });
  }

  async evaluate(expression) {
    const result = await this.browser.send('script.evaluate',
      { expression, target: { context: this.context }, awaitPromise: true, resultOwnership: 'none' });
    if (result.type === 'exception') throw new Error(`${expression}: ${result.exceptionDetails.text}`);
    return fromRemote(result.result);
  }

  poll(check, what, timeoutMs) {
    return poll(check, what, timeoutMs);
  }

  // A real pointer press and release at (x, y) CSS pixels of the viewport.
  click(x, y) {
    return this.browser.send('input.performActions', { context: this.context, actions: [{
      type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
      actions: [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) },
        { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }],
    }] });
  }

  key(value) {
    return this.browser.send('input.performActions', { context: this.context, actions: [{
      type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }],
    }] });
  }

  // A PNG of a box of the viewport, in device pixels.
  async screenshot(box) {
    const { data } = await this.browser.send('browsingContext.captureScreenshot',
      { context: this.context, origin: 'viewport', clip: { type: 'box', ...box } });
    return Buffer.from(data, 'base64');
  }
}

// BiDi's serialised values back into plain ones.
function fromRemote(value) {
  switch (value.type) {
    case 'undefined': case 'null': return null;
    case 'string': case 'boolean': return value.value;
    case 'number': return typeof value.value == 'string' ? Number(value.value) : value.value;
    case 'array': return value.value.map(fromRemote);
    case 'object': return Object.fromEntries(value.value.map(([k, v]) => [typeof k == 'string' ? k : fromRemote(k), fromRemote(v)]));
    default: return value.value;
  }
}

module.exports = { Firefox };
