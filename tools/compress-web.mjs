// Writes FILE.gz and FILE.br beside each FILE named, for a server that sends a compressed copy
// in place of the file to a browser that accepts it. Both from node's own zlib, at their best
// settings: brotli takes some seconds per megabyte-sized file and saves another fifth.
//   node tools/compress-web.mjs FILE...
import fs from "node:fs";
import zlib from "node:zlib";

for (const file of process.argv.slice(2)) {
  const data = fs.readFileSync(file);
  fs.writeFileSync(file + ".gz", zlib.gzipSync(data, {level: 9}));
  fs.writeFileSync(file + ".br", zlib.brotliCompressSync(data, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: zlib.constants.BROTLI_MAX_QUALITY,
      [zlib.constants.BROTLI_PARAM_LGWIN]: 24,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: data.length,
    },
  }));
}
