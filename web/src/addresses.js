// What the page fetches and opens for an issue, whose files and links are outside input:
// files only inside the issue's folder on the page's own site, links only as web and mail
// addresses.

// A path inside the issue: relative, '/' separated, no part that leaves the folder.
export function safePath(path) {
  const parts = path.replace(/\\/g, "/").split("/").filter((p) => p !== "" && p !== ".");
  if (parts.length === 0 || parts.some((p) => p === "..")) return null;
  return parts.join("/");
}

// The issue's folder as a URL, with a closing "/"; null when it lies on another site.
export function issueFolderUrl(base, pageHref) {
  let url;
  try {
    url = new URL(base.endsWith("/") ? base : base + "/", pageHref);
  } catch (e) {
    return null;
  }
  if (url.origin !== new URL(pageHref).origin) return null;
  url.search = "";
  url.hash = "";
  return url;
}

// The URL of a file that the issue's manifest names, inside folder; null for a name that
// would leave it. Each part of the name is one path segment, so "https:", "?", "#" or an
// escaped ".." in a name stay part of a file name.
export function issueFileUrl(folder, name) {
  const path = safePath(name);
  if (!path) return null;
  const url = new URL(path.split("/").map(encodeURIComponent).join("/"), folder);
  if (url.origin !== folder.origin || !url.href.startsWith(folder.href)) return null;
  return url.href;
}

// The address a link of the reader opens in a new tab: http:, https: and mailto: only.
export function openableLink(target) {
  let url;
  try {
    url = new URL(target);
  } catch (e) {
    return null;
  }
  return ["http:", "https:", "mailto:"].includes(url.protocol) ? url.href : null;
}
