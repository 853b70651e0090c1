// The page around the game: the start key that unlocks the sound, the game's keys kept
// from the browser, the end of the game, and the form that writes config.dat.
'use strict';
(function () {
  var game = document.getElementById('game');
  var prompt = document.getElementById('prompt');
  var restart = document.getElementById('restart');
  var form = document.getElementById('config');
  var formStatus = document.getElementById('config-status');
  var fields = ['first-name', 'last-name', 'address', 'country'].map(function (id) {
    return document.getElementById(id);
  });
  var ready = false;  // the runtime is up: the form may write
  var startGame = null;  // the game waits for the start key: its callback
  var started = false;
  var ended = false;
  var swallowUp = new Set();  // the start key: its release is not the game's either

  // Keys the game uses, whose default the browser must not also act on.
  var gameKeys = new Set(['F1', 'F2', 'F5', 'F6', 'F7', 'F8', 'F12', 'PageUp', 'PageDown',
    'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', ' ', 'Enter', 'Escape', 'Control',
    'y', 'Y', 'n', 'N']);
  // Keys that do not start the game: leaving the box, and the screen readers' own keys.
  var notStartKeys = new Set(['Tab', 'Shift', 'Alt', 'Meta', 'OS', 'Insert', 'CapsLock',
    'NumLock', 'AltGraph']);

  function say(text) { prompt.textContent = text; }

  function start() {
    started = true;
    say('Chimebox is running. Press Escape in the menu to leave.');
    if (window.chimeboxTiming) window.chimeboxTiming.startKey = performance.now();
    startGame();
    Module.chimebox.startBackground();
  }

  game.addEventListener('keydown', function (event) {
    if (!started || ended) {
      if (notStartKeys.has(event.key)) return;
      if (ended && event.key !== 'Enter' && event.key !== ' ') return;
      event.preventDefault();
      event.stopImmediatePropagation();
      if (ended) { location.reload(); return; }
      if (!startGame) return;
      swallowUp.add(event.code);
      start();
      return;
    }
    // Tab stays the browser's, so the player can leave the game for the form and the link:
    // SDL, which would keep it from the browser, never sees it.
    if (event.key === 'Tab') {
      event.stopImmediatePropagation();
      return;
    }
    if (gameKeys.has(event.key)) event.preventDefault();
  });
  game.addEventListener('keyup', function (event) {
    if (swallowUp.delete(event.code) || !started || ended || event.key === 'Tab') {
      event.stopImmediatePropagation();
      event.preventDefault();
    }
  });
  game.addEventListener('click', function () { game.focus(); });

  restart.addEventListener('click', function () { location.reload(); });

  window.Module = {
    noInitialRun: true,
    canvas: document.getElementById('canvas'),
    print: function (text) { console.log(text); },
    printErr: function (text) { console.warn(text); },
    // The game runs at once and waits, before its window opens, for its introduction's
    // file and then for the start key.
    onRuntimeInitialized: function () {
      ready = true;
      var saved = Module.chimebox.readConfig();
      fields.forEach(function (field, i) { field.value = saved[i] || ''; });
      Module.callMain([]);
    },
    onChimeboxReady: function (start) {
      startGame = start;
      say('Press any key to start Chimebox');
      if (window.chimeboxTiming) window.chimeboxTiming.prompt = performance.now();
    },
    onChimeboxError: function (error) {
      say('Chimebox could not load its data: ' + error.message + '. Reload the page to try again.');
    },
    onChimeboxEnded: function () {
      ended = true;
      say('Chimebox has ended. Press Enter to start again.');
      restart.hidden = false;
    },
  };

  form.addEventListener('submit', function (event) {
    event.preventDefault();
    if (!ready) {
      formStatus.textContent = 'Not saved: the game is still loading. Try again in a moment.';
      return;
    }
    Module.chimebox.writeConfig(fields.map(function (f) { return f.value.trim(); })).then(
      function (kept) {
        formStatus.textContent = kept ? 'Your details are saved.'
                                      : 'Not saved: this browser keeps no files for this page.';
      });
  });

  game.focus();
})();
