// Zip files through fflate: the issue a reader drops as a zip, and the saved article the
// page hands back as one.
import { unzipSync, zipSync } from "fflate";
import { decodeCp437 } from "./cp437.js";

// The files of a zip as { path, bytes }. A name is UTF-8 where its entry's language flag
// says so, else CP437, as DOS and Windows Explorer write them. Folders, and the resource
// forks that macOS puts beside each file under __MACOSX/, are left out.
export function unzip(bytes) {
  let entries;
  try {
    entries = unzipSync(bytes, {
      filenameDecoder: decodeCp437,
      filter: (file) => !file.name.endsWith("/") && !/^__MACOSX\//.test(file.name),
    });
  } catch (err) {
    throw new Error(`This zip file cannot be read (${err.message || err}).`);
  }
  return Object.entries(entries).map(([path, data]) => ({ path, bytes: data }));
}

// A zip of { name, bytes }, stored as it is: the pictures are compressed already. Entries
// carry the time of saving.
export function zipFiles(files) {
  const tree = {};
  for (const { name, bytes } of files) tree[name] = [bytes, { level: 0, mtime: new Date() }];
  return new Blob([zipSync(tree)], { type: "application/zip" });
}
