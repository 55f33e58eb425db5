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
  function refuseStorage(err) {
    if (!page.storageRefused) {
      console.warn("progress store: " + err);
      if (window.Module && Module.ccall) {
        Module.ccall("web_storage_refused", null, ["string"], [String(err && err.message ? err.message : err)]);
      }
    }
    page.storageRefused = true;
    const b = $("banner");
    b.textContent = "Progress can't be saved in this browser (private browsing or no storage left). You can go on playing.";
    b.classList.remove("hidden");
  }
  function storageWorks() {
    page.storageRefused = false;
    $("banner").classList.add("hidden");
  }
  // Copies the store's folder to IndexedDB; one copy at a time, the latest state last.
  page.syncStore = function () {
    if (page.syncing) {
      page.syncAgain = true;
      return;
    }
    page.syncing = true;
    Module.FS.syncfs(false, (err) => {
      page.syncing = false;
      page.synced = (page.synced || 0) + 1;
      if (err) refuseStorage(err);
      else if (page.storageRefused && page.loadedStore) storageWorks();
      if (page.syncAgain) {
        page.syncAgain = false;
        page.syncStore();
      }
    });
  };
  function mountStore() {
    const FS = Module.FS;
    FS.mkdir("/data");
    FS.mount(FS.filesystems.IDBFS, {}, "/data");
    Module.addRunDependency("store");
    try {
      FS.syncfs(true, (err) => {
        if (err) refuseStorage(err);
        else page.loadedStore = true;
        Module.removeRunDependency("store");
      });
    } catch (e) {
      refuseStorage(e);
      Module.removeRunDependency("store");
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
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "hidden" && window.Module && Module.FS && page.started) page.syncStore();
  });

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

  Promise.all([download(0), download(1)]).then(([wasm, data]) => {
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
})();
