// The page's service worker: keeps the files of one build of the page and serves them, so that
// the page starts and plays without a network. The cache is named after the build (tools/build-web
// writes its name in place of the mark below); a new build's worker keeps its own files when it
// is installed and drops every other cache once it takes over.
'use strict';

const CACHE = 'morbane-@BUILD@';
// Everything the page loads, relative to the worker's own place.
const FILES = ['./', 'index.html', 'page.js', 'style.css', 'morbane.js', 'morbane.wasm',
               'favicon.png', 'icon-192.png', 'icon-512.png', 'manifest.webmanifest'];

self.addEventListener('install', (event) => {
  // Fetched past the browser's HTTP cache, so that the files are this build's own.
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: 'reload' }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== CACHE)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The page's files from the cache (its address's query, ?lang= and ?stage=, names the same
// page); anything else from the network as without a worker.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
