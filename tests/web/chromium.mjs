// A small driver of headless Chromium through the DevTools protocol, over the pipe Chromium
// opens on its file descriptors 3 (commands in) and 4 (answers and events out), each message a
// JSON text ended by a NUL byte. One page (tab) at a time, in phone emulation.
import {spawn} from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const CHROMIUM = process.env.CHROMIUM || "/usr/bin/chromium";

export class Browser {
  static async launch() {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "lane-runner-chromium-"));
    const args = [
      "--headless=new", "--remote-debugging-pipe", "--no-first-run", "--no-default-browser-check",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--disable-quic", "--disable-extensions", "--mute-audio", "--autoplay-policy=user-gesture-required",
      `--user-data-dir=${profile}`,
    ];
    // Chromium's sandbox refuses to run as root; as anyone else it stays on.
    if (process.geteuid && process.geteuid() === 0) args.push("--no-sandbox");
    // In a process group of its own, so that closing ends its helper processes too.
    const proc = spawn(CHROMIUM, [...args, "about:blank"],
                       {stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"], detached: true});
    const b = new Browser(proc, profile);
    await b.send("Target.setDiscoverTargets", {discover: false});
    return b;
  }

  constructor(proc, profile) {
    this.proc = proc;
    this.profile = profile;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.tabs = new Set();
    this.stderr = "";
    proc.stderr.on("data", (d) => { this.stderr = (this.stderr + d).slice(-20000); });
    this.out = proc.stdio[3];
    let buffer = Buffer.alloc(0);
    proc.stdio[4].on("data", (chunk) => {
      buffer = Buffer.concat([buffer, chunk]);
      for (let end; (end = buffer.indexOf(0)) >= 0;) {
        const msg = JSON.parse(buffer.subarray(0, end).toString("utf8"));
        buffer = buffer.subarray(end + 1);
        this.dispatch(msg);
      }
    });
    this.exited = new Promise((resolve) => proc.on("exit", resolve));
    this.exited.then(() => {
      for (const {reject} of this.waiting.values()) reject(new Error("chromium exited: " + this.stderr.slice(-2000)));
      this.waiting.clear();
    });
  }

  dispatch(msg) {
    if (msg.id !== undefined) {
      const w = this.waiting.get(msg.id);
      if (!w) return;
      this.waiting.delete(msg.id);
      if (msg.error) w.reject(new Error(`${w.method}: ${msg.error.message}`));
      else w.resolve(msg.result);
      return;
    }
    if (msg.method === "Target.detachedFromTarget" && msg.params.targetId) this.tabs.delete(msg.params.targetId);
    for (const l of this.listeners) l(msg);
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const msg = {id, method, params};
    if (sessionId) msg.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, {resolve, reject, method});
      this.out.write(JSON.stringify(msg) + "\0");
    });
  }

  // The tabs opened by newPage and not closed since.
  openTabs() {
    return [...this.tabs];
  }

  on(listener) {
    this.listeners.push(listener);
    return () => { this.listeners = this.listeners.filter((l) => l !== listener); };
  }

  // A new tab in phone emulation: 844 x 390 CSS pixels at a pixel ratio of 3, touch, landscape.
  async newPage(width = 844, height = 390, scale = 3) {
    const {targetId} = await this.send("Target.createTarget", {url: "about:blank"});
    this.tabs.add(targetId);
    const {sessionId} = await this.send("Target.attachToTarget", {targetId, flatten: true});
    const page = new Page(this, targetId, sessionId);
    await page.send("Page.enable");
    await page.send("Runtime.enable");
    await page.send("Network.enable");
    await page.send("Emulation.setDeviceMetricsOverride", {
      width, height, deviceScaleFactor: scale, mobile: true,
      screenWidth: width, screenHeight: height,
      screenOrientation: width >= height ? {type: "landscapePrimary", angle: 90} : {type: "portraitPrimary", angle: 0},
    });
    await page.send("Emulation.setTouchEmulationEnabled", {enabled: true, maxTouchPoints: 5});
    return page;
  }

  async close() {
    try {
      await Promise.race([this.send("Browser.close"), new Promise((r) => setTimeout(r, 3000))]);
    } catch {}
    if (this.proc.exitCode === null) this.proc.kill("SIGKILL");
    await this.exited;
    // Chromium's helpers (renderer, GPU, crash handler) can outlive it and still write into
    // the profile: end the whole group before removing it.
    try {
      process.kill(-this.proc.pid, "SIGKILL");
    } catch {}
    fs.rmSync(this.profile, {recursive: true, force: true, maxRetries: 20, retryDelay: 100});
  }
}

export class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.console = [];
    this.errors = [];
    browser.on((msg) => {
      if (msg.sessionId !== sessionId) return;
      if (msg.method === "Runtime.consoleAPICalled") {
        this.console.push(msg.params.args.map((a) => a.value !== undefined ? String(a.value) : a.description || "").join(" "));
      } else if (msg.method === "Runtime.exceptionThrown") {
        this.errors.push(msg.params.exceptionDetails.exception?.description || msg.params.exceptionDetails.text);
      }
    });
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  async eval(expression) {
    const r = await this.send("Runtime.evaluate", {expression, awaitPromise: true, returnByValue: true});
    if (r.exceptionDetails) throw new Error("in page: " + (r.exceptionDetails.exception?.description || r.exceptionDetails.text));
    return r.result.value;
  }

  // Polls `expression` until it is truthy; fails after `ms` with what the page said.
  async waitFor(expression, ms = 20000, what = expression) {
    const end = Date.now() + ms;
    for (;;) {
      // A page between two documents has nothing to answer yet.
      const v = await this.eval(expression).catch(() => false);
      if (v) return v;
      if (Date.now() > end) {
        throw new Error(`timed out waiting for ${what}\nconsole:\n${this.console.slice(-30).join("\n")}\nerrors:\n${this.errors.join("\n")}`);
      }
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  async goto(url) {
    await this.send("Page.navigate", {url});
  }

  async reload() {
    await this.send("Page.reload", {ignoreCache: false});
  }

  // A finger: down, moves, up, each a touch event of the page at CSS pixels from the top left.
  touch(type, points) {
    return this.send("Input.dispatchTouchEvent", {
      type, touchPoints: points.map(([x, y, id = 0]) => ({x, y, id, radiusX: 4, radiusY: 4, force: 1})),
    });
  }

  // The phone turned or swapped for another: a new screen size and orientation.
  resize(width, height, scale) {
    return this.send("Emulation.setDeviceMetricsOverride", {
      width, height, deviceScaleFactor: scale, mobile: true, screenWidth: width, screenHeight: height,
      screenOrientation: width >= height ? {type: "landscapePrimary", angle: 90} : {type: "portraitPrimary", angle: 0},
    });
  }

  // Runs `source` in every new document of this tab before the page's own scripts.
  beforeScripts(source) {
    return this.send("Page.addScriptToEvaluateOnNewDocument", {source});
  }

  async screenshot(file) {
    const {data} = await this.send("Page.captureScreenshot", {format: "png"});
    fs.writeFileSync(file, Buffer.from(data, "base64"));
  }

  async offline(on) {
    await this.send("Network.emulateNetworkConditions", {
      offline: on, latency: 0, downloadThroughput: -1, uploadThroughput: -1,
    });
  }
}
