// Playing without the network: once the game is up (web/page.js calls keep()),
// the service worker (sw.js) is registered to keep the site's files, after the
// page's own downloads so it does not slow them, and the browser is asked to
// keep the site's storage, so the saved level is not evicted when space runs
// short. Where either is missing (no HTTPS, a private window) the game plays
// as before.
'use strict';
window.quillorbOffline = {
  state: 'idle',  // 'registered', 'unavailable' or 'failed', for the checks
  persisted: null,
  keep() {
    const offline = this;
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persist().then(function (granted) { offline.persisted = granted; }, function () {});
    }
    if (!('serviceWorker' in navigator)) {
      offline.state = 'unavailable';
      return;
    }
    // After the title is out and the sound font is read (or given up on),
    // once the player has begun or three seconds on: the page's own
    // downloads are done by then, and where the host lets the browser keep
    // them, the service worker takes them from there.
    const since = performance.now();
    const settled = function () {
      const g = window.quillorbGame, now = performance.now();
      return g && g.firstFrameMs !== undefined && (g.soundFontLoaded !== undefined || now - since > 10000) &&
        (g.pageState === 'playing' || now - g.firstFrameMs > 3000);
    };
    const register = function () {
      if (!settled()) {
        setTimeout(register, 200);
        return;
      }
      // A registration already there is not checked by register(): a new
      // version is looked for at every visit, and waits for the next run.
      navigator.serviceWorker.register('sw.js').then(function (registration) {
        offline.state = 'registered';
        registration.update().catch(function () {});
      }, function (error) {
        offline.state = 'failed';
        console.warn('quillorb: the game cannot be kept for offline play', error);
      });
    };
    register();
  },
};
