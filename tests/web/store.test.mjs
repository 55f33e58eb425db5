// Progress in the browser as tabs and storage fail it: one tab owns the store and a second
// waits off it; a save that fails (the storage quota used up) shows the banner, keeps the
// values and is tried again; stored files changed behind the tab's back are never written
// over; and with no IndexedDB at all the game plays from memory.
import test from "node:test";
import assert from "node:assert/strict";
import {start, Game, PHONE, until} from "./game.mjs";

// The speed unit (mph or km/h): a setting that changes nothing else of the page.
const SETTING = "Canvas/SettingMenu/Box/SpeedUnit/Right";

// The main menu's prompt to rate the game would come up on some loads and hide the menu.
const QUERY = "?set=AlreadyRated=1";

// Opens the settings (once) and steps the graphics setting on; resolves to its new value.
async function changeSetting(game) {
  if ((await game.query("point", SETTING)).error) {
    await game.tap("Canvas/MainMenuButtons/setting");
    await until(async () => !(await game.query("point", SETTING)).error);
  }
  const before = (await game.store()).MatricsControl;
  // The panel's first press after a load applies its first step, which may be the stored
  // value: a player presses again, and so does this.
  for (let press = 0; press < 3; ++press) {
    await game.tap(SETTING);
    const changed = await until(async () => (await game.store()).MatricsControl !== before, 3000).then(() => true, () => false);
    if (changed) break;
  }
  assert.notEqual((await game.store()).MatricsControl, before, "the setting changed");
  return (await game.store()).MatricsControl;
}

const saved = (game) => game.page.waitFor("lanePage.synced > 0 && !lanePage.syncing", 20000, "the save");
const bannerShown = (game) => game.eval("!document.getElementById('banner').classList.contains('hidden')");

// The stored file of the store, read straight from IndexedDB: its time stamp and size.
const storedFile = (game) => game.eval(`new Promise((resolve, reject) => {
  const open = indexedDB.open("/data");
  open.onerror = () => reject(open.error);
  open.onsuccess = () => {
    const all = open.result.transaction("FILE_DATA").objectStore("FILE_DATA").getAll();
    all.onsuccess = () => {
      const f = all.result.find((e) => e.contents && e.contents.length > 0);
      open.result.close();
      resolve(f ? {at: +f.timestamp, size: f.contents.length} : null);
    };
  };
})`);

test("progress in the browser", async (t) => {
  const env = await start(t);

  await t.test("a second tab waits off the store and takes it when the first tab goes", async () => {
    const first = await Game.open(env, QUERY);
    await first.waitScene("MainMenu");
    const value = await changeSetting(first);
    await saved(first);

    const second = await env.browser.newPage(PHONE.w, PHONE.h, PHONE.scale);
    await second.goto(env.server.url + "index.html" + QUERY);
    await second.waitFor("window.lanePage && lanePage.otherTab", 20000, "the other-tab message");
    assert.match(await second.eval("document.getElementById('message').textContent"), /open in another tab/);
    // The waiting tab has not started the game, so it has no store to write back.
    assert.equal(await second.eval("typeof window.Module"), "undefined");
    const file = await storedFile(first);

    // The first tab goes to the background (it syncs) and changes nothing: the file stays.
    await first.eval("Module._web_background(1), Module._web_background(0)");
    await first.close();
    const game = new Game(second, env.server.url);
    await second.waitFor("lanePage.frames > 0", 30000, "the second tab's game");
    await game.waitScene("MainMenu");
    assert.equal((await game.store()).MatricsControl, value);
    assert.deepEqual(await storedFile(game), file);
    await game.close();
  });

  await t.test("the same holds where Web Locks are missing", async () => {
    const before = "Object.defineProperty(Navigator.prototype, 'locks', {get: () => undefined});";
    const first = await Game.open(env, QUERY, {before});
    assert.equal(await first.eval("lanePage.lock"), "beacon");
    const second = await env.browser.newPage(PHONE.w, PHONE.h, PHONE.scale);
    await second.beforeScripts(before);
    await second.goto(env.server.url + "index.html" + QUERY);
    await second.waitFor("window.lanePage && lanePage.otherTab", 20000, "the other-tab message");
    await first.close();
    await second.waitFor("lanePage.frames > 0", 30000, "the second tab's game once the first closed");
    await second.send("Target.closeTarget", {targetId: second.targetId});
  });

  await t.test("a save that fails or never ends is a failed save: banner, values kept, tried again", async () => {
    // IndexedDB's writes as a browser out of storage makes them: refused at once ("full",
    // the quota used up), or never answered ("hang").
    const game = await Game.open(env, QUERY, {before: `window.storeFault = null;
      const put = IDBObjectStore.prototype.put;
      IDBObjectStore.prototype.put = function (...args) {
        if (window.storeFault === "full") throw new DOMException("the quota is used up", "QuotaExceededError");
        return put.apply(this, args);
      };
      const transaction = IDBDatabase.prototype.transaction;
      const never = () => ({});
      const store = {put: never, delete: never, get: never, openCursor: never, openKeyCursor: never, index: () => store};
      IDBDatabase.prototype.transaction = function (...args) {
        return window.storeFault === "hang" ? {objectStore: () => store, abort() {}} : transaction.apply(this, args);
      };`});
    await game.waitScene("MainMenu");
    await game.eval("window.storeFault = 'full'");
    const kept = await changeSetting(game);
    await game.page.waitFor("lanePage.saveFailures > 0 && !lanePage.syncing", 20000, "the failed save");
    assert.equal(await bannerShown(game), true);
    assert.equal((await game.store()).MatricsControl, kept);
    // Later saves queue no more behind a save that never ends: it fails in bounded time.
    const failures = await game.eval("window.storeFault = 'hang', lanePage.saveFailures");
    await changeSetting(game);
    await game.page.waitFor(`lanePage.saveFailures > ${failures} && !lanePage.syncing`, 20000, "the save that never ended");
    assert.equal(await bannerShown(game), true);
    await game.eval("window.storeFault = null");
    const value = await changeSetting(game);
    await game.page.waitFor("!lanePage.syncing && !lanePage.storageRefused", 20000, "a save that works");
    assert.equal(await bannerShown(game), false);
    await game.load(QUERY, true);
    await game.waitScene("MainMenu");
    assert.equal((await game.store()).MatricsControl, value);
    await game.close();
  });

  await t.test("stored files that changed since the tab read them are not written over", async () => {
    const game = await Game.open(env, QUERY);
    await game.waitScene("MainMenu");
    await saved(game);
    // Another writer (a stale tab of an older build, say) stamps the stored file anew.
    const stamp = Date.parse("2031-01-01T00:00:00Z");
    await game.eval(`new Promise((resolve) => {
      const open = indexedDB.open("/data");
      open.onsuccess = () => {
        const store = open.result.transaction("FILE_DATA", "readwrite").objectStore("FILE_DATA");
        const cursor = store.openCursor();
        cursor.onsuccess = () => {
          const c = cursor.result;
          if (!c) { open.result.close(); return resolve(); }
          if (c.value.contents && c.value.contents.length) c.update({...c.value, timestamp: new Date(${stamp})});
          c.continue();
        };
      };
    })`);
    const before = await storedFile(game);
    await changeSetting(game);
    await game.page.waitFor("lanePage.storeChanged", 20000, "the changed store seen");
    assert.match(await game.eval("document.getElementById('banner').textContent"), /changed elsewhere/);
    assert.deepEqual(await storedFile(game), before);
    assert.equal(before.at, stamp);
    await game.close();
  });

  await t.test("with no IndexedDB the game plays from memory under a banner that a tap hides", async () => {
    const game = await Game.open(env, QUERY, {before: "Object.defineProperty(window, 'indexedDB', {value: undefined});"});
    await game.waitScene("MainMenu");
    assert.equal(await game.eval("lanePage.storageRefused"), true);
    assert.equal(await bannerShown(game), true);
    const value = await changeSetting(game);
    assert.equal((await game.store()).MatricsControl, value);
    assert.ok(game.page.console.some((l) => /progress cannot be saved in this browser: this browser has no IndexedDB/.test(l)),
              game.page.console.slice(-10).join("\n"));
    // The banner is a touch target of its own, at least 44 CSS pixels tall; a tap hides it.
    const box = await game.eval("(() => { const r = document.getElementById('banner').getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2, r.height]; })()");
    assert.ok(box[2] >= 44, `banner ${box[2]} px tall`);
    await game.tapAt([box[0], box[1]]);
    await until(async () => !(await bannerShown(game)));
    await game.close();
  });
});
