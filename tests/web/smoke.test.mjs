// The page in a phone's browser: it loads to the main menu, takes a tap, keeps the progress
// store across a reload, and loads and plays with the network cut once it has been loaded.
import test from "node:test";
import assert from "node:assert/strict";
import {start, Game, until} from "./game.mjs";

test("the page in a phone's browser", async (t) => {
  const env = await start(t, {shareTabs: true});
  const game = await Game.open(env);

  await t.test("loads to the main menu, drawn at the device's pixel ratio", async () => {
    await game.waitScene("MainMenu");
    const canvas = await game.eval("[Module.canvas.width, Module.canvas.height]");
    assert.deepEqual(canvas, [844 * 3, 390 * 3]);
    assert.equal(await game.eval("!!Module.canvas.getContext('webgl2')"), true);
    await game.screenshot("menu.png");
  });

  await t.test("a tap changes a setting and the reload keeps it", async () => {
    await game.tap("Canvas/MainMenuButtons/setting");
    await until(async () => !(await game.query("point", "Canvas/SettingMenu/Box/Graphics/Right")).error);
    const before = (await game.store()).GraphicsControls;
    await game.tap("Canvas/SettingMenu/Box/Graphics/Right");
    await until(async () => (await game.store()).GraphicsControls !== before);
    const changed = (await game.store()).GraphicsControls;
    // The page copies the store to IndexedDB after the commit; then a reload reads it back.
    await game.page.waitFor("lanePage.synced > 0 && !lanePage.syncing");
    await game.load("", true);
    await game.waitScene("MainMenu");
    assert.equal((await game.store()).GraphicsControls, changed);
    assert.equal(await game.eval("lanePage.storageRefused"), false);
  });

  await t.test("with the network cut after the first load, the page reloads and plays", async () => {
    await game.page.waitFor("navigator.serviceWorker.controller !== null", 20000, "the offline cache");
    await game.page.offline(true);
    try {
      await game.load("", true);
      await game.waitScene("MainMenu");
      // Another address of the page comes from the cache too, and its game takes taps.
      await game.load("?scene=PictureGame");
      await game.waitScene("PictureGame");
      await game.tap("Canvas/StartScreen/StartButton");
      await until(async () => (await game.query("point", "Canvas/StartScreen/StartButton")).error);
    } finally {
      await game.page.offline(false);
    }
  });

  await t.test("the install sheet has an id, an icon for each purpose, screenshots and an iPhone icon", async () => {
    const base = env.server.url;
    // A PNG's size, from its header.
    const size = async (file) => {
      const r = await fetch(base + file);
      assert.equal(r.status, 200, file);
      const b = Buffer.from(await r.arrayBuffer());
      return `${b.readUInt32BE(16)}x${b.readUInt32BE(20)}`;
    };
    const manifest = await (await fetch(base + "manifest.webmanifest")).json();
    assert.ok(manifest.id);
    for (const purpose of ["any", "maskable"]) {
      const icons = manifest.icons.filter((i) => i.purpose === purpose);
      assert.deepEqual(icons.map((i) => i.sizes).sort(), ["192x192", "512x512"], purpose);
      for (const i of icons) assert.equal(await size(i.src), i.sizes, i.src);
    }
    assert.ok(manifest.screenshots.length >= 1);
    for (const s of manifest.screenshots) assert.equal(await size(s.src), s.sizes, s.src);
    const touchIcon = await game.eval("document.querySelector('link[rel=apple-touch-icon]').getAttribute('href')");
    assert.equal(await size(touchIcon), "180x180");
  });
});
