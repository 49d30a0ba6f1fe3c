// The service worker that keeps the game playable offline. web/build_site.js
// puts `site` above: the site's version, made from its files' contents, and
// every file the page loads. A version's files go into a cache of their own;
// a new version waits until no page of the old one is open (no skipWaiting),
// so a run never mixes the files of two versions, and it is taken up at the
// next visit.
'use strict';
const cacheName = 'quillorb-' + site.version;
const page = new URL('./', self.registration.scope).href;

self.addEventListener('install', function (event) {
  // A versioned file never changes, so one the browser holds already is
  // taken as it is (no second download); the page itself is asked for anew.
  const requests = site.files.map(function (file) {
    return new Request(file, {cache: file === './' ? 'no-cache' : 'force-cache'});
  });
  event.waitUntil(caches.open(cacheName).then(function (cache) { return cache.addAll(requests); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (name) {
      return name.startsWith('quillorb-') && name !== cacheName;
    }).map(function (name) { return caches.delete(name); }));
  }).then(function () { return self.clients.claim(); }));
});

// The page (whatever its query: replays use one) and its files from the cache;
// anything else from the network.
self.addEventListener('fetch', function (event) {
  const request = event.request;
  if (request.method !== 'GET') return;
  event.respondWith(caches.open(cacheName).then(function (cache) {
    return cache.match(request.mode === 'navigate' ? page : request);
  }).then(function (hit) { return hit || fetch(request); }));
});
