// Whole flows in a phone's browser, by touch: Level 1 from the main menu to its finish, a round
// of the picture game, the gallery's swipe, and the menu as drawn next to the desktop's drawing.
// Frames run on request at the replays' frame time (?step&dt=0.02), so touches land on the same
// frames as in the game's own replays (tests/e2e), which state what must follow.
import test from "node:test";
import assert from "node:assert/strict";
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {start, Game, play, expectState, readReplay, until, repo, outDir, toPage} from "./game.mjs";

function findText(scene, objectPath) {
  let list = scene.objects, o = null;
  for (const name of objectPath.split("/")) {
    o = (list || []).find((c) => c.name === name);
    list = o?.children;
  }
  return o?.text;
}

test("whole flows by touch", async (t) => {
  const env = await start();
  t.after(() => env.stop());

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
    await game.page.send("Target.closeTarget", {targetId: game.page.targetId}).catch(() => {});
  });
});
