// What every browser check of the site shares: the browser engines it runs
// in, a server for the site, opening the page, waiting on the page's own
// signals (window.quillorbGame), pressing keys as a player does, comparing
// pictures, and the ok/FAILED lines with their count.
//
// The engines come from QUILLORB_BROWSERS (a comma-separated list; default
// every engine whose program is installed: chromium, firefox); a check runs
// its body once per engine with forEachEngine().
'use strict';
const fs = require('fs');
const {spawn} = require('child_process');
const http = require('http');
const os = require('os');
const path = require('path');

const root = path.resolve(__dirname, '../..');
// Generous: the machine may be busy with other builds.
const patience = 300000;
// Pixels whose colour differs by more than this in any channel count as differing.
const channelTolerance = 16;
// At most this share of the picture's pixels without a match: a sprite missing
// or out of place leaves hundreds.
const pixelTolerance = 0.0004;

let puppeteer = null;
try {
  puppeteer = require(path.join(root, 'web/node_modules/puppeteer-core'));
} catch (e) {
  puppeteer = null;
}

// Firefox's preferences for a closed machine: no updates, telemetry, studies,
// captive-portal or connectivity probes, remote settings, safe-browsing lists,
// push service, speculative connections or region look-ups, so the browser
// talks to nothing but the site on 127.0.0.1. Timers in tabs behind others run
// at their pace, and sound waits for a key or click, as in the Chromium below.
const firefoxPreferences = {
  'app.update.auto': false, 'app.update.disabledForTesting': true, 'app.update.service.enabled': false,
  'app.update.staging.enabled': false, 'app.normandy.enabled': false, 'app.normandy.api_url': '',
  'app.shield.optoutstudies.enabled': false,
  'toolkit.telemetry.enabled': false, 'toolkit.telemetry.unified': false, 'toolkit.telemetry.server': 'data:,',
  'toolkit.telemetry.archive.enabled': false, 'toolkit.telemetry.newProfilePing.enabled': false,
  'toolkit.telemetry.shutdownPingSender.enabled': false, 'toolkit.telemetry.firstShutdownPing.enabled': false,
  'toolkit.telemetry.updatePing.enabled': false, 'toolkit.telemetry.bhrPing.enabled': false,
  'toolkit.telemetry.reportingpolicy.firstRun': false, 'toolkit.coverage.opt-out': true,
  'datareporting.healthreport.uploadEnabled': false, 'datareporting.policy.dataSubmissionEnabled': false,
  'browser.ping-centre.telemetry': false, 'browser.newtabpage.activity-stream.telemetry': false,
  'browser.newtabpage.activity-stream.feeds.telemetry': false, 'browser.newtabpage.enabled': false,
  'browser.startup.page': 0, 'browser.startup.homepage': 'about:blank', 'browser.discovery.enabled': false,
  'network.captive-portal-service.enabled': false, 'captivedetect.canonicalURL': '',
  'network.connectivity-service.enabled': false, 'network.trr.mode': 5, 'doh-rollout.disable-heuristics': true,
  'network.dns.disablePrefetch': true, 'network.prefetch-next': false, 'network.predictor.enabled': false,
  'network.http.speculative-parallel-limit': 0, 'network.http.http3.enable': false,
  'services.settings.server': 'data:,#remote-settings-dummy/v1', 'security.remote_settings.crlite_filters.enabled': false,
  'security.remote_settings.intermediates.enabled': false, 'security.OCSP.enabled': 0,
  'browser.safebrowsing.malware.enabled': false, 'browser.safebrowsing.phishing.enabled': false,
  'browser.safebrowsing.downloads.enabled': false, 'browser.safebrowsing.blockedURIs.enabled': false,
  'browser.safebrowsing.provider.google4.updateURL': '', 'browser.safebrowsing.provider.mozilla.updateURL': '',
  'extensions.update.enabled': false, 'extensions.blocklist.enabled': false, 'extensions.getAddons.cache.enabled': false,
  'extensions.systemAddon.update.enabled': false, 'media.gmp-manager.updateEnabled': false,
  'media.gmp-gmpopenh264.enabled': false, 'dom.push.connection.enabled': false, 'dom.push.serverURL': '',
  'identity.fxaccounts.enabled': false, 'browser.region.network.url': '', 'browser.region.update.enabled': false,
  'browser.search.update': false, 'browser.search.geoip.url': '', 'geo.provider.network.url': '',
  'browser.translations.enable': false, 'browser.ml.enable': false, 'browser.topsites.contile.enabled': false,
  'dom.timeout.enable_budget_timer_throttling': false, 'dom.min_background_timeout_value': 4,
  'media.autoplay.default': 1, 'media.autoplay.blocking_policy': 0, 'media.autoplay.block-webaudio': true,
};

// extra, when a check needs more of a browser: Chromium's command-line
// switches (an array; Firefox has none of them), or {chromium: [switches],
// firefox: {preferences}}.
function extraFor(name, extra) {
  if (Array.isArray(extra)) return name === 'chromium' ? extra : null;
  return extra && extra[name] || null;
}
// Firefox plays sound only through a sound server (PulseAudio): on a machine
// without one its audio context never leaves 'suspended', a key press or not.
// One of our own, with a sink that plays nowhere, for this process's
// browsers; it ends when the process does. Resolves to its address, or null
// where PulseAudio is not installed.
let soundServer = null;
function privateSoundServer() {
  if (soundServer) return soundServer;
  const program = process.env.QUILLORB_PULSEAUDIO || '/usr/bin/pulseaudio';
  if (!fs.existsSync(program)) return (soundServer = Promise.resolve(null));
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quillorb-pulse-'));
  const socket = path.join(dir, 'native');
  // Through a shell that waits on a pipe from this process: however this
  // process ends, the pipe closes, and the shell ends the server and clears
  // its folder.
  const child = spawn('/bin/sh', ['-c', '"$0" "$@" & read -r _; kill -9 $! 2>/dev/null; wait; rm -rf "$PULSE_RUNTIME_PATH"',
                                  program, '-n', '--daemonize=no', '--system=no', '--exit-idle-time=-1',
                                  '--use-pid-file=no', '--disable-shm=yes', '--realtime=no', '--high-priority=no',
                                  '-L', 'module-native-protocol-unix auth-anonymous=1 socket=' + socket,
                                  '-L', 'module-null-sink sink_name=quillorb'],
                      {stdio: ['pipe', 'ignore', 'ignore'],
                       env: Object.assign({}, process.env, {HOME: dir, XDG_RUNTIME_DIR: dir, XDG_CONFIG_HOME: dir,
                                                            PULSE_RUNTIME_PATH: dir})});
  child.unref();
  child.stdin.unref();
  let ended = false;
  child.on('exit', function () { ended = true; });
  child.on('error', function () { ended = true; });
  soundServer = new Promise(function (resolve) {
    const started = Date.now();
    (function look() {
      if (fs.existsSync(socket)) return resolve('unix:' + socket);
      if (ended || Date.now() - started > 20000) {
        console.log('note: no sound server (' + program + ' did not start): Firefox plays no sound');
        return resolve(null);
      }
      setTimeout(look, 50);
    })();
  });
  return soundServer;
}

const engines = {
  chromium: {
    executable: process.env.QUILLORB_CHROMIUM || '/usr/bin/chromium',
    launch: function (dir, extra) {
      // No name resolves but the machine's own: Chromium's clock, update and
      // account look-ups go nowhere.
      const args = ['--disable-gpu', '--disable-quic', '--no-first-run',
                    '--disable-background-networking', '--disable-component-update', '--disable-sync',
                    '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE 127.0.0.1',
                    '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                    // (Chromium 156 ignores the older value, user-gesture-required.)
                    '--autoplay-policy=document-user-activation-required'].concat(extraFor('chromium', extra) || []);
      // Chromium will not start as root without it; players are not root.
      if (process.getuid && process.getuid() === 0) args.unshift('--no-sandbox');
      return puppeteer.launch({executablePath: this.executable, headless: true, userDataDir: dir,
                               protocolTimeout: patience, args: args});
    },
  },
  // Through WebDriver BiDi (Firefox no longer speaks Chromium's protocol).
  // MOZ_DISABLE_NONLOCAL_CONNECTIONS refuses every connection off the machine
  // and lets the remote settings' server be the dummy above (release builds
  // ignore that preference otherwise).
  firefox: {
    executable: process.env.QUILLORB_FIREFOX || '/usr/bin/firefox-esr',
    launch: async function (dir, extra) {
      const env = Object.assign({}, process.env, {MOZ_DISABLE_NONLOCAL_CONNECTIONS: '1'});
      const sound = await privateSoundServer();
      if (sound) env.PULSE_SERVER = sound;
      return puppeteer.launch({browser: 'firefox', protocol: 'webDriverBiDi',
                               executablePath: this.executable, headless: true, userDataDir: dir,
                               protocolTimeout: patience, env: env,
                               extraPrefsFirefox: Object.assign({}, firefoxPreferences, extraFor('firefox', extra))});
    },
  },
};

// The engines asked for, each {name, executable, launch(dir, extra)}.
// Without QUILLORB_BROWSERS, those installed (or chromium alone when none is,
// for the skip line).
function chosenEngines() {
  const installed = Object.keys(engines).filter(function (name) { return fs.existsSync(engines[name].executable); });
  const names = (process.env.QUILLORB_BROWSERS || (installed.length ? installed : ['chromium']).join(','))
    .split(',').map(function (s) { return s.trim(); }).filter(Boolean);
  return names.map(function (name) {
    if (!engines[name]) throw new Error('unknown browser engine ' + name);
    return Object.assign({name: name}, engines[name]);
  });
}
function isChromium(engine) { return (engine && engine.name || engine) === 'chromium'; }
function isFirefox(engine) { return (engine && engine.name || engine) === 'firefox'; }

// Skips (status 77) where node cannot drive a browser or the site is missing.
// An older puppeteer-core left in web/node_modules (scripts/web installs only
// where there is none) cannot drive this Firefox: said, not skipped.
function requireSite(site) {
  if (!puppeteer) { console.log('SKIP: no puppeteer-core (cd web && npm ci)'); process.exit(77); }
  const pinned = require(path.join(root, 'web/package.json')).devDependencies['puppeteer-core'];
  const installed = require(path.join(root, 'web/node_modules/puppeteer-core/package.json')).version;
  if (installed !== pinned) {
    console.log('FAILED: web/node_modules has puppeteer-core ' + installed + ', web/package.json pins ' + pinned +
                ' (cd web && npm ci)');
    process.exit(1);
  }
  if (!fs.existsSync(path.join(site, 'index.html'))) { console.log('SKIP: no site at ' + site); process.exit(77); }
}

const types = {'.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
               '.data': 'application/octet-stream', '.png': 'image/png', '.json': 'application/json',
               '.webmanifest': 'application/manifest+json', '.sf2': 'application/octet-stream'};

// Serves the site, and under /tests/ the repository's test files the replays
// read. Counts the bytes it sends (no compression here). options.filter(name,
// res) may answer a request itself (a missing or cut file) by returning true.
function serve(site, options) {
  options = options || {};
  const stats = {bytesSent: 0, requests: []};
  const server = http.createServer(function (req, res) {
    const name = path.normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    stats.requests.push(name);
    if (options.filter && options.filter(name, res, req)) return;
    const base = name.startsWith('/tests/') ? root : site;
    const file = path.join(base, name === '/' ? 'index.html' : name);
    if (!file.startsWith(base + path.sep) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) {
      res.writeHead(404); res.end(); return;
    }
    const size = fs.statSync(file).size;
    stats.bytesSent += size;
    res.writeHead(200, {'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                        'Content-Length': size, 'Cache-Control': 'no-store'});
    fs.createReadStream(file).pipe(res);
  });
  return new Promise(function (resolve) {
    server.listen(0, '127.0.0.1', function () {
      server.stats = stats;
      server.url = 'http://127.0.0.1:' + server.address().port + '/';
      resolve(server);
    });
  });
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

// Everything the pages said on their consoles, for the noise check and for
// a failure's report.
const messages = [];
async function open(browser, url, query, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport || {width: 800, height: 600});
  page.on('console', function (m) { messages.push(m.text()); });
  page.on('pageerror', function (e) { messages.push('page error: ' + e.message); });
  // The game's error boxes are the browser's alert(): noted, and let go.
  page.on('dialog', function (d) { messages.push('dialog: ' + d.message()); d.dismiss().catch(function () {}); });
  await page.goto(url + (query || ''));
  return page;
}

// Reads the page without counting as a click on it. Puppeteer's
// page.evaluate in Chromium does count (it asks Chromium's protocol for a user
// gesture), and so lets the audio start before any key; in Firefox (WebDriver
// BiDi) it never does. fn: a function, called with args (plain JSON values),
// or an expression; what it gives back comes as JSON too.
const quietSessions = new WeakMap();
async function quietEvaluate(page, fn, ...args) {
  if (page.browser().protocol !== 'cdp') return page.evaluate(fn, ...args);
  let session = quietSessions.get(page);
  if (!session) {
    session = await page.createCDPSession();
    quietSessions.set(page, session);
  }
  const expression = typeof fn === 'string' ? fn : '(' + fn + ')(...' + JSON.stringify(args) + ')';
  const r = await session.send('Runtime.evaluate', {expression: expression, awaitPromise: true, returnByValue: true,
                                                    userGesture: false});
  if (r.exceptionDetails) {
    throw new Error((r.exceptionDetails.exception && r.exceptionDetails.exception.description) || r.exceptionDetails.text);
  }
  return r.result.value;
}

// Waits until fn(...args) (as for quietEvaluate) is truthy, and returns it;
// polls every 100 ms, and through a reload or a page still loading.
async function waitFor(page, fn, args, timeout) {
  const end = Date.now() + (timeout || patience);
  let lastError = null;
  for (;;) {
    const value = await quietEvaluate(page, fn, ...(args || [])).catch(function (e) { lastError = e; return undefined; });
    if (value) return value;
    if (Date.now() > end) {
      throw new Error('timed out waiting for ' + (typeof fn === 'string' ? fn : fn.name || 'the page') +
                      (lastError ? ' (last: ' + lastError.message + ')' : ''));
    }
    await new Promise(function (resolve) { setTimeout(resolve, 100); });
  }
}

// Waits until the page's state is one of states; a failed page ends the wait.
function waitForState(page, states, timeout) {
  return waitFor(page, function (states) {
    const g = window.quillorbGame;
    return g && (states.includes(g.pageState) || g.pageState === 'failed') && g.pageState;
  }, [states], timeout);
}

// Waits until a replay is paused at a frame, or has ended; returns its state.
async function waitForReplay(page, until) {
  await waitFor(page, function (until) {
    const g = window.quillorbGame;
    const r = g && g.replay;
    return (g && g.pageState === 'failed') || (r && (r.failed || r.done || (until === 'paused' && r.paused)));
  }, [until]);
  return quietEvaluate(page, function () { return window.quillorbGame.replay || {failed: true}; });
}

async function canvasPicture(page, file) {
  const box = await quietEvaluate(page, function () {
    const r = document.getElementById('canvas').getBoundingClientRect();
    return {x: r.x, y: r.y, width: r.width, height: r.height};
  });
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
function picturesMatch(d) { return d.size && d.count <= d.total * pixelTolerance; }

function savedLevel(page) {
  return quietEvaluate(page, async function () {
    await window.quillorbGame.whenStored();
    try { return window.quillorbGame.FS.readFile('/save/level.dat', {encoding: 'utf8'}); } catch (e) { return 'none (' + e + ')'; }
  });
}
function digest(page) {
  return quietEvaluate(page, function () { return window.quillorbGame.digest(); });
}
function field(line, name) {
  const m = new RegExp('(?:^| )' + name + '=(\\S+)').exec(line || '');
  return m ? m[1] : null;
}
// Two of the page's animation frames: one game pass surely runs in between.
function twoFrames(page) {
  return quietEvaluate(page, function () {
    return new Promise(function (r) { requestAnimationFrame(function () { requestAnimationFrame(r); }); });
  });
}
// The state of the game's audio context: 'suspended' until a click or key,
// then 'running'; 'none' before SDL has made it.
function audioState(page) {
  return quietEvaluate(page, function () {
    const c = window.quillorbGame && window.quillorbGame.SDL2 && window.quillorbGame.SDL2.audioContext;
    return c ? c.state : 'none';
  });
}
async function pressKey(page, key) {
  // puppeteer's WebDriver BiDi keyboard (Firefox) knows the space bar only by its key, ' '.
  if (key === 'Space') key = ' ';
  await page.keyboard.down(key);
  await twoFrames(page);
  await page.keyboard.up(key);
}

// Runs body(engine, browser, profileDir) in a fresh browser of each engine,
// closing it afterwards; an engine whose program is missing is skipped with
// a line. Returns the number of engines that ran.
async function forEachEngine(body, extra) {
  let ran = 0;
  for (const engine of chosenEngines()) {
    if (!fs.existsSync(engine.executable)) { console.log('SKIP ' + engine.name + ': no ' + engine.executable); continue; }
    console.log('== ' + engine.name + ' ==');
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quillorb-' + engine.name + '-'));
    const browser = await engine.launch(profile, extra);
    try {
      await body(engine, browser, profile);
      ++ran;
    } finally {
      await browser.close().catch(function () {});
      fs.rmSync(profile, {recursive: true, force: true});
    }
  }
  return ran;
}

// The end of a check: its count, and the consoles' lines when one failed.
function finish(ran) {
  if (ran === 0) { console.log('SKIP: no browser engine to run in'); process.exit(77); }
  if (failures.length) console.log(messages.join('\n'));
  console.log(failures.length ? failures.length + ' failed' : 'all passed');
  process.exit(failures.length ? 1 : 0);
}
function fail(e) {
  console.log('FAILED: ' + (e && e.stack || e));
  if (messages.length) console.log(messages.join('\n'));
  process.exit(1);
}

module.exports = {
  root, patience, puppeteer, chosenEngines, isChromium, isFirefox, requireSite, serve, check, failures, median, messages, open,
  quietEvaluate, waitFor, waitForState, waitForReplay, canvasPicture, differingPixels, picturesMatch, savedLevel, digest, field,
  twoFrames, pressKey, audioState, forEachEngine, finish, fail,
};
