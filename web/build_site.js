// The last step of scripts/web, on the finished site folder:
//   - the site's version, a hash of every file the page loads, goes into the
//     query of every reference (index.html, the manifest; the page adds it to
//     what it fetches itself), so a cache that keeps files for long never
//     mixes an old file with a new one;
//   - the service worker (web/sw.js) with that version and the list of files
//     it keeps for playing offline;
//   - a .br and a .gz beside every file worth compressing, for hosts that
//     serve them as they are (docs/web.md).
//   node web/build_site.js SITE_DIR
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const site = path.resolve(process.argv[2]);
const worker = path.join(__dirname, 'sw.js');

function walk(dir) {
  return fs.readdirSync(dir, {withFileTypes: true}).flatMap(function (entry) {
    const full = path.join(dir, entry.name);
    return entry.isDirectory() ? walk(full) : [path.relative(site, full).split(path.sep).join('/')];
  });
}

// Licences go with the files but the page never loads them; compressed copies are made below.
const files = walk(site).filter(function (name) {
  return !/\.(br|gz)$/.test(name) && name !== 'sw.js' && !/LICENSE|copyright/i.test(name);
}).sort();
const hash = crypto.createHash('sha256');
for (const name of files) hash.update(name + '\0').update(fs.readFileSync(path.join(site, name))).update('\0');
hash.update(fs.readFileSync(worker));
const version = hash.digest('hex').slice(0, 16);
const query = '?v=' + version;

// src="page.js" becomes src="page.js?v=..." wherever the name is a file of the site.
function versioned(text, pattern) {
  return text.replace(pattern, function (whole, before, name, after) {
    return files.includes(name) ? before + name + query + after : whole;
  });
}
for (const [name, pattern] of [['index.html', /((?:src|href)=")([^"?#:]+)(")/g],
                               ['manifest.webmanifest', /("src": ")([^"?#:]+)(")/g]]) {
  const file = path.join(site, name);
  fs.writeFileSync(file, versioned(fs.readFileSync(file, 'utf8'), pattern));
}

// The service worker's list: the page itself as "./", the rest as the page asks for them.
const precached = ['./'].concat(files.filter(function (name) { return name !== 'index.html'; })
  .map(function (name) { return name + query; }));
fs.writeFileSync(path.join(site, 'sw.js'),
                 'const site = ' + JSON.stringify({version: version, files: precached}, null, 1) + ';\n' +
                 fs.readFileSync(worker, 'utf8'));

// Compressed copies; pictures are compressed already.
let total = 0, brotli = 0;
for (const name of walk(site).sort()) {
  if (/\.(br|gz)$/.test(name)) continue;
  const file = path.join(site, name);
  const data = fs.readFileSync(file);
  const br = zlib.brotliCompressSync(data, {params: {[zlib.constants.BROTLI_PARAM_QUALITY]: 11,
                                                     [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length}});
  const worth = data.length >= 1024 && !/\.png$/.test(name) && br.length < data.length;
  if (files.includes(name) || name === 'sw.js') {
    total += data.length;
    brotli += worth ? br.length : data.length;
  }
  if (!worth) continue;
  fs.writeFileSync(file + '.br', br);
  fs.writeFileSync(file + '.gz', zlib.gzipSync(data, {level: 9}));
}
console.log('build_site: version ' + version + ', ' + precached.length + ' files kept for offline, ' +
            total + ' bytes, ' + brotli + ' with brotli');
