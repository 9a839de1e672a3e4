// vorktool web ISSUE_DIR OUT_DIR [--bundle DIR]: publishes an issue for the browser. OUT_DIR
// gets the reader bundle, the issue's files under issue/ with the manifest the page reads,
// an index.html that opens that issue, and what keeps it offline and makes it installable
// (web_offline.h); any static web server can serve it.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "data_tool.h"
#include "issue_files.h"
#include "web_offline.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] = "vorktool web ISSUE_DIR OUT_DIR [--bundle DIR]";
// IsBundle requires each of these, and RunWeb copies each of them except index.html, which
// WriteIndex writes in altered form. A name added here is therefore both demanded of the bundle
// and published.
const char* const kBundleFiles[] = {"vork.js", "vork.wasm", "vork-page.js", "vork-page.css", "index.html"};

void PrintHelp() {
    std::printf(
        "usage: %s\n\n"
        "Writes a folder that any static web server can serve: the browser reader, what the\n"
        "reader reads of ISSUE_DIR (vork.cfg, the data file and the loose files beside them\n"
        "and in data/, never other folders such as the source) under issue/ with\n"
        "issue/manifest.txt, the list of those files, and an index.html that opens it.\n"
        "A service worker (sw.js) keeps it for reading offline after the first visit and the\n"
        "web manifest makes it installable as an app; both change with the published files.\n"
        "vorktool check runs first; its errors stop the publishing.\n"
        "OUT_DIR must be new, empty, or an earlier publication.\n"
        "  --bundle DIR  the reader bundle (scripts/build-web); by default the one installed\n"
        "                beside vorktool (share/vork/web) or built in the source tree\n",
        kUsage);
}

// Only the presence of the files is tested, not what they hold. With the error code overload a
// path that cannot be examined counts as absent instead of throwing.
bool IsBundle(const fs::path& dir) {
    std::error_code ec;
    for (const char* f : kBundleFiles)
        if (!fs::is_regular_file(dir / f, ec)) return false;
    return fs::is_regular_file(dir / "fonts" / "fonts.txt", ec);
}

fs::path FindBundle() {
    std::vector<fs::path> places;
    std::error_code ec;
    // On Linux this link names the running program: /usr/bin/vorktool goes up two levels to /usr
    // and gives /usr/share/vork/web. Where the link cannot be read, ec is set and this place is
    // skipped.
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) places.push_back(self.parent_path().parent_path() / "share" / "vork" / "web");
#ifdef VORK_SOURCE_DIR
    // This path is fixed when the tool is compiled. It comes second, so an installed bundle wins
    // over one in the source tree.
    places.push_back(fs::path(VORK_SOURCE_DIR) / "build-web" / "bundle");
#endif
    for (const fs::path& p : places)
        if (IsBundle(p)) return p;
    // An empty path stands for "none found"; RunWeb tests for it.
    return {};
}

// The manifest holds one name a line: a line feed or any other control character in a
// name would let it add lines of its own. shown gets the name with each of them as "?".
bool HasControlCharacter(const std::string& name, std::string* shown) {
    bool found = false;
    *shown = name;
    for (char& c : *shown) {
        // Without the cast, bytes from 0x80 up could be negative and count as below 32, and UTF-8
        // names would be refused. A name of "a", line feed, "b" is shown as "a?b".
        if (static_cast<unsigned char>(c) < 32 || c == 127) {
            c = '?';
            found = true;
        }
    }
    return found;
}

// The published files, written whole like every output of vorktool.
bool WriteOut(const fs::path& path, const std::vector<unsigned char>& bytes) {
    // The reason in why is dropped here; the callers name the path or folder in their own message.
    std::string why;
    return WriteNamedFile(path, bytes, &why);
}

// The missing folders of the target are made first; one that exists already is no error. The
// source is read whole before the target is written, so an unreadable source creates no target
// file.
bool CopyFile(const fs::path& from, const fs::path& to) {
    std::vector<unsigned char> bytes;
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    return !ec && ReadWholeFile(from, &bytes) && WriteOut(to, bytes);
}

bool CopyTree(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    // An error in listing ends the loop just as the last entry does; the return after the loop
    // tells the two apart by ec.
    for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
        // Links are neither followed nor copied, so the walk stays within from and cannot run in
        // circles.
        if (it->is_symlink(ec)) continue;
        fs::path target = to / it->path().filename();
        // Folders recurse and other entries are copied, with the first failure ending the walk at
        // all levels. Target folders are made by CopyFile alone, so an empty source folder leaves
        // no trace.
        if (it->is_directory(ec) ? !CopyTree(it->path(), target) : !CopyFile(it->path(), target))
            return false;
    }
    return !ec;
}

// The page reads the issue named by its body's data-issue attribute.
bool WriteIndex(const fs::path& bundle, const fs::path& out) {
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(bundle / "index.html", &bytes)) return false;
    std::string html(bytes.begin(), bytes.end());
    // The bundle's page must hold exactly this empty attribute. Without it the function fails,
    // since the published page would not name the issue.
    const std::string mark = "data-issue=\"\"";
    size_t at = html.find(mark);
    if (at == std::string::npos) return false;
    html.replace(at, mark.size(), "data-issue=\"issue/\"");
    // This edits html in place, so it has to come before the write below.
    if (!MarkPageForOffline(&html)) return false;
    return WriteOut(out / "index.html", std::vector<unsigned char>(html.begin(), html.end()));
}

// OUT_DIR may be new, empty or an earlier publication (which has our vork.wasm and issue/).
bool UsableOutput(const fs::path& out) {
    std::error_code ec;
    // symlink_status looks at the link itself, so a link with a missing target still counts as
    // existing and is refused by the next test.
    if (!fs::exists(fs::symlink_status(out, ec))) return true;
    if (fs::is_symlink(fs::symlink_status(out, ec)) || !fs::is_directory(out, ec)) return false;
    if (fs::is_empty(out, ec)) return true;
    // Both marks are asked for because RunWeb goes on to delete issue/ and fonts/ in this folder;
    // a folder holding other things must not get that far.
    return fs::is_regular_file(out / "vork.wasm", ec) && fs::is_directory(out / "issue", ec);
}

// The work runs in three stages: checks that write nothing, then the copying of issue, bundle and
// fonts, then the offline files, which depend on all that came before. A new check belongs before
// the first remove_all, so that a refusal leaves an earlier publication as it was.
int RunWeb(const std::vector<std::string>& args) {
    std::vector<std::string> plain;
    fs::path bundle;
    for (size_t i = 0; i < args.size(); i++) {
        if (IsHelpOption(args[i])) {
            PrintHelp();
            return 0;
        }
        if (args[i] == "--bundle") {
            if (i + 1 >= args.size()) return UsageError("web", kUsage, "--bundle needs a folder");
            bundle = args[++i];
        } else if (!args[i].empty() && args[i][0] == '-') {
            return UsageError("web", kUsage, "unknown option '" + args[i] + "'");
        } else {
            plain.push_back(args[i]);
        }
    }
    if (plain.size() != 2) return UsageError("web", kUsage, "give the issue folder and the output folder");
    std::error_code ec;
    fs::path issue = fs::absolute(plain[0], ec);
    fs::path out = fs::absolute(plain[1], ec);
    if (!fs::is_directory(issue, ec)) return Failure("web", "'" + plain[0] + "' is not a folder");
    // A folder given with --bundle is the only one tried; the default places are searched just
    // when the option is absent.
    if (bundle.empty()) bundle = FindBundle();
    if (bundle.empty() || !IsBundle(bundle))
        return Failure("web", "no reader bundle found; build it with scripts/build-web or give --bundle DIR");
    bundle = fs::absolute(bundle, ec);
    if (!UsableOutput(out))
        return Failure("web",
                       "'" + plain[1] + "' is not empty and not an earlier publication; choose a new folder");
    // Neither folder may hold the other: the issue is copied into OUT_DIR/issue afresh.
    auto inside = [](const fs::path& a, const fs::path& b) {
        // A path outside b starts with ".." when made relative to it: /x/pub against /x/issue
        // gives "../pub". /x/issue/web gives "web" and counts as inside, and so do equal folders,
        // which give ".".
        return a.lexically_relative(b).generic_string().rfind("..", 0) != 0;
    };
    // Both directions matter: an output within the issue would mix the publication with its own
    // source, and an issue within the output could be deleted along with OUT_DIR/issue.
    if (inside(out.lexically_normal(), issue.lexically_normal()) ||
        inside(issue.lexically_normal(), out.lexically_normal()))
        return Failure("web", "the issue folder and the output folder must not lie one inside the other");

    if (RunCheckFirst(issue) != 0) return Failure("web", "vorktool check found errors; nothing was written");

    std::vector<fs::path> files;
    if (!CollectIssueFiles(issue, &files)) return Failure("web", "cannot read the issue folder");
    // All the names are examined before anything is removed or copied, so one bad name cannot
    // leave a half-written publication.
    for (const fs::path& f : files)
        if (std::string shown; HasControlCharacter(f.generic_string(), &shown))
            return Failure("web", "'" + shown +
                                      "' has a control character in its name, which the page's list of files "
                                      "cannot hold; rename it. Nothing was written");
    // Removing the old copy keeps files that have since left the issue from staying published. On
    // a first run there is nothing to remove, which is no error.
    fs::remove_all(out / "issue", ec);
    std::string manifest = "# The files of this issue, for the browser reader\n";
    for (const fs::path& f : files) {
        if (!CopyFile(issue / f, out / "issue" / f))
            return Failure("web", "cannot write " + (out / "issue" / f).string());
        // generic_string writes "/" between folders on every platform, as the page needs for its
        // URLs.
        manifest += f.generic_string() + "\n";
    }
    for (const char* f : kBundleFiles) {
        // The bundle's own page names no issue; WriteIndex below writes the changed one.
        if (std::string(f) == "index.html") continue;
        if (!CopyFile(bundle / f, out / f)) return Failure("web", "cannot write " + (out / f).string());
    }
    // As with issue/, fonts that the bundle no longer has must not linger, since the offline list
    // takes in every regular file it finds.
    fs::remove_all(out / "fonts", ec);
    if (!CopyTree(bundle / "fonts", out / "fonts")) return Failure("web", "cannot write the fonts");
    if (!WriteOut(out / "issue" / "manifest.txt",
                  std::vector<unsigned char>(manifest.begin(), manifest.end())) ||
        !WriteIndex(bundle, out))
        return Failure("web", "cannot write " + out.string());
    // Last: the service worker lists and digests everything written above.
    fs::path named = issue.lexically_normal();
    // An issue given as "/x/issue/" keeps its final slash when normalised and has an empty
    // filename; its parent path is "/x/issue", which yields the name "issue".
    if (named.filename().empty()) named = named.parent_path();
    std::string why;
    if (!WriteOfflineFiles(bundle, out, named.filename().string(), &why)) return Failure("web", why);
    std::printf(
        "%s: %zu issue file(s); serve it with any static web server, for example\n"
        "  python3 -m http.server -d %s 8000   and open http://127.0.0.1:8000/\n",
        out.string().c_str(), files.size(), out.string().c_str());
    return 0;
}

// The command is registered while this constant is initialised, as a side effect.
const bool registered =
    RegisterCommand({"web", "publish an issue as a web page that reads it in the browser", RunWeb});

}  // namespace
