// The processor time the site costs a browser, per game frame, against a
// floor of our own: a page whose requestAnimationFrame loop puts an 800 x 600
// ImageData on a canvas, which any game drawing in software pays at least.
// Every measurement is a fresh headless browser (tests/web/harness.js's
// engine) showing one page, 800 x 600 unless asked: the floor, the site's idle title
// (sound started, no key held) or its stage (Z pressed, then nothing); the
// time is that of all the browser's processes (Linux: /proc), over a window
// after a short warm-up, divided by the game passes (the floor: its frames)
// in it. QUILLORB_CPU_CARD=1 adds the last site's title behind its start card,
// before the sound starts: the game's drawing without its sound. The kinds are interleaved, round after round, and each figure is
// the median of the rounds.
//   node bench/web_cpu.js SITE_DIR [SITE_DIR...] [--rounds 3] [--seconds 10] [--width 800]
// Several sites (a build before and after a change) are measured side by side.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('../tests/web/harness');

const args = process.argv.slice(2);
function option(name, fallback) {
  const i = args.indexOf(name);
  if (i < 0) return fallback;
  const value = Number(args[i + 1]);
  args.splice(i, 2);
  return value;
}
const rounds = option('--rounds', 3);
const seconds = option('--seconds', 10);
// The page's size: the picture fills it, its shape kept (--width 1280 gives 1280 x 960).
const width = option('--width', 800);
const sites = args.length ? args.map(function (s) { return path.resolve(s); }) : [path.join(h.root, 'build/web/site')];
sites.forEach(h.requireSite);

const floorPage = '<!doctype html><style>html,body{margin:0;background:#000;overflow:hidden}' +
  'canvas{display:block;width:100vw;height:100vh}</style><canvas width="800" height="600"></canvas><script>' +
  'const c=document.querySelector("canvas").getContext("2d");const img=c.createImageData(800,600);' +
  'window.frames_=0;function f(){const v=window.frames_++&255;for(let i=0;i<img.data.length;i+=4){' +
  'img.data[i]=v;img.data[i+3]=255;}c.putImageData(img,0,0);requestAnimationFrame(f);}requestAnimationFrame(f);' +
  '</script>';

// Processor time (ms) of a process and all its descendants, from /proc.
const tick = 1000 / 100;  // USER_HZ
function treeCpuMs(rootPid) {
  const parents = new Map(), times = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try { stat = fs.readFileSync('/proc/' + entry + '/stat', 'utf8'); } catch (e) { continue; }
    const rest = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parents.set(Number(entry), Number(rest[1]));
    times.set(Number(entry), (Number(rest[11]) + Number(rest[12])) * tick);
  }
  let total = 0;
  for (const [pid, time] of times) {
    for (let p = pid; p > 1; p = parents.get(p) || 0) {
      if (p === rootPid) { total += time; break; }
    }
  }
  return total;
}

async function measure(engine, site, kind) {
  const server = await h.serve(site, {filter: function (name, res) {
    if (name !== '/floor.html') return false;
    res.writeHead(200, {'Content-Type': 'text/html'});
    res.end(floorPage);
    return true;
  }});
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillorb-cpu-'));
  const browser = await engine.launch(profile);
  try {
    const page = await browser.newPage();
    await page.setViewport({width: width, height: width * 3 / 4});
    let count;
    if (kind === 'floor') {
      await page.goto(server.url + 'floor.html');
      count = function () { return page.evaluate('window.frames_'); };
    } else {
      await page.goto(server.url);
      await h.waitForState(page, ['gesture']);
      // The sound started as a player starts it: the Play button where there
      // is one, a click on the picture on the older page.
      const play = kind === 'card' ? null : await page.$('#start:not([hidden])');
      if (play) await play.click();
      else if (kind !== 'card') await page.mouse.click(400, 300);
      if (kind !== 'card') await h.waitForState(page, ['playing']);
      if (kind === 'stage') {
        await h.pressKey(page, 'z');
        await page.waitForFunction('window.quillorbGame.digest().includes("scene=stage")', {timeout: h.patience, polling: 100});
      }
      count = function () { return page.evaluate('window.quillorbGame.framesPassed()'); };
    }
    await new Promise(function (r) { setTimeout(r, 2000); });  // warm-up
    const pid = browser.process().pid;
    const cpu0 = treeCpuMs(pid), n0 = await count(), t0 = Date.now();
    await new Promise(function (r) { setTimeout(r, seconds * 1000); });
    const cpu1 = treeCpuMs(pid), n1 = await count(), t1 = Date.now();
    return {cpuPerFrame: (cpu1 - cpu0) / (n1 - n0), framesPerSecond: (n1 - n0) * 1000 / (t1 - t0),
            cores: (cpu1 - cpu0) / (t1 - t0)};
  } finally {
    await browser.close().catch(function () {});
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

(async function () {
  const engine = h.chosenEngines()[0];
  const kinds = [['floor', null]];
  for (const site of sites) kinds.push(['title', site], ['stage', site]);
  // The title behind the start card, before any sound: the drawing alone.
  if (process.env.QUILLORB_CPU_CARD) kinds.push(['card', sites[sites.length - 1]]);
  const results = new Map();
  for (let round = 0; round < rounds; ++round) {
    for (const [kind, site] of kinds) {
      const key = kind + (site ? ' ' + path.relative(process.cwd(), site) : '');
      const r = await measure(engine, site || sites[0], kind);
      console.log('round ' + (round + 1) + ' ' + key + ': ' + r.cpuPerFrame.toFixed(2) + ' ms a frame, ' +
                  r.framesPerSecond.toFixed(1) + ' frames a second, ' + (100 * r.cores).toFixed(0) + ' % of a core');
      if (!results.has(key)) results.set(key, []);
      results.get(key).push(r);
    }
  }
  const floor = h.median(results.get('floor').map(function (r) { return r.cpuPerFrame; }));
  console.log('\nmedians of ' + rounds + ' (' + engine.name + ', ' + seconds + ' s each):');
  for (const [key, list] of results) {
    const perFrame = h.median(list.map(function (r) { return r.cpuPerFrame; }));
    const cores = h.median(list.map(function (r) { return r.cores; }));
    console.log('  ' + key + ': ' + perFrame.toFixed(2) + ' ms of processor a frame (' + (100 * cores).toFixed(0) +
                ' % of a core), ' + (perFrame / floor).toFixed(2) + ' times the floor');
  }
})().catch(function (e) { console.log(e); process.exit(1); });
