// The page's service worker: keeps the files of one build of the page and serves them, so that
// the page starts and plays without a network. The cache is named after the build (tools/build-web
// writes its name in place of the mark below); a new build's worker keeps its own files when it
// is installed and drops every other cache once it takes over. It keeps the copies that the page
// has just loaded, where they are this build's, so that a first visit downloads each file once.
'use strict';

const CACHE = 'morbane-@BUILD@';
// Everything the page loads, relative to the worker's own place.
const FILES = ['./', 'index.html', 'page.js', 'style.css', 'morbane.js', 'morbane.wasm',
               'favicon.png', 'icon-192.png', 'icon-512.png', 'manifest.webmanifest'];
// The SHA-256 of each file of this build by its name, './' being index.html (tools/build-web
// writes them in place of the mark below).
const DIGESTS = {
  // @DIGESTS@
};
const nameOf = (file) => (file === './' ? 'index.html' : file);

async function digestOf(response) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', await response.arrayBuffer()));
  return Array.from(digest, (byte) => byte.toString(16).padStart(2, '0')).join('');
}

// The file `name` of this build as a response to keep: the copy that the browser's HTTP cache
// holds under one of `addresses`, where the page's own loading left it, if it is this build's
// (an older build's copy may be there too); else the network's, with the HTTP cache's copy
// checked with the server (the browser may be fetching the file itself at the same time, for
// the page's icon). Fails when the server holds another build's file, so that the cache named
// after this build keeps only its own; the worker is then not installed, and the next visit
// tries again.
async function thisBuilds(name, addresses) {
  for (const address of addresses) {
    try {
      const held = await fetch(new Request(address, { cache: 'only-if-cached', mode: 'same-origin' }));
      if (held.ok && await digestOf(held.clone()) === DIGESTS[name]) return held;
    } catch (error) {
      // Not in the HTTP cache.
    }
  }
  const fetched = await fetch(new Request(name, { cache: 'no-cache' }));
  if (!fetched.ok || await digestOf(fetched.clone()) !== DIGESTS[name]) {
    throw new Error(`the server's ${name} is not of the build ${CACHE}`);
  }
  return fetched;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // The page as the windows open now loaded it: by their own addresses, the query included
    // (?lang=en), under which the HTTP cache holds it.
    const scope = new URL('./', self.location);
    const pages = (await self.clients.matchAll({ type: 'window', includeUncontrolled: true }))
      .map((client) => new URL(client.url))
      .filter((url) => url.origin === scope.origin &&
              [scope.pathname, `${scope.pathname}index.html`].includes(url.pathname))
      .map((url) => url.href);
    const names = [...new Set(FILES.map(nameOf))];
    const responses = new Map(await Promise.all(names.map(async (name) =>
      [name, await thisBuilds(name, name === 'index.html' ? [...pages, './', name] : [name])])));
    await Promise.all(FILES.map((file) => cache.put(file, responses.get(nameOf(file)).clone())));
    await self.skipWaiting();
  })());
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
