// The game's page under test: a browser, the page's server, and the game driven through the
// page as a player would touch it (real touch events of the page), with frames run on request
// at a fixed frame time where a test needs exact timing.
import fs from "node:fs";
import path from "node:path";
import {fileURLToPath} from "node:url";
import {Browser} from "./chromium.mjs";
import {serve} from "./server.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
export const repo = path.resolve(here, "../..");
export const pageDir = path.resolve(repo, process.env.WEB_BUILD || "build-web");
export const outDir = path.join(pageDir, ".test");
fs.mkdirSync(outDir, {recursive: true});

// The reference screen of the game's replays, and the phone's screen of the tests.
export const REF = {w: 960, h: 540};
export const PHONE = {w: 844, h: 390, scale: 3};

// The page's server and a browser for the test `t`. Every tab a case opens is closed after it,
// pass or fail (a tab left open would own the store and keep the next case's game waiting),
// unless the cases share their tabs.
export async function start(t, {shareTabs = false} = {}) {
  const server = await serve(pageDir);
  const browser = await Browser.launch();
  const env = {
    server, browser,
    async stop() {
      await browser.close();
      server.server.close();
    },
  };
  t.after(() => env.stop());
  if (!shareTabs) t.afterEach(() => Promise.all(browser.openTabs().map((id) => browser.send("Target.closeTarget", {targetId: id}).catch(() => {}))));
  return env;
}

export class Game {
  constructor(page, base) {
    this.page = page;
    this.base = base;
  }

  // `before`: a script run in the tab before the page's own; `screen`: {w, h, scale}.
  static async open(env, query = "", {before = null, screen = PHONE} = {}) {
    const page = await env.browser.newPage(screen.w, screen.h, screen.scale);
    if (before) await page.beforeScripts(before);
    const g = new Game(page, env.server.url);
    await g.load(query);
    return g;
  }

  async load(query = "", reload = false) {
    // The old document is marked, so only the new one's first frame counts.
    await this.page.eval("window.oldDocument = true").catch(() => {});
    if (reload) await this.page.reload();
    else await this.page.goto(this.base + "index.html" + query);
    await this.page.waitFor("!window.oldDocument && window.lanePage && " +
      "(lanePage.frames > 0 || (lanePage.stepped && lanePage.ready) || lanePage.failed || lanePage.over)",
      30000, "the first frame");
    const failed = await this.page.eval("lanePage.failed || null");
    if (failed) throw new Error("the page failed: " + failed);
  }

  eval(js) { return this.page.eval(js); }

  async query(what, arg = "") {
    return JSON.parse(await this.page.eval(
      `Module.ccall("web_query", null, ["string", "string"], [${JSON.stringify(what)}, ${JSON.stringify(arg)}]), lanePage.answer`));
  }
  store() { return this.query("store"); }
  async sceneName() { return (await this.query("scene")).scene; }

  // Waits (in real time) until the open scene is `name`.
  async waitScene(name, ms = 20000) {
    const end = Date.now() + ms;
    for (let s; (s = await this.sceneName()) !== name;) {
      if (Date.now() > end) throw new Error(`scene ${s}, not ${name}\n${this.page.console.slice(-20).join("\n")}`);
      await new Promise((r) => setTimeout(r, 50));
    }
  }

  // Where the object at `objectPath` is touched, in the page's pixels from the top left.
  async point(objectPath) {
    const p = await this.query("point", objectPath);
    if (p.error) throw new Error(p.error);
    return [p.x, p.y];
  }

  async tapAt([x, y]) {
    await this.page.touch("touchStart", [[x, y]]);
    await this.page.touch("touchEnd", []);
  }
  async tap(objectPath) { await this.tapAt(await this.point(objectPath)); }

  // Runs `n` frames (in ?step mode) and waits until they have run.
  async step(n) {
    await this.page.eval(`Module._web_step(${n})`);
    await this.page.waitFor("Module._web_step(0) === 0", 60000, `${n} frames`);
  }

  close() {
    return this.page.send("Target.closeTarget", {targetId: this.page.targetId}).catch(() => {});
  }

  screenshot(name) {
    const file = path.join(outDir, name);
    return this.page.screenshot(file).then(() => file);
  }
}

// A replay's point (reference pixels, origin bottom left) on the phone's page (top left).
export function toPage(x, y) {
  return [x * PHONE.w / REF.w, (REF.h - y) * PHONE.h / REF.h];
}

// Plays the events of a replay file through the page: taps on objects and touches as touch
// events of the page, each before the frame it belongs to. Frame 0 is the next frame to run.
export async function play(game, replay) {
  let frame = 0;
  const phases = {began: "touchStart", moved: "touchMove", ended: "touchEnd"};
  for (const e of replay.events) {
    if (e.frame > frame) {
      await game.step(e.frame - frame);
      frame = e.frame;
    }
    if (e.type === "tap") await game.tap(e.path);
    else if (e.type === "touch") {
      const type = phases[e.phase];
      await game.page.touch(type, type === "touchEnd" ? [] : [[...toPage(e.x, e.y), e.finger]]);
    } else if (e.type === "pointer") {
      // A replay's pointer is the phone's one finger (`page`: a point given in the page's pixels).
      const type = {down: "touchStart", move: "touchMove", up: "touchEnd"}[e.action];
      await game.page.touch(type, type === "touchEnd" ? [] : [e.page ?? toPage(e.x, e.y)]);
    } else if (e.type !== "ads") throw new Error("no page input for a replay event of type " + e.type);
  }
  const last = replay.frames ?? frame + 1;
  if (last > frame) await game.step(last - frame);
}

// What a replay states at its end, checked against the page's game.
export async function expectState(game, expect, assert) {
  const scene = await game.query("scene");
  if (expect.scene) assert.equal(scene.scene, expect.scene);
  const find = (p) => {
    let list = scene.objects, o = null;
    for (const name of p.split("/")) {
      o = (list || []).find((c) => c.name === name);
      if (!o) return null;
      list = o.children;
    }
    return o;
  };
  for (const [p, v] of Object.entries(expect.active || {})) assert.equal(find(p)?.active, v, `active ${p}`);
  for (const [p, v] of Object.entries(expect.text || {})) assert.equal(find(p)?.text, v, `text ${p}`);
  const store = await game.store();
  for (const [k, v] of Object.entries(expect.store || {})) assert.equal(store[k], v, `stored ${k}`);
}

export function readReplay(name) {
  return JSON.parse(fs.readFileSync(path.join(repo, "tests/e2e", name + ".json"), "utf8"));
}

// Polls `check` (an async function) until it is true; fails after `ms`.
export async function until(check, ms = 20000) {
  const end = Date.now() + ms;
  while (!(await check())) {
    if (Date.now() > end) throw new Error("timed out: " + check);
    await new Promise((r) => setTimeout(r, 50));
  }
}
