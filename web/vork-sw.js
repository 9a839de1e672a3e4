// The service worker of a published issue: it keeps the reader and the files, so
// that the page works without a network after its first visit. vorktool web writes it as
// sw.js, with the list of the publication's files and a version that changes whenever one
// of them does; a new version is fetched afresh and replaces the old one.
//   self.VORK_FILES    the files, relative to this script
//   self.VORK_VERSION  a digest of their names and contents
"use strict";
const SCOPE = self.registration.scope;
const CACHE = `vork ${SCOPE} ${self.VORK_VERSION}`;

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Past the browser's own cache: a new version must not be filled with old copies.
    await cache.addAll(["./", ...self.VORK_FILES].map((f) => new Request(f, { cache: "no-cache" })));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith(`vork ${SCOPE} `) && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || !request.url.startsWith(SCOPE)) return;
  event.respondWith((async () => {
    const kept = await (await caches.open(CACHE)).match(request);
    return kept || fetch(request);
  })());
});
