// A small static server for the web build: the page's files only, with the types browsers
// need (application/wasm for streaming compilation, the manifest's type). A file's compressed
// copy written beside it by the build (NAME.br, NAME.gz) is sent in its place to a browser that
// accepts it. Every answer carries validators (ETag, Last-Modified) and asks to be revalidated
// (no-cache), so a test always sees the build it is testing while an unchanged file costs a
// 304 and no body. Run as a program it serves on every address:
//   node tests/web/server.mjs build-web [PORT]
import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import {fileURLToPath} from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

// The compressed copies a build may write, best first.
const ENCODINGS = [["br", ".br"], ["gzip", ".gz"]];

// The copy of `file` to send for `accept` (an Accept-Encoding header): {file, encoding, st},
// the compressed one only when it is at least as new as the file itself.
function pick(file, st, accept) {
  const wants = new Set(String(accept || "").split(",").map((e) => e.split(";")[0].trim()));
  for (const [encoding, ext] of ENCODINGS) {
    if (!wants.has(encoding)) continue;
    try {
      const c = fs.statSync(file + ext);
      if (c.isFile() && c.mtimeMs >= st.mtimeMs) return {file: file + ext, encoding, st: c};
    } catch {}
  }
  return {file, encoding: null, st};
}

// Starts serving `root`; resolves to {server, port, url, requests, bodies, sent} (requests
// counts answers by path, bodies the answers that carried the file, sent the bytes of those
// bodies). `host` defaults to the loopback address.
export function serve(root, {port = 0, host = "127.0.0.1"} = {}) {
  const requests = new Map(), bodies = new Map(), sent = new Map();
  const server = http.createServer((req, res) => {
    let name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    if (name.endsWith("/")) name += "index.html";
    const file = path.join(root, path.normalize(name).replace(/^(\.\.[/\\])+/, ""));
    const type = TYPES[path.extname(file)];
    requests.set(name, (requests.get(name) || 0) + 1);
    // Only the page's own kinds of file, and nothing hidden (the build's own folders).
    if (!type || !file.startsWith(path.resolve(root)) || name.split("/").some((p) => p.startsWith("."))) {
      res.writeHead(404).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404).end();
        return;
      }
      const chosen = pick(file, st, req.headers["accept-encoding"]);
      const tag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}${chosen.encoding ? "-" + chosen.encoding : ""}"`;
      const modified = new Date(Math.floor(st.mtimeMs / 1000) * 1000);
      const headers = {"ETag": tag, "Last-Modified": modified.toUTCString(), "Cache-Control": "no-cache", "Vary": "Accept-Encoding"};
      const match = req.headers["if-none-match"];
      const since = Date.parse(req.headers["if-modified-since"] || "");
      if (match ? match.split(",").some((t) => t.trim().replace(/^W\//, "") === tag) : since >= modified.getTime()) {
        res.writeHead(304, headers).end();
        return;
      }
      headers["Content-Type"] = type;
      headers["Content-Length"] = chosen.st.size;
      if (chosen.encoding) headers["Content-Encoding"] = chosen.encoding;
      res.writeHead(200, headers);
      if (req.method === "HEAD") {
        res.end();
        return;
      }
      bodies.set(name, (bodies.get(name) || 0) + 1);
      sent.set(name, (sent.get(name) || 0) + chosen.st.size);
      fs.createReadStream(chosen.file).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.on("error", reject);
    server.listen(port, host, () => {
      const p = server.address().port;
      resolve({server, port: p, url: `http://${host === "0.0.0.0" ? "127.0.0.1" : host}:${p}/`, requests, bodies, sent});
    });
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  const root = path.resolve(process.argv[2] || "build-web");
  const port = Number(process.argv[3] || 8080);
  if (!fs.existsSync(path.join(root, "index.html"))) {
    console.error(`serve-web: no page in ${root} (make web first)`);
    process.exit(1);
  }
  const {port: p} = await serve(root, {port, host: "0.0.0.0"});
  console.log(`serving ${root} on port ${p}:`);
  console.log(`  http://localhost:${p}/`);
  for (const list of Object.values(os.networkInterfaces()))
    for (const a of list || []) if (a.family === "IPv4" && !a.internal) console.log(`  http://${a.address}:${p}/`);
  console.log("(a phone's browser allows the offline cache and the tilt sensor only over https or on localhost)");
}
