// Leaving the game and coming back on a phone: the page hidden mid-level pauses it and saves;
// the browser's back is the game's back key; the screen is kept on only while a level's clock
// runs; an upright phone gets a "turn your phone" screen over a game that waits where it was.
// Frames run on request (?step&dt=0.02), as in the game's own replays.
import test from "node:test";
import assert from "node:assert/strict";
import {start, Game, PHONE, until} from "./game.mjs";

const LEVEL = "?step&dt=0.02&scene=Level2&set=CurrentLevel=2&set=totalLevels=2&set=SelectedBus=2&set=AlreadyRated=1";

function find(scene, objectPath) {
  let list = scene.objects, o = null;
  for (const name of objectPath.split("/")) {
    o = (list || []).find((c) => c.name === name);
    list = o?.children;
  }
  return o;
}
async function shown(game, objectPath) { return !!find(await game.query("scene"), objectPath)?.active; }
async function clock(game) { return find(await game.query("scene"), "Canvas/HUD/Time")?.text; }

// The level running: its objective confirmed, some frames played.
async function openLevel(env, options) {
  const game = await Game.open(env, LEVEL, options);
  await game.step(5);
  await game.tap("Canvas/Objective/Box/OkButton");
  await game.step(60);
  assert.equal(await shown(game, "Canvas/PauseDialog"), false);
  return game;
}

// The page as a phone shows it when the player leaves for another app and comes back.
const setVisibility = (game, state) => game.eval(`Object.defineProperty(document, "visibilityState", {value: "${state}", configurable: true}),
  document.dispatchEvent(new Event("visibilitychange"))`);

test("leaving and coming back", async (t) => {
  const env = await start(t);

  await t.test("hidden mid-level: the pause dialog opens, the store is saved, and it stays paused", async () => {
    const game = await openLevel(env);
    assert.equal(await game.eval("lanePage.screenOn"), true);
    const synced = await game.eval("lanePage.synced || 0");
    await setVisibility(game, "hidden");
    await game.page.waitFor(`lanePage.synced > ${synced} && !lanePage.syncing`, 20000, "the save on hiding");
    await setVisibility(game, "visible");
    await game.step(1);
    assert.equal(await shown(game, "Canvas/PauseDialog"), true);
    const time = await clock(game);
    await game.step(100);
    assert.equal(await clock(game), time);
    assert.equal(await shown(game, "Canvas/PauseDialog"), true);
    assert.equal(await game.eval("lanePage.screenOn"), false);
  });

  await t.test("the screen is kept on while the level's clock runs, and let go on pause", async () => {
    const origin = env.server.url.replace(/\/$/, "");
    await env.browser.send("Browser.setPermission", {origin, permission: {name: "screen-wake-lock"}, setting: "granted"});
    const game = await openLevel(env);
    await game.page.waitFor("lanePage.wakeHeld === true", 10000, "the wake lock");
    await game.tap("Canvas/HUD/PauseButton").catch(async () => game.eval("Module._web_back()"));
    await game.step(2);
    assert.equal(await shown(game, "Canvas/PauseDialog"), true);
    await game.page.waitFor("lanePage.wakeHeld === false", 10000, "the wake lock let go");
  });

  await t.test("the browser's back is the game's back key, and the page stays", async () => {
    const game = await openLevel(env);
    const address = await game.eval("location.href");
    // The kept history entry is made at a touch (browsers skip entries made without one).
    await game.tapAt([PHONE.w / 2, PHONE.h / 2]);
    await game.page.waitFor("lanePage.historyKept", 5000, "the kept history entry");
    await game.eval("history.back()");
    await game.page.waitFor("lanePage.backs === 1", 5000, "the back");
    await game.step(2);
    assert.equal(await shown(game, "Canvas/PauseDialog"), true, "back pauses the level");
    assert.equal(await game.eval("location.href"), address);
    // The next back (after a touch) closes the dialog again.
    await game.tapAt([4, PHONE.h / 2]);
    await game.page.waitFor("lanePage.historyKept", 5000, "the history entry kept again");
    await game.eval("history.back()");
    await game.page.waitFor("lanePage.backs === 2", 5000, "the second back");
    await game.step(2);
    assert.equal(await shown(game, "Canvas/PauseDialog"), false, "back resumes");
    assert.equal(await game.sceneName(), "Level2");
  });

  await t.test("upright, a turn-your-phone screen covers a game that waits where it was", async () => {
    const game = await openLevel(env);
    const time = await clock(game);
    await game.page.resize(PHONE.h, PHONE.w, PHONE.scale);
    await game.page.waitFor("lanePage.upright && !document.getElementById('turn').classList.contains('hidden')", 5000, "the turn screen");
    await game.screenshot("upright-turn.png");
    await game.eval("Module._web_step(20)");
    await new Promise((r) => setTimeout(r, 1500));
    assert.equal(await game.eval("Module._web_step(0)"), 20, "no frame runs while upright");
    assert.equal(await clock(game), time);
    await game.page.resize(PHONE.w, PHONE.h, PHONE.scale);
    await game.page.waitFor("!lanePage.upright && document.getElementById('turn').classList.contains('hidden')", 5000, "the game again");
    await game.page.waitFor("Module._web_step(0) === 0", 30000, "the frames asked for");
    assert.equal(await shown(game, "Canvas/PauseDialog"), false);
    assert.equal(await game.sceneName(), "Level2");
  });
});
