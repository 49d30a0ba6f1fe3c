// The level the page keeps (web/page.js), in headless browsers:
//   1. the boss beaten in a replay (tests/scenarios/boss_win) and the tab
//      closed the moment the level rises: reopened in the same profile, the
//      game starts at the new level, 10 times out of 10;
//   2. the save is in the game's own database ('quillorb'): a level a page of
//      ours before kept in '/save' (IDBFS) is taken over once, and that
//      database is left as it was, byte for byte; where there is none, none
//      is made;
//   3. stores asked for at once all end, the last one asked for kept;
//   4. no IndexedDB, opening refused, storage full, a store that fails: the
//      game starts and plays, and the page says once that the level will not
//      be kept.
// Every step waits on the page's own signals (window.quillorbGame).
//   node tests/web/page_save_test.js SITE_DIR
'use strict';
const path = require('path');
const h = require('./harness');
const {root, check, field, digest, pressKey} = h;

const site = path.resolve(process.argv[2] || path.join(root, 'build/web/site'));
h.requireSite(site);
const closes = Number(process.env.QUILLORB_CLOSES || 10);

// The boss scenario replayed on and on: the run does not end (and so never
// reaches the shutdown's save) before the tab is closed.
const bossRun = '?seed=3&frames=1000000&no-draw&save&script=tests/scenarios/boss_win.script';

let url;

// A page of the site's origin that runs nothing, for looking at its databases.
async function blankPage(browser) {
  const page = await browser.newPage();
  await page.goto(url + 'blank.html');
  return page;
}
function forget(page) {
  return page.evaluate(function () {
    return new Promise(function (resolve) {
      const r = indexedDB.deleteDatabase('quillorb');
      r.onsuccess = r.onerror = r.onblocked = function () { resolve(); };
    });
  });
}
// The whole content of a database, as text to compare, or null where there is none.
function dump(page, name) {
  return page.evaluate(function (name) {
    return new Promise(function (resolve) {
      const r = indexedDB.open(name);
      r.onupgradeneeded = function () { r.transaction.abort(); };
      r.onerror = function (e) { e.preventDefault(); resolve(null); };
      r.onsuccess = function () {
        const db = r.result, out = {version: db.version, stores: {}};
        const names = Array.from(db.objectStoreNames);
        if (names.length === 0) { db.close(); resolve(JSON.stringify(out)); return; }
        const t = db.transaction(names, 'readonly');
        for (const n of names) {
          const rows = out.stores[n] = [];
          const c = t.objectStore(n).openCursor();
          c.onsuccess = function () {
            if (!c.result) return;
            const v = c.result.value;
            rows.push([c.result.key, v instanceof Uint8Array ? Array.from(v) : JSON.stringify(v, function (k, x) {
              return x instanceof Uint8Array ? Array.from(x) : x;
            })]);
            c.result.continue();
          };
        }
        t.oncomplete = function () { db.close(); resolve(JSON.stringify(out)); };
      };
    });
  }, name);
}
// The database a page of ours before this one left: IDBFS's, named '/save'.
function makeOldSave(page, level) {
  return page.evaluate(function (level) {
    return new Promise(function (resolve, reject) {
      const r = indexedDB.open('/save', 21);
      r.onupgradeneeded = function () {
        const s = r.result.createObjectStore('FILE_DATA');
        s.createIndex('timestamp', 'timestamp', {unique: false});
      };
      r.onsuccess = function () {
        const db = r.result, t = db.transaction('FILE_DATA', 'readwrite'), s = t.objectStore('FILE_DATA');
        s.put({timestamp: new Date(1700000000000), mode: 16877}, '/save');
        s.put({timestamp: new Date(1700000000000), mode: 33188, contents: new TextEncoder().encode(level + '\n')}, '/save/level.dat');
        s.put({timestamp: new Date(1700000000000), mode: 33188, contents: new TextEncoder().encode('not ours')}, '/save/other.txt');
        t.oncomplete = function () { db.close(); resolve(); };
        t.onerror = function () { reject(t.error); };
      };
      r.onerror = function () { reject(r.error); };
    });
  }, level);
}
function ownLevel(page) {
  return page.evaluate(function () {
    return new Promise(function (resolve) {
      const r = indexedDB.open('quillorb');
      r.onupgradeneeded = function () { r.transaction.abort(); };
      r.onerror = function (e) { e.preventDefault(); resolve(null); };
      r.onsuccess = function () {
        const db = r.result;
        if (!db.objectStoreNames.contains('files')) { db.close(); resolve(null); return; }
        const g = db.transaction('files', 'readonly').objectStore('files').get('level.dat');
        g.onsuccess = function () { db.close(); resolve(g.result ? new TextDecoder().decode(g.result) : null); };
      };
    });
  });
}

async function playerLevel(browser) {
  const page = await h.open(browser, url, '');
  const state = await h.waitForState(page, ['gesture']);
  return {page: page, state: state, level: field(await digest(page), 'level')};
}

// 1. The tab closed the moment the boss is beaten.
async function closedAtOnce(browser) {
  let kept = 0;
  const seen = [];
  for (let i = 0; i < closes; ++i) {
    const blank = await blankPage(browser);
    await forget(blank);
    await blank.close();
    const run = await h.open(browser, url, bossRun);
    await run.waitForFunction(function () {
      const g = window.quillorbGame;
      return g && (g.pageState === 'failed' || (g.pageState === 'playing' && / level=1 /.test(g.digest())));
    }, {timeout: h.patience, polling: 'raf'});
    const frame = field(await digest(run), 'frame');
    await run.close();
    const visit = await playerLevel(browser);
    seen.push(frame + '→' + visit.level);
    if (visit.level === '1') ++kept;
    await visit.page.close();
  }
  check(kept === closes, 'the tab closed as the boss fell: reopened at the new level ' + kept + ' of ' + closes +
        ' times (frame of the rise → level on reopening: ' + seen.join(', ') + ')');
}

// 2. The game's own database, and the old one taken over but left alone.
async function ownDatabase(browser) {
  let blank = await blankPage(browser);
  await forget(blank);
  const none = await dump(blank, '/save');
  let visit = await playerLevel(browser);
  check(visit.level === '0', 'a new player starts at level 0 (' + visit.level + ')');
  await visit.page.close();
  check(none === null && (await dump(blank, '/save')) === null,
        'without an old save the page makes no database named /save');

  await forget(blank);
  await makeOldSave(blank, 7);
  const before = await dump(blank, '/save');
  visit = await playerLevel(browser);
  check(visit.level === '7', 'the level of the old /save database is taken over (' + visit.level + ')');
  await visit.page.evaluate(function () { return window.quillorbGame.whenStored(); });
  await visit.page.close();
  check((await ownLevel(blank)) === '7\n', 'the level taken over is stored in the game\'s own database');
  check((await dump(blank, '/save')) === before, 'the /save database is left exactly as it was');
  // Another page of the host writes its own /save: the game's level stays the game's.
  await makeOldSave(blank, 3);
  const foreign = await dump(blank, '/save');
  visit = await playerLevel(browser);
  await pressKey(visit.page, 'Enter');
  await h.waitForState(visit.page, ['playing']);
  await pressKey(visit.page, 'Escape');
  await h.waitForState(visit.page, ['ended']);
  await visit.page.evaluate(function () { return window.quillorbGame.whenStored(); });
  check(visit.level === '7', 'a foreign /save written later does not reach the game (level ' + visit.level + ')');
  check((await dump(blank, '/save')) === foreign, 'a run and its save leave the foreign /save database untouched');
  const names = await blank.evaluate(function () {
    return indexedDB.databases ? indexedDB.databases().then(function (l) { return l.map(function (d) { return d.name; }); }) : null;
  });
  if (names) check(names.includes('quillorb'), 'the save is in a database named for the game (' + names.join(', ') + ')');
  await visit.page.close();
  await forget(blank);
  await blank.close();
}

// 3. Stores asked for at once: each ends, in order, the last one kept.
async function storesInOrder(browser) {
  const blank = await blankPage(browser);
  await forget(blank);
  let visit = await playerLevel(browser);
  const ended = await visit.page.evaluate(async function () {
    const g = window.quillorbGame;
    for (let level = 1; level <= 20; ++level) {
      g.FS.writeFile('/save/level.dat', level + '\n');
      g.storeWrittenFiles();
    }
    await g.whenStored();
    return g.storage;
  });
  const stored = await ownLevel(blank);
  await visit.page.close();
  visit = await playerLevel(browser);
  check(ended === 'kept' && stored === '20\n' && visit.level === '20',
        'twenty stores asked for at once end in order: the last is kept (' + JSON.stringify(stored) + ', level ' +
        visit.level + ' after a reload)');
  await visit.page.close();
  await forget(blank);
  await blank.close();
}

// 4. Storage faults: told once, and the game plays.
const faults = [
  ['no IndexedDB', function () { Object.defineProperty(window, 'indexedDB', {value: undefined, configurable: true}); }],
  ['opening refused', function () {
    IDBFactory.prototype.open = function () {
      const request = {};
      setTimeout(function () {
        request.error = new DOMException('The user denied permission to access the database.', 'UnknownError');
        if (request.onerror) request.onerror({target: request, preventDefault: function () {}});
      }, 0);
      return request;
    };
  }],
  ['storage full', function () {
    IDBObjectStore.prototype.put = function () { throw new DOMException('The quota has been exceeded.', 'QuotaExceededError'); };
  }],
  ['a store that fails', function () {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (value, key) {
      const r = put.call(this, value, key);
      this.transaction.abort();
      return r;
    };
  }],
];
async function storageFaults(browser) {
  for (const [name, fault] of faults) {
    const page = await browser.newPage();
    await page.setViewport({width: 800, height: 600});
    page.on('pageerror', function (e) { h.messages.push('page error: ' + e.message); });
    await page.evaluateOnNewDocument(fault);
    await page.goto(url);
    const state = await h.waitForState(page, ['gesture']);
    await pressKey(page, 'Enter');
    await pressKey(page, 'z');
    await page.waitForFunction('window.quillorbGame.digest().includes("scene=stage")', {timeout: h.patience, polling: 100});
    // Two runs ended, each with its save: the fault is told once.
    for (let run = 0; run < 2; ++run) {
      if (run > 0) {
        await pressKey(page, 'Enter');
        await h.waitForState(page, ['playing']);
      }
      await pressKey(page, 'Escape');
      await h.waitForState(page, ['ended']);
      await page.evaluate(function () { return window.quillorbGame.whenStored(); });
    }
    const told = await page.evaluate(function () {
      const n = document.getElementById('notice');
      return {storage: window.quillorbGame.storage, notices: window.quillorbGame.notices.slice(), shown: !n.hidden && n.textContent};
    });
    const once = told.notices.filter(function (t) { return /level will not be kept/.test(t); });
    check(state === 'gesture' && told.storage === 'not kept' && once.length === 1 && told.shown,
          name + ': the game plays, and the page says once that the level will not be kept (' + JSON.stringify(told) + ')');
    await page.close();
  }
}

(async function () {
  const server = await h.serve(site, {filter: function (name, res) {
    if (name !== '/blank.html') return false;
    res.writeHead(200, {'Content-Type': 'text/html'});
    res.end('<!doctype html><title>blank</title>');
    return true;
  }});
  url = server.url;
  const ran = await h.forEachEngine(async function (engine, browser) {
    await closedAtOnce(browser);
    await ownDatabase(browser);
    await storesInOrder(browser);
    await storageFaults(browser);
  });
  server.close();
  h.finish(ran);
})().catch(h.fail);
