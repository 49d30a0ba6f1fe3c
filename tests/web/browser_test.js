// The site (build/web/site) in headless Chromium and Firefox, served from
// 127.0.0.1, as a player meets it, and the same game as the native one:
//   1. the title (frame 120, seed 1) and a stage frame (frame 500 of the beam
//      run, seed 3) replayed by the page (?seed=..&frames=..&pause-at=..,
//      src/web_main.cpp) look like the native golden pictures
//      (tests/gfx/golden), within a small tolerance;
//   2. the boss scenario (tests/scenarios/boss_win) replayed in the page gives
//      the native digests; the level it wins is saved in IndexedDB;
//   3. the player's page, reloaded: the title shows with that level read back,
//      the audio waits for a press, Enter on the start card starts it and Z
//      the stage, whose song FluidSynth renders; Escape ends the run, the
//      page offers another, and the level saved then is there after a reload.
// Every step waits for what the page or the game says (window.quillorbGame:
// pageState, replay, digest(), whenStored()), never for a set time.
//   node tests/web/browser_test.js SITE_DIR OUT_DIR [--measure]
// --measure also loads the page 5 times more for the figures of docs/web.md
// (the title's time and the passes a second, medians of 5). Runs in each
// engine of QUILLORB_BROWSERS (tests/web/harness.js); exits 77 when none can
// run or puppeteer-core is missing.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./harness');
const {root, patience, check, field, digest, pressKey} = h;

const site = path.resolve(process.argv[2] || path.join(root, 'build/web/site'));
const out = path.resolve(process.argv[3] || fs.mkdtempSync(path.join(os.tmpdir(), 'quillorb-web-')));
const measure = process.argv.includes('--measure');
h.requireSite(site);
fs.mkdirSync(out, {recursive: true});

let server;
let url;
function open(browser, query) { return h.open(browser, url, query); }

async function goldenFrame(browser, engine, name, query) {
  const page = await open(browser, query);
  const replay = await h.waitForReplay(page, 'paused');
  if (!check(replay.paused === true, 'the page replays to the ' + name + ' frame (' + JSON.stringify(replay) + ')')) {
    await page.close();
    return;
  }
  const file = path.join(out, engine.name + '-' + name + '.png');
  const shot = await h.canvasPicture(page, file);
  const golden = fs.readFileSync(path.join(root, 'tests/gfx/golden', name + '.png'));
  const d = await h.differingPixels(browser, shot, golden);
  check(h.picturesMatch(d),
        'the ' + name + ' frame in the browser looks like the native golden one (' + d.count + ' of ' + d.total +
        ' pixels without a match, ' + d.exact + ' not the same at their place; picture: ' + file + ')');
  await page.close();
}

// One visit of the player's page: how soon the title shows and, when asked,
// the passes a second over ten seconds on the stage.
async function playerVisit(browser, stage) {
  const sentBefore = server.stats.bytesSent;
  const page = await open(browser, '');
  const state = await h.waitForState(page, ['gesture']);
  // Quietly: a read that counts as a click would start the sound.
  await h.waitFor(page, 'window.quillorbGame.firstFrameMs !== undefined');
  const title = await h.quietEvaluate(page, 'window.quillorbGame.firstFrameMs');
  const visit = {page: page, state: state, title: title, downloaded: server.stats.bytesSent - sentBefore};
  if (stage) {
    await pressKey(page, 'Enter');  // the start card's Play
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
  server = await h.serve(site);
  url = server.url;
  const ran = await h.forEachEngine(async function (engine, browser) {
    // 1. The pictures.
    await goldenFrame(browser, engine, 'title', '?seed=1&frames=121&pause-at=120');
    await goldenFrame(browser, engine, 'stage', '?seed=3&frames=501&pause-at=500&script=tests/gfx/golden/beam.script');

    // 2. The boss scenario, its digests, and the save it makes.
    const boss = await open(browser, '?seed=3&frames=5600&every=100&no-draw&save&script=tests/scenarios/boss_win.script');
    const run = await h.waitForReplay(boss, 'done');
    const want = fs.readFileSync(path.join(root, 'tests/scenarios/boss_win.digest'), 'utf8').trim().split('\n');
    const got = run.digests || [];
    const parted = want.findIndex(function (line, i) { return got[i] !== line; });
    check(run.done && parted < 0 && got.length === want.length,
          'the boss scenario in the browser gives the native digests (' + got.length + ' lines' +
          (parted >= 0 ? '; first differing: want ' + want[parted] + ', got ' + got[parted] : '') + ')');
    const won = await h.savedLevel(boss);
    check(won === '1\n', 'the level the boss scenario won is saved in IndexedDB (' + JSON.stringify(won) + ')');
    await boss.close();

    // 3. The player's page, in the same browser: the save read back.
    const visit = await playerVisit(browser, false);
    const page = visit.page;
    check(visit.state === 'gesture', 'the page loads and shows its start card (' + visit.state + ')');
    let line = await digest(page);
    check(field(line, 'scene') === 'title', 'the title is shown (' + line + ')');
    check(field(line, 'level') === '1', 'the saved level survives a reload: the game starts at level 1 (' + line + ')');
    await h.canvasPicture(page, path.join(out, engine.name + '-page-title.png'));
    const before = await h.audioState(page);
    check(before === 'suspended', 'the audio context waits for a key press (' + before + ')');
    // Enter plays from the start card (the press stays on the card), then Z
    // starts the stage.
    await pressKey(page, 'Enter');
    await pressKey(page, 'z');
    await page.waitForFunction(function () {
      const c = window.quillorbGame.SDL2 && window.quillorbGame.SDL2.audioContext;
      return c && c.state === 'running';
    }, {timeout: patience, polling: 100}).catch(function () {});
    const audio = await h.audioState(page);
    check(audio === 'running', 'the audio context runs after Enter on the start card (' + audio + ')');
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
    await h.canvasPicture(page, path.join(out, engine.name + '-page-stage.png'));
    await pressKey(page, 'Escape');
    const ended = await h.waitForState(page, ['ended']);
    const offer = await page.evaluate(function () {
      const b = document.getElementById('start');
      return !b.hidden && b.textContent;
    });
    check(ended === 'ended' && offer === 'Play again', 'Escape ends the run and the page offers another (' + offer + ')');
    const saved = await h.savedLevel(page);
    check(saved === '1\n', 'Escape saved the level in IndexedDB (' + JSON.stringify(saved) + ')');
    await page.reload();
    await h.waitForState(page, ['gesture']);
    line = await digest(page);
    check(field(line, 'level') === '1', 'after a reload the game starts at the saved level (' + line + ')');
    await page.close();

    // The picture fills the window, its shape kept, and the game draws its
    // own 800 x 600 pixels, which the browser scales (Firefox once made the
    // picture one pixel narrow wherever the height limits it).
    for (const [width, height, wantW, wantH] of [[1280, 720, 960, 720], [1024, 768, 1024, 768], [1000, 500, 666.67, 500]]) {
      const sized = await h.open(browser, url, '', {width: width, height: height});
      await h.waitForState(sized, ['gesture']);
      await h.twoFrames(sized);
      const got = await h.quietEvaluate(sized, function () {
        const c = document.getElementById('canvas');
        const box = c.getBoundingClientRect();
        return {width: c.width, height: c.height, shownW: box.width, shownH: box.height};
      });
      check(got.width === 800 && got.height === 600 && Math.abs(got.shownW - wantW) < 1 && Math.abs(got.shownH - wantH) < 1,
            'in a ' + width + ' x ' + height + ' window the game\'s 800 x 600 pixels are shown at ' + wantW + ' x ' + wantH +
            ' (' + JSON.stringify(got) + ')');
      await sized.close();
    }

    const noise = h.messages.filter(function (m) { return /リスト上に存在しない|page error|dialog:|Aborted|could not/i.test(m); });
    check(noise.length === 0, 'the game reported no errors in the console' + (noise.length ? ': ' + noise.join(' | ') : ''));

    // The budgets of docs/web.md: what a player's first visit downloads, and the game's WebAssembly.
    const wasm = fs.statSync(path.join(site, 'quillorb.wasm')).size;
    check(visit.downloaded <= 4000000, 'the page downloads at most 4,000,000 bytes (' + visit.downloaded + ')');
    check(wasm <= 3000000, 'quillorb.wasm is at most 3,000,000 bytes (' + wasm + ')');
    console.log('figures (' + engine.name + '): quillorb.wasm ' + wasm + ' bytes; the player\'s page downloaded ' + visit.downloaded +
                ' bytes; title ' + Math.round(visit.title) + ' ms after the page was asked for');

    if (measure) {
      const titles = [], passes = [], downloads = [];
      for (let i = 0; i < 5; ++i) {
        const fresh = fs.mkdtempSync(path.join(os.tmpdir(), 'quillorb-' + engine.name + '-'));
        const b = await engine.launch(fresh);
        try {
          const v = await playerVisit(b, true);
          titles.push(v.title); passes.push(v.passes); downloads.push(v.downloaded);
        } finally {
          await b.close();
          fs.rmSync(fresh, {recursive: true, force: true});
        }
      }
      console.log('figures (' + engine.name + '): title ' + titles.map(Math.round).join(', ') + ' ms (median ' + Math.round(h.median(titles)) + ')');
      console.log('figures (' + engine.name + '): passes a second ' + passes.map(function (p) { return p.toFixed(1); }).join(', ') +
                  ' (median ' + h.median(passes).toFixed(1) + ')');
      console.log('figures (' + engine.name + '): downloaded ' + downloads.join(', ') + ' bytes');
    }
  });
  server.close();
  h.finish(ran);
})().catch(h.fail);
