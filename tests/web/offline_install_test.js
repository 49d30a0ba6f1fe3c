// The site as a host serves it, and kept for playing offline:
//   1. served from a sub-path (/games/quillorb/) by our own static server
//      (web/serve.js, a second kind of server beside the harness's) with its
//      compressed copies, the page plays: the title, then Z starts the stage;
//      the big files came compressed, and the first visit stays within its
//      budgets (at most 4,000,000 bytes of files, at most 2,000,000 sent);
//   2. Chromium reports no installability error (the manifest, its icons,
//      the service worker);
//   3. a new version on the server is installed beside the old one and waits:
//      pages opened meanwhile play the old one, every file of it; once they
//      are closed, the next visit plays the new one, every file of it;
//   4. once the service worker has the files, with the server stopped and the
//      browser offline, a reload reaches the title and Z starts the stage.
//   node tests/web/offline_install_test.js SITE_DIR OUT_DIR [--measure | --before]
// --measure also times five fresh visits on a link of 20 Mbit/s and 30 ms and
// five offline visits (docs/web.md); --before only times the first visits,
// for a site without a service worker. Installability and the link's
// throttling are Chromium's (DevTools protocol); the rest runs in every engine.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./harness');
const {root, check, field, digest, pressKey, patience} = h;

const site = path.resolve(process.argv[2] || path.join(root, 'build/web/site'));
const out = path.resolve(process.argv[3] || fs.mkdtempSync(path.join(os.tmpdir(), 'quillorb-offline-')));
const measure = process.argv.includes('--measure');
const before = process.argv.includes('--before');
h.requireSite(site);
fs.mkdirSync(out, {recursive: true});
const base = '/games/quillorb/';

// web/serve.js in a process of its own, so that it can be stopped for good.
function startServer(dir) {
  return new Promise(function (resolve, reject) {
    const child = childProcess.spawn(process.execPath, [path.join(root, 'web/serve.js'), dir || site, '--base', base,
                                                        '--port', '0', '--log'],
                                     {stdio: ['ignore', 'pipe', 'inherit']});
    const server = {child: child, lines: [], url: null};
    process.on('exit', function () { child.kill(); });  // also when the check fails half way
    let buffer = '';
    child.stdout.on('data', function (chunk) {
      buffer += chunk;
      let i;
      while ((i = buffer.indexOf('\n')) >= 0) {
        const line = buffer.slice(0, i);
        buffer = buffer.slice(i + 1);
        const m = /^serving .* at (http:\S+)$/.exec(line);
        if (m) { server.url = m[1]; resolve(server); } else server.lines.push(line);
      }
    });
    child.on('exit', function (code) { if (!server.url) reject(new Error('web/serve.js ended (' + code + ')')); });
  });
}
function stopServer(server) {
  return new Promise(function (resolve) {
    if (server.child.exitCode !== null || server.child.signalCode !== null) return resolve();
    server.child.on('exit', resolve);
    server.child.kill();
  });
}

// The next version of the site: the same files with page.js changed, made
// as scripts/web makes a site (web/build_site.js on the unversioned page).
function nextVersion() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillorb-next-'));
  fs.cpSync(site, dir, {recursive: true, filter: function (from) { return !/\.(br|gz)$|sw\.js$/.test(from); }});
  for (const name of ['index.html', 'manifest.webmanifest']) fs.copyFileSync(path.join(root, 'web', name), path.join(dir, name));
  fs.appendFileSync(path.join(dir, 'page.js'), '\n// the next version\n');
  childProcess.execFileSync(process.execPath, [path.join(root, 'web/build_site.js'), dir], {stdio: 'ignore'});
  return dir;
}
function versionOf(dir) {
  return /src="page\.js\?v=([0-9a-f]+)"/.exec(fs.readFileSync(path.join(dir, 'index.html'), 'utf8'))[1];
}
// The versions in the queries of everything the page has loaded.
function pageVersions(page) {
  return page.evaluate(function () {
    const names = performance.getEntriesByType('resource').map(function (e) { return e.name; })
      .concat(Array.from(document.scripts).map(function (e) { return e.src; }));
    return Array.from(new Set(names.map(function (n) { return (/[?&]v=([0-9a-f]+)/.exec(n) || [])[1]; }).filter(Boolean)));
  });
}
// What the server sent since line `from`: bytes, and the encoding of each file.
function sentSince(server, from) {
  let bytes = 0;
  const encodings = {};
  for (const line of server.lines.slice(from)) {
    const [status, encoding, size, url] = line.split(' ');
    bytes += Number(size);
    if (status === '200') encodings[url.replace(/\?.*$/, '').slice(base.length)] = encoding;
  }
  return {bytes: bytes, encodings: encodings};
}
function siteBytes() {
  return fs.readdirSync(site, {recursive: true}).filter(function (name) {
    return !/\.(br|gz)$/.test(name) && !/LICENSE|copyright/i.test(name) && fs.statSync(path.join(site, name)).isFile();
  }).reduce(function (sum, name) { return sum + fs.statSync(path.join(site, name)).size; }, 0);
}

async function titleShown(page) {
  await h.waitForState(page, ['gesture']);
  await page.waitForFunction('window.quillorbGame.firstFrameMs !== undefined', {timeout: patience, polling: 20});
  return page.evaluate('window.quillorbGame.firstFrameMs');
}
// The service worker holds every file and controls the page.
function offlineReady(page) {
  return page.waitForFunction(function () {
    return navigator.serviceWorker && navigator.serviceWorker.controller &&
      navigator.serviceWorker.controller.state === 'activated';
  }, {timeout: 60000, polling: 100});
}
async function startStage(page) {
  // Enter plays from the start card (the press stays on the card), Z starts the stage.
  if (await h.quietEvaluate(page, 'window.quillorbGame.pageState') === 'gesture') {
    await pressKey(page, 'Enter');
    await h.waitForState(page, ['playing']);
  }
  await pressKey(page, 'z');
  await page.waitForFunction('window.quillorbGame.digest().includes("scene=stage")', {timeout: 60000, polling: 50})
    .catch(function () {});
  return digest(page);
}

async function throttled(page) {
  const cdp = await page.target().createCDPSession();
  await cdp.send('Network.enable');
  // 20 Mbit/s both ways, 30 ms each way.
  await cdp.send('Network.emulateNetworkConditions', {offline: false, latency: 30, downloadThroughput: 2500000,
                                                       uploadThroughput: 2500000});
  return cdp;
}

async function figures(engine, server) {
  const titles = [], sent = [], offline = [];
  for (let i = 0; i < 5; ++i) {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillorb-' + engine.name + '-'));
    const browser = await engine.launch(profile);
    try {
      const page = await browser.newPage();
      await page.setViewport({width: 800, height: 600});
      await throttled(page);
      const from = server.lines.length;
      await page.goto(server.url);
      titles.push(await titleShown(page));
      if (!before) {
        await offlineReady(page);
        sent.push(sentSince(server, from).bytes);
        await page.setOfflineMode(true);
        await page.reload();
        offline.push(await titleShown(page));
      } else {
        await page.evaluate('window.quillorbGame.soundFontLoaded === undefined ? new Promise(r => setTimeout(r, 3000)) : 0');
        sent.push(sentSince(server, from).bytes);
      }
      await page.close();
    } finally {
      await browser.close();
      fs.rmSync(profile, {recursive: true, force: true});
    }
  }
  const round = function (list) { return list.map(Math.round).join(', ') + ' (median ' + Math.round(h.median(list)) + ')'; };
  console.log('figures (' + engine.name + '): title on 20 Mbit/s, 30 ms: ' + round(titles) + ' ms');
  console.log('figures (' + engine.name + '): sent for a first visit: ' + sent.join(', ') + ' bytes');
  if (!before) console.log('figures (' + engine.name + '): title on a second visit, offline: ' + round(offline) + ' ms');
}

(async function () {
  // The server serves a link, turned to the next version in step 3: the same
  // server, the same origin, as a host's folder that is replaced.
  const live = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'quillorb-live-')), 'site');
  fs.symlinkSync(site, live);
  let server = await startServer(live);
  const ran = await h.forEachEngine(async function (engine, browser) {
    const chromium = engine.name === 'chromium';
    if (before) {
      if (chromium) await figures(engine, server);
      return;
    }
    // 1. The sub-path, compressed.
    const from = server.lines.length;
    const page = await h.open(browser, server.url, '');
    await titleShown(page);
    const line = await startStage(page);
    check(field(line, 'scene') === 'stage', 'served from ' + base + ' by web/serve.js, Z starts the stage (' + line + ')');
    const ready = await offlineReady(page).then(function () { return true; }, function () { return false; });
    check(ready, 'the service worker keeps the site and controls the page');
    const visit = sentSince(server, from);
    const big = ['quillorb.wasm', 'quillorb.data', 'quillorb.js', 'TimGM6mb-songs.sf2', 'js-synthesizer/libfluidsynth.wasm'];
    const plain = big.filter(function (name) { return !/^(br|gzip)$/.test(visit.encodings[name]); });
    check(plain.length === 0, 'the big files came compressed (' + big.map(function (n) { return n + ': ' + visit.encodings[n]; }).join(', ') + ')');
    const files = siteBytes();
    check(files <= 4000000, 'the site\'s files are at most 4,000,000 bytes (' + files + ')');
    check(visit.bytes <= 2000000, 'the first visit, service worker included, sent at most 2,000,000 bytes (' + visit.bytes + ')');
    console.log('figures (' + engine.name + '): first visit ' + files + ' bytes of files, ' + visit.bytes + ' bytes sent');

    // 2. Installable.
    if (chromium) {
      const cdp = await page.target().createCDPSession();
      const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
      check(installabilityErrors.length === 0, 'Chromium reports no installability error (' + JSON.stringify(installabilityErrors) + ')');
      console.log('storage kept (navigator.storage.persist()): ' + await page.evaluate('window.quillorbOffline.persisted'));
      await cdp.detach();
    }
    await page.close();

    // 3. A new version on the server: the pages open keep the old one whole,
    // the next visit after they are closed has the new one whole.
    const next = nextVersion();
    const old = versionOf(site), fresh = versionOf(next);
    fs.unlinkSync(live);
    fs.symlinkSync(next, live);
    const seen = [];
    const first = await h.open(browser, server.url, '');
    await titleShown(first);
    await startStage(first);
    seen.push(await pageVersions(first));
    const workers = function () {
      return first.evaluate(async function () {
        const r = await navigator.serviceWorker.getRegistration();
        return {active: r && r.active && r.active.state, waiting: r && r.waiting && r.waiting.state,
                installing: r && r.installing && r.installing.state};
      });
    };
    let installed = false;
    for (const until = Date.now() + 60000; !installed && Date.now() < until;) {
      installed = (await workers()).waiting === 'installed';
      if (!installed) await new Promise(function (resolve) { setTimeout(resolve, 200); });
    }
    check(installed, 'the new version is installed beside the old one and waits (' + JSON.stringify(await workers()) + ')');
    const second = await h.open(browser, server.url, '');
    await titleShown(second);
    seen.push(await pageVersions(second));
    check(JSON.stringify(seen) === JSON.stringify([[old], [old]]),
          'while a page of the old version is open, pages keep the old version, none mixed (' +
          JSON.stringify(seen) + '; old ' + old + ', new ' + fresh + ')');
    await first.close();
    await second.close();
    let later = [];
    for (let i = 0; i < 5 && JSON.stringify(later) !== JSON.stringify([fresh]); ++i) {
      const again = await h.open(browser, server.url, '');
      await titleShown(again);
      later = await pageVersions(again);
      seen.push(later);
      await again.close();
    }
    check(JSON.stringify(later) === JSON.stringify([fresh]) && seen.every(function (v) { return v.length === 1; }),
          'once they are closed, the next visit plays the new version, none mixed (' + JSON.stringify(seen) + ')');

    // The server goes back to the first version for the next engine.
    fs.unlinkSync(live);
    fs.symlinkSync(site, live);
    fs.rmSync(next, {recursive: true, force: true});

    // 4. Offline: no server, no network.
    await offline(engine, browser, server);
    server = await startServer(live);
    if (chromium && measure) await figures(engine, server);
    if (!chromium) console.log('SKIP ' + engine.name + ': the installability report is Chromium\'s DevTools protocol only');
  });
  await stopServer(server);
  fs.rmSync(path.dirname(live), {recursive: true, force: true});
  h.finish(ran);
})().catch(h.fail);

// 4., in Chromium: the page served by the service worker alone.
async function offline(engine, browser, server) {
  const page = await h.open(browser, server.url, '');
  await titleShown(page);
  await offlineReady(page);
  await stopServer(server);
  await page.setOfflineMode(true);
  await page.reload();
  const title = await titleShown(page);
  let line = await digest(page);
  check(field(line, 'scene') === 'title', 'offline, with the server stopped, a reload reaches the title (' + Math.round(title) + ' ms)');
  line = await startStage(page);
  check(field(line, 'scene') === 'stage', 'offline, Z starts the stage (' + line + ')');
  await page.waitForFunction('window.quillorbGame.framesPassed() > ' + (await page.evaluate('window.quillorbGame.framesPassed()') + 120),
                             {timeout: patience, polling: 100});
  await page.screenshot({path: path.join(out, engine.name + '-offline-stage.png'), captureBeyondViewport: false});
  await page.setOfflineMode(false);
  await page.close();
  const noise = h.messages.filter(function (m) { return /page error|dialog:|Aborted|could not/i.test(m); });
  check(noise.length === 0, 'no errors in the console' + (noise.length ? ': ' + noise.join(' | ') : ''));
}
