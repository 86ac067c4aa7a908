// Serves a folder of static files on 127.0.0.1 (the page's site), as any static host would.
//   node web/serve.js DIR [PORT]     prints "http://127.0.0.1:PORT/" once it listens
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.data': 'application/octet-stream', '.ttf': 'font/ttf', '.script': 'text/plain; charset=utf-8',
               '.png': 'image/png', '.json': 'application/json'};

function serve(dir, port, onListening) {
  const root = path.resolve(dir);
  const server = http.createServer((req, res) => {
    let name;
    try { name = decodeURIComponent(new URL(req.url, 'http://x').pathname); } catch (e) { name = '/'; }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) { res.writeHead(403).end(); return; }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) { res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found'); return; }
      res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                          'Content-Length': st.size, 'Cache-Control': 'no-cache'});
      fs.createReadStream(file).pipe(res);
    });
  });
  server.listen(port, '127.0.0.1', () => onListening(server.address().port));
  return server;
}

module.exports = {serve};

if (require.main === module) {
  const dir = process.argv[2] || 'build-web/site';
  serve(dir, +(process.argv[3] || 8023), (port) => console.log(`The game is at http://127.0.0.1:${port}/ (Ctrl-C stops it)`));
}
