'use strict';
// Serves folders over HTTP on loopback, at a port the system picks: a page's
// .wasm must come over HTTP with its own type to be compiled as it streams in.

const fs = require('fs');
const http = require('http');
const path = require('path');

const Types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png', '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.css': 'text/css', '.txt': 'text/plain; charset=utf-8',
};

// mounts: { '/page/': '/some/folder', ... }; hold(path), where given, may
// give a promise the answer for that path waits for. Resolves to
// { url(prefix), close() }.
function serve(mounts, { hold = () => undefined } = {}) {
  const server = http.createServer(async (request, response) => {
    const url = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    await hold(url);
    const prefix = Object.keys(mounts).find(p => url.startsWith(p));
    const root = prefix && path.resolve(mounts[prefix]);
    let file = root && path.join(root, url.slice(prefix.length));
    if (file && !file.startsWith(root)) file = undefined;
    if (file && url.endsWith('/')) file = path.join(file, 'index.html');
    fs.readFile(file || '', (error, data) => {
      if (error) {
        response.writeHead(404, { 'Content-Type': 'text/plain' });
        response.end('not found');
        return;
      }
      response.writeHead(200, {
        'Content-Type': Types[path.extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-store',
      });
      response.end(data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      resolve({
        url: prefix => `http://127.0.0.1:${port}${prefix}`,
        // Open connections too: a closed server is one the browser cannot reach.
        close: () => new Promise(done => { server.close(done); server.closeAllConnections(); }),
      });
    });
  });
}

module.exports = { serve };
