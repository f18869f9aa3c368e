// Keeps the page's files for when there is no network. Each release has a
// cache of its own: a new release's worker is a new file, is installed beside
// the old one, fetches its files, and drops every other release's cache once
// it takes over.
'use strict';
const Release = '@NAME@-@VERSION@';
const Files = [@FILES@];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(Release).then(cache => cache.addAll(Files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(caches.keys()
    .then(names => Promise.all(names.filter(name => name !== Release).map(name => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The release's own files from its cache, anything else from the network.
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(Release)
    .then(cache => cache.match(request, { ignoreSearch: true }))
    .then(cached => cached || fetch(request)));
});
