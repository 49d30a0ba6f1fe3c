// The site (build/web/site) in headless Chromium, served from 127.0.0.1, as a
// player meets it, and the same game as the native one:
//   1. the title (frame 120, seed 1) and a stage frame (frame 500 of the beam
//      run, seed 3) replayed by the page (?seed=..&frames=..&pause-at=..,
//      src/web_main.cpp) look like the native golden pictures
//      (tests/gfx/golden), within a small tolerance;
//   2. the boss scenario (tests/scenarios/boss_win) replayed in the page gives
//      the native digests; the level it wins is saved in IndexedDB;
//   3. the player's page, reloaded: the title shows with that level read back,
//      a key press starts the audio and Z the stage, whose song FluidSynth
//      renders; Escape ends the run, the page offers another, and the level
//      saved then is there after a reload.
// Every step waits for what the page or the game says (window.quillorbGame:
// pageState, replay, digest(), whenStored()), never for a set time.
//   node tests/web/browser_test.js SITE_DIR OUT_DIR [--measure]
// --measure also loads the page 5 times more for the figures of docs/web.md
// (the title's time and the passes a second, medians of 5). Exits 77 when
// Chromium or puppeteer-core is missing.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');

const root = path.resolve(__dirname, '../..');
const site = path.resolve(process.argv[2] || path.join(root, 'build/web/site'));
const out = path.resolve(process.argv[3] || fs.mkdtempSync(path.join(os.tmpdir(), 'quillorb-web-')));
const measure = process.argv.includes('--measure');
const chromium = process.env.QUILLORB_CHROMIUM || '/usr/bin/chromium';
// Generous: the machine may be busy with other builds.
const patience = 300000;
// Pixels whose colour differs by more than this in any channel count as differing.
const channelTolerance = 16;
// At most this share of the picture's pixels without a match: a sprite missing
// or out of place leaves hundreds.
const pixelTolerance = 0.0004;

let puppeteer;
try {
  puppeteer = require(path.join(root, 'web/node_modules/puppeteer-core'));
} catch (e) {
  console.log('SKIP: no puppeteer-core (cd web && npm ci)');
  process.exit(77);
}
if (!fs.existsSync(chromium)) { console.log('SKIP: no ' + chromium); process.exit(77); }
if (!fs.existsSync(path.join(site, 'index.html'))) { console.log('SKIP: no site at ' + site); process.exit(77); }
fs.mkdirSync(out, {recursive: true});

// The site, and under /tests/ the scripts the replays read. Counts the bytes
// it sends, which is what a page load downloads (no compression here).
const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.data': 'application/octet-stream', '.png': 'image/png'};
let bytesSent = 0;
function serve() {
  const server = http.createServer(function (req, res) {
    const name = path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const base = name.startsWith('/tests/') ? root : site;
    const file = path.join(base, name === '/' ? 'index.html' : name);
    if (!file.startsWith(base + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404); res.end(); return;
    }
    const size = fs.statSync(file).size;
    bytesSent += size;
    res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                        'Content-Length': size, 'Cache-Control': 'no-store'});
    fs.createReadStream(file).pipe(res);
  });
  return new Promise(function (resolve) { server.listen(0, '127.0.0.1', function () { resolve(server); }); });
}

const failures = [];
function check(ok, what) {
  console.log((ok ? 'ok ' : 'FAILED ') + what);
  if (!ok) failures.push(what);
  return ok;
}
function median(values) {
  const sorted = values.slice().sort(function (a, b) { return a - b; });
  return sorted[Math.floor(sorted.length / 2)];
}

let url;
let messages = [];
async function open(browser, query) {
  const page = await browser.newPage();
  await page.setViewport({width: 800, height: 600});
  page.on('console', function (m) { messages.push(m.text()); });
  page.on('pageerror', function (e) { messages.push('page error: ' + e.message); });
  // The game's error boxes are the browser's alert(): noted, and let go.
  page.on('dialog', function (d) { messages.push('dialog: ' + d.message()); d.dismiss().catch(function () {}); });
  await page.goto(url + (query || ''));
  return page;
}

// Waits until the page's state is one of states; a failed page ends the wait.
async function waitForState(page, states) {
  await page.waitForFunction(function (states) {
    const g = window.quillorbGame;
    return g && (states.includes(g.pageState) || g.pageState === 'failed');
  }, {timeout: patience, polling: 100}, states);
  return page.evaluate(function () { return window.quillorbGame.pageState; });
}

// Waits until a replay is paused at a frame, or has ended; returns its state.
async function waitForReplay(page, until) {
  await page.waitForFunction(function (until) {
    const g = window.quillorbGame;
    const r = g && g.replay;
    return (g && g.pageState === 'failed') || (r && (r.failed || r.done || (until === 'paused' && r.paused)));
  }, {timeout: patience, polling: 100}, until);
  return page.evaluate(function () { return window.quillorbGame.replay || {failed: true}; });
}

async function canvasPicture(page, file) {
  const box = await (await page.$('#canvas')).boundingBox();
  // Within the viewport as it is: a capture beyond it resizes the page for a
  // moment, and a resized canvas starts blank until the game's next frame.
  return page.screenshot({path: file, clip: box, captureBeyondViewport: false});
}

// How many pixels of picture a have no match in picture b: the same colour
// within channelTolerance at the same place or one pixel away (text drawn by
// another build of FreeType and SDL_ttf lands a pixel apart at places, and
// SDL's blending rounds differently without SIMD). Both ways round; worked
// out by the browser itself from the two PNG files.
async function differingPixels(browser, a, b) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async function (a, b, tolerance) {
      async function pixels(base64) {
        const blob = await (await fetch('data:image/png;base64,' + base64)).blob();
        const bitmap = await createImageBitmap(blob);
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext('2d');
        context.drawImage(bitmap, 0, 0);
        return context.getImageData(0, 0, bitmap.width, bitmap.height);
      }
      function close(x, i, y, j) {
        for (let c = 0; c < 3; ++c) if (Math.abs(x.data[i + c] - y.data[j + c]) > tolerance) return false;
        return true;
      }
      function unmatched(x, y) {
        let exact = 0, count = 0;
        for (let py = 0; py < x.height; ++py) {
          for (let px = 0; px < x.width; ++px) {
            const i = 4 * (py * x.width + px);
            if (close(x, i, y, i)) continue;
            ++exact;
            let found = false;
            for (let dy = -1; dy <= 1 && !found; ++dy) {
              for (let dx = -1; dx <= 1 && !found; ++dx) {
                const qx = px + dx, qy = py + dy;
                if (qx < 0 || qy < 0 || qx >= x.width || qy >= x.height) continue;
                found = close(x, i, y, 4 * (qy * x.width + qx));
              }
            }
            if (!found) ++count;
          }
        }
        return {exact: exact, count: count};
      }
      const x = await pixels(a), y = await pixels(b);
      const total = x.width * x.height;
      if (x.width !== y.width || x.height !== y.height) return {size: false, exact: total, count: total, total: total};
      const one = unmatched(x, y), other = unmatched(y, x);
      return {size: true, exact: Math.max(one.exact, other.exact), count: Math.max(one.count, other.count), total: total};
    }, a.toString('base64'), b.toString('base64'), channelTolerance);
  } finally {
    await page.close();
  }
}

async function goldenFrame(browser, name, query) {
  const page = await open(browser, query);
  const replay = await waitForReplay(page, 'paused');
  if (!check(replay.paused === true, 'the page replays to the ' + name + ' frame (' + JSON.stringify(replay) + ')')) {
    await page.close();
    return;
  }
  const shot = await canvasPicture(page, path.join(out, name + '.png'));
  const golden = fs.readFileSync(path.join(root, 'tests/gfx/golden', name + '.png'));
  const d = await differingPixels(browser, shot, golden);
  check(d.size && d.count <= d.total * pixelTolerance,
        'the ' + name + ' frame in the browser looks like the native golden one (' + d.count + ' of ' + d.total +
        ' pixels without a match, ' + d.exact + ' not the same at their place; picture: ' +
        path.join(out, name + '.png') + ')');
  await page.close();
}

function savedLevel(page) {
  return page.evaluate(async function () {
    await window.quillorbGame.whenStored();
    try { return window.quillorbGame.FS.readFile('/save/level.dat', {encoding: 'utf8'}); } catch (e) { return 'none (' + e + ')'; }
  });
}
function digest(page) {
  return page.evaluate(function () { return window.quillorbGame.digest(); });
}
function field(line, name) {
  const m = new RegExp('(?:^| )' + name + '=(\\S+)').exec(line || '');
  return m ? m[1] : null;
}
async function pressKey(page, key) {
  await page.keyboard.down(key);
  // Held for two of the game's frames, so one pass surely sees it.
  await page.evaluate(function () {
    return new Promise(function (r) { requestAnimationFrame(function () { requestAnimationFrame(r); }); });
  });
  await page.keyboard.up(key);
}

// One visit of the player's page: how soon the title shows and, when asked,
// the passes a second over ten seconds on the stage.
async function playerVisit(browser, stage) {
  const sentBefore = bytesSent;
  const page = await open(browser, '');
  const state = await waitForState(page, ['gesture']);
  await page.waitForFunction('window.quillorbGame.firstFrameMs !== undefined', {timeout: patience, polling: 50});
  const title = await page.evaluate('window.quillorbGame.firstFrameMs');
  const visit = {page: page, state: state, title: title, downloaded: bytesSent - sentBefore};
  if (stage) {
    await pressKey(page, 'z');
    await page.waitForFunction('window.quillorbGame.digest().includes("scene=stage")', {timeout: patience, polling: 100});
    visit.passes = await page.evaluate(function () {
      return new Promise(function (resolve) {
        const g = window.quillorbGame, before = g.framesPassed(), t0 = performance.now();
        setTimeout(function () { resolve((g.framesPassed() - before) * 1000 / (performance.now() - t0)); }, 10000);
      });
    });
  }
  return visit;
}

(async function () {
  const server = await serve();
  url = 'http://127.0.0.1:' + server.address().port + '/';
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillorb-chromium-'));
  const launch = function (dir) {
    return puppeteer.launch({
      executablePath: chromium, headless: true, userDataDir: dir, protocolTimeout: patience,
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
             '--disable-background-networking', '--disable-component-update', '--disable-sync',
             '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
             '--autoplay-policy=user-gesture-required'],
    });
  };
  const browser = await launch(profile);
  try {
    // 1. The pictures.
    await goldenFrame(browser, 'title', '?seed=1&frames=121&pause-at=120');
    await goldenFrame(browser, 'stage', '?seed=3&frames=501&pause-at=500&script=tests/gfx/golden/beam.script');

    // 2. The boss scenario, its digests, and the save it makes.
    const boss = await open(browser, '?seed=3&frames=5600&every=100&no-draw&save&script=tests/scenarios/boss_win.script');
    const run = await waitForReplay(boss, 'done');
    const want = fs.readFileSync(path.join(root, 'tests/scenarios/boss_win.digest'), 'utf8').trim().split('\n');
    const got = run.digests || [];
    const parted = want.findIndex(function (line, i) { return got[i] !== line; });
    check(run.done && parted < 0 && got.length === want.length,
          'the boss scenario in the browser gives the native digests (' + got.length + ' lines' +
          (parted >= 0 ? '; first differing: want ' + want[parted] + ', got ' + got[parted] : '') + ')');
    const won = await savedLevel(boss);
    check(won === '1\n', 'the level the boss scenario won is saved in IndexedDB (' + JSON.stringify(won) + ')');
    await boss.close();

    // 3. The player's page, in the same browser: the save read back.
    const visit = await playerVisit(browser, false);
    const page = visit.page;
    check(visit.state === 'gesture', 'the page loads and asks for a click or key for sound (' + visit.state + ')');
    let line = await digest(page);
    check(field(line, 'scene') === 'title', 'the title is shown (' + line + ')');
    check(field(line, 'level') === '1', 'the saved level survives a reload: the game starts at level 1 (' + line + ')');
    await canvasPicture(page, path.join(out, 'page-title.png'));
    await pressKey(page, 'z');
    await page.waitForFunction(function () {
      const c = window.quillorbGame.SDL2 && window.quillorbGame.SDL2.audioContext;
      return c && c.state === 'running';
    }, {timeout: patience, polling: 100}).catch(function () {});
    const audio = await page.evaluate(function () {
      const c = window.quillorbGame.SDL2 && window.quillorbGame.SDL2.audioContext;
      return c ? c.state : 'none';
    });
    check(audio === 'running', 'the audio context runs after a key press (' + audio + ')');
    await page.waitForFunction('window.quillorbGame.digest().includes("scene=stage")', {timeout: patience, polling: 100});
    line = await digest(page);
    check(field(line, 'scene') === 'stage', 'Z starts the stage (' + line + ')');
    // The stage's song comes out of FluidSynth: the synthesiser renders sound, not silence.
    await page.evaluate(function () {
      const synth = window.quillorbGame.quillorbSynth, render = synth.render;
      window.quillorbLoudest = 0;
      synth.render = function (left, right) {
        render.call(synth, left, right);
        for (let i = 0; i < left.length; ++i) window.quillorbLoudest = Math.max(window.quillorbLoudest, Math.abs(left[i]));
      };
    });
    const loudest = await page.waitForFunction('window.quillorbLoudest > 0.001', {timeout: 60000, polling: 100})
      .then(function () { return page.evaluate('window.quillorbLoudest'); }, function () { return page.evaluate('window.quillorbLoudest'); });
    check(loudest > 0.001, 'the music plays through the synthesiser (loudest sample ' + loudest + ')');
    // A few seconds of the stage for the picture a person looks at.
    await page.waitForFunction('window.quillorbGame.framesPassed() > ' + (await page.evaluate('window.quillorbGame.framesPassed()') + 180),
                               {timeout: patience, polling: 100});
    await canvasPicture(page, path.join(out, 'page-stage.png'));
    await pressKey(page, 'Escape');
    const ended = await waitForState(page, ['ended']);
    const offer = await page.evaluate(function () {
      const b = document.getElementById('start');
      return !b.hidden && b.textContent;
    });
    check(ended === 'ended' && offer === 'Play again', 'Escape ends the run and the page offers another (' + offer + ')');
    const saved = await savedLevel(page);
    check(saved === '1\n', 'Escape saved the level in IndexedDB (' + JSON.stringify(saved) + ')');
    await page.reload();
    await waitForState(page, ['gesture']);
    line = await digest(page);
    check(field(line, 'level') === '1', 'after a reload the game starts at the saved level (' + line + ')');
    await page.close();

    const noise = messages.filter(function (m) { return /リスト上に存在しない|page error|dialog:|Aborted|could not/i.test(m); });
    check(noise.length === 0, 'the game reported no errors in the console' + (noise.length ? ': ' + noise.join(' | ') : ''));

    // The budgets of docs/web.md: what a player's first visit downloads, and the game's WebAssembly.
    const wasm = fs.statSync(path.join(site, 'quillorb.wasm')).size;
    check(visit.downloaded <= 9000000, 'the page downloads at most 9,000,000 bytes (' + visit.downloaded + ')');
    check(wasm <= 3000000, 'quillorb.wasm is at most 3,000,000 bytes (' + wasm + ')');
    console.log('figures: quillorb.wasm ' + wasm + ' bytes; the player\'s page downloaded ' + visit.downloaded +
                ' bytes; title ' + Math.round(visit.title) + ' ms after the page was asked for');

    if (measure) {
      const titles = [], passes = [], downloads = [];
      for (let i = 0; i < 5; ++i) {
        const fresh = fs.mkdtempSync(path.join(os.tmpdir(), 'quillorb-chromium-'));
        const b = await launch(fresh);
        try {
          const v = await playerVisit(b, true);
          titles.push(v.title); passes.push(v.passes); downloads.push(v.downloaded);
        } finally {
          await b.close();
          fs.rmSync(fresh, {recursive: true, force: true});
        }
      }
      console.log('figures: title ' + titles.map(Math.round).join(', ') + ' ms (median ' + Math.round(median(titles)) + ')');
      console.log('figures: passes a second ' + passes.map(function (p) { return p.toFixed(1); }).join(', ') +
                  ' (median ' + median(passes).toFixed(1) + ')');
      console.log('figures: downloaded ' + downloads.join(', ') + ' bytes');
    }
    if (failures.length) console.log(messages.join('\n'));
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
  console.log(failures.length ? failures.length + ' failed' : 'all passed');
  process.exit(failures.length ? 1 : 0);
})().catch(function (e) { console.log('FAILED: ' + (e && e.stack || e)); if (messages.length) console.log(messages.join('\n')); process.exit(1); });
