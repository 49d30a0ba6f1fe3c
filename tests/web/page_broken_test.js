// A broken site, in headless browsers: each file the page loads, in turn
// missing (404) or cut to half its bytes. The page must say which file and
// what to do instead of hanging on "Loading…" (web/page.js, web/index.html);
// where the synthesiser's files fail, the game plays and the start card says
// "the game plays without music". Waits on the page's signals
// (window.quillorbBroken, quillorbGame.pageState); the time each took is printed.
//   node tests/web/page_broken_test.js SITE_DIR OUT_DIR
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./harness');
const {root, check} = h;

const site = path.resolve(process.argv[2] || path.join(root, 'build/web/site'));
const out = path.resolve(process.argv[3] || fs.mkdtempSync(path.join(os.tmpdir(), 'quillorb-broken-')));
h.requireSite(site);
fs.mkdirSync(out, {recursive: true});

// [file, does the game still play (without music)]
const files = [
  ['quillorb.js', false], ['page.js', false], ['quillorb.wasm', false], ['quillorb.data', false],
  ['js-synthesizer/libfluidsynth.wasm', true], ['js-synthesizer/libfluidsynth.js', true],
  ['js-synthesizer/js-synthesizer.min.js', true],
];
const faults = ['missing', 'cut'];

let broken = null;  // {file, fault} the server spoils now
function spoil(name, res) {
  if (!broken || name !== '/' + broken.file) return false;
  if (broken.fault === 'missing') {
    res.writeHead(404);
    res.end();
    return true;
  }
  const bytes = fs.readFileSync(path.join(site, broken.file));
  const half = bytes.subarray(0, Math.floor(bytes.length / 2));
  res.writeHead(200, {'Content-Type': /\.js$/.test(name) ? 'text/javascript' : 'application/octet-stream',
                      'Content-Length': half.length, 'Cache-Control': 'no-store'});
  res.end(half);
  return true;
}

(async function () {
  const server = await h.serve(site, {filter: spoil});
  const ran = await h.forEachEngine(async function (engine, browser) {
    const times = [];
    for (const [file, plays] of files) {
      for (const fault of faults) {
        broken = {file: file, fault: fault};
        const page = await browser.newPage();
        await page.setViewport({width: 800, height: 600});
        const t0 = Date.now();
        await page.goto(server.url, {waitUntil: 'domcontentloaded'});
        await page.waitForFunction(function () {
          const g = window.quillorbGame;
          return window.quillorbBroken || (g && (g.pageState === 'failed' || g.pageState === 'gesture'));
        }, {timeout: h.patience, polling: 50});
        times.push(Date.now() - t0);
        const seen = await page.evaluate(function () {
          const g = window.quillorbGame;
          return {broken: window.quillorbBroken || null, state: g ? g.pageState : 'none',
                  message: document.getElementById('panel').hidden ? '' : document.getElementById('message').textContent,
                  notice: document.getElementById('notice').hidden ? '' : document.getElementById('notice').textContent};
        });
        const what = file + ' ' + fault + ' (' + (Date.now() - t0) + ' ms): ';
        if (plays) {
          check(seen.state === 'gesture' && /the game plays without music/.test(seen.notice) && seen.notice.includes(file),
                what + 'the game plays, the card says it plays without music and names the file (' + JSON.stringify(seen) + ')');
        } else {
          check(seen.broken === file && seen.message.includes(file) &&
                seen.message.includes('Reload the page, or tell whoever hosts the game') && !/Aborted|ASSERTIONS/.test(seen.message),
                what + 'the page names the file and says what to do (' + JSON.stringify(seen) + ')');
        }
        if (file === 'quillorb.data' && fault === 'cut') {
          const shot = path.join(out, engine.name + '-broken-site.png');
          await page.screenshot({path: shot});
          console.log('picture: ' + shot);
        }
        await page.close();
      }
    }
    broken = null;
    console.log('figures (' + engine.name + '): the page said so after ' + times.join(', ') + ' ms (longest ' +
                Math.max.apply(null, times) + ')');
  });
  server.close();
  h.finish(ran);
})().catch(h.fail);
