// Runs first in the program's script, before the runtime asks for its code,
// which the page has already asked for (Module.code, the response's promise).
//
// The code is compiled on this thread as soon as its bytes are in: for a
// module this small a synchronous compile takes about a millisecond, where an
// asynchronous one waits tens of them for other threads' turns before the
// first frame. If the code cannot be had, the page says why in plain words
// instead of staying blank, and throws nothing a person would never see.
(() => {
  // A second copy of the script (a page that names it twice, an extension
  // that injects it again) leaves the running program alone: its runtime
  // waits for code that never comes.
  const again = self.parabolaLoaded;
  self.parabolaLoaded = true;
  const script = document.currentScript ? document.currentScript.src : 'parabola.js';
  const wasm = script.replace(/\.js(\?.*)?$/, '.wasm').replace(/^.*\//, '');

  const say = text => {
    const message = document.createElement('p');
    message.className = 'load-error';
    message.setAttribute('role', 'alert');
    message.textContent = text;
    document.body.append(message);
  };

  // What went wrong, as the person who put the page up can act on it.
  const explain = error => {
    if (location.protocol === 'file:')
      return 'This page was opened as a file, and browsers load a program only from a web server. ' +
             'Serve the folder that holds index.html over HTTP, for example with ' +
             '"python3 -m http.server 8000" in that folder, then open http://localhost:8000/.';
    if (error && error.plain) return error.plain;
    if (error instanceof WebAssembly.CompileError || error instanceof WebAssembly.LinkError)
      return `The program's code (${wasm}) is damaged or belongs to another version of the page: ${error.message}. ` +
             'Copy both files again from the same release.';
    return `The program's code (${wasm}) could not be fetched: ${error && error.message || error}. ` +
           'Check the network and reload the page.';
  };
  const plain = text => Object.assign(new Error(text), { plain: text });

  // The whole body, checked for what a server sends in place of the code.
  const check = bytes => {
    const head = new Uint8Array(bytes, 0, Math.min(bytes.byteLength, 4));
    if (head.length === 4 && head[0] === 0 && head[1] === 0x61 && head[2] === 0x73 && head[3] === 0x6d) return bytes;
    const text = new TextDecoder().decode(new Uint8Array(bytes, 0, Math.min(bytes.byteLength, 512))).trim();
    if (bytes.byteLength === 0) throw plain(`The program's code (${wasm}) came back empty from the server. Copy it again.`);
    if (/^</.test(text))
      throw plain(`In place of the program's code (${wasm}) the server sent a web page: ` +
                  'the file is probably missing from the server, or the server answers every address with its front page.');
    throw plain(`The program's code (${wasm}) is not WebAssembly (it starts "${text.slice(0, 16)}"): ` +
                'the file on the server is damaged or is another file. Copy it again.');
  };

  Module.instantiateWasm = (imports, receive) => {
    if (again) return {};
    const code = Module.code || fetch(wasm, { credentials: 'same-origin' });
    Module.code = null;
    code
      .then(response => {
        if (!response.ok)
          throw plain(`The program's code (${wasm}) could not be fetched: the server answered ` +
                      `${response.status} ${response.statusText}. Is the file next to index.html on the server?`);
        return response.arrayBuffer();
      })
      .then(bytes => {
        const module = new WebAssembly.Module(check(bytes));
        const instance = new WebAssembly.Instance(module, imports);
        if (!Object.values(instance.exports).some(value => value instanceof WebAssembly.Memory))
          throw plain(`The program's code (${wasm}) is a WebAssembly file of ${bytes.byteLength} bytes ` +
                      'without the program in it: copy the file again from the release.');
        return [instance, module];
      })
      .then(([instance, module]) => receive(instance, module), error => say(explain(error)));
    return {};
  };
})();
