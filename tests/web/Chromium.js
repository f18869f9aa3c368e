'use strict';
// Debian's chromium, headless, driven over the DevTools protocol on the pipe
// that --remote-debugging-pipe opens (fd 3 to the browser, fd 4 back, each
// message ended by a NUL): no port, no websocket, nothing downloaded.

const { spawn } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { BrowserProcess, poll } = require('./BrowserProcess');

const DefaultExecutable = '/usr/bin/chromium';

class Chromium extends BrowserProcess {
  // Starts the browser in a process group of its own, with a profile in a
  // temporary folder; close() ends both.
  static async launch({ executable = process.env.CHROMIUM || DefaultExecutable, args = [] } = {}) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'parabola-chromium-'));
    const child = spawn(executable, [
      '--headless', '--remote-debugging-pipe', `--user-data-dir=${profile}`,
      // The tests run as whatever user the machine gives them, root included,
      // and open only their own pages on loopback.
      '--no-sandbox', '--no-first-run', '--no-default-browser-check', '--disable-extensions',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-gpu', '--force-color-profile=srgb', '--hide-scrollbars', '--mute-audio',
      ...args, 'about:blank',
    ], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'], detached: true });
    const browser = new Chromium(child, profile);
    await browser.send('Browser.getVersion');
    return browser;
  }

  constructor(child, profile) {
    super(child, profile);
    let received = Buffer.alloc(0);
    child.stdio[4].on('data', data => {
      received = Buffer.concat([received, data]);
      for (let end; (end = received.indexOf(0)) >= 0; received = received.subarray(end + 1))
        this.receive(JSON.parse(received.subarray(0, end).toString('utf8')));
    });
    this.exited.then(() => this.failPending(`chromium exited\n${this.stderr}`));
  }

  failure(message) {
    return message.error && message.error.message;
  }

  send(method, params = {}, sessionId = undefined) {
    return this.call(method, id => {
      const message = { id, method, params };
      if (sessionId) message.sessionId = sessionId;
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // A new tab in a browser context of its own (no cache or storage shared
  // with any other), attached for commands; or, with profile, in the
  // browser's own profile, which is kept as a person's (an app installs only
  // there).
  async newPage({ profile = false } = {}) {
    const { browserContextId } = profile ? {} : await this.send('Target.createBrowserContext');
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank', browserContextId });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, sessionId, targetId, browserContextId);
    await Promise.all(['Page.enable', 'Runtime.enable'].map(m => page.send(m)));
    return page;
  }

  askToClose() {
    return this.send('Browser.close');
  }
}

class Page {
  constructor(browser, sessionId, targetId, browserContextId) {
    Object.assign(this, { browser, sessionId, targetId, browserContextId });
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  // The next event named so on this page for which test() holds.
  waitForEvent(method, test = () => true, timeoutMs = 10000) {
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.browser.listeners.delete(listener);
        reject(new Error(`no ${method} within ${timeoutMs} ms`));
      }, timeoutMs);
      const listener = message => {
        if (message.sessionId !== this.sessionId || message.method !== method || !test(message.params)) return;
        clearTimeout(timer);
        this.browser.listeners.delete(listener);
        resolve(message.params);
      };
      this.browser.listeners.add(listener);
    });
  }

  // The value of a JavaScript expression in the page, promises awaited.
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate',
      { expression, returnByValue: true, awaitPromise: true });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    return result.value;
  }

  poll(check, what, timeoutMs) {
    return poll(check, what, timeoutMs);
  }

  async navigate(url) {
    const loaded = this.waitForEvent('Page.loadEventFired');
    const { errorText } = await this.send('Page.navigate', { url });
    if (errorText) throw new Error(`${url}: ${errorText}`);
    await loaded;
  }

  async close() {
    if (this.browserContextId) await this.browser.send('Target.disposeBrowserContext', { browserContextId: this.browserContextId });
    else await this.browser.send('Target.closeTarget', { targetId: this.targetId });
  }
}

module.exports = { Chromium };
