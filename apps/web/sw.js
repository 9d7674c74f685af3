// The page's service worker: keeps this build's files so the game starts again with no network.
// The build writes its version and file list in place of the two marks below (see
// tools/web/finish-page.mjs), so each build has a cache of its own: a new build's worker fills
// its cache, takes over once no tab runs the old files, and drops the old caches, never mixing
// one build's files with another's.
const VERSION = '@BUILD_VERSION@';
const FILES = @BUILD_FILES@;
const CACHE = 'cafe-' + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)));
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('cafe-') && name !== CACHE) await caches.delete(name);
    // The first visit's page is kept from now on, without waiting for a reload.
    await self.clients.claim();
  })());
});

// This build's files come from its cache; anything else (the game's own requests) goes to the
// network as it would without a worker.
self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope).pathname;
  let path = url.pathname.startsWith(scope) ? url.pathname.slice(scope.length) : null;
  if (path === '') path = 'index.html';
  if (path === null || !FILES.includes(path)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(path);
    if (kept) return kept;
    const fetched = await fetch(event.request);
    if (fetched.ok) await cache.put(path, fetched.clone());
    return fetched;
  })());
});
