// Runs first in the program's script, before the runtime asks for its code,
// which the page has already asked for (Module.code, the response's promise).
//
// The code is compiled on this thread as soon as its bytes are in: for a
// module this small a synchronous compile takes about a millisecond, where an
// asynchronous one waits tens of them for other threads' turns before the
// first frame. If the code cannot be had, the page says so instead of staying
// blank.
Module.instantiateWasm = (imports, receive) => {
  (Module.code || fetch(document.currentScript.src.replace(/\.js$/, '.wasm'), { credentials: 'same-origin' }))
    .then(response => {
      if (!response.ok) throw new Error(`${response.url}: ${response.status} ${response.statusText}`);
      return response.arrayBuffer();
    })
    .then(bytes => {
      const module = new WebAssembly.Module(bytes);
      receive(new WebAssembly.Instance(module, imports), module);
    })
    .catch(error => {
      const message = document.createElement('p');
      message.className = 'load-error';
      message.textContent = `The program could not be loaded. ${error.message || error}`;
      document.body.append(message);
      throw error;
    });
  return {};
};
