// The site on an emulated phone, upright and on its side, played with the
// touch controls (web/touch.js): the controls lie beside or under the
// 800 x 600 picture, never over it; a tap starts the stage and the sound;
// the stick moves the dragon in all eight directions; shot fires, power
// spends mana, C changes the shot type (its label lights up); a finger on
// the stick and one on a button work at once. Pictures of each phone with
// the dragon firing go to OUT_DIR.
//   node tests/web/phone_touch_test.js SITE_DIR OUT_DIR
// Touch emulation is Chromium's (DevTools protocol): other engines skip.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const h = require('./harness');
const {root, check, field, digest} = h;

const site = path.resolve(process.argv[2] || path.join(root, 'build/web/site'));
const out = path.resolve(process.argv[3] || fs.mkdtempSync(path.join(os.tmpdir(), 'quillorb-phone-')));
h.requireSite(site);
fs.mkdirSync(out, {recursive: true});

const phones = [
  {name: 'portrait', viewport: {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true}},
  {name: 'landscape', viewport: {width: 844, height: 390, deviceScaleFactor: 2, isMobile: true, hasTouch: true,
                                 isLandscape: true}},
];

function frames(page) { return page.evaluate('window.quillorbGame.framesPassed()'); }
async function waitFrames(page, n) {
  const until = (await frames(page)) + n;
  await page.waitForFunction('window.quillorbGame.framesPassed() >= ' + until, {timeout: h.patience, polling: 16});
}
async function state(page) {
  const line = await digest(page);
  return {line: line, x: Number(field(line, 'x')), y: Number(field(line, 'y')), mana: Number(field(line, 'mana')),
          projectiles: Number(field(line, 'projectiles')), scene: field(line, 'scene')};
}
async function box(page, selector) {
  return page.evaluate(function (selector) {
    const r = document.querySelector(selector).getBoundingClientRect();
    return {left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height};
  }, selector);
}
function centre(b) { return {x: (b.left + b.right) / 2, y: (b.top + b.bottom) / 2}; }

// Fingers on the glass through the DevTools protocol: touch(points) sets
// which are down now ({id: {x, y}}); the protocol presses, moves and lifts
// them one at a time from the set before.
function fingers(cdp) {
  let down = {};
  return async function touch(points) {
    const list = Object.keys(points).map(function (id) { return {x: points[id].x, y: points[id].y, id: Number(id)}; });
    const before = Object.keys(down);
    let type = 'touchMove';
    if (list.length === 0) type = 'touchEnd';
    else if (Object.keys(points).some(function (id) { return !before.includes(id); })) type = 'touchStart';
    await cdp.send('Input.dispatchTouchEvent', {type: type, touchPoints: list});
    down = points;
  };
}

// How many near-white pixels the shot type's label has (it lights up fully
// when the type changes, and rests dim).
async function labelLight(page) {
  const c = await box(page, '#canvas');
  const s = c.width / 800;
  const shot = await page.screenshot({clip: {x: c.left + 300 * s, y: c.top + 20 * s, width: 200 * s, height: 45 * s},
                                      captureBeyondViewport: false});
  return page.evaluate(async function (base64) {
    const bitmap = await createImageBitmap(await (await fetch('data:image/png;base64,' + base64)).blob());
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d');
    context.drawImage(bitmap, 0, 0);
    const d = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (d[i] > 220 && d[i + 1] > 220 && d[i + 2] > 220) ++n;
    return n;
  }, shot.toString('base64'));
}

async function phone(engine, browser, url, spec) {
  const page = await h.open(browser, url, '', spec.viewport);
  const cdp = await page.target().createCDPSession();
  await cdp.send('Emulation.setTouchEmulationEnabled', {enabled: true, maxTouchPoints: 5});
  const touch = fingers(cdp);
  const what = spec.name + ': ';
  check(await h.waitForState(page, ['gesture']) === 'gesture', what + 'the page loads on the phone');

  // The layout: the controls shown, the picture whole in the window with its
  // shape, no control over it.
  const shown = await page.evaluate("document.body.classList.contains('touch')");
  const picture = await box(page, '#canvas');
  const controls = await page.evaluate(function () {
    return Array.from(document.querySelectorAll('#touch-stick, #touch-buttons div, #touch-fullscreen'))
      .filter(function (e) { return !e.hidden; }).map(function (e) {
        const r = e.getBoundingClientRect();
        return {what: e.id || e.textContent, left: r.left, top: r.top, right: r.right, bottom: r.bottom};
      });
  });
  const over = controls.filter(function (c) {
    return c.left < picture.right && c.right > picture.left && c.top < picture.bottom && c.bottom > picture.top;
  });
  const inside = picture.left >= 0 && picture.top >= 0 && picture.right <= spec.viewport.width + 0.5 &&
    picture.bottom <= spec.viewport.height + 0.5;
  check(shown && controls.length >= 5 && over.length === 0 && inside &&
        Math.abs(picture.width * 3 - picture.height * 4) < 4,
        what + 'the controls are shown and none lies over the picture (picture ' + JSON.stringify(picture) +
        ', over it: ' + JSON.stringify(over) + ')');
  const band = spec.name === 'portrait' ? controls.every(function (c) { return c.top >= picture.bottom - 0.5; })
    : controls.every(function (c) { return c.right <= picture.left + 0.5 || c.left >= picture.right - 0.5; });
  check(band, what + (spec.name === 'portrait' ? 'the controls are under the picture' : 'the controls are beside the picture'));

  // The first tap plays from the start card (the tap stays on the card) and
  // its end starts the sound; the next one, on the title, starts the stage.
  const middle = centre(picture);
  await touch({1: middle});
  await touch({});
  const played = await h.waitForState(page, ['playing'], 30000).catch(function () { return 'gesture'; });
  let s = await state(page);
  check(played === 'playing' && s.scene === 'title', what + 'a tap plays from the start card, the title stays (' + s.line + ')');
  await touch({1: middle});
  await touch({});
  await page.waitForFunction('window.quillorbGame.digest().includes("scene=stage")', {timeout: 30000, polling: 50})
    .catch(function () {});
  s = await state(page);
  check(s.scene === 'stage', what + 'a tap on the title starts the stage (' + s.line + ')');
  const audio = await page.evaluate(function () {
    const c = window.quillorbGame.SDL2 && window.quillorbGame.SDL2.audioContext;
    return c ? c.state : 'none';
  });
  check(audio === 'running', what + 'the tap started the sound (' + audio + ')');

  const stickBox = await box(page, '#touch-stick');
  const stick = centre(stickBox);
  const mm = stickBox.width / 32;  // the stick is 32 mm wide
  const buttons = {};
  for (const b of await page.evaluate(function () {
    return Array.from(document.querySelectorAll('#touch-buttons div')).map(function (e) {
      const r = e.getBoundingClientRect();
      return {label: e.textContent, x: (r.left + r.right) / 2, y: (r.top + r.bottom) / 2};
    });
  })) buttons[b.label] = b;

  // In the stick's dead zone nothing moves (the dragon is at rest at the start).
  let before = await state(page);
  await touch({2: {x: stick.x + mm, y: stick.y - mm}});
  await waitFrames(page, 10);
  s = await state(page);
  check(s.x === before.x && s.y === before.y, what + 'a finger in the stick\'s dead zone moves nothing (' +
        before.x + ',' + before.y + ' -> ' + s.x + ',' + s.y + ')');

  // Two fingers: one holds the shot button while the other slides the stick
  // round its eight directions. The dragon eases into a new heading, so each
  // is judged by where it flies once it has turned: within 22.5 degrees.
  await touch({1: buttons.Z, 2: {x: stick.x + mm, y: stick.y - mm}});
  // Each way and then its opposite, so the dragon stays clear of the edges.
  const ways = [['right', 1, 0], ['left', -1, 0], ['up', 0, -1], ['down', 0, 1], ['up and right', 1, -1],
                ['down and left', -1, 1], ['up and left', -1, -1], ['down and right', 1, 1]];
  const moved = [];
  let fired = 0, last = before.projectiles;
  for (const [name, dx, dy] of ways) {
    const reach = 11 * mm / Math.hypot(dx, dy);
    await touch({1: buttons.Z, 2: {x: stick.x + dx * reach, y: stick.y + dy * reach}});
    await waitFrames(page, 18);
    const a = await state(page);
    await waitFrames(page, 6);
    const b = await state(page);
    const mx = b.x - a.x, my = b.y - a.y;
    const off = Math.abs(Math.atan2(-my, mx) - Math.atan2(-dy, dx)) * 180 / Math.PI;
    const ok = Math.hypot(mx, my) > 1 && Math.min(off, 360 - off) < 22.5;
    moved.push(name + (ok ? '' : ' NOT') + ' (' + mx.toFixed(1) + ', ' + my.toFixed(1) + ')');
    if (!ok) moved.failed = true;
    fired = Math.max(fired, b.projectiles - last);
    last = b.projectiles;
  }
  await touch({});
  check(!moved.failed, what + 'the stick moves the dragon in all eight directions: ' + moved.join('; '));
  s = await state(page);
  check(s.scene === 'stage' && fired > 0, what + 'two fingers at once: the dragon flies and fires all the while (' + s.line + ')');

  // Power spends mana; the picture of it with the stick held goes to OUT.
  before = await state(page);
  await touch({5: {x: stick.x, y: stick.y - 11 * mm}, 6: buttons['Z+X']});
  await waitFrames(page, 30);
  const file = path.join(out, engine.name + '-phone-' + spec.name + '.png');
  await page.screenshot({path: file, captureBeyondViewport: false});
  s = await state(page);
  await touch({});
  check(s.mana < before.mana, what + 'power fires and spends mana (' + before.mana + ' -> ' + s.mana + '; picture: ' + file + ')');

  // C changes the shot type: its label lights up.
  await waitFrames(page, 70);
  const resting = await labelLight(page);
  await touch({7: buttons.C});
  await waitFrames(page, 3);
  await touch({});
  await waitFrames(page, 2);
  const lit = await labelLight(page);
  // The label's lit pixels shrink with the picture (upright, it is shown at under half size).
  const scale = (await box(page, '#canvas')).width / 800;
  check(lit > 2 * resting + 15 * scale * scale, what + 'C changes the shot type: its label lights up (' + resting + ' -> ' + lit + ' bright pixels)');
  check(s.scene === 'stage' && (await state(page)).scene === 'stage', what + 'the dragon is still flying');
  await cdp.detach();
  await page.close();
}

(async function () {
  const server = await h.serve(site);
  const ran = await h.forEachEngine(async function (engine, browser) {
    if (engine.name !== 'chromium') {
      console.log('SKIP ' + engine.name + ': touch is emulated through Chromium\'s DevTools protocol only');
      return;
    }
    for (const spec of phones) await phone(engine, browser, server.url, spec);
    const noise = h.messages.filter(function (m) { return /page error|dialog:|Aborted|could not/i.test(m); });
    check(noise.length === 0, 'no errors in the console' + (noise.length ? ': ' + noise.join(' | ') : ''));
  });
  server.close();
  h.finish(ran);
})().catch(h.fail);
