'use strict';
// A browser the tests drive, whichever protocol speaks to it: its process in a
// group of its own with a profile in a temporary folder, the calls waiting for
// their answers, listeners for everything else it says, and the end of both.
// A driver says how a message is sent, how an answer tells of a failure, and
// how the browser is asked to close.

const fs = require('fs');

class BrowserProcess {
  constructor(child, profile) {
    Object.assign(this, { child, profile });
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Set();
    this.stderr = '';
    this.exited = new Promise(resolve => child.once('exit', resolve));
    child.stderr.on('data', d => { this.stderr = (this.stderr + d).slice(-20000); });
    // Should the test die first, the browser goes with it.
    this.onExit = () => this.kill();
    process.once('exit', this.onExit);
  }

  // A call under a new number, which write(id) sends; its answer comes
  // through receive(). With timeoutMs, a browser that never answers fails it.
  call(method, write, timeoutMs = 0) {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      const timer = timeoutMs && setTimeout(() => {
        this.pending.delete(id);
        reject(new Error(`${method}: no answer within ${timeoutMs} ms`));
      }, timeoutMs);
      const settled = then => value => { clearTimeout(timer); then(value); };
      this.pending.set(id, { resolve: settled(resolve), reject: settled(reject), method });
      write(id);
    });
  }

  // An answer settles its call, failed where failure(message) gives a text;
  // anything else goes to the listeners.
  receive(message) {
    if (message.id === undefined) {
      for (const listener of [...this.listeners]) listener(message);
      return;
    }
    const call = this.pending.get(message.id);
    if (!call) return;
    this.pending.delete(message.id);
    const failure = this.failure(message);
    if (failure) call.reject(new Error(`${call.method}: ${failure}`));
    else call.resolve(message.result);
  }

  // Every call still waiting fails: the browser or its connection has gone.
  failPending(why) {
    for (const { reject, method } of this.pending.values()) reject(new Error(`${method}: ${why}`));
    this.pending.clear();
  }

  kill() {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      try { process.kill(-this.child.pid, 'SIGKILL'); } catch { /* already gone */ }
    }
    fs.rmSync(this.profile, { recursive: true, force: true });
  }

  // Asked to close, given 5 s, then killed either way.
  async close() {
    const timeout = new Promise(resolve => setTimeout(resolve, 5000));
    this.askToClose().catch(() => {});
    await Promise.race([this.exited, timeout]);
    this.hangUp();
    this.kill();
    await this.exited;
    process.removeListener('exit', this.onExit);
  }

  hangUp() {}
}

// Until check() gives something other than undefined, null or false.
async function poll(check, what, timeoutMs = 10000) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value !== undefined && value !== null && value !== false) return value;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await new Promise(resolve => setTimeout(resolve, 25));
  }
}

module.exports = { BrowserProcess, poll };
