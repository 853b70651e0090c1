// The page's side of the browser's back end (web_platform.cpp, fetch_http.cpp), run before
// the game's code: the game's data fetched from the server as the game reads it, the
// player's files in the browser's storage, HTTP to the page's origin. The page
// (res/web/chimebox-page.js) runs the game's main() as soon as the runtime is up; the game
// waits for its introduction's file, then for the page's start key (startKey below).
var prepareChimebox;
Module.chimebox = (function () {
  // Beside index.html: data/files.txt lists every data file ("size path" a line), the
  // files themselves under data/.
  var dataUrl = 'data/';
  var home = '/home/web_user';
  var dataFolder = '/share/games/chimebox/';
  var files = new Map();  // lower-case path inside the data folder -> entry
  var persisting = Promise.resolve();
  var fetched = 0;
  // The file system can take bytes once the program's memory exists (at preRun); what
  // arrives before waits for it.
  var fileSystemReady;
  var fileSystemUp = new Promise(function (resolve) { fileSystemReady = resolve; });

  function fetchEntry(entry) {
    if (!entry.loaded) {
      entry.loaded = (async function () {
        // A file that does not come is waited for as a slow disk would be, never skipped.
        for (var delay = 250; ; delay = Math.min(2 * delay, 4000)) {
          try {
            // An empty file (the installed marker, the empty best.dat) needs no request.
            var response = entry.size === 0 ? null : await fetch(dataUrl + entry.name);
            if (!response || response.ok) {
              var bytes = response ? new Uint8Array(await response.arrayBuffer()) : new Uint8Array(0);
              await fileSystemUp;
              FS.mkdirTree(PATH.dirname(dataFolder + entry.name));
              FS.writeFile(dataFolder + entry.name, bytes);
              fetched += bytes.length;
              return;
            }
          } catch (e) {}
          await new Promise(function (resolve) { setTimeout(resolve, delay); });
        }
      })();
    }
    return entry.loaded;
  }

  // The list, then the data folder's own files (pictures, the HRTF table, the empty
  // best.dat, the installed marker): asked for as soon as this script runs, beside the
  // program's own download.
  async function fetchList() {
    var response = await fetch(dataUrl + 'files.txt', {cache: 'no-cache'});
    if (!response.ok) throw new Error('data/files.txt: ' + response.status);
    (await response.text()).split('\n').forEach(function (line) {
      var m = /^(\d+) (.+)$/.exec(line.trim());
      if (m && !m[2].split('/').includes('..')) {
        files.set(m[2].toLowerCase(), {name: m[2], size: +m[1], loaded: null});
      }
    });
  }
  var listed = fetchList();
  listed.catch(function () {});  // reported by prepare, once the page can say it
  var ownFilesFetched = listed.then(function () {
    var own = [];
    files.forEach(function (entry) { if (!entry.name.includes('/')) own.push(fetchEntry(entry)); });
    return Promise.all(own);
  });

  // Before the game's main() may run: the list, and the player's stored files. What main()
  // reads before the start key it reads through the platform's wait.
  async function prepare() {
    fileSystemReady();
    FS.mkdirTree(dataFolder);
    FS.mkdirTree('/games');
    FS.mkdirTree(home);
    FS.mount(IDBFS, {}, home);
    await new Promise(function (resolve) { FS.syncfs(true, function () { resolve(); }); });
    await listed;
  }

  // What start-up loads while the introduction plays (the menu's and the scores' sounds,
  // the spoken ones at the player's rate where the data has them, as the game reads them):
  // fetched once the introduction is here, so that they never share the line with it,
  // several at a time. Then the rest, two at a time so that what the game asks for
  // meanwhile comes first: the normal rate's speech and the music before the other rates.
  var otherRate = /\.(faster|fastest)\./i;
  async function fetchAll(entries, parallel) {
    var next = 0;
    async function worker() {
      while (next < entries.length) await fetchEntry(entries[next++]);
    }
    var workers = [];
    for (var i = 0; i < parallel; ++i) workers.push(worker());
    await Promise.all(workers);
  }
  var startupFetched = null;
  var backgroundFetched = null;
  function fetchStartup(rateMark) {
    var wanted = [];
    files.forEach(function (e) {
      if (!/^(menu|score)\//i.test(e.name) || otherRate.test(e.name)) return;
      var dot = e.name.lastIndexOf('.');
      var atRate = rateMark && files.get((e.name.slice(0, dot) + rateMark + e.name.slice(dot)).toLowerCase());
      wanted.push(atRate || e);
    });
    startupFetched = fetchAll(wanted, 6);
  }
  // The rest waits until the game has asked for nothing for a second (its start-up reads
  // come one after another), so that it never slows what the game waits for.
  var lastAsked = 0;
  async function fetchInBackground() {
    await startupFetched;
    while (performance.now() - lastAsked < 1000) {
      await new Promise(function (resolve) { setTimeout(resolve, 250); });
    }
    var rest = Array.from(files.values()).filter(function (e) { return !e.loaded; });
    var rank = function (e) { return otherRate.test(e.name) ? 1 : 0; };
    rest.sort(function (a, b) { return rank(a) - rank(b); });
    await fetchAll(rest, 2);
  }

  // The game's wait for its next event (web_platform.cpp): a timer until its deadline, cut
  // short by the page's next input. The wake comes in a task after the event's own, so that
  // SDL's listener, on the game's element, has queued it when the game looks.
  var wakeGame = null;
  ['keydown', 'keyup', 'focus', 'blur', 'resize', 'visibilitychange', 'gamepadconnected',
   'gamepaddisconnected'].forEach(function (type) {
    window.addEventListener(type, function () { if (wakeGame) setTimeout(wakeGame, 0); }, true);
  });
  function nextEvent(timeoutMs) {
    return new Promise(function (resolve) {
      var timer = setTimeout(wake, timeoutMs);
      function wake() {
        clearTimeout(timer);
        if (wakeGame === wake) wakeGame = null;
        resolve();
      }
      wakeGame = wake;
    });
  }

  prepareChimebox = prepare;
  return {
    home: home,
    configPath: home + '/.config/chimebox/config.dat',
    bytesFetched: function () { return fetched; },
    // The game names the folder from its executable's ("/games/../share/games/chimebox/").
    setDataFolder: function (folder) { dataFolder = PATH.normalize(folder + '/'); },
    dataFile: function (path) {
      path = PATH.normalize(path.replace(/\\/g, '/'));
      if (!path.startsWith(dataFolder)) return Promise.resolve();
      var entry = files.get(path.slice(dataFolder.length).toLowerCase());
      if (!entry) return Promise.resolve();
      lastAsked = performance.now();
      return fetchEntry(entry).then(function () { lastAsked = performance.now(); });
    },
    // The game's first file is here: the start-up's files come next, and once the data
    // folder's own files are in too (SDL and the mixer read them without the platform's
    // wait), the page may show its prompt. Resolves on the page's start key
    // (Module.onChimeboxReady's callback).
    startKey: async function (rateMark) {
      fetchStartup(rateMark);
      await ownFilesFetched;
      await new Promise(function (resolve) { Module.onChimeboxReady(resolve); });
    },
    nextEvent: nextEvent,
    startBackground: function () { backgroundFetched = fetchInBackground(); },
    // Resolves once every data file is here (for tests: the game then never waits).
    whenAllFetched: function () { return backgroundFetched || Promise.resolve(); },
    // Every write of the player's files reaches IndexedDB before the game goes on; one
    // sync at a time, in order.
    persist: function () {
      persisting = persisting.then(function () {
        return new Promise(function (resolve) {
          FS.syncfs(false, function (error) { resolve(!error); });
        });
      });
      return persisting;
    },
    httpGet: async function (url, wantBody, maxBody, connectMs, totalMs, bodyOut, bodyLength) {
      HEAP32[bodyOut >> 2] = 0;
      HEAP32[bodyLength >> 2] = 0;
      // Only the path and query: the score server is the page's own origin.
      var m = /^[a-z][a-z0-9+.-]*:\/\/[^\/?#]*(.*)$/i.exec(url);
      var path = m ? m[1] : url;
      if (path[0] !== '/') path = '/' + path;
      var abort = new AbortController();
      var timer = setTimeout(function () { abort.abort(); }, totalMs);
      var response;
      try {
        response = await fetch(location.origin + path,
                               {cache: 'no-store', redirect: 'manual', signal: abort.signal});
      } catch (e) {
        clearTimeout(timer);
        return 0;
      }
      if (!wantBody || !response.body) {
        clearTimeout(timer);
        abort.abort();
        return 2;
      }
      var chunks = [];
      var length = 0;
      try {
        var reader = response.body.getReader();
        while (length < maxBody) {
          var part = await reader.read();
          if (part.done) break;
          chunks.push(part.value);
          length += part.value.length;
        }
        if (length >= maxBody) abort.abort();  // enough: the rest is not read
      } catch (e) {
        clearTimeout(timer);
        return 1;
      }
      clearTimeout(timer);
      length = Math.min(length, maxBody);
      var pointer = _malloc(length + 1);
      var at = 0;
      for (var i = 0; i < chunks.length && at < length; ++i) {
        var piece = chunks[i].subarray(0, length - at);
        HEAPU8.set(piece, pointer + at);
        at += piece.length;
      }
      HEAP32[bodyOut >> 2] = pointer;
      HEAP32[bodyLength >> 2] = length;
      return 2;
    },
    ended: function () { if (Module.onChimeboxEnded) Module.onChimeboxEnded(); },
    // The page's form: config.dat as the game reads it, four lines.
    readConfig: function () {
      try {
        return FS.readFile(Module.chimebox.configPath, {encoding: 'utf8'}).split('\n').slice(0, 4);
      } catch (e) {
        return [];
      }
    },
    writeConfig: function (fields) {
      var text = fields.map(function (f) { return f.replace(/[\r\n`]/g, ' ') + '\n'; }).join('');
      FS.mkdirTree(home + '/.config/chimebox');
      FS.writeFile(Module.chimebox.configPath, text);
      return Module.chimebox.persist();
    },
  };
})();

// The game may start once the runtime is up, which waits for this.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  addRunDependency('chimebox-prepare');
  prepareChimebox().then(function () { removeRunDependency('chimebox-prepare'); },
                         function (error) { if (Module.onChimeboxError) Module.onChimeboxError(error); });
});
