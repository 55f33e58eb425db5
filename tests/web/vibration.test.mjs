// The phone buzzes at a find (and a crash or a fall) through the browser's navigator.vibrate,
// stubbed here to count its calls; the settings' vibration row turns it off.
import test from "node:test";
import assert from "node:assert/strict";
import {start, Game, play, readReplay} from "./game.mjs";

// Counts the page's calls of navigator.vibrate, as a phone's browser would take them.
const STUB = "window.buzzes = []; navigator.vibrate = (ms) => { window.buzzes.push(ms); return true; };";

test("vibration", async (t) => {
  const env = await start(t);
  // The picture game's round: its first three taps find the three targets.
  const round = readReplay("picture_game_round");
  const finds = {events: round.events.filter((e) => e.frame <= 80), frames: 100};
  const open = (sets) => Game.open(env, `?step&dt=${round.dt}&scene=${round.scene}&seed=${round.seed}${sets}`,
                                   {before: STUB});

  await t.test("each find buzzes the phone briefly", async () => {
    const game = await open("");
    await play(game, finds);
    assert.equal(await game.eval("lanePage.vibrations"), 3);
    assert.deepEqual(await game.eval("window.buzzes"), [30, 30, 30]);
    await game.close();
  });

  await t.test("the setting turned off leaves the phone still", async () => {
    const game = await open("&set=Vibration=2");
    await play(game, finds);
    assert.equal(await game.eval("lanePage.vibrations"), 0);
    assert.deepEqual(await game.eval("window.buzzes"), []);
    await game.close();
  });
});
