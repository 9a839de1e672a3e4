// The page's rules for an issue's files and links, without a browser: node --test.
import assert from "node:assert/strict";
import test from "node:test";

import { issueFileUrl, issueFolderUrl, openableLink } from "../../web/src/addresses.js";

const page = "https://site.example/mag/index.html?issue=issue/";

test("the issue's folder lies on the page's own site", () => {
  assert.equal(issueFolderUrl("issue", page).href, "https://site.example/mag/issue/");
  assert.equal(issueFolderUrl("/other/issue/?x#y", page).href, "https://site.example/other/issue/");
  assert.equal(issueFolderUrl("https://evil.example/issue/", page), null);
  assert.equal(issueFolderUrl("//evil.example/issue/", page), null);
  assert.equal(issueFolderUrl("javascript:alert(1)", page), null);
});

test("manifest lines fetch only files inside the issue's folder", () => {
  const folder = issueFolderUrl("issue/", page);
  const cases = [
    ["vork.cfg", "https://site.example/mag/issue/vork.cfg"],
    ["data\\vork.dat", "https://site.example/mag/issue/data/vork.dat"],
    ["a b#c?.txt", "https://site.example/mag/issue/a%20b%23c%3F.txt"],
    // A folder named "a\nhttps:" splits into these lines; neither leaves the folder.
    ["https:/evil.example/x", "https://site.example/mag/issue/https%3A/evil.example/x"],
    ["https://evil.example/x", "https://site.example/mag/issue/https%3A/evil.example/x"],
    ["%2e%2e/%2e%2e/secret", "https://site.example/mag/issue/%252e%252e/%252e%252e/secret"],
    ["../secret", null],
    ["", null],
  ];
  for (const [name, url] of cases) assert.equal(issueFileUrl(folder, name), url, name);
});

test("links open as web and mail addresses only", () => {
  assert.equal(openableLink("https://example.org/a"), "https://example.org/a");
  assert.equal(openableLink("HTTP://Example.org"), "http://example.org/");
  assert.equal(openableLink("mailto:editor@example.org"), "mailto:editor@example.org");
  for (const refused of ["javascript:alert(1)", "file:///etc/passwd", "smb://host/share", "data:text/html,x", "www.x.org"])
    assert.equal(openableLink(refused), null, refused);
});
