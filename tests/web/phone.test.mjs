// A phone with a notch and a home bar: the browser's safe area (Chromium's emulated
// env(safe-area-inset-*)) reaches the game, whose HUD and driving controls lie inside it, each
// taking presses a fingertip (44 CSS pixels) wide; a tap in a small button's margin presses it.
// And a gamepad on the menu: the d-pad shows the focus, A presses the focused button.
import test from "node:test";
import assert from "node:assert/strict";
import {start, Game, until} from "./game.mjs";

const FINGER = 44;

// Held sideways: the notch at the left, rounded corners at the right, the home bar below.
const PHONES = [
  {w: 844, h: 390, scale: 3, insets: {top: 0, left: 47, right: 47, bottom: 21}},
  {w: 740, h: 360, scale: 4, insets: {top: 0, left: 32, right: 0, bottom: 16}},
];

const HUD = ["Canvas/PauseBtn", "Canvas/VideoBtn", "Canvas/HUD/LevelName"];
const DRIVING = ["Canvas/Controls/Pedals/Race", "Canvas/Controls/Pedals/Brake", "Canvas/Controls/Gears/DriveButton",
  "Canvas/Controls/Gears/ReverseButton", "Canvas/Controls/Extras/SportButton", "Canvas/Controls/Extras/ResetButton",
  "Canvas/Controls/Extras/HandBrake", "Canvas/Controls/Steering/WheelControls/Wheel",
  ...["Left", "Hazard", "Right", "Light", "Horn"].map((b) => `Canvas/Controls/Lights/${b}Button`)];

async function openWithInsets(env, phone, query) {
  const page = await env.browser.newPage(phone.w, phone.h, phone.scale);
  await page.send("Emulation.setSafeAreaInsetsOverride", {insets: phone.insets});
  const game = new Game(page, env.server.url);
  await game.load(query);
  return game;
}

test("a phone's safe area and fingertip-sized controls", async (t) => {
  const env = await start(t);
  for (const phone of PHONES) {
    await t.test(`${phone.w} x ${phone.h} at ${phone.scale}`, async () => {
      const game = await openWithInsets(env, phone, "?step&dt=0.02&scene=Level4");
      const {top, left, right, bottom} = phone.insets;
      assert.deepEqual(await game.eval("lanePage.safeArea"), [left, top, right, bottom], "the page read the insets");
      await game.step(2);
      await game.tap("Canvas/Objective/Box/OkButton");
      await game.step(3);
      const safe = {x0: left, y0: top, x1: phone.w - right, y1: phone.h - bottom};
      const inside = ([x, y, w, h]) => x >= safe.x0 - 0.5 && y >= safe.y0 - 0.5 && x + w <= safe.x1 + 0.5 &&
        y + h <= safe.y1 + 0.5;
      for (const p of [...HUD, ...DRIVING]) {
        const r = await game.query("rect", p);
        assert.ok(!r.error, r.error);
        assert.ok(inside(r.rect), `${p} ${r.rect.map(Math.round)} lies in the safe area`);
        if (p.endsWith("LevelName")) continue;
        assert.ok(inside(r.touch), `${p}'s press area ${r.touch.map(Math.round)} lies in the safe area`);
        assert.ok(r.touch[2] >= FINGER - 0.5 && r.touch[3] >= FINGER - 0.5,
          `${p} takes presses ${r.touch[2].toFixed(1)} x ${r.touch[3].toFixed(1)} CSS px`);
      }
      await game.screenshot(`phone-${phone.w}x${phone.h}-level4.png`);
      // Below the pause button's picture, inside its press area: the level pauses.
      const pause = await game.query("rect", "Canvas/PauseBtn");
      const [x, y, w, h] = pause.rect, touch = pause.touch;
      assert.ok(touch[1] + touch[3] > y + h + 1, "the press area reaches below the picture");
      await game.tapAt([x + w / 2, (y + h + touch[1] + touch[3]) / 2]);
      await game.step(2);
      const scene = await game.query("scene");
      const dialog = scene.objects.find((o) => o.name === "Canvas").children.find((o) => o.name === "PauseDialog");
      assert.equal(dialog.active, true, "the pause dialog is open");
      await game.close();
    });
  }
});

// A standard-mapped pad the test holds buttons of (window.padButtons: indices held down).
const FAKE_PAD = `
  window.padButtons = new Set();
  navigator.getGamepads = () => [{connected: true, mapping: "standard", axes: [0, 0, 0, 0],
    buttons: Array.from({length: 17}, (_, i) => ({pressed: padButtons.has(i), value: padButtons.has(i) ? 1 : 0}))}];`;

test("a gamepad on the main menu", async (t) => {
  const env = await start(t);
  const game = await Game.open(env, "?scene=MainMenu", {before: FAKE_PAD});
  const settings = async () => (await game.query("scene")).objects.find((o) => o.name === "Canvas")
    .children.find((o) => o.name === "SettingMenu").active;
  assert.equal(await settings(), false);
  const press = async (button) => {
    await game.eval(`padButtons.add(${button})`);
    await new Promise((r) => setTimeout(r, 250));
    await game.eval(`padButtons.delete(${button})`);
    await new Promise((r) => setTimeout(r, 250));
  };
  await press(13);  // the d-pad's down: the focus shows on the top left button
  await game.screenshot("pad-focus-menu.png");
  assert.equal(await settings(), false, "an arrow only moves the focus");
  await press(0);  // A
  await until(settings, 5000);
  await game.close();
});
