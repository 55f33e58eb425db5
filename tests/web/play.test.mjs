// Whole flows in a phone's browser, by touch: Level 1 from the main menu to its finish, and the
// menu as the page draws it next to the desktop's software drawing.
// Frames run on request at the replays' frame time (?step&dt=0.02), so touches land on the same
// frames as in the game's own replays (tests/e2e), which state what must follow.
import test from "node:test";
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {start, Game, play, expectState, readReplay, until, repo, outDir, toPage} from "./game.mjs";

// The page's capture against the native one: bounds on the mean difference per channel (of
// 255) and on the share of pixels more than 48 apart in some channel.
const MEAN_BOUND = 4;
const FAR_BOUND = 0.02;

function findText(scene, objectPath) {
  let list = scene.objects, o = null;
  for (const name of objectPath.split("/")) {
    o = (list || []).find((c) => c.name === name);
    list = o?.children;
  }
  return o?.text;
}

test("whole flows by touch", async (t) => {
  const env = await start(t);

  await t.test("Level 1 from the main menu to its finish", async () => {
    const level = readReplay("Level1_Finish");
    // The store the level's replay starts from, but the road there is the menu's.
    const sets = Object.entries(level.set).map(([k, v]) => `&set=${k}=${v}`).join("");
    const game = await Game.open(env, "?step&dt=0.02" + sets);
    await game.waitScene("MainMenu");
    const menu = readReplay("career_first_level");
    await play(game, {...menu, frames: undefined});
    while ((await game.sceneName()) !== "Level1") await game.step(1);
    await play(game, level);
    await game.screenshot("level1-finished.png");
    // The finish as the replay states it; the reward depends on the level's clock at the
    // finish, which the menu's road shifts, so the stored cash is checked against the reward
    // the dialog shows.
    const {text, store, ...rest} = level.expect;
    await expectState(game, rest, assert);
    const scene = await game.query("scene");
    const reward = Number(findText(scene, "Canvas/GameCompleteDialog/Box/Reward"));
    assert.ok(reward > 0);
    const stored = await game.store();
    assert.equal(stored.totalLevels, store.totalLevels);
    assert.equal(stored.UserCash, level.set.UserCash + reward);
    await game.close();
  });

  await t.test("the picture game takes taps", async () => {
    // The round's replay: its seed lays out the hidden objects its taps find.
    const replay = readReplay("picture_game_round");
    const game = await Game.open(env, `?step&dt=${replay.dt}&scene=${replay.scene}&seed=${replay.seed}`);
    await play(game, replay);
    await game.screenshot("picture-game-round.png");
    await expectState(game, replay.expect, assert);
    await game.close();
  });

  await t.test("the gallery swipes", async () => {
    // The gallery draws its picture in the screen's centre, in density-independent units fitted
    // to its layout (about 300 CSS pixels wide on this phone), so the finger swipes two thirds
    // of the way across the picture where the phone shows it: right to left moves on to the next.
    const game = await Game.open(env, "?step&dt=0.02&scene=Gallery");
    const at = (frame, action, x) => ({frame, type: "pointer", action, page: [x, 175]});
    const swipe = [at(30, "down", 520), at(31, "move", 470), at(32, "move", 420), at(33, "move", 370),
      at(34, "up", 320)];
    await play(game, {events: swipe, frames: 100});
    await game.screenshot("gallery-swiped.png");
    await expectState(game, {scene: "Gallery", text: {"Canvas/Caption": "Picture 2 of 6"}}, assert);
    await game.close();
  });

  await t.test("the menu as the page shows it matches the native software drawing", async () => {
    const game = await Game.open(env, "?scene=MainMenu");
    await until(async () => (await game.eval("lanePage.frames")) > 20);
    const page = await game.screenshot("menu-page.png");
    await game.close();
    const native = path.join(outDir, "menu-native.png");
    // The game writes no capture over an existing file: the last run's goes first.
    fs.rmSync(native, {force: true});
    execFileSync(path.join(repo, "build/game"), ["--headless", "--renderer", "software", "--scene", "MainMenu",
      "--data-dir", fs.mkdtempSync(path.join(outDir, "native-")), "--width", "2532", "--height", "1170",
      "--frames", "21", "--capture", `20:${native}`]);
    const diff = await compare(env, page, native);
    // Mean difference per channel, and the share of pixels that differ by more than 48 in any
    // channel (edges of text and shapes, where the two renderers' coverage differs).
    assert.ok(diff.mean < MEAN_BOUND, `mean difference ${diff.mean}`);
    assert.ok(diff.far < FAR_BOUND, `share of far pixels ${diff.far}`);
    console.log(`menu: mean channel difference ${diff.mean.toFixed(2)}, far pixels ${(diff.far * 100).toFixed(2)} %`);
  });
});

// Compares two PNG files of the same size in a blank tab of the browser (its own decoder).
async function compare(env, a, b) {
  const tab = await env.browser.newPage(800, 600, 1);
  const url = (f) => "data:image/png;base64," + fs.readFileSync(f).toString("base64");
  const result = await tab.eval(`(async () => {
    const load = (src) => new Promise((ok, fail) => { const i = new Image(); i.onload = () => ok(i); i.onerror = fail; i.src = src; });
    const [a, b] = await Promise.all([load(${JSON.stringify(url(a))}), load(${JSON.stringify(url(b))})]);
    if (a.width !== b.width || a.height !== b.height) return {error: a.width + "x" + a.height + " vs " + b.width + "x" + b.height};
    const pixels = (img) => { const c = new OffscreenCanvas(img.width, img.height); const g = c.getContext("2d");
      g.drawImage(img, 0, 0); return g.getImageData(0, 0, img.width, img.height).data; };
    const p = pixels(a), q = pixels(b);
    let sum = 0, far = 0;
    for (let i = 0; i < p.length; i += 4) {
      let worst = 0;
      for (let k = 0; k < 3; ++k) { const d = Math.abs(p[i + k] - q[i + k]); sum += d; if (d > worst) worst = d; }
      if (worst > 48) ++far;
    }
    const n = p.length / 4;
    return {mean: sum / (n * 3), far: far / n};
  })()`);
  await tab.send("Target.closeTarget", {targetId: tab.targetId}).catch(() => {});
  if (result.error) throw new Error("captures differ in size: " + result.error);
  return result;
}
