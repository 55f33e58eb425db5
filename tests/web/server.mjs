// A small static server for the web build: the page's files only, with the types browsers
// need (application/wasm for streaming compilation, the manifest's type) and no caching, so a
// test always sees the build it is testing. Run as a program it serves on every address:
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

// Starts serving `root`; resolves to {server, port, url, requests} (requests counts answers
// by path). `host` defaults to the loopback address.
export function serve(root, {port = 0, host = "127.0.0.1"} = {}) {
  const requests = new Map();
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
      res.writeHead(200, {"Content-Type": type, "Content-Length": st.size, "Cache-Control": "no-cache"});
      if (req.method === "HEAD") res.end();
      else fs.createReadStream(file).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.on("error", reject);
    server.listen(port, host, () => {
      const p = server.address().port;
      resolve({server, port: p, url: `http://${host === "0.0.0.0" ? "127.0.0.1" : host}:${p}/`, requests});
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
