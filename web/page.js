// The page around the game: the start card, the site's files loaded and
// checked, the synthesiser the music plays through, the save kept in
// IndexedDB, and what the player is told when something cannot load, cannot
// be kept, or the run ends.
//
// What the page is doing shows in window.quillorbGame.pageState: 'loading',
// 'gesture' (the game runs behind the start card; a press on it starts the
// sound), 'playing', 'ended' or 'failed' (docs/web.md lists every signal).
// With a query (?seed=3&frames=501&pause-at=500&script=...) the game replays a
// run instead (src/web_main.cpp): the browser checks use it.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const panel = document.getElementById('panel');
  const message = document.getElementById('message');
  const bar = document.getElementById('bar');
  const fill = document.getElementById('fill');
  const button = document.getElementById('start');
  const notice = document.getElementById('notice');
  const soundFont = '/usr/share/sounds/sf2/TimGM6mb.sf2';
  // The site's files carry its version in their query (?v=..., made by
  // web/build_site.js from their contents), so a cache never mixes two.
  const version = document.currentScript ? new URL(document.currentScript.src).search : '';
  const saveFolder = '/save';
  const replayScript = '/replay.script';
  const query = new URLSearchParams(location.search);
  const replay = query.has('frames');
  let game = null;
  window.quillorbPage = true;  // index.html's watchdog: this script runs

  function tell(text) {
    panel.hidden = false;
    bar.hidden = true;
    panel.classList.remove('card');
    message.textContent = text;
  }

  // A site file that cannot be used ends the page with its name and what to do.
  function broken(file, what) {
    tell('The game cannot start: its file ' + file + ' ' + what +
         '. Reload the page, or tell whoever hosts the game.');
    if (game) game.pageState = 'failed';
    window.quillorbBroken = file;
  }

  // What the player should know but need not act on (the music missing, the
  // level not kept): said once, in a line at the top, which stays while the
  // start card is up and for a while once play goes on.
  const told = [];
  let noticeTimer = 0;
  function notify(text) {
    if (told.includes(text)) return;
    told.push(text);
    notice.textContent = told.join(' ');
    notice.hidden = false;
    if (game && game.pageState !== 'loading' && game.pageState !== 'gesture') fadeNotice();
  }
  function fadeNotice() {
    clearTimeout(noticeTimer);
    noticeTimer = setTimeout(function () { notice.hidden = true; }, 10000);
  }

  // ---------------------------------------------------------------------
  // Loading: every file of the site the page needs, fetched here so that a
  // missing or cut one is named. The game's WebAssembly is compiled as soon
  // as it is in; its data package is handed over whole and checked against
  // the size its loader expects (Module.getPreloadedPackage). The bar shows
  // the bytes of all of them.
  function loadSiteFiles() {
    const progress = {};
    function show() {
      let got = 0, total = 0;
      for (const name in progress) { got += progress[name].got; total += progress[name].total; }
      if (total > 0) fill.style.width = Math.min(100, 100 * got / total) + '%';
    }
    function fetchBytes(file) {
      return fetch(file + version).then(function (response) {
        if (!response.ok) throw brokenFile(file, 'is missing (' + response.status + ')');
        const total = Number(response.headers.get('Content-Length')) || 0;
        progress[file] = {got: 0, total: total};
        if (!response.body || !response.body.getReader) return response.arrayBuffer();
        const reader = response.body.getReader();
        const parts = [];
        let got = 0;
        function next() {
          return reader.read().then(function (step) {
            if (step.done) {
              const bytes = new Uint8Array(got);
              let at = 0;
              for (const part of parts) { bytes.set(part, at); at += part.length; }
              return bytes.buffer;
            }
            parts.push(step.value);
            got += step.value.length;
            progress[file].got = got;
            show();
            return next();
          });
        }
        return next();
      }, function () { throw brokenFile(file, 'could not be fetched'); });
    }
    function compile(file, bytes) {
      if (!WebAssembly.validate(bytes)) throw brokenFile(file, 'is damaged or incomplete');
      return WebAssembly.compile(bytes).catch(function () { throw brokenFile(file, 'is damaged or incomplete'); });
    }
    function loadScript(src) {
      return new Promise(function (resolve, reject) {
        const script = document.createElement('script');
        script.src = src;
        script.onload = resolve;
        script.onerror = function () { reject(brokenFile(src, 'is missing')); };
        document.body.appendChild(script);
      });
    }
    // FluidSynth's WebAssembly comes as a file of its own (web/unbundle_wasm.js),
    // handed to its script as Module.wasmBinary; then js-synthesizer on top.
    // The three are fetched side by side and run in that order, from memory.
    // A script that loads but defines nothing was cut short.
    function loadSynthesiser() {
      const wasmFile = 'js-synthesizer/libfluidsynth.wasm';
      const fluidFile = 'js-synthesizer/libfluidsynth.js';
      const synthFile = 'js-synthesizer/js-synthesizer.min.js';
      const scriptOf = function (file) {
        return fetchBytes(file).then(function (bytes) {
          return URL.createObjectURL(new Blob([bytes], {type: 'text/javascript'}));
        });
      };
      const runScript = function (file, url) {
        return loadScript(url).catch(function () { throw brokenFile(file, 'is missing'); })
          .finally(function () { URL.revokeObjectURL(url); });
      };
      const fetched = [fetchBytes(wasmFile), scriptOf(fluidFile), scriptOf(synthFile)];
      return Promise.all(fetched).then(function (loaded) {
        const binary = loaded[0];
        if (!WebAssembly.validate(binary)) throw brokenFile(wasmFile, 'is damaged or incomplete');
        // This FluidSynth build has no file tests: it says so at every sound
        // font it loads from memory, which is not a fault.
        const quiet = function (say) {
          return function (text) { if (!/ is a stub, always returning/.test(text)) say(text); };
        };
        window.Module = {wasmBinary: binary, print: quiet(console.log), printErr: quiet(console.warn)};
        return runScript(fluidFile, loaded[1]).then(function () {
          if (typeof window.Module.cwrap !== 'function' && typeof window.Module._malloc !== 'function' &&
              typeof window.Module.ccall !== 'function') {
            throw brokenFile(fluidFile, 'is damaged or incomplete');
          }
          return runScript(synthFile, loaded[2]);
        });
      }).then(function () {
        if (typeof JSSynth !== 'object' || typeof JSSynth.waitForReady !== 'function') {
          throw brokenFile(synthFile, 'is damaged or incomplete');
        }
        return JSSynth.waitForReady();
      });
    }
    function fetchReplayScript() {
      const url = query.get('script');
      if (url === null) return Promise.resolve(null);
      return fetch(url).then(function (response) {
        if (!response.ok) throw new Error(url + ': ' + response.status);
        return response.text();
      });
    }
    const wasm = fetchBytes('quillorb.wasm').then(function (bytes) { return compile('quillorb.wasm', bytes); });
    const data = fetchBytes('quillorb.data');
    return {
      game: Promise.all([wasm, data, fetchReplayScript()]).then(function (all) {
        return {module: all[0], data: all[1], script: all[2]};
      }),
      synthesiser: loadSynthesiser(),
      // The sound font of only what the songs play (tools/make_sound_font.py);
      // a failure is told when the synthesiser wants it.
      font: fetchBytes('TimGM6mb-songs.sf2'),
    };
  }
  function brokenFile(file, what) {
    const error = new Error(file + ' ' + what);
    error.file = file;
    error.what = what;
    return error;
  }

  // ---------------------------------------------------------------------
  // The game's synthesiser (src/kit/sound/synth_web.cpp): FluidSynth as js-synthesizer
  // ships it. The sound font is a file of its own (only what the songs play, made by
  // tools/make_sound_font.py), fetched beside the game's files and read once
  // the title is out: the title has no music. Notes before that are not heard.
  function makeSynth(fontBytes) {
    let synth = null;
    return {
      open(rate, gain) {
        try {
          synth = new JSSynth.Synthesizer();
          synth.init(rate);
          synth.setGain(gain);
          fontBytes.then(function (font) {
            return new Promise(function (resolve) { requestAnimationFrame(function () { setTimeout(resolve, 0); }); })
              .then(function () { return synth.loadSFont(font); });
          }).then(function () { game.soundFontLoaded = true; }, function (error) {
            game.soundFontLoaded = false;
            console.error(error);
            notify('The sound font could not be loaded: the game plays without music.');
          });
          return true;
        } catch (error) {
          console.error(error);
          return false;
        }
      },
      message(status, data1, data2) {
        const channel = status & 0x0f;
        switch (status & 0xf0) {
          case 0x80: synth.midiNoteOff(channel, data1); break;
          case 0x90: synth.midiNoteOn(channel, data1, data2); break;
          case 0xa0: synth.midiKeyPressure(channel, data1, data2); break;
          case 0xb0: synth.midiControl(channel, data1, data2); break;
          case 0xc0: synth.midiProgramChange(channel, data1); break;
          case 0xd0: synth.midiChannelPressure(channel, data1); break;
          case 0xe0: synth.midiPitchBend(channel, data1 | (data2 << 7)); break;
        }
      },
      reset() { synth.midiSystemReset(); },
      notesOff() { synth.midiAllNotesOff(); },
      render(left, right) { synth.render([left, right]); },
    };
  }

  // ---------------------------------------------------------------------
  // The save folder, kept in the game's own IndexedDB database ('quillorb'),
  // so no other page of the same host can read or overwrite it. It is read
  // back into the game's (memory) file system before the game starts; after
  // every save (kit::FlushWrittenFiles calls storeWrittenFiles) the whole
  // folder goes into one transaction, asked for at once: transactions on the
  // same store run in the order they were made, so the last save asked for is
  // the one kept. whenStored() settles once every store asked for has ended.
  // Pages of ours before this one kept the level in IDBFS's database named
  // '/save': a player's level there is taken over once, read only.
  const databaseName = 'quillorb';
  const filesStore = 'files';
  function keepSaves() {
    let database = null;
    let lastStored = '';
    let stored = Promise.resolve();
    game.storage = 'kept';
    function notKept(why, error) {
      if (error) console.warn('quillorb: the level cannot be kept:', error);
      game.storage = 'not kept';
      notify('Your level will not be kept when this page closes: ' + why + '.');
    }
    function reason(error) {
      if (error && error.name === 'QuotaExceededError') return 'the browser\'s storage for this site is full';
      return 'the browser refused to store it';
    }
    function openDatabase() {
      return new Promise(function (resolve, reject) {
        const request = indexedDB.open(databaseName, 1);
        request.onupgradeneeded = function () { request.result.createObjectStore(filesStore); };
        request.onsuccess = function () { resolve(request.result); };
        request.onerror = function (event) {
          if (event && event.preventDefault) event.preventDefault();
          reject(request.error || new Error('refused'));
        };
      });
    }
    function readAll(db) {
      return new Promise(function (resolve, reject) {
        const files = [];
        const transaction = db.transaction(filesStore, 'readonly');
        const cursor = transaction.objectStore(filesStore).openCursor();
        cursor.onsuccess = function () {
          const at = cursor.result;
          if (!at) return;
          files.push([String(at.key), new Uint8Array(at.value)]);
          at.continue();
        };
        transaction.oncomplete = function () { resolve(files); };
        transaction.onerror = transaction.onabort = function () { reject(transaction.error); };
      });
    }
    // The old database is opened without a version: where it does not exist
    // the opening would make it, so that upgrade is called off instead.
    function oldSave() {
      return new Promise(function (resolve) {
        let request;
        try { request = indexedDB.open('/save'); } catch (e) { resolve(null); return; }
        request.onupgradeneeded = function () { request.transaction.abort(); };
        request.onerror = function (event) {
          if (event && event.preventDefault) event.preventDefault();
          resolve(null);
        };
        request.onsuccess = function () {
          const db = request.result;
          const done = function (value) { db.close(); resolve(value); };
          try {
            const get = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get('/save/level.dat');
            get.onsuccess = function () {
              const entry = get.result;
              done(entry && entry.contents ? new Uint8Array(entry.contents) : null);
            };
            get.onerror = function () { done(null); };
          } catch (e) {
            done(null);
          }
        };
      });
    }
    // Every file of the save folder and its folders (the replays), by its
    // path inside the folder.
    function folderFiles() {
      const files = [];
      const walk = function (inside) {
        for (const name of game.FS.readdir(saveFolder + inside)) {
          if (name === '.' || name === '..') continue;
          const mode = game.FS.stat(saveFolder + inside + '/' + name).mode;
          if (game.FS.isDir(mode)) walk(inside + '/' + name);
          else if (game.FS.isFile(mode)) files.push([(inside + '/' + name).slice(1), game.FS.readFile(saveFolder + inside + '/' + name)]);
        }
      };
      walk('');
      return files;
    }
    // What was stored last, to know whether anything is left to store.
    function fingerprint(files) {
      return files.map(function (f) {
        let sum = 0;
        for (let i = 0; i < f[1].length; ++i) sum = (Math.imul(sum, 31) + f[1][i]) | 0;
        return f[0] + ':' + f[1].length + ':' + sum;
      }).join('|');
    }
    function writeFolderFile(name, bytes) {
      const parts = name.split('/');
      let folder = saveFolder;
      for (const part of parts.slice(0, -1)) {
        folder += '/' + part;
        try { game.FS.mkdir(folder); } catch (e) { /* already there */ }
      }
      game.FS.writeFile(saveFolder + '/' + name, bytes);
    }
    function store(files) {
      lastStored = fingerprint(files);
      if (!database) return Promise.resolve();
      return new Promise(function (resolve) {
        try {
          const transaction = database.transaction(filesStore, 'readwrite', {durability: 'strict'});
          const target = transaction.objectStore(filesStore);
          target.clear();
          for (const f of files) target.put(f[1], f[0]);
          transaction.oncomplete = function () { resolve(); };
          transaction.onabort = function () {
            notKept(reason(transaction.error), transaction.error);
            resolve();
          };
          if (transaction.commit) transaction.commit();
        } catch (error) {
          notKept(reason(error), error);
          resolve();
        }
      });
    }
    game.storeWrittenFiles = function () {
      const done = store(folderFiles());
      stored = stored.then(function () { return done; });
    };
    game.whenStored = function () { return stored; };
    // Whatever the folder holds that is not stored yet goes before the
    // browser may drop the page (a closed tab, a phone's tab sent away).
    let ready = false;
    function flush() {
      if (ready && fingerprint(folderFiles()) !== lastStored) game.storeWrittenFiles();
    }
    document.addEventListener('visibilitychange', function () { if (document.hidden) flush(); });
    window.addEventListener('pagehide', flush);

    let takenOver = false;
    const opened = new Promise(function (resolve) { resolve(openDatabase()); }).then(function (db) {
      database = db;
      return readAll(db).then(function (files) {
        if (files.some(function (f) { return f[0] === 'level.dat'; })) return files;
        return oldSave().then(function (old) {
          takenOver = old !== null;
          return old ? [['level.dat', old]] : files;
        });
      });
    }).catch(function (error) {
      database = null;
      notKept(typeof indexedDB === 'undefined' || !indexedDB ? 'this browser offers the page no storage'
                                                             : reason(error), error);
      return [];
    });
    game.preRun.push(function () {
      game.FS.mkdir(saveFolder);
      game.addRunDependency('save');
      opened.then(function (files) {
        for (const f of files) writeFolderFile(f[0], f[1]);
        lastStored = fingerprint(files);
        ready = true;
        // A level taken over from the old database is the game's own from now on.
        if (takenOver) game.storeWrittenFiles();
      }).then(function () { game.removeRunDependency('save'); });
    });
  }

  // ---------------------------------------------------------------------
  // The start card: browsers start audio only after a press on the page, so
  // the game runs behind the card until the player presses Play (a click, a
  // tap, Enter, Space or a pad button). The press that dismisses the card
  // stays on the page: the game never sees it.
  function showStartCard() {
    game.pageState = 'gesture';
    panel.hidden = false;
    bar.hidden = true;
    message.textContent = '';
    panel.classList.add('card');
    button.hidden = false;
    button.textContent = 'Play';
    button.focus();
    let pads = null;
    const begin = function (event) {
      if (event) { event.preventDefault(); event.stopImmediatePropagation(); }
      if (game.pageState !== 'gesture') return;
      window.removeEventListener('keydown', onKey, true);
      button.removeEventListener('click', begin);
      cancelAnimationFrame(pads);
      resumeAudio();
      panel.hidden = true;
      panel.classList.remove('card');
      canvas.focus();
      game.pageState = 'playing';
      fadeNotice();
    };
    const onKey = function (event) {
      if (event.code === 'Enter' || event.code === 'NumpadEnter' || event.code === 'Space') return begin(event);
      if (browserKey(event)) return;
      // Every other key, Escape above all, stays with the card.
      event.preventDefault();
      event.stopImmediatePropagation();
    };
    window.addEventListener('keydown', onKey, true);
    button.addEventListener('click', begin);
    // A pad's buttons are read on the page's frames: any press plays.
    const watchPads = function () {
      const list = navigator.getGamepads ? navigator.getGamepads() : [];
      for (const pad of list) {
        if (pad && pad.buttons.some(function (b) { return b.pressed; })) {
          holdPadsUntilReleased();
          return begin(null);
        }
      }
      pads = requestAnimationFrame(watchPads);
    };
    pads = requestAnimationFrame(watchPads);
    window.addEventListener('gamepadconnected', function () {
      document.getElementById('pad-hint').hidden = false;
    });
  }

  // The pad's press that played stays on the page as well: until all its
  // buttons are let go, the game (SDL reads navigator.getGamepads) sees none held.
  function holdPadsUntilReleased() {
    const own = Object.prototype.hasOwnProperty.call(navigator, 'getGamepads');
    const before = navigator.getGamepads;
    const real = before.bind(navigator);
    navigator.getGamepads = function () {
      const list = Array.from(real());
      if (!list.some(function (pad) { return pad && pad.buttons.some(function (b) { return b.pressed; }); })) {
        if (own) navigator.getGamepads = before;
        else delete navigator.getGamepads;
        return list;
      }
      return list.map(function (pad) {
        return pad && {id: pad.id, index: pad.index, connected: pad.connected, mapping: pad.mapping,
                       timestamp: pad.timestamp, axes: pad.axes,
                       buttons: pad.buttons.map(function () { return {pressed: false, touched: false, value: 0}; })};
      });
    };
  }

  function resumeAudio() {
    const context = game.SDL2 && game.SDL2.audioContext;
    if (context && context.state === 'suspended') context.resume();
  }

  // ---------------------------------------------------------------------
  // The keys: the game's own keys stay the game's and never scroll the page;
  // every other key, above all F5 and any Ctrl or Cmd combination, is the
  // browser's, and SDL never hears of it. On the title any plain key starts
  // the stage, so there every plain key is the game's.
  const gameCodes = ['ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'KeyZ', 'KeyX', 'KeyC', 'KeyP', 'Pause',
                     'Escape'];
  function browserKey(event) {
    if (event.ctrlKey || event.metaKey) return true;
    if (/^F\d+$/.test(event.key)) return event.key !== 'F11';
    return event.key === 'Tab';
  }
  function gameKey(event) {
    if (browserKey(event)) return false;
    if (gameCodes.includes(event.code) || event.key === 'F11') return true;
    if (event.key === 'Alt' || event.key === 'Shift') return true;
    if (event.altKey) return event.code === 'Enter' || event.code === 'NumpadEnter';
    return game._quillorb_on_title && game._quillorb_on_title() === 1;
  }
  function keepKeysPolite() {
    window.addEventListener('keydown', function (event) {
      if (!panel.hidden) return;
      if (gameKey(event)) event.preventDefault();
      else event.stopImmediatePropagation();
    }, true);
  }

  // ---------------------------------------------------------------------
  // Fullscreen: F11 or Alt+Enter of any length, a double tap, or the card's
  // button toggle it on the page itself, within the press (browsers allow
  // fullscreen only then): the whole page goes fullscreen and its layout
  // keeps the picture whole, letterboxed; the pointer hides over the picture
  // while fullscreen (index.html) and is back when it ends.
  function toggleFullscreen() {
    const root = document.documentElement;
    if (document.fullscreenElement) {
      if (document.exitFullscreen) document.exitFullscreen().catch(function () {});
    } else if (root.requestFullscreen) {
      root.requestFullscreen().catch(function (error) { console.warn('quillorb: no fullscreen:', error.message); });
    }
  }
  function offerFullscreen() {
    window.addEventListener('keydown', function (event) {
      const alt = event.altKey && (event.code === 'Enter' || event.code === 'NumpadEnter');
      if (event.key !== 'F11' && !alt) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      if (!event.repeat) toggleFullscreen();
    }, true);
    window.addEventListener('keyup', function (event) {
      if (event.key === 'F11' || (event.altKey && event.code === 'Enter')) event.stopImmediatePropagation();
    }, true);
    canvas.addEventListener('dblclick', toggleFullscreen);
    document.getElementById('fullscreen').addEventListener('click', function (event) {
      event.stopPropagation();
      toggleFullscreen();
    });
  }

  // ---------------------------------------------------------------------
  // The browser scales the 800 x 600 picture to the page (the kit keeps the
  // canvas at the game's size, src/kit/platform/platform_web.cpp) as the
  // kit does on the desktop: a whole-number scale repeats every pixel, any
  // other interpolates.
  function scaleAsTheKit() {
    const look = function () {
      const scale = canvas.getBoundingClientRect().width / canvas.width;
      const whole = Math.abs(scale - Math.round(scale)) < 0.01;
      canvas.style.imageRendering = whole ? 'pixelated' : 'auto';
    };
    if (typeof ResizeObserver === 'function') new ResizeObserver(look).observe(canvas);
    look();
  }

  // ---------------------------------------------------------------------
  // A hidden tab pauses the stage as P does, and holds all sound; back in
  // view, "PAUSE" shows until the player goes on. The title has nothing to
  // pause: its sound holds while hidden, and goes on on return.
  function pauseWhenHidden() {
    document.addEventListener('visibilitychange', function () {
      const context = game.SDL2 && game.SDL2.audioContext;
      if (document.hidden) {
        if (game._quillorb_ask_pause) game._quillorb_ask_pause();
        game.hiddenPause = true;
        if (context && context.state === 'running') context.suspend();
        return;
      }
      // The keys come back to the game (SDL counts them only while it has
      // the focus, which Firefox does not give back by itself).
      if (panel.hidden) canvas.focus();
      // The sound goes on once the game's own pause holds the music (after
      // its next pass), or at once on the title.
      const before = game.framesPassed();
      const wait = function () {
        if (document.hidden) return;
        if (game.framesPassed() === before && game.pageState === 'playing') {
          requestAnimationFrame(wait);
          return;
        }
        game.hiddenPause = false;
        if (game.pageState === 'playing') resumeAudio();
      };
      requestAnimationFrame(wait);
    });
  }

  // ---------------------------------------------------------------------
  // The volume and the mute switch, remembered by the browser, act on all
  // the game's sound after its own mix: a gain between SDL's output and the
  // speakers (SDL makes its output node again when the audio reopens).
  function offerVolume() {
    const slider = document.getElementById('volume');
    const mute = document.getElementById('mute');
    let saved = {};
    try { saved = JSON.parse(localStorage.getItem('quillorb-sound') || '{}'); } catch (e) { saved = {}; }
    if (typeof saved.volume === 'number') slider.value = String(saved.volume);
    mute.checked = saved.muted === true;
    let gain = null, routed = null;
    const level = function () { return mute.checked ? 0 : Number(slider.value) / 100; };
    const apply = function () {
      if (gain) gain.gain.value = level();
      try { localStorage.setItem('quillorb-sound', JSON.stringify({volume: Number(slider.value), muted: mute.checked})); } catch (e) { /* not remembered */ }
    };
    slider.addEventListener('input', apply);
    mute.addEventListener('change', apply);
    const route = function () {
      const audio = game && game.SDL2 && game.SDL2.audio;
      const node = audio && audio.scriptProcessorNode;
      if (node && node !== routed) {
        const context = game.SDL2.audioContext;
        if (!gain || gain.context !== context) {
          gain = context.createGain();
          gain.connect(context.destination);
        }
        node.disconnect();
        node.connect(gain);
        routed = node;
        apply();
      }
    };
    setInterval(route, 250);
  }

  // ---------------------------------------------------------------------
  // The end of a run: Escape ends it as on the desktop, the level stored;
  // one press (Enter, Space, a click, a tap, a pad button) starts another at
  // once, in this page, the sound already allowed.
  function offerAnotherRun() {
    game.pageState = 'ended';
    if (replay) return;
    tell('The run has ended.');
    button.hidden = false;
    button.textContent = 'Play again';
    let pads = null;
    const again = function (event) {
      if (event) { event.preventDefault(); event.stopImmediatePropagation(); }
      if (game.pageState !== 'ended') return;
      window.removeEventListener('keydown', onKey, true);
      button.removeEventListener('click', again);
      cancelAnimationFrame(pads);
      // At once, within the press: a browser may let the new run's sound
      // start only there (Firefox does). The saves already asked for are
      // stored one after another whatever happens next.
      panel.hidden = true;
      canvas.focus();
      game.pageState = 'playing';
      game._quillorb_play_again();
      resumeAudio();
    };
    const onKey = function (event) {
      if (event.code === 'Enter' || event.code === 'NumpadEnter' || event.code === 'Space') return again(event);
      if (!browserKey(event)) { event.preventDefault(); event.stopImmediatePropagation(); }
    };
    window.addEventListener('keydown', onKey, true);
    button.addEventListener('click', again);
    // The pad's button that ended nothing is still held a moment: a press counts once all were let go.
    let released = false;
    const watchPads = function () {
      const list = navigator.getGamepads ? navigator.getGamepads() : [];
      const pressed = Array.from(list).some(function (pad) { return pad && pad.buttons.some(function (b) { return b.pressed; }); });
      if (pressed && released) {
        holdPadsUntilReleased();
        return again(null);
      }
      if (!pressed) released = true;
      pads = requestAnimationFrame(watchPads);
    };
    pads = requestAnimationFrame(watchPads);
    button.focus();
  }

  // ---------------------------------------------------------------------
  function start(files, synthesiser, fontBytes) {
    game = {
      canvas: canvas,
      pageState: 'loading',
      locateFile(file, prefix) { return prefix + file + version; },
      preRun: [],
      setStatus() {},
      print(text) { console.log(text); },
      printErr(text) { console.warn(text); },
      // emscripten's own words go to the console; the player reads ours.
      onAbort(what) {
        console.error('quillorb: aborted:', what);
        tell('The game stopped with an error. Reload the page, or tell whoever hosts the game.');
        game.pageState = 'failed';
      },
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(files.module, imports).then(function (instance) {
          receive(instance, files.module);
        }, function (error) {
          console.error(error);
          broken('quillorb.wasm', 'does not fit the rest of the game');
        });
        return {};
      },
      getPreloadedPackage(name, size) {
        if (files.data.byteLength !== size) {
          broken(name.replace(/\?.*$/, ''), 'is incomplete (' + files.data.byteLength + ' of ' + size + ' bytes)');
          throw new Error(name + ' is incomplete');
        }
        return files.data;
      },
      onGameEnd: offerAnotherRun,
      onRuntimeInitialized() {
        if (replay) {
          panel.hidden = true;
          game.pageState = 'playing';
        } else {
          showStartCard();
          if (window.quillorbOffline) window.quillorbOffline.keep();  // web/offline.js
        }
      },
    };
    keepSaves();
    // The synthesiser loads while the game's files arrive; the game starts
    // once it is there (or known to be missing: then without music).
    game.preRun.push(function () {
      game.addRunDependency('synthesiser');
      synthesiser.catch(function (error) {
        console.error(error);
        notify('The music synthesiser could not be loaded' + (error && error.file ? ' (' + error.file + ')' : '') +
               ': the game plays without music.');
      }).then(function () { game.removeRunDependency('synthesiser'); });
    });
    if (replay) {
      game.arguments = replayArguments(query);
      if (files.script !== null) game.preRun.push(function () { game.FS.writeFile(replayScript, files.script); });
    }
    // The game looks for the font where Debian keeps it; the synthesiser gets its bytes.
    game.preRun.push(function () {
      game.FS.createPath('/', soundFont.replace(/\/[^/]*$/, ''), true, true);
      game.FS.writeFile(soundFont, '');
    });
    game.quillorbSynth = makeSynth(fontBytes);
    game.framesPassed = function () { return game.replay ? game.replay.passes : game.passes || 0; };
    // The game's state as the simulator's digest line (src/web_main.cpp).
    game.digest = function () { return game.UTF8ToString(game._quillorb_digest()); };
    game.notices = told;
    game.paused = function () { return game._quillorb_paused() === 1; };
    if (window.quillorbReplays) window.quillorbReplays.prepare(game);  // web/replay.js
    window.quillorbGame = game;
    scaleAsTheKit();
    if (!replay) {
      keepKeysPolite();
      offerFullscreen();
      pauseWhenHidden();
      offerVolume();
    }
    Quillorb(game).catch(function (error) {
      console.error(error);
      if (game.pageState !== 'failed') {
        tell('The game could not start. Reload the page, or tell whoever hosts the game.');
        game.pageState = 'failed';
      }
    });
  }

  // A replay's options, from the page's query: ?seed=3&frames=501&no-draw
  // becomes --seed 3 --frames 501 --no-draw; script=URL is fetched first.
  function replayArguments(query) {
    const args = [];
    for (const [key, value] of query) {
      if (key === 'script') args.push('--script', replayScript);
      else if (value === '') args.push('--' + key);
      else args.push('--' + key, value);
    }
    return args;
  }

  if (typeof WebAssembly !== 'object') {
    tell('This browser cannot run WebAssembly, which the game needs.');
  } else if (typeof Quillorb !== 'function') {
    broken('quillorb.js', 'is missing or damaged');
  } else {
    const loading = loadSiteFiles();
    loading.font.catch(function () {});  // told when the synthesiser wants it
    loading.game.then(function (files) { start(files, loading.synthesiser, loading.font); }, function (error) {
      console.error(error);
      if (error && error.file) broken(error.file, error.what);
      else tell('The replay\'s script could not be loaded (' + error.message + ').');
    });
  }
  // The keys belong to the game, not to the page around it.
  canvas.addEventListener('blur', function () {
    if (panel.hidden) setTimeout(function () { canvas.focus(); }, 0);
  });
})();
