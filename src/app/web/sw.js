// Keeps the game's files so the page loads and plays with no network. Each build stamps its
// own list and version; a new version fills a new cache and drops the old ones.
const VERSION = "@VERSION@";
const CACHE = "lane-runner-" + VERSION;
const FILES = [
  "./",
@FILES@
];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith("lane-runner-") && n !== CACHE).map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // The game's own files come from the cache (the page's query, such as ?scene=, is ignored);
  // anything else goes to the network.
  event.respondWith(
    caches.open(CACHE)
      .then((cache) => cache.match(request, {ignoreSearch: true}))
      .then((hit) => hit || fetch(request)));
});
