// Touch controls for phones and tablets: a stick (eight directions, a dead
// zone in the middle) and buttons for shot (Z), power (Z and X together),
// change (C) and pause (P). They send the key events the game reads, so the
// game does not know a finger from a key. Every finger is followed on its
// own: one on the stick and others on the buttons at once.
//
// Shown on a device with touch until a keyboard or a pad is used (a touch
// brings them back). Sizes are in millimetres and the safe areas are kept;
// the picture shrinks to make room: the controls beside it in landscape,
// under it in portrait, never over it. A tap elsewhere is a key press for the
// title (Enter, which the game does not use otherwise); the first tap's end
// also starts the sound, which browsers allow only then. Phones are offered
// fullscreen (and landscape, where the browser lets a page lock it).
'use strict';
(function () {
  if (!(navigator.maxTouchPoints > 0 || 'ontouchstart' in window)) return;

  const style = document.createElement('style');
  // --side: the columns beside the picture in landscape; --band: the strip under it in portrait.
  style.textContent = `
    body.touch { --side: 34mm; --band: 46mm; --sl: env(safe-area-inset-left, 0px);
                 --sr: env(safe-area-inset-right, 0px); --st: env(safe-area-inset-top, 0px);
                 --sb: env(safe-area-inset-bottom, 0px); --vh: 100vh; }
    @supports (height: 100dvh) { body.touch { --vh: 100dvh; } }
    body.touch { --l: calc(var(--side) + var(--sl)); --r: calc(var(--side) + var(--sr)); --t: var(--st); --b: var(--sb); }
    @media (orientation: portrait) {
      body.touch { --l: var(--sl); --r: var(--sr); --t: var(--st); --b: calc(var(--band) + var(--sb)); }
    }
    body.touch #canvas {
      inset: var(--t) var(--r) var(--b) var(--l);
      width: min(calc(100vw - var(--l) - var(--r)), calc((var(--vh) - var(--t) - var(--b)) * 4 / 3));
      height: min(calc(var(--vh) - var(--t) - var(--b)), calc((100vw - var(--l) - var(--r)) * 3 / 4));
    }
    body.touch { touch-action: none; user-select: none; -webkit-user-select: none; }
    #touch { display: none; }
    body.touch #touch { display: block; position: fixed; inset: 0; pointer-events: none; z-index: 2; }
    #touch > * { position: absolute; pointer-events: auto; box-sizing: border-box; }
    #touch-stick { width: 32mm; height: 32mm; left: calc(var(--sl) + 1mm); bottom: calc(var(--sb) + 8mm); }
    #touch-stick .base { position: absolute; inset: 3mm; border-radius: 50%; border: 0.6mm solid #6ad8;
                         background: #6ad2; }
    #touch-stick .knob { position: absolute; width: 11mm; height: 11mm; left: 10.5mm; top: 10.5mm;
                         border-radius: 50%; background: #6ad9; }
    #touch-buttons { width: 32mm; height: 32mm; right: calc(var(--sr) + 1mm); bottom: calc(var(--sb) + 8mm);
                     display: grid; grid-template: 1fr 1fr / 1fr 1fr; gap: 2mm; }
    #touch-buttons div { border-radius: 50%; border: 0.6mm solid #dda8; background: #dda3; color: #eee;
                         font: bold 3.5mm sans-serif; display: flex; align-items: center; justify-content: center; }
    #touch-buttons div.held, #touch-fullscreen.held { background: #dda8; }
    #touch-fullscreen { width: 10mm; height: 10mm; right: calc(var(--sr) + 3mm); top: calc(var(--st) + 3mm);
                        border-radius: 2mm; border: 0.5mm solid #8888; display: flex; align-items: center; justify-content: center; }
    @media (orientation: portrait) {
      #touch-stick { left: calc(var(--sl) + 4mm); bottom: calc(var(--sb) + 7mm); }
      #touch-buttons { right: calc(var(--sr) + 4mm); bottom: calc(var(--sb) + 7mm); }
      #touch-fullscreen { top: auto; right: 50%; margin-right: -5mm; bottom: calc(var(--sb) + 18mm); }
    }`;
  document.head.appendChild(style);

  const pad = document.createElement('div');
  pad.id = 'touch';
  pad.innerHTML = '<div id="touch-stick"><div class="base"></div><div class="knob"></div></div>' +
    '<div id="touch-buttons">' +
    '<div data-keys="KeyC" aria-label="change the shot type">C</div>' +
    '<div data-keys="KeyP" aria-label="pause">P</div>' +
    '<div data-keys="KeyZ" aria-label="shot">Z</div>' +
    '<div data-keys="KeyZ KeyX" aria-label="power shot">Z+X</div></div>' +
    '<div id="touch-fullscreen" aria-label="fullscreen" hidden><svg viewBox="0 0 10 10" width="70%" height="70%" ' +
    'fill="none" stroke="#ccc" stroke-width="1.2"><path d="M1 4V1h3M6 1h3v3M9 6v3H6M4 9H1V6"/></svg></div>';

  // The key events the game's keyboard reading understands (code and keyCode).
  const keyCodes = {ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, KeyZ: 90, KeyX: 88, KeyC: 67,
                    KeyP: 80, Enter: 13};
  const keyNames = {ArrowLeft: 'ArrowLeft', ArrowUp: 'ArrowUp', ArrowRight: 'ArrowRight', ArrowDown: 'ArrowDown',
                    KeyZ: 'z', KeyX: 'x', KeyC: 'c', KeyP: 'p', Enter: 'Enter'};
  const held = {};  // code -> how many fingers hold it (shot and power share Z)
  function send(type, code) {
    const event = new KeyboardEvent(type, {key: keyNames[code], code: code, bubbles: true, cancelable: true});
    Object.defineProperty(event, 'keyCode', {get: function () { return keyCodes[code]; }});
    Object.defineProperty(event, 'which', {get: function () { return keyCodes[code]; }});
    (document.getElementById('canvas') || window).dispatchEvent(event);
  }
  function press(code) {
    held[code] = (held[code] || 0) + 1;
    if (held[code] === 1) send('keydown', code);
  }
  function release(code) {
    if (!held[code]) return;
    held[code] -= 1;
    if (held[code] === 0) send('keyup', code);
  }

  // The stick's eight directions, counter-clockwise from the right, as arrow keys.
  const directions = [['ArrowRight'], ['ArrowRight', 'ArrowUp'], ['ArrowUp'], ['ArrowLeft', 'ArrowUp'], ['ArrowLeft'],
                      ['ArrowLeft', 'ArrowDown'], ['ArrowDown'], ['ArrowRight', 'ArrowDown']];
  const deadZoneMm = 3.5;
  function stickKeys(stick, touch) {
    const box = stick.getBoundingClientRect();
    const dx = touch.clientX - (box.left + box.width / 2), dy = touch.clientY - (box.top + box.height / 2);
    const mm = box.width / 32;  // the stick is 32 mm wide
    const knob = stick.querySelector('.knob');
    const reach = Math.min(1, 10 * mm / Math.max(Math.hypot(dx, dy), 1e-6));
    knob.style.transform = 'translate(' + dx * reach + 'px, ' + dy * reach + 'px)';
    if (Math.hypot(dx, dy) < deadZoneMm * mm) return [];
    const sector = Math.round(Math.atan2(-dy, dx) / (Math.PI / 4));
    return directions[(sector + 8) % 8];
  }

  const fingers = new Map();  // touch identifier -> {keys, element}
  function hold(id, keys, element) {
    const before = fingers.get(id);
    const old = before ? before.keys : [];
    keys.forEach(function (k) { if (!old.includes(k)) press(k); });
    old.forEach(function (k) { if (!keys.includes(k)) release(k); });
    fingers.set(id, {keys: keys, element: element});
  }
  function letGo(id) {
    const finger = fingers.get(id);
    if (!finger) return;
    finger.keys.forEach(release);
    if (finger.element) {
      finger.element.classList.remove('held');
      if (finger.element.id === 'touch-stick') finger.element.querySelector('.knob').style.transform = '';
    }
    fingers.delete(id);
  }

  let soundStarted = false;
  function startSound() {
    const g = window.quillorbGame;
    const context = g && g.SDL2 && g.SDL2.audioContext;
    if (context && context.state === 'suspended') context.resume();
    soundStarted = !!context;
  }

  function show(on) { document.body.classList.toggle('touch', on); }
  function offerFullscreen() {
    const button = document.getElementById('touch-fullscreen');
    button.hidden = !(document.fullscreenEnabled && !document.fullscreenElement && matchMedia('(pointer: coarse)').matches);
  }
  function fullscreen() {
    document.documentElement.requestFullscreen({navigationUI: 'hide'}).then(function () {
      if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
    }).catch(function () {});
  }

  function onStart(event) {
    show(true);
    for (const touch of event.changedTouches) {
      const element = touch.target.closest ? touch.target.closest('#touch-stick, #touch-buttons div, #touch-fullscreen') : null;
      if (element && element.id === 'touch-stick') {
        hold(touch.identifier, stickKeys(element, touch), element);
      } else if (element && element.id === 'touch-fullscreen') {
        fingers.set(touch.identifier, {keys: [], element: element, fullscreen: true});
        element.classList.add('held');
      } else if (element) {
        element.classList.add('held');
        hold(touch.identifier, element.dataset.keys.split(' '), element);
      } else if (!touch.target.closest || !touch.target.closest('button, a, input')) {
        // A tap on the picture or the page: a key press for the title.
        hold(touch.identifier, ['Enter'], null);
      } else {
        continue;  // the page's own buttons ("Play again") take their tap
      }
      event.preventDefault();
    }
  }
  function onMove(event) {
    for (const touch of event.changedTouches) {
      const finger = fingers.get(touch.identifier);
      if (finger && finger.element && finger.element.id === 'touch-stick') {
        hold(touch.identifier, stickKeys(finger.element, touch), finger.element);
        event.preventDefault();
      }
    }
  }
  function onEnd(event) {
    if (!soundStarted) startSound();
    for (const touch of event.changedTouches) {
      const finger = fingers.get(touch.identifier);
      if (!finger) continue;
      if (finger.fullscreen && event.type === 'touchend') fullscreen();
      // A tap's key stays down for two of the page's frames, so the game's pass sees it.
      if (finger.keys.includes('Enter')) {
        fingers.delete(touch.identifier);
        requestAnimationFrame(function () { requestAnimationFrame(function () { release('Enter'); }); });
      } else {
        letGo(touch.identifier);
      }
      event.preventDefault();
    }
  }

  function install() {
    document.body.appendChild(pad);
    show(true);
    offerFullscreen();
    document.addEventListener('fullscreenchange', offerFullscreen);
    const options = {passive: false, capture: true};
    document.addEventListener('touchstart', onStart, options);
    document.addEventListener('touchmove', onMove, options);
    document.addEventListener('touchend', onEnd, options);
    document.addEventListener('touchcancel', onEnd, options);
    // A real keyboard or pad takes over: the controls go, the picture grows back.
    window.addEventListener('keydown', function (event) { if (event.isTrusted) show(false); }, true);
    window.addEventListener('gamepadconnected', function () { show(false); });
  }
  if (document.body) install(); else document.addEventListener('DOMContentLoaded', install);
  window.quillorbTouch = {held: held};
})();
