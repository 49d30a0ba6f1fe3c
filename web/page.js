// The page around the game: the loading bar, the synthesiser the music plays
// through, the save kept in IndexedDB, and what the player is told when
// something cannot load or the run ends.
'use strict';
(function () {
  const canvas = document.getElementById('canvas');
  const panel = document.getElementById('panel');
  const message = document.getElementById('message');
  const bar = document.getElementById('bar');
  const fill = document.getElementById('fill');
  const button = document.getElementById('start');
  const soundFont = '/usr/share/sounds/sf2/TimGM6mb.sf2';

  function tell(text) {
    panel.hidden = false;
    bar.hidden = true;
    message.textContent = text;
  }

  // Browsers start audio only after a click or a key press; SDL resumes its
  // audio context on the first one (web/sdl_runtime.js). Until then, say so.
  function waitForGesture() {
    panel.hidden = false;
    bar.hidden = true;
    message.textContent = 'Click or press a key for sound';
    const begin = function () {
      panel.hidden = true;
      canvas.focus();
      window.removeEventListener('keydown', begin, true);
      window.removeEventListener('mousedown', begin, true);
    };
    window.addEventListener('keydown', begin, true);
    window.addEventListener('mousedown', begin, true);
  }

  // The game's synthesiser (src/kit/synth_web.cpp): FluidSynth as js-synthesizer
  // ships it, with the sound font the game preloads.
  function makeSynth(game) {
    let synth = null;
    return {
      open(rate, gain) {
        try {
          synth = new JSSynth.Synthesizer();
          synth.init(rate);
          synth.setGain(gain);
          const font = game.FS.readFile(soundFont);
          synth.loadSFont(font.buffer).catch(function (error) {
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

  function start() {
    const game = {
      canvas: canvas,
      savesInIndexedDb: true,
      setStatus(text) {
        const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || '');
        if (m) fill.style.width = (100 * Number(m[1]) / Number(m[2])) + '%';
      },
      print(text) { console.log(text); },
      printErr(text) { console.warn(text); },
      onAbort(what) { tell('The game could not start (' + what + ').'); },
      // Escape ends the run, as on the desktop; the page offers another.
      onGameEnd() {
        tell('The run has ended.');
        button.hidden = false;
        button.textContent = 'Play again';
        button.onclick = function () { location.reload(); };
        button.focus();
      },
      // The save folder lives in IndexedDB: read back before the game starts,
      // written back after every save (kit::FlushWrittenFiles).
      preRun: [function () {
        game.FS.mkdir('/save');
        game.FS.mount(game.FS.filesystems.IDBFS, {}, '/save');
        game.addRunDependency('save');
        game.FS.syncfs(true, function (error) {
          if (error) console.warn('quillorb: no saved level could be read', error);
          game.removeRunDependency('save');
        });
      }],
      onRuntimeInitialized() { waitForGesture(); },
    };
    game.quillorbSynth = makeSynth(game);
    game.framesPassed = function () { return game.passes || 0; };
    window.quillorbGame = game;  // for tests/web/browser_test.js
    Quillorb(game).catch(function (error) {
      tell('The game could not be loaded: ' + error);
    });
  }

  if (typeof WebAssembly !== 'object') {
    tell('This browser cannot run WebAssembly, which the game needs.');
  } else if (typeof JSSynth !== 'object' || typeof Quillorb !== 'function') {
    tell('The game\'s files could not be loaded.');
  } else {
    JSSynth.waitForReady().then(start, function () {
      tell('The music synthesiser could not be loaded.');
    });
  }
  // The keys belong to the game, not to the page around it.
  canvas.addEventListener('blur', function () {
    if (panel.hidden) setTimeout(function () { canvas.focus(); }, 0);
  });
})();
