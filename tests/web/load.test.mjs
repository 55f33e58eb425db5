// A first visit over a phone's network: 9 Mbit/s each way and an 80 ms round trip, in a
// browser with nothing cached. The big files cross the network once each and compressed (the
// offline cache's copies are revalidations), the program compiles while it streams, and the
// time to the first menu frame is reported against its 4 s goal. Slow by nature, so it is
// kept out of the smoke test.
import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {start, Game, PHONE, pageDir, until} from "./game.mjs";

const NET = {latency: 80, bytesPerSecond: 9e6 / 8};

test("a cold first visit at 9 Mbit/s and 80 ms", async (t) => {
  const env = await start(t);
  const page = await env.browser.newPage(PHONE.w, PHONE.h, PHONE.scale);
  // Chromium adds the latency once per request: half a round trip each way is what it models.
  await page.send("Network.emulateNetworkConditions", {
    offline: false, latency: NET.latency,
    downloadThroughput: NET.bytesPerSecond, uploadThroughput: NET.bytesPerSecond,
  });
  const game = new Game(page, env.server.url);
  await game.load();
  await game.waitScene("MainMenu");
  const firstFrame = await game.eval("lanePage.firstFrameMs");
  const sent = [...env.server.sent.values()].reduce((a, b) => a + b, 0);
  t.diagnostic(`first menu frame ${(firstFrame / 1000).toFixed(2)} s after the load began (goal 4 s); ` +
               `${(sent / 1e6).toFixed(2)} MB on the wire`);

  // The program was compiled from its stream, not from a finished download.
  assert.equal(await game.eval("lanePage.compiled instanceof Promise"), true);

  // The offline cache fills from what the page downloaded: each big file's body crossed once,
  // as its compressed copy.
  await page.waitFor("navigator.serviceWorker.controller !== null", 30000, "the offline cache");
  await until(async () => (env.server.requests.get("/index.data") || 0) >= 2, 10000);
  for (const f of ["index.wasm", "index.data", "index.js"]) {
    assert.equal(env.server.bodies.get("/" + f), 1, f + " sent once");
    assert.equal(env.server.sent.get("/" + f), fs.statSync(path.join(pageDir, f + ".br")).size, f + " sent compressed");
  }
});
