// The page's server: a compressed copy in place of the file for a browser that accepts it,
// validators that turn an unchanged file into a 304, and the file itself for everyone else.
import test from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import {serve} from "./server.mjs";

function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, {headers}, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => resolve({status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks)}));
    }).on("error", reject);
  });
}

test("compressed copies and validators", async (t) => {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), "lane-runner-serve-"));
  const wasm = Buffer.alloc(5000, 7);
  fs.writeFileSync(path.join(root, "index.wasm"), wasm);
  fs.writeFileSync(path.join(root, "index.wasm.gz"), zlib.gzipSync(wasm));
  fs.writeFileSync(path.join(root, "index.data"), wasm);
  fs.writeFileSync(path.join(root, "index.data.gz"), zlib.gzipSync(wasm));
  fs.writeFileSync(path.join(root, "index.data.br"), zlib.brotliCompressSync(wasm));
  fs.writeFileSync(path.join(root, "page.js"), "one();");
  // A compressed copy older than its file is stale and never sent.
  fs.writeFileSync(path.join(root, "page.js.gz"), zlib.gzipSync("old();"));
  const past = new Date(Date.now() - 60000);
  fs.utimesSync(path.join(root, "page.js.gz"), past, past);
  const s = await serve(root);
  t.after(() => { s.server.close(); fs.rmSync(root, {recursive: true, force: true}); });

  const cases = [
    // file, Accept-Encoding, Content-Encoding sent, body as the client reads it
    ["index.data", "gzip, deflate, br", "br", wasm],
    ["index.data", "gzip", "gzip", wasm],
    ["index.wasm", "gzip, deflate, br", "gzip", wasm],
    ["index.wasm", "br;q=1, gzip;q=0.8", "gzip", wasm],
    ["index.wasm", "", undefined, wasm],
    ["index.wasm", "deflate", undefined, wasm],
    ["page.js", "gzip", undefined, Buffer.from("one();")],
  ];
  for (const [file, accept, encoding, body] of cases) {
    const r = await get(s.url + file, {"Accept-Encoding": accept});
    assert.equal(r.status, 200, `${file} [${accept}]`);
    assert.equal(r.headers["content-encoding"], encoding, `${file} [${accept}]`);
    const unpack = {gzip: zlib.gunzipSync, br: zlib.brotliDecompressSync}[encoding] || ((b) => b);
    assert.deepEqual(unpack(r.body), body, `${file} [${accept}]`);
    assert.equal(Number(r.headers["content-length"]), r.body.length);
    assert.equal(r.headers["vary"], "Accept-Encoding");
    assert.equal(r.headers["cache-control"], "no-cache");
    if (file === "index.wasm") assert.equal(r.headers["content-type"], "application/wasm");

    // Revalidation: the same tag or an unchanged date is a 304 with no body; the other
    // encoding's tag is not the same answer.
    const tag = r.headers["etag"];
    assert.equal((await get(s.url + file, {"Accept-Encoding": accept, "If-None-Match": tag})).status, 304);
    const since = await get(s.url + file, {"Accept-Encoding": accept, "If-Modified-Since": r.headers["last-modified"]});
    assert.deepEqual([since.status, since.body.length], [304, 0]);
    const other = encoding ? "" : "gzip";
    if (file === "index.wasm")
      assert.equal((await get(s.url + file, {"Accept-Encoding": other, "If-None-Match": tag})).status, 200);
  }
  // Only bodies count as sent.
  assert.equal(s.bodies.get("/index.wasm"), 4 * 2);
});
