// Replays in the page: every run is recorded by the game itself into the
// save's store (IndexedDB), under /save/replays. When a run ends the page
// offers "Watch this run" and "Copy a link"; the link carries the replay in
// its # fragment, which the browser never sends to the server. Opening such a
// link, or a replay file (picked, or dropped on the page), plays that run at
// the game's pace with its music (src/web_main.cpp --replay FILE --watch).
//
// page.js calls quillorbReplays.prepare(game) before it starts the game. What
// a check reads: game.replayLink (the link of the run just ended, once
// offered), game.watching (a shared run is playing), game.replay (its
// checkpoints, as in any replay), game.replayRefused (why one cannot play).
'use strict';
window.quillorbReplays = (function () {
  const folder = '/save/replays';
  const sharedFile = '/shared.qrp';
  const fileKey = 'quillorb-replay-file';

  function toBase64Url(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64Url(text) {
    if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error('the link holds characters a replay never has');
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // The replay the page was opened with: from the fragment (#replay=...) or
  // from a file opened a moment ago (#replay-file); null for none.
  function shared() {
    const hash = location.hash;
    if (hash.startsWith('#replay=')) return fromBase64Url(hash.slice('#replay='.length));
    if (hash === '#replay-file') {
      const kept = sessionStorage.getItem(fileKey);
      if (kept === null) throw new Error('the replay file opened is no longer there');
      return fromBase64Url(kept);
    }
    return null;
  }

  function linkOf(bytes) {
    return location.origin + location.pathname + location.search + '#replay=' + toBase64Url(bytes);
  }

  function panel() { return document.getElementById('panel'); }

  function say(text) {
    const message = document.getElementById('message');
    const bar = document.getElementById('bar');
    panel().hidden = false;
    if (bar) bar.hidden = true;
    message.textContent = text;
  }

  // A row of buttons under the page's message, made once.
  function actions() {
    let row = document.getElementById('replay-actions');
    if (!row) {
      row = document.createElement('div');
      row.id = 'replay-actions';
      row.style.display = 'flex';
      row.style.gap = '12px';
      panel().appendChild(row);
    }
    row.textContent = '';
    return row;
  }

  function addButton(row, text, action) {
    const b = document.createElement('button');
    b.textContent = text;
    b.onclick = action;
    row.appendChild(b);
    return b;
  }

  // The page's own "Play again" would only reload the replay's page.
  function hidePlayAgain() {
    const again = document.getElementById('start');
    if (again) again.hidden = true;
  }

  function play(hash) {
    location.hash = hash;
    location.reload();
  }

  // A replay file, picked or dropped: kept for this tab and played.
  function openFile(file) {
    file.arrayBuffer().then(function (buffer) {
      sessionStorage.setItem(fileKey, toBase64Url(new Uint8Array(buffer)));
      play('replay-file');
    }).catch(function (error) {
      say('This file could not be read (' + error.message + ').');
    });
  }

  function offerFilePicker(row) {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = '.qrp';
    input.hidden = true;
    input.id = 'replay-file';
    input.onchange = function () { if (input.files[0]) openFile(input.files[0]); };
    row.appendChild(input);
    addButton(row, 'Open a replay…', function () { input.click(); });
  }

  function newestReplay(game) {
    try {
      const names = game.FS.readdir(folder).filter(function (n) { return n.endsWith('.qrp'); }).sort();
      return names.length ? game.FS.readFile(folder + '/' + names[names.length - 1]) : null;
    } catch (e) {
      return null;
    }
  }

  // After a run the player played: watch it, or copy its link.
  function offerRun(game) {
    const bytes = newestReplay(game);
    const row = actions();
    if (bytes) {
      const link = linkOf(bytes);
      game.replayLink = link;
      addButton(row, 'Watch this run', function () {
        game.whenStored().then(function () { play('replay=' + toBase64Url(bytes)); });
      });
      const copy = addButton(row, 'Copy a link', function () {
        const done = function () { copy.textContent = 'Link copied'; };
        if (navigator.clipboard && navigator.clipboard.writeText) {
          navigator.clipboard.writeText(link).then(done, function () { window.prompt('The link to this run:', link); });
        } else {
          window.prompt('The link to this run:', link);
        }
      });
    }
    offerFilePicker(row);
  }

  // After a shared run has played: again, or a run of one's own.
  function offerAfterWatching() {
    hidePlayAgain();
    const row = actions();
    addButton(row, 'Watch again', function () { location.reload(); });
    addButton(row, 'Play', function () { location.href = location.pathname + location.search; });
    offerFilePicker(row);
  }

  function refused(game, why) {
    game.replayRefused = why;
    say('This replay cannot be played: ' + why + '.');
    hidePlayAgain();
    const row = actions();
    addButton(row, 'Play', function () { location.href = location.pathname + location.search; });
  }

  function prepare(game) {
    game.onReplayRefused = function (why) { refused(game, why); };
    window.addEventListener('dragover', function (event) { event.preventDefault(); });
    window.addEventListener('drop', function (event) {
      event.preventDefault();
      const file = event.dataTransfer && event.dataTransfer.files[0];
      if (file) openFile(file);
    });
    const pageEnd = game.onGameEnd;
    let bytes = null;
    try {
      bytes = shared();
    } catch (error) {
      // Told once the page is set up; the game does not start under it.
      game.noInitialRun = true;
      const pageReady = game.onRuntimeInitialized;
      game.onRuntimeInitialized = function () {
        pageReady.apply(game, arguments);
        refused(game, error.message);
      };
      return;
    }
    if (bytes === null) {
      // Query replays (the checks') are the page's own; a player's run gets the offer.
      if (game.arguments && game.arguments.length) return;
      game.onGameEnd = function () {
        pageEnd.apply(game, arguments);
        offerRun(game);
      };
      return;
    }
    game.watching = true;
    game.arguments = ['--replay', sharedFile, '--watch'];
    game.preRun.push(function () { game.FS.writeFile(sharedFile, bytes); });
    game.onGameEnd = function () {
      pageEnd.apply(game, arguments);
      if (game.replayRefused === undefined) {
        say(game.replay && game.replay.parted
          ? 'The run has ended. This replay parts from this version of the game at ' + game.replay.parted + '.'
          : 'The run has ended.');
        offerAfterWatching();
      }
    };
  }

  return {prepare: prepare, toBase64Url: toBase64Url, fromBase64Url: fromBase64Url};
})();
