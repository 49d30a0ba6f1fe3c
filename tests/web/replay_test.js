// Replays in the page (web/replay.js), in each engine of QUILLORB_BROWSERS:
//   1. a replay recorded natively (REPLAY), dropped on the page as a file,
//      plays at the game's pace to the very checkpoints it holds;
//   2. the same replay in a link's # fragment plays the same;
//   3. a run played in the page is offered as "Watch this run" and "Copy a
//      link"; its link's replay is written to OUT_DIR/page.qrp, for the
//      native simulator to check (tests/scripts/replay_web.sh), and watching
//      it in the page gives its own checkpoints again;
//   4. broken links and queries say why on the page and leave the save alone.
//   node tests/web/replay_test.js SITE_DIR OUT_DIR REPLAY [--native-only]
// --native-only: steps 1 and 2 alone (tests/scripts/replay_xvfb.sh, with a
// replay of the native game itself).
'use strict';
const fs = require('fs');
const path = require('path');
const h = require('./harness');
const {check, patience} = h;

const site = path.resolve(process.argv[2]);
const out = path.resolve(process.argv[3]);
const native = fs.readFileSync(process.argv[4]);
const nativeOnly = process.argv.includes('--native-only');
h.requireSite(site);

function base64url(bytes) { return Buffer.from(bytes).toString('base64url'); }

// Waits until the shared run has played through; returns game.replay.
async function watched(page) {
  await page.waitForFunction(function () {
    const g = window.quillorbGame;
    return g && (g.replayRefused !== undefined || (g.watching && g.replay && g.replay.done));
  }, {timeout: patience, polling: 200});
  return page.evaluate(function () {
    const g = window.quillorbGame;
    return {refused: g.replayRefused, checkpoints: g.replay ? g.replay.checkpoints : [], parted: g.replay && g.replay.parted};
  });
}

function allSame(what, result) {
  const differing = result.checkpoints.filter(function (c) { return !c.same; });
  return check(result.refused === undefined && result.checkpoints.length > 0 && differing.length === 0,
               what + ': ' + result.checkpoints.length + ' checkpoint(s), ' + differing.length + ' differing' +
               (result.refused ? ' (refused: ' + result.refused + ')' : '') +
               (differing.length ? ' (first: ' + JSON.stringify(differing[0]) + ')' : ''));
}

async function refusedWith(browser, url, hashOrQuery, want) {
  const page = await h.open(browser, url, hashOrQuery);
  await page.waitForFunction(function () {
    const g = window.quillorbGame;
    const m = document.getElementById('message');
    return (g && g.replayRefused !== undefined) || (m && /cannot|could not/.test(m.textContent) && !document.getElementById('panel').hidden);
  }, {timeout: patience, polling: 100});
  const said = await page.evaluate(function () { return document.getElementById('message').textContent; });
  check(want.test(said), hashOrQuery.slice(0, 40) + ' is told on the page: "' + said + '"');
  const level = await h.savedLevel(page);
  check(/none/.test(level), 'and the save is left alone (' + level.trim() + ')');
  await page.close();
}

async function main() {
  // Every address asked for, query and all: none may carry a replay.
  const asked = [];
  const server = await h.serve(site, {filter: function (name, res, req) { asked.push(req.url); return false; }});
  const url = server.url;
  const ran = await h.forEachEngine(async function (engine, browser) {
    // 1. A native replay, dropped on the page.
    const page = await h.open(browser, url, '');
    await h.waitForState(page, ['gesture']);
    await Promise.all([
      page.waitForNavigation({timeout: patience}),
      page.evaluate(function (b64) {
        const bytes = Uint8Array.from(atob(b64), function (c) { return c.charCodeAt(0); });
        const transfer = new DataTransfer();
        transfer.items.add(new File([bytes], 'native.qrp'));
        window.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer, bubbles: true, cancelable: true}));
      }, native.toString('base64')),
    ]);
    allSame('a native replay dropped on the page plays to its checkpoints', await watched(page));
    await page.close();

    // 2. The same in a link.
    const link = await h.open(browser, url, '#replay=' + base64url(native));
    if (process.env.QUILLORB_SHOTS) {
      // A picture of the shared run as it plays, the sound prompt clicked away.
      await link.waitForFunction('window.quillorbGame.replay && window.quillorbGame.replay.passes > 400',
                                 {timeout: patience, polling: 50});
      await link.mouse.click(5, 5);
      await h.twoFrames(link);
      await link.screenshot({path: path.join(process.env.QUILLORB_SHOTS, engine.name + '-replay_watched_browser.png')});
    }
    allSame('the same replay in a link (' + base64url(native).length + ' characters of fragment) plays the same',
            await watched(link));
    await link.close();
    if (nativeOnly) return;

    // 4. Broken links and queries.
    await refusedWith(browser, url, '#replay=' + base64url(native.subarray(0, native.length >> 1)), /cut short/);
    const alien = Buffer.from(native);
    alien[4] = 9;
    await refusedWith(browser, url, '#replay=' + base64url(alien), /format 9/);
    await refusedWith(browser, url, '#replay=not*base64', /characters a replay never has/);
    await refusedWith(browser, url, '?frames=abc', /frame count|incomplete option/);
    // 3. A run of the page's own: played, offered, its link kept and watched.
    const player = await h.open(browser, url, '');
    await h.waitForState(player, ['gesture']);
    await h.pressKey(player, 'Space');
    await player.keyboard.down('z');
    await player.keyboard.down('ArrowUp');
    await player.waitForFunction('window.quillorbGame.framesPassed() > 0 || window.quillorbGame.digest().includes("scene=stage")',
                                 {timeout: patience, polling: 100});
    await player.waitForFunction(function () {
      return /stageTimer=(\d+)/.exec(window.quillorbGame.digest())[1] > 240;
    }, {timeout: patience, polling: 100});
    await player.keyboard.up('ArrowUp');
    await player.keyboard.up('z');
    await h.pressKey(player, 'Escape');
    await h.waitForState(player, ['ended']);
    await player.waitForFunction('window.quillorbGame.replayLink !== undefined', {timeout: patience, polling: 100});
    const offer = await player.evaluate(function () {
      const buttons = Array.from(document.querySelectorAll('#replay-actions button')).map(function (b) { return b.textContent; });
      return {link: window.quillorbGame.replayLink, buttons: buttons};
    });
    check(offer.buttons.includes('Watch this run') && offer.buttons.includes('Copy a link'),
          'the ended run is offered: ' + offer.buttons.join(', '));
    const fragment = offer.link.split('#replay=')[1] || '';
    check(fragment.length > 0 && !offer.link.split('#')[0].includes(fragment.slice(0, 16)),
          'its link carries the replay in the fragment only (' + offer.link.length + ' characters)');
    fs.writeFileSync(path.join(out, engine.name + '-page.qrp'), Buffer.from(fragment, 'base64url'));
    await Promise.all([
      player.waitForNavigation({timeout: patience}),
      player.evaluate(function () {
        Array.from(document.querySelectorAll('#replay-actions button'))
          .find(function (b) { return b.textContent === 'Watch this run'; }).click();
      }),
    ]);
    const again = await watched(player);
    allSame('"Watch this run" plays the page\'s run to its own checkpoints', again);
    const carried = asked.filter(function (r) { return r.includes('replay=') || r.includes(fragment.slice(0, 16)); });
    check(asked.length > 0 && carried.length === 0, 'none of ' + asked.length + ' requests carried a replay to the server');
    await player.close();

  });
  server.close();
  h.finish(ran);
}

main().catch(h.fail);
