// The page around the game: the loading bar, the synthesiser the music plays
// through, the save kept in IndexedDB, and what the player is told when
// something cannot load or the run ends.
//
// What the page is doing shows in window.quillorbGame.pageState: 'loading',
// 'gesture' (the game runs; a click or key press starts the sound), 'playing',
// 'ended' or 'failed'. With a query (?seed=3&frames=501&pause-at=500&script=...)
// the game replays a run instead (src/web_main.cpp): the browser check uses it.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const panel = document.getElementById('panel');
  const message = document.getElementById('message');
  const bar = document.getElementById('bar');
  const fill = document.getElementById('fill');
  const button = document.getElementById('start');
  const soundFont = '/usr/share/sounds/sf2/TimGM6mb.sf2';
  // The site's files carry its version in their query (?v=..., made by
  // web/build_site.js from their contents), so a cache never mixes two.
  const version = document.currentScript ? new URL(document.currentScript.src).search : '';
  const saveFolder = '/save';
  const replayScript = '/replay.script';
  let game = null;

  function tell(text) {
    panel.hidden = false;
    bar.hidden = true;
    message.textContent = text;
  }

  function fail(text) {
    tell(text);
    if (game) game.pageState = 'failed';
  }

  // Browsers start audio only after a click or a key press; SDL resumes its
  // audio context on the first one (web/sdl_runtime.js). Until then, say so.
  function waitForGesture() {
    panel.hidden = false;
    bar.hidden = true;
    message.textContent = 'Click or press a key for sound';
    game.pageState = 'gesture';
    const begin = function () {
      panel.hidden = true;
      canvas.focus();
      if (game.pageState === 'gesture') game.pageState = 'playing';
      window.removeEventListener('keydown', begin, true);
      window.removeEventListener('mousedown', begin, true);
    };
    window.addEventListener('keydown', begin, true);
    window.addEventListener('mousedown', begin, true);
  }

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
            tell('The sound font could not be loaded: the game plays without music.');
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

  // The save folder lives in IndexedDB: read back before the game starts and
  // written back after every save (kit::FlushWrittenFiles calls
  // storeWrittenFiles). Writes go one after another, each after the one
  // before it has finished; whenStored() settles once all are done.
  function keepSavesInIndexedDb() {
    let stored = Promise.resolve();
    game.storeWrittenFiles = function () {
      stored = stored.then(function () {
        return new Promise(function (resolve) {
          game.FS.syncfs(false, function (error) {
            if (error) console.error('quillorb: the save could not be stored', error);
            resolve();
          });
        });
      });
    };
    game.whenStored = function () { return stored; };
    game.preRun.push(function () {
      game.FS.mkdir(saveFolder);
      game.FS.mount(game.FS.filesystems.IDBFS, {}, saveFolder);
      game.addRunDependency('save');
      game.FS.syncfs(true, function (error) {
        // Without IndexedDB (some private windows) the game still runs; the
        // level lasts until the page closes.
        if (error) console.warn('quillorb: no saved level could be read', error);
        game.removeRunDependency('save');
      });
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

  function start(script, synthesiser, fontBytes) {
    const query = new URLSearchParams(location.search);
    const replay = query.has('frames');
    game = {
      canvas: canvas,
      pageState: 'loading',
      locateFile(file, prefix) { return prefix + file + version; },
      preRun: [],
      setStatus(text) {
        const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
        if (m) fill.style.width = (100 * Number(m[1]) / Number(m[2])) + '%';
      },
      print(text) { console.log(text); },
      printErr(text) { console.warn(text); },
      onAbort(what) { fail('The game could not start (' + what + ').'); },
      // Escape ends the run, as on the desktop; the page offers another once
      // the save is stored.
      onGameEnd() {
        game.pageState = 'ended';
        if (replay) return;
        tell('The run has ended.');
        button.hidden = false;
        button.textContent = 'Play again';
        button.onclick = function () { game.whenStored().then(function () { location.reload(); }); };
        button.focus();
      },
      onRuntimeInitialized() {
        if (replay) {
          panel.hidden = true;
          game.pageState = 'playing';
        } else {
          waitForGesture();
          if (window.quillorbOffline) window.quillorbOffline.keep();
        }
      },
    };
    keepSavesInIndexedDb();
    // The synthesiser loads while the game's files arrive; the game starts
    // once it is there (or known to be missing: then without music).
    game.preRun.push(function () {
      game.addRunDependency('synthesiser');
      synthesiser.catch(function (error) {
        console.error(error);
        tell('The music synthesiser could not be loaded: the game plays without music.');
      }).then(function () { game.removeRunDependency('synthesiser'); });
    });
    if (replay) {
      game.arguments = replayArguments(query);
      if (script !== null) game.preRun.push(function () { game.FS.writeFile(replayScript, script); });
    }
    // The game looks for the font where Debian keeps it; the synthesiser gets its bytes.
    game.preRun.push(function () {
      game.FS.createPath('/', soundFont.replace(/\/[^/]*$/, ''), true, true);
      game.FS.writeFile(soundFont, '');
    });
    game.quillorbSynth = makeSynth(fontBytes);
    game.framesPassed = function () { return game.passes || 0; };
    // The game's state as the simulator's digest line (src/web_main.cpp).
    game.digest = function () { return game.UTF8ToString(game._quillorb_digest()); };
    window.quillorbGame = game;
    Quillorb(game).catch(function (error) {
      fail('The game could not be loaded: ' + error);
    });
  }

  function fetchReplayScript() {
    const url = new URLSearchParams(location.search).get('script');
    if (url === null) return Promise.resolve(null);
    return fetch(url).then(function (response) {
      if (!response.ok) throw new Error(url + ': ' + response.status);
      return response.text();
    });
  }

  function loadScript(src) {
    return new Promise(function (resolve, reject) {
      const script = document.createElement('script');
      script.src = src;
      script.onload = resolve;
      script.onerror = function () { reject(new Error(src)); };
      document.body.appendChild(script);
    });
  }

  function fetchSiteFile(name, as) {
    return fetch(name + version).then(function (response) {
      if (!response.ok) throw new Error(name + ': ' + response.status);
      return response[as]();
    });
  }

  // FluidSynth's WebAssembly comes as a file of its own (web/unbundle_wasm.js),
  // handed to its script as Module.wasmBinary; then js-synthesizer on top. The
  // three are fetched side by side and run in that order, from memory.
  function loadSynthesiser() {
    const files = [fetchSiteFile('js-synthesizer/libfluidsynth.wasm', 'arrayBuffer'),
                   fetchSiteFile('js-synthesizer/libfluidsynth.js', 'blob'),
                   fetchSiteFile('js-synthesizer/js-synthesizer.min.js', 'blob')];
    return Promise.all(files).then(function (loaded) {
      window.Module = {wasmBinary: loaded[0]};
      const scripts = loaded.slice(1).map(function (blob) { return URL.createObjectURL(blob); });
      return loadScript(scripts[0]).then(function () { return loadScript(scripts[1]); }).then(function () {
        scripts.forEach(URL.revokeObjectURL);
      });
    }).then(function () {
      return JSSynth.waitForReady();
    });
  }

  if (typeof WebAssembly !== 'object') {
    tell('This browser cannot run WebAssembly, which the game needs.');
  } else if (typeof Quillorb !== 'function') {
    tell('The game\'s files could not be loaded.');
  } else {
    const synthesiser = loadSynthesiser();
    const fontBytes = fetchSiteFile('TimGM6mb-songs.sf2', 'arrayBuffer');
    fontBytes.catch(function () {});  // said when the synthesiser wants it
    fetchReplayScript().then(function (script) { start(script, synthesiser, fontBytes); }, function (error) {
      tell('The replay\'s script could not be loaded (' + error.message + ').');
    });
  }
  // The keys belong to the game, not to the page around it.
  canvas.addEventListener('blur', function () {
    if (panel.hidden) setTimeout(function () { canvas.focus(); }, 0);
  });
})();
