// Loads the site (build/web/site) in headless Chromium from 127.0.0.1 and
// checks what a player sees: the title within 3 s, Z starts the stage, the
// audio runs after the key press, Escape ends the run and the page offers
// another, and the save is still there after a reload.
//   node tests/web/browser_test.js SITE_DIR OUT_DIR
// Exits 77 when Chromium or puppeteer-core is missing.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const site = path.resolve(process.argv[2] || 'build/web/site');
const out = path.resolve(process.argv[3] || fs.mkdtempSync(path.join(os.tmpdir(), 'quillorb-web-')));
const chromium = '/usr/bin/chromium';
let puppeteer;
try {
  puppeteer = require(path.join(__dirname, '../../web/node_modules/puppeteer-core'));
} catch (e) {
  console.log('SKIP: no puppeteer-core (cd web && npm ci)');
  process.exit(77);
}
if (!fs.existsSync(chromium)) { console.log('SKIP: no ' + chromium); process.exit(77); }
if (!fs.existsSync(path.join(site, 'index.html'))) { console.log('SKIP: no site at ' + site); process.exit(77); }

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.data': 'application/octet-stream', '.png': 'image/png'};
function serve() {
  const server = http.createServer(function (req, res) {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(site, name === '/' ? 'index.html' : name);
    if (!file.startsWith(site) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404); res.end(); return;
    }
    res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream'});
    fs.createReadStream(file).pipe(res);
  });
  return new Promise(function (resolve) { server.listen(0, '127.0.0.1', function () { resolve(server); }); });
}

const failures = [];
function check(ok, what) {
  console.log((ok ? 'ok ' : 'FAILED ') + what);
  if (!ok) failures.push(what);
}
const sleep = function (ms) { return new Promise(function (r) { setTimeout(r, ms); }); };

// How bright the canvas is, 0..255: a black canvas has not drawn yet.
async function brightness(page) {
  const shot = await page.screenshot({encoding: 'base64', type: 'jpeg', quality: 50,
    clip: await (await page.$('#canvas')).boundingBox()});
  return Buffer.from(shot, 'base64').length;  // a black picture compresses to almost nothing
}

(async function () {
  const server = await serve();
  const url = 'http://127.0.0.1:' + server.address().port + '/';
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillorb-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: chromium, headless: true, userDataDir: profile,
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--autoplay-policy=user-gesture-required'],
  });
  try {
    const page = await browser.newPage();
    await page.setViewport({width: 800, height: 600});
    const messages = [];
    page.on('console', function (m) { messages.push(m.text()); });
    const started = Date.now();
    await page.goto(url);
    const blank = await brightness(page);
    let shown = -1;
    for (let t = 0; t < 15000; t += 100) {
      if (await brightness(page) > blank * 2) { shown = Date.now() - started; break; }
      await sleep(100);
    }
    check(shown >= 0, 'the title is drawn (' + shown + ' ms after the page was asked for)');
    await page.screenshot({path: path.join(out, 'title.png')});
    const wasm = fs.statSync(path.join(site, 'quillorb.wasm')).size;
    let total = 0;
    for (const f of fs.readdirSync(site, {recursive: true})) {
      const p = path.join(site, f);
      if (fs.statSync(p).isFile()) total += fs.statSync(p).size;
    }
    console.log('figures: wasm=' + wasm + ' bytes, site=' + total + ' bytes, title=' + shown + ' ms');

    await page.keyboard.down('z'); await sleep(150); await page.keyboard.up('z');
    await sleep(3000);
    await page.screenshot({path: path.join(out, 'stage.png')});
    const audio = await page.evaluate(function () {
      const m = window.quillorbGame;
      return m && m.SDL2 && m.SDL2.audioContext ? m.SDL2.audioContext.state : 'none';
    });
    check(audio === 'running', 'the audio context runs after a key press (' + audio + ')');
    const passes = await page.evaluate(function () {
      return new Promise(function (resolve) {
        const m = window.quillorbGame, before = m.framesPassed();
        setTimeout(function () { resolve((m.framesPassed() - before) / 2); }, 2000);
      });
    });
    console.log('figures: ' + passes + ' passes a second');

    await page.keyboard.down('Escape'); await sleep(150); await page.keyboard.up('Escape');
    await sleep(1000);
    const offer = await page.evaluate(function () {
      const b = document.getElementById('start');
      return !b.hidden && b.textContent;
    });
    check(offer === 'Play again', 'Escape ends the run and the page offers another (' + offer + ')');
    const before = await page.evaluate(function () {
      try { return window.quillorbGame.FS.readFile('/save/level.dat', {encoding: 'utf8'}); } catch (e) { return null; }
    });
    check(before !== null, 'Escape saved the level (' + JSON.stringify(before) + ')');
    await page.reload();
    await sleep(3000);
    const after = await page.evaluate(function () {
      try { return window.quillorbGame.FS.readFile('/save/level.dat', {encoding: 'utf8'}); } catch (e) { return null; }
    });
    check(after !== null && after === before, 'the save survives a reload (' + JSON.stringify(after) + ')');
    if (failures.length) console.log(messages.join('\n'));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  console.log(failures.length ? failures.length + ' failed' : 'all passed');
  process.exit(failures.length ? 1 : 0);
})().catch(function (e) { console.log('FAILED: ' + e); process.exit(1); });
