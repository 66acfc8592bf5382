'use strict';
// Keeps the game and its assets in the browser's cache, so the page starts with no network. The
// build writes the hash of its files into the cache's name: a new build is a new cache, fetched
// whole once, and the old one is removed when the new one takes over.
const CACHE = 'tinyband-@TINYBAND_BUILD_HASH@';
const FILES = [
  './',
  'index.html',
  'tinyband-page.js',
  'tinyband.js',
  'tinyband.wasm',
  'tinyband.data',
  'manifest.webmanifest',
  'icon-192.png',
  'icon-512.png',
];

self.addEventListener('install', event => {
  event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', event => {
  event.waitUntil(
    caches.keys()
      .then(keys => Promise.all(keys.filter(k => k.startsWith('tinyband-') && k !== CACHE).map(k => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// The game's own files come from the cache first; the address's query (?args=, ?trace=) does not
// make another file.
self.addEventListener('fetch', event => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE)
      .then(cache => cache.match(request, { ignoreSearch: true }))
      .then(hit => hit || fetch(request)));
});
