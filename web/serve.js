// A small static server for the site as a host should serve it
// (docs/web.md): from a sub-path, the compressed copies scripts/web writes
// (.br, .gz) where the browser takes them, the right MIME types (.wasm), the
// versioned files (?v=...) kept for a year and the rest checked every time.
//   node web/serve.js SITE_DIR [--base /games/quillorb/] [--port 8000] [--host 127.0.0.1] [--log]
// --log prints a line per answer: status, encoding, bytes sent and the path.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
}
const site = path.resolve(args[0] || '.');
let base = option('--base', '/');
if (!base.startsWith('/')) base = '/' + base;
if (!base.endsWith('/')) base += '/';
const port = Number(option('--port', '8000'));
const host = option('--host', '127.0.0.1');
const log = args.includes('--log');

const types = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.data': 'application/octet-stream', '.sf2': 'application/octet-stream', '.png': 'image/png',
               '.webmanifest': 'application/manifest+json', '.json': 'application/json',
               '.txt': 'text/plain; charset=utf-8'};

function answer(req, res, status, headers, file, bytes) {
  res.writeHead(status, headers);
  if (log) console.log(status + ' ' + (headers['Content-Encoding'] || 'identity') + ' ' + (bytes || 0) + ' ' + req.url);
  if (file && req.method === 'GET') fs.createReadStream(file).pipe(res); else res.end();
}

const server = http.createServer(function (req, res) {
  const url = new URL(req.url, 'http://host');
  if (req.method !== 'GET' && req.method !== 'HEAD') return answer(req, res, 405, {Allow: 'GET, HEAD'});
  if (url.pathname + '/' === base) return answer(req, res, 301, {Location: base + url.search});
  if (!url.pathname.startsWith(base)) return answer(req, res, 404, {});
  let name = decodeURIComponent(url.pathname.slice(base.length));
  if (name === '' || name.endsWith('/')) name += 'index.html';
  const file = path.join(site, path.normalize('/' + name));
  if (!file.startsWith(site + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    return answer(req, res, 404, {});
  }
  // The compressed copy the browser takes, if there is one.
  const accepted = String(req.headers['accept-encoding'] || '');
  let sent = file, encoding = null;
  for (const [kind, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
    if (new RegExp('\\b' + kind + '\\b').test(accepted) && fs.existsSync(file + suffix)) {
      sent = file + suffix;
      encoding = kind;
      break;
    }
  }
  const stat = fs.statSync(sent);
  const tag = '"' + stat.size.toString(16) + '-' + Math.floor(stat.mtimeMs).toString(16) + (encoding ? '-' + encoding : '') + '"';
  const headers = {'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'ETag': tag,
                   'Vary': 'Accept-Encoding',
                   // A versioned file never changes; the page and the service worker may.
                   'Cache-Control': url.searchParams.has('v') ? 'public, max-age=31536000, immutable' : 'no-cache'};
  if (encoding) headers['Content-Encoding'] = encoding;
  if (req.headers['if-none-match'] === tag) return answer(req, res, 304, headers);
  headers['Content-Length'] = stat.size;
  answer(req, res, 200, headers, sent, req.method === 'GET' ? stat.size : 0);
});
server.listen(port, host, function () {
  console.log('serving ' + site + ' at http://' + host + ':' + server.address().port + base);
});
