/*
 * Prepares a published folder so that a browser can install it and read it offline.
 * MarkPageForOffline edits the page's text in memory, and the caller writes it out.
 * WriteOfflineFiles then works on the folder itself: it copies the icons, writes the web manifest,
 * lists and hashes the files now present, and puts that list and the hash in front of the bundle's
 * worker script. The order is essential, because a file written or changed after the listing is
 * missing from the list or not reflected in the version.
 */
#include "web_offline.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <vector>

#include "data_tool.h"

namespace fs = std::filesystem;

namespace {

// The manifest text in WriteOfflineFiles spells out the 192 and 512 names again, so a renamed icon
// has to change in both places.
const char* const kIcons[] = {"vork-icon-32.png", "vork-icon-192.png", "vork-icon-512.png"};
const char kWorkerTemplate[] = "vork-sw.js";
// The page's data-offline attribute, the written file and the exclusion in PublishedFiles all use
// this one name and must agree.
const char kWorker[] = "sw.js";
const char kManifest[] = "vork.webmanifest";

// A path as a relative URL: every byte but letters, digits, "-._~" and "/" percent-encoded,
// so that "#", "?" and spaces in a name stay part of it.
std::string UrlOfPath(const std::string& path) {
    std::string url;
    // The work is done byte by byte, so a UTF-8 "é" becomes "%C3%A9", and "a b#1.txt" becomes
    // "a%20b%231.txt". With a signed char, C3 would widen to FFFFFFC3 in the format below.
    for (unsigned char c : path) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~' || c == '/') {
            url += static_cast<char>(c);
        } else {
            // Room for "%", two digits and the terminating zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            url += hex;
        }
    }
    return url;
}

// A JSON string of text: quotes, backslashes and control bytes escaped, UTF-8 kept.
std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// FNV-1a over bytes, continuing from hash.
uint64_t Fnv1a(uint64_t hash, const unsigned char* bytes, size_t size) {
    // The xor comes before the multiplication, which is what sets FNV-1a apart from FNV-1. The
    // product wraps modulo 2^64, as unsigned arithmetic defines.
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
    return hash;
}

// Every regular file below out, relative and sorted; the worker itself is not one of them.
bool PublishedFiles(const fs::path& out, std::vector<std::string>* files) {
    std::error_code ec;
    fs::recursive_directory_iterator it(out, fs::directory_options::none, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        if (it->is_symlink(ec) || !it->is_regular_file(ec)) continue;
        std::string name = fs::relative(it->path(), out, ec).generic_string();
        // An earlier publication leaves its sw.js here. Hashing it would give a new version each
        // time the same files are published. The name is relative to out, so an "issue/sw.js" is
        // still listed.
        if (!ec && name != kWorker) files->push_back(name);
    }
    // Directory order is unspecified; sorting makes the same files give the same list and the same
    // hash.
    std::sort(files->begin(), files->end());
    return !ec;
}

bool Write(const fs::path& path, const std::string& text, std::string* why) {
    if (WriteFileReplacing(path, std::vector<unsigned char>(text.begin(), text.end()))) return true;
    *why = "cannot write " + path.string();
    return false;
}

}  // namespace

// A false result may leave the manifest link already inserted, so the caller has to discard the
// text then, as WriteIndex does.
bool MarkPageForOffline(std::string* html) {
    const std::string head = "</head>";
    const std::string body = "<body ";
    size_t at = html->find(head);
    if (at == std::string::npos) return false;
    html->insert(at, std::string("<link rel=\"manifest\" href=\"") + kManifest + "\">\n");
    at = html->find(body);
    if (at == std::string::npos) return false;
    // The search text ends in a space, so the body tag must already have an attribute. The new one
    // goes in front of it: <body data-offline="sw.js" data-issue=...
    html->insert(at + body.size(), std::string("data-offline=\"") + kWorker + "\" ");
    return true;
}

bool WriteOfflineFiles(const fs::path& bundle, const fs::path& out, const std::string& issueName,
                       std::string* why) {
    for (const char* icon : kIcons) {
        std::vector<unsigned char> bytes;
        if (!ReadWholeFile(bundle / icon, &bytes)) {
            *why =
                "the reader bundle has no " + std::string(icon) + "; build it again with scripts/build-web";
            return false;
        }
        if (!WriteFileReplacing(out / icon, bytes)) {
            *why = "cannot write " + (out / icon).string();
            return false;
        }
    }
    // The relative "./" addresses let the publication be served from any folder of a site. The
    // issue's name goes through JsonString because a folder name may hold quotes or backslashes.
    std::string manifest =
        "{\n  \"name\": " + JsonString("Vork: " + issueName) +
        ",\n  \"short_name\": " + JsonString(issueName) +
        ",\n  \"start_url\": \"./\",\n  \"scope\": \"./\",\n"
        "  \"display\": \"standalone\",\n"
        "  \"background_color\": \"#000000\",\n  \"theme_color\": \"#000000\",\n"
        "  \"icons\": [\n"
        "    {\"src\": \"vork-icon-192.png\", \"sizes\": \"192x192\", \"type\": \"image/png\"},\n"
        "    {\"src\": \"vork-icon-512.png\", \"sizes\": \"512x512\", \"type\": \"image/png\"}\n"
        "  ]\n}\n";
    // Written before PublishedFiles runs, so that the manifest is cached and counted in the
    // version like the icons.
    if (!Write(out / kManifest, manifest, why)) return false;

    std::vector<unsigned char> worker;
    if (!ReadWholeFile(bundle / kWorkerTemplate, &worker)) {
        *why = std::string("the reader bundle has no ") + kWorkerTemplate +
               "; build it again with scripts/build-web";
        return false;
    }
    std::vector<std::string> files;
    if (!PublishedFiles(out, &files)) {
        *why = "cannot list " + out.string();
        return false;
    }
    // The version follows every name and every byte: a changed file is a new worker, which
    // the browser then installs in place of the old one.
    uint64_t hash = 0xcbf29ce484222325ULL;
    std::string list;
    for (const std::string& f : files) {
        std::vector<unsigned char> bytes;
        if (!ReadWholeFile(out / f, &bytes)) {
            *why = "cannot read " + (out / f).string();
            return false;
        }
        // The size + 1 takes in the zero that ends the name. It divides name from contents:
        // otherwise file "a" holding "bc" and file "ab" holding "c" would hash alike.
        hash = Fnv1a(hash, reinterpret_cast<const unsigned char*>(f.c_str()), f.size() + 1);
        hash = Fnv1a(hash, bytes.data(), bytes.size());
        list += (list.empty() ? "\n  " : ",\n  ") + JsonString(UrlOfPath(f));
    }
    char version[20];
    // The width of 16 keeps leading zeros, so the version has the same length for every hash.
    std::snprintf(version, sizeof version, "%016llx", static_cast<unsigned long long>(hash));
    // The two assignments come ahead of the template's code, so they are set by the time that code
    // runs.
    std::string text = "self.VORK_FILES = [" + list + "\n];\nself.VORK_VERSION = \"" + version + "\";\n";
    text.append(worker.begin(), worker.end());
    return Write(out / kWorker, text, why);
}
