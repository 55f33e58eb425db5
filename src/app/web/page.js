// The page around the game: the WebGL 2 check, the loading bar, the progress store's folder on
// IndexedDB, the first tap (full screen, landscape, sound, the tilt sensor's permission), the
// device's tilt, links, the offline cache, and the few messages shown outside the game.
"use strict";
(function () {
  const $ = (id) => document.getElementById(id);
  const page = {
    storageRefused: false,
    syncing: false,
    syncAgain: false,
    loadStart: performance.now(),
    firstFrameMs: null,   // from the start of the page's load to the game's first frame
    frames: 0,
  };
  window.lanePage = page;

  function showMessage(html) {
    $("loading").classList.add("hidden");
    const m = $("message");
    m.innerHTML = html;
    m.classList.remove("hidden");
  }

  // ------------------------------------------------------------ WebGL 2
  const probe = document.createElement("canvas").getContext("webgl2");
  if (!probe) {
    showMessage("<div class='title'>Lane Runner</div><div>This game draws with WebGL 2, which this " +
      "browser does not offer or has switched off.<br>Try a current Chrome, Firefox, Safari or " +
      "Edge, with hardware acceleration turned on.</div>");
    page.failed = "webgl2";
    return;
  }
  const lose = probe.getExtension("WEBGL_lose_context");
  if (lose) lose.loseContext();

  // ------------------------------------------------------------ offline cache
  // Registered once the game shows its first frame: the worker's copies of the files then come
  // from the browser's cache (a 304 each), not a second download competing with the first.
  function keepOffline() {
    if ("serviceWorker" in navigator && window.isSecureContext)
      navigator.serviceWorker.register("sw.js").catch((e) => console.warn("no offline cache: " + e));
  }

  // ------------------------------------------------------------ progress store
  // One tab owns the store, as one copy of the game owns its data folder on a desktop: the
  // store's lock is taken before the store is read, and a tab that cannot have it waits with a
  // message and never touches the store. A save that fails or does not end in SAVE_MS is a
  // failed save: the banner shows, the values stay in memory, and saving is tried again. A save
  // never writes over stored files that changed since this tab read them.
  const LOCK = "lane-runner-store";
  const SAVE_MS = 5000, RETRY_MS = 10000;
  const BEACON = "lane-runner-store-owner", BEAT_MS = 1000, STALE_MS = 4000;

  function banner(text) {
    const b = $("banner");
    b.textContent = text;
    b.classList.remove("hidden");
  }
  function gameLog(why) {
    if (page.ready) Module.ccall("web_storage_refused", null, ["string"], [why]);
    else page.pendingLog = why;
  }
  function refuseStorage(err, text) {
    if (!page.storageRefused) {
      const why = String(err && err.message ? err.message : err);
      console.warn("progress store: " + why);
      gameLog(why);
    }
    page.storageRefused = true;
    banner(text || "Progress can't be saved in this browser (private browsing or no storage left). You can go on playing.");
  }
  function storageWorks() {
    page.storageRefused = false;
    $("banner").classList.add("hidden");
  }
  $("banner").addEventListener("click", () => $("banner").classList.add("hidden"));

  // Where Web Locks are missing: the owner keeps a beacon in localStorage fresh, and a tab may
  // take the store only when no fresh beacon of another tab is there.
  const tabId = Math.random().toString(36).slice(2);
  function beaconFree() {
    let b = null;
    try { b = JSON.parse(localStorage.getItem(BEACON) || "null"); } catch { return true; }
    return !b || b.id === tabId || Date.now() - b.at > STALE_MS;
  }
  function holdBeacon() {
    const beat = () => { try { localStorage.setItem(BEACON, JSON.stringify({id: tabId, at: Date.now()})); } catch {} };
    beat();
    setInterval(beat, BEAT_MS);
    addEventListener("pagehide", () => {
      try {
        const b = JSON.parse(localStorage.getItem(BEACON) || "null");
        if (b && b.id === tabId) localStorage.removeItem(BEACON);
      } catch {}
    });
  }
  // Resolves once this tab owns the store; `waiting` is called when another tab has it first.
  function ownStore(waiting) {
    return new Promise((resolve) => {
      const hold = () => { page.lock = "held"; resolve(); return new Promise(() => {}); };
      if (navigator.locks && navigator.locks.request) {
        navigator.locks.request(LOCK, {ifAvailable: true}, (lock) => {
          if (lock) return hold();
          waiting();
          navigator.locks.request(LOCK, hold);
        });
        return;
      }
      const tryBeacon = () => {
        if (!beaconFree()) return false;
        holdBeacon();
        page.lock = "beacon";
        resolve();
        return true;
      };
      if (tryBeacon()) return;
      waiting();
      const poll = setInterval(() => { if (tryBeacon()) clearInterval(poll); }, BEAT_MS);
    });
  }

  // The stored files' time stamps as IndexedDB has them, by path.
  function storedStamps() {
    return new Promise((resolve, reject) => {
      const FS = Module.FS;
      FS.filesystems.IDBFS.getRemoteSet(FS.lookupPath("/data").node.mount, (err, set) => {
        if (err) return reject(err);
        const out = {};
        for (const k of Object.keys(set.entries).sort()) out[k] = +set.entries[k].timestamp;
        resolve(JSON.stringify(out));
      });
    });
  }
  function saveFailed(err) {
    page.saveFailures = (page.saveFailures || 0) + 1;
    refuseStorage(err, "Progress couldn't be saved (the browser's storage is full or not answering). " +
      "You can go on playing; saving is tried again.");
    clearTimeout(page.retry);
    page.retry = setTimeout(() => page.syncStore(), RETRY_MS);
  }
  // Copies the store's folder to IndexedDB; one copy at a time, the latest state last.
  page.syncStore = function () {
    if (!page.storeMounted || page.storeChanged) return;
    if (page.syncing) {
      page.syncAgain = true;
      return;
    }
    page.syncing = true;
    let ended = false, timer = 0;
    const end = (err) => {
      if (ended) return;
      ended = true;
      clearTimeout(timer);
      page.syncing = false;
      page.synced = (page.synced || 0) + 1;
      if (err) saveFailed(err);
      else if (page.storageRefused && page.loadedStore) storageWorks();
      if (page.syncAgain) {
        page.syncAgain = false;
        page.syncStore();
      }
    };
    timer = setTimeout(() => end(new Error("a save did not finish in " + SAVE_MS / 1000 + " s")), SAVE_MS);
    storedStamps().then((now) => {
      if (now !== page.stamps) {
        page.storeChanged = true;
        refuseStorage("the stored progress changed since this tab read it",
          "Progress was changed elsewhere (another tab or window): this tab no longer saves. Reload to play on with it.");
        return end(null);
      }
      Module.FS.syncfs(false, (err) => {
        if (err) return end(err);
        storedStamps().then((s) => { page.stamps = s; end(null); }, end);
      });
    }, end);
  };
  function mountStore() {
    const FS = Module.FS;
    FS.mkdir("/data");
    // No IndexedDB at all: the game plays from memory, as when storage is refused.
    if (!window.indexedDB) {
      refuseStorage("this browser has no IndexedDB");
      return;
    }
    FS.mount(FS.filesystems.IDBFS, {}, "/data");
    page.storeMounted = true;
    Module.addRunDependency("store");
    let ended = false;
    const loaded = (err) => {
      if (ended) return;
      ended = true;
      if (err) {
        page.storeMounted = false;
        refuseStorage(err);
        Module.removeRunDependency("store");
        return;
      }
      storedStamps().then((s) => { page.stamps = s; page.loadedStore = true; },
                          (e) => { page.storeMounted = false; refuseStorage(e); })
        .then(() => Module.removeRunDependency("store"));
    };
    setTimeout(() => loaded(new Error("the stored progress could not be read in " + SAVE_MS / 1000 + " s")), SAVE_MS);
    try {
      FS.syncfs(true, loaded);
    } catch (e) {
      loaded(e);
    }
    if (navigator.storage && navigator.storage.persist) navigator.storage.persist().catch(() => {});
  }

  // ------------------------------------------------------------ links and the end
  page.openLink = function (url) {
    if (!/^https:\/\//.test(url)) return;
    window.open(url, "_blank", "noopener,noreferrer");
  };
  page.gameOver = function (status) {
    page.over = true;
    showMessage("<div class='title'>Lane Runner</div><div>Thanks for playing.</div>" +
      "<button id='again'>Play again</button>");
    $("again").addEventListener("click", () => location.reload());
  };
  // `ms`: the main thread's time in the frame (the game's work and its drawing calls).
  page.frameMs = [];
  page.frameShown = function (ms) {
    page.frameMs[page.frames % 600] = ms;
    if (page.frames++ === 0) {
      page.firstFrameMs = performance.now();
      $("loading").classList.add("hidden");
      keepOffline();
    }
  };

  // ------------------------------------------------------------ first tap and tilt
  function onOrientation(e) {
    if (e.beta == null || e.gamma == null || !Module._web_tilt) return;
    // Gravity in the device's frame, in g (flat and face up it is 0, 0, -1) ...
    const b = e.beta * Math.PI / 180, g = e.gamma * Math.PI / 180;
    const dx = Math.cos(b) * Math.sin(g), dy = -Math.sin(b), dz = -Math.cos(b) * Math.cos(g);
    // ... turned into the screen's axes: x to the right and y up as the player sees them.
    const turn = screen.orientation && typeof screen.orientation.angle === "number"
      ? screen.orientation.angle : (window.orientation || 0);
    const a = turn * Math.PI / 180;
    Module._web_tilt(Math.cos(a) * dx - Math.sin(a) * dy, Math.sin(a) * dx + Math.cos(a) * dy, dz);
  }
  function listenTilt() {
    if (page.tilt) return;
    page.tilt = true;
    window.addEventListener("deviceorientation", onOrientation);
  }
  function firstTap(e) {
    const touch = e.type === "touchend" || (e.pointerType && e.pointerType !== "mouse");
    document.removeEventListener("pointerup", firstTap, true);
    document.removeEventListener("touchend", firstTap, true);
    document.removeEventListener("keydown", firstTap, true);
    if (typeof DeviceOrientationEvent !== "undefined" && DeviceOrientationEvent.requestPermission) {
      DeviceOrientationEvent.requestPermission().then((s) => { if (s === "granted") listenTilt(); }).catch(() => {});
    }
    if (!touch) return;
    const root = document.documentElement;
    const full = root.requestFullscreen || root.webkitRequestFullscreen;
    if (full && !document.fullscreenElement) {
      Promise.resolve(full.call(root, {navigationUI: "hide"}))
        .then(() => screen.orientation && screen.orientation.lock ? screen.orientation.lock("landscape") : null)
        .catch(() => {});
    }
  }
  document.addEventListener("pointerup", firstTap, true);
  document.addEventListener("touchend", firstTap, true);
  document.addEventListener("keydown", firstTap, true);
  document.addEventListener("gesturestart", (e) => e.preventDefault());
  if (typeof DeviceOrientationEvent !== "undefined" && !DeviceOrientationEvent.requestPermission) listenTilt();

  // ------------------------------------------------------------ leaving and coming back
  // Hidden: a running level pauses and the store is copied at once; the wake lock goes.
  document.addEventListener("visibilitychange", () => {
    if (!page.ready) return;
    const hidden = document.visibilityState === "hidden";
    Module._web_background(hidden ? 1 : 0);
    if (hidden) page.syncStore();
    wakeLock();
  });
  // The screen stays on while the game asks for it (a level's clock runs) and the page shows.
  page.keepScreenOn = function (on) {
    page.screenOn = on;
    wakeLock();
  };
  function wakeLock() {
    const want = page.screenOn && document.visibilityState === "visible" && !page.upright;
    if (want && !page.wake && navigator.wakeLock) {
      page.wake = navigator.wakeLock.request("screen");
      page.wake.then((lock) => {
        page.wakeHeld = true;
        lock.addEventListener("release", () => { page.wakeHeld = false; page.wake = null; wakeLock(); });
        if (!(page.screenOn && document.visibilityState === "visible" && !page.upright)) lock.release();
      }, () => { page.wake = null; });
    } else if (!want && page.wake) {
      page.wake.then((lock) => lock.release(), () => {});
    }
  }
  // The game's buzz at a crash, a fall or a find: the phone vibrates where the browser lets it
  // (it needs a touch on the page first, and most desktop browsers have no vibration).
  page.vibrations = 0;
  page.vibrate = function (ms) {
    page.vibrations++;
    if (document.visibilityState !== "visible" || !navigator.vibrate) return;
    try {
      navigator.vibrate(ms);
    } catch (e) {}
  };
  // The browser's back (a phone's back gesture) is the game's back key: the page keeps one
  // history entry of its own above the page, made again at the next touch after each back
  // (browsers skip entries made without one).
  function keepHistoryEntry() {
    if (page.historyKept || !page.ready || page.over) return;
    page.historyKept = true;
    history.pushState({laneRunner: true}, "");
  }
  addEventListener("popstate", () => {
    if (!page.historyKept) return;
    page.historyKept = false;
    page.backs = (page.backs || 0) + 1;
    Module._web_back();
  });
  document.addEventListener("pointerup", keepHistoryEntry, true);
  document.addEventListener("touchend", keepHistoryEntry, true);
  document.addEventListener("keydown", keepHistoryEntry, true);
  // Gamepads, read in the browser's standard mapping each animation frame while one is
  // plugged in: A (0), B (1), the triggers (6, 7), the d-pad (12 up, 13 down, 14 left, 15
  // right) and the left stick (axes 0, 1). The game plays them as its keys.
  function readPads() {
    page.padLoop = false;
    if (!page.ready || !navigator.getGamepads) return;
    let pad = null;
    for (const p of navigator.getGamepads()) if (p && p.connected && p.mapping === "standard") { pad = p; break; }
    if (!pad) {
      if (page.padHeld) Module._web_pad(0, 0, 0, 0, 0);
      page.padHeld = false;
      return;
    }
    const b = (i) => pad.buttons[i] || {pressed: false, value: 0};
    const bits = (b(0).pressed ? 1 : 0) | (b(1).pressed ? 2 : 0) | (b(14).pressed ? 4 : 0) |
      (b(15).pressed ? 8 : 0) | (b(12).pressed ? 16 : 0) | (b(13).pressed ? 32 : 0);
    Module._web_pad(bits, pad.axes[0] || 0, pad.axes[1] || 0, b(6).value, b(7).value);
    page.padHeld = true;
    page.padLoop = true;
    requestAnimationFrame(readPads);
  }
  function watchPads() {
    if (!page.padLoop) requestAnimationFrame(readPads);
    page.padLoop = true;
  }
  addEventListener("gamepadconnected", watchPads);

  // The safe area: what a notch, rounded corners or a home bar leave free, as the browser says
  // through CSS (env(safe-area-inset-*) on the #safe probe), passed to the game in CSS pixels
  // whenever the page's shape may have changed.
  function passSafeArea() {
    if (!page.ready) return;
    const c = getComputedStyle($("safe"));
    const s = [c.paddingLeft, c.paddingTop, c.paddingRight, c.paddingBottom].map((v) => parseFloat(v) || 0);
    page.safeArea = s;
    Module._web_safe_area(s[0], s[1], s[2], s[3]);
  }
  addEventListener("resize", passSafeArea);
  if (screen.orientation) screen.orientation.addEventListener("change", passSafeArea);

  // Upright, the game waits under a "turn your phone" screen and takes up where it was.
  const upright = matchMedia("(orientation: portrait) and (pointer: coarse)");
  function followOrientation() {
    page.upright = upright.matches;
    $("turn").classList.toggle("hidden", !page.upright);
    if (page.ready) Module._web_hold_frames(page.upright ? 1 : 0);
    wakeLock();
  }
  upright.addEventListener("change", followOrientation);
  page.gameReady = function () {
    page.ready = true;
    if (page.pendingLog) gameLog(page.pendingLog);
    passSafeArea();
    if (page.upright) Module._web_hold_frames(1);
    if (navigator.getGamepads && [...navigator.getGamepads()].some((p) => p)) watchPads();
  };

  // ------------------------------------------------------------ loading
  const files = ["index.wasm", "index.data"];
  const got = [0, 0], total = [0, 0];
  function progress() {
    const sum = got[0] + got[1], all = total[0] && total[1] ? total[0] + total[1] : 0;
    const f = all ? Math.min(1, sum / all) : 0;
    $("loading-fill").style.width = (f * 100).toFixed(1) + "%";
    $("loading-text").textContent = "Loading… " + (sum / 1048576).toFixed(1) +
      (all ? " of " + (all / 1048576).toFixed(1) : "") + " MB";
  }
  async function download(i) {
    const r = await fetch(files[i]);
    if (!r.ok) throw new Error(files[i] + ": HTTP " + r.status);
    total[i] = Number(r.headers.get("Content-Length")) || 0;
    let body = r.body;
    // The program compiles while it arrives: one branch of the stream feeds the compiler, the
    // other only counts for the progress bar. (Streaming needs the server's application/wasm.)
    const streamed = i === 0 && body && body.tee && WebAssembly.compileStreaming &&
      (r.headers.get("Content-Type") || "").startsWith("application/wasm");
    if (streamed) {
      const [compile, count] = body.tee();
      page.compiled = WebAssembly.compileStreaming(new Response(compile, {headers: {"Content-Type": "application/wasm"}}));
      body = count;
    }
    if (!body || !body.getReader) {
      const whole = await r.arrayBuffer();
      got[i] = whole.byteLength;
      progress();
      return whole;
    }
    const reader = body.getReader(), chunks = [];
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      if (!streamed) chunks.push(value);
      got[i] += value.length;
      // A compressed answer gives the compressed length: never show more than all.
      if (total[i] && got[i] > total[i]) total[i] = got[i];
      progress();
    }
    if (streamed) return page.compiled;
    const out = new Uint8Array(got[i]);
    let at = 0;
    for (const c of chunks) {
      out.set(c, at);
      at += c.length;
    }
    return out.buffer;
  }

  const owned = ownStore(() => {
    page.otherTab = true;
    showMessage("<div class='title'>Lane Runner</div><div>The game is open in another tab.<br>" +
      "Play there, or close it and the game starts here.</div>");
  }).then(() => {
    if (!page.otherTab) return;
    page.otherTab = false;
    $("message").classList.add("hidden");
    $("loading").classList.remove("hidden");
  });
  Promise.all([download(0), download(1), owned]).then(([wasm, data]) => {
    $("loading-text").textContent = "Starting…";
    const args = [];
    const query = new URLSearchParams(location.search);
    for (const [k, v] of query) if (["scene", "seed", "set", "dt"].includes(k)) args.push("--" + k, v);
    // ?step: frames run only when a test asks for them (Module._web_step).
    page.stepped = query.has("step");
    window.Module = {
      canvas: $("canvas"),
      arguments: args,
      wasmBinary: wasm instanceof WebAssembly.Module ? undefined : wasm,
      // A program compiled while it streamed only needs its instance.
      instantiateWasm: wasm instanceof WebAssembly.Module ? (imports, done) => {
        WebAssembly.instantiate(wasm, imports).then((instance) => done(instance, wasm))
          .catch((e) => window.Module.onAbort(e));
        return {};
      } : undefined,
      getPreloadedPackage: () => data,
      preRun: [mountStore],
      webPage: page,
      print: (t) => console.log(t),
      printErr: (t) => console.warn(t),
      onRuntimeInitialized: () => { page.started = true; },
      onAbort: (what) => showMessage("<div class='title'>Lane Runner</div><div>The game stopped: " +
        String(what).replace(/[<>&]/g, "") + "</div><button onclick='location.reload()'>Reload</button>"),
    };
    const s = document.createElement("script");
    s.src = "index.js";
    s.onerror = () => showMessage("The game could not be loaded. Check the connection and reload.");
    document.body.appendChild(s);
  }).catch((e) => {
    page.failed = "download";
    showMessage("<div class='title'>Lane Runner</div><div>The game could not be downloaded (" +
      String(e.message || e).replace(/[<>&]/g, "") + ").<br>Check the connection and reload.</div>" +
      "<button onclick='location.reload()'>Reload</button>");
  });
  progress();
  followOrientation();
})();
