// vorktool bundle windows ISSUE_DIR OUT.zip: the zip a Windows reader downloads, with
// vork.exe and the issue beside it (so that a double-click on vork.exe opens it), a
// README.txt for Windows and the licences of what vork.exe is built from.
#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "data_tool.h"
#include "issue_files.h"
#include "platform/data_dirs.h"
#include "zip_writer.h"

namespace fs = std::filesystem;

namespace {

// Both Help and the UsageError calls of RunBundle show this text, so a new option has to be added
// here as well as in the longer help.
const char kUsage[] = "usage: vorktool bundle windows ISSUE_DIR OUT.zip [--from PATH]";

void Help() {
    std::printf(
        "%s\n"
        "Writes the zip that a Windows reader downloads: a folder named after the issue with\n"
        "vork.exe, the issue beside it (what the reader reads: vork.cfg, the data file and the\n"
        "loose files), a README.txt that tells a Windows reader what to do, and the licences\n"
        "of the libraries in vork.exe. Unpacked, a double-click on vork.exe opens the issue.\n"
        "vorktool check runs first; its errors stop the bundling.\n"
        "  --from PATH  vork.exe, or the folder that holds it with its licenses folder: an\n"
        "               unpacked Windows zip of Vork, an installed one, or a Windows build.\n"
        "               Without it: beside this vorktool (as in the Windows zip), then this\n"
        "               tree's Windows build (build-windows/).\n",
        kUsage);
}

// The cast keeps bytes above 0x7F from reaching std::tolower as negative numbers, for which its
// result is undefined.
std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Looks at the content, not the name: the file has to be readable, longer than 64 bytes and start
// with the letters MZ, the mark of DOS and Windows executables. The size is tested before the
// bytes are indexed.
bool IsWindowsProgram(const fs::path& exe) {
    std::vector<unsigned char> bytes;
    return ReadWholeFile(exe, &bytes) && bytes.size() > 64 && bytes[0] == 'M' && bytes[1] == 'Z';
}

// vork.exe in the folder or one of the places it is kept.
std::vector<fs::path> Candidates(const std::string& from) {
    // A path given with --from is the only candidate. If it holds no vork.exe the command fails,
    // and does not quietly take another build's program.
    if (!from.empty()) {
        std::error_code ec;
        // For a path that does not exist is_directory gives false without throwing. The path then
        // goes back unchanged, and RunBundle turns it down because it is no regular file.
        if (fs::is_directory(from, ec)) return {fs::path(from) / "vork.exe"};
        return {fs::path(from)};
    }
    std::vector<fs::path> places;
    std::string program = ProgramFolder();
    // An empty folder name would turn the two places into paths relative to the current directory,
    // so they are left out then.
    if (!program.empty()) {
        places.push_back(fs::path(program) / "vork.exe");
        places.push_back(fs::path(program) / ".." / "vork.exe");  // a build's tools/vorktool
    }
    places.push_back(fs::path(VORK_SOURCE_DIR) / "build-windows" / "vork.exe");
    return places;
}

// Each @ in the template stands for the name of the issue. The lines are joined in order, and the
// text is returned without touching a file.
std::string ReadmeText(const std::string& issue) {
    const char* lines[] = {
        "@",
        "",
        "This folder holds @, an issue of an electronic magazine (a diskmag),",
        "together with Vork, the program that reads it.",
        "",
        "To read it, unpack the zip first (right-click it, \"Extract All...\"), then",
        "double-click vork.exe in the unpacked folder. Windows may warn about a program",
        "from the internet: choose \"More info\" and then \"Run anyway\".",
        "",
        "The first start asks how to show the magazine (in a window or full screen) and",
        "whether to play sound. Then the magazine opens with its title and menu:",
        "",
        "  Up, Down, Enter or the mouse   choose a topic and open it",
        "  Left, Right, Page Up/Down      turn the pages of an article",
        "  Escape or a right click        back to the menu; in the menu: the end",
        "  1 to 8, P                      choose the music, change the volume",
        "  S, F12                         save the article, save a screenshot",
        "  Alt+Enter                      window or full screen",
        "",
        "Your choices are kept in %APPDATA%\\vork\\settings. Saved articles go to your",
        "Documents folder and screenshots to your Pictures folder, each under Vork\\.",
        "Vork uses the fonts Verdana and Courier New, which come with Windows.",
        "",
        "What is here:",
        "  vork.exe     the reader",
        "  data\\        the magazine (with the files beside vork.exe)",
        "  licenses\\    the licences of the libraries built into vork.exe",
    };
    std::string out;
    for (const char* line : lines) {
        std::string text = line;
        for (size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, issue);
        // The test looks at the template line, not at the replaced text, so only the heading is
        // underlined. An issue called "vork12" gets six equals signs.
        if (std::string(line) == "@") text += "\r\n" + std::string(issue.size(), '=');
        out += text + "\r\n";  // Notepad and every Windows tool read CRLF
    }
    return out;
}

// Packs the local time into the two 16-bit fields of a zip entry: hour, minute and half the
// seconds in one, years since 1980, month and day in the other. 13:45:30 becomes 13 * 2048 + 45 *
// 32 + 15 = 28079, so odd seconds are rounded down.
void DosTime(uint16_t* time, uint16_t* date) {
    std::time_t now = std::time(nullptr);
    const std::tm* t = std::localtime(&now);
    // tm_year counts from 1900, so a value below 80 is a year that the date field cannot hold. A
    // clock that cannot be converted gets the same fixed date.
    if (!t || t->tm_year < 80) {
        *time = 0;
        *date = (1 << 5) | 1;  // 1980-01-01
        return;
    }
    *time = uint16_t(t->tm_hour << 11 | t->tm_min << 5 | t->tm_sec / 2);
    *date = uint16_t((t->tm_year - 80) << 9 | (t->tm_mon + 1) << 5 | t->tm_mday);
}

// Everything that can be refused is looked at first: arguments, program, licences, then the issue
// itself. The entries are gathered in memory and the output is written in one step at the end, so
// a failure before that step leaves no half-made zip.
int RunBundle(const std::vector<std::string>& args) {
    std::vector<std::string> plain;
    std::string from;
    for (size_t i = 0; i < args.size(); ++i) {
        // Arguments are taken from left to right, so help is shown only if no earlier argument was
        // refused.
        if (IsHelpOption(args[i])) {
            Help();
            return 0;
        }
        if (args[i] == "--from") {
            if (i + 1 >= args.size()) return UsageError("bundle", kUsage, "--from needs a path");
            // The next argument is taken as the path whatever it looks like, even with a leading
            // dash. A second --from replaces the first.
            from = args[++i];
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            return UsageError("bundle", kUsage, "unknown option '" + args[i] + "'");
        } else {
            plain.push_back(args[i]);
        }
    }
    // The kind counts as one of the three, so "windows" has to be there before the folder and the
    // zip.
    if (plain.size() != 3)
        return UsageError("bundle", kUsage, "a kind, an issue folder and a zip are needed");
    if (plain[0] != "windows")
        return UsageError("bundle", kUsage, "'" + plain[0] + "': the one kind is 'windows'");
    fs::path issue = plain[1], out = plain[2];

    fs::path exe;
    for (const fs::path& p : Candidates(from)) {
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) {
            // Normalising folds the ".." of the second candidate away, so that parent_path below
            // gives the real folder in which licenses is looked for.
            exe = p.lexically_normal();
            break;
        }
    }
    if (exe.empty())
        return Failure("bundle", from.empty() ? "no vork.exe found beside vorktool or in build-windows/ "
                                                "(scripts/build-windows makes one; --from names another)"
                                              : "no vork.exe at " + from);
    if (!IsWindowsProgram(exe)) return Failure("bundle", exe.string() + " is not a Windows program");
    fs::path licenses = exe.parent_path() / "licenses";
    std::vector<fs::path> licenceFiles;
    std::error_code ec;
    // A licenses folder that is missing sets ec at once. The loop then does not run, and the empty
    // list is reported below like an empty folder.
    for (fs::directory_iterator it(licenses, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) licenceFiles.push_back(it->path());
    if (licenceFiles.empty())
        return Failure("bundle", "no licences beside " + exe.string() +
                                     " (a licenses folder): the zip must carry "
                                     "the licences of the libraries in vork.exe");

    if (RunCheckFirst(issue) != 0)
        return Failure("bundle", "vorktool check found errors; nothing was written");
    // These paths are relative to the issue folder: they serve as names in the zip and, joined to
    // the folder, as the files to read.
    std::vector<fs::path> files;
    if (!CollectIssueFiles(issue, &files))
        return Failure("bundle", "cannot read the issue folder " + issue.string());

    // The path is made absolute so that "." gets a real name. In /mags/issue7 it becomes
    // "/mags/issue7/", whose last part is empty, and the next line then takes "issue7" from the
    // parent. A root folder has no name at all and ends up as "issue".
    std::string name = fs::absolute(issue, ec).lexically_normal().filename().string();
    if (name.empty()) name = fs::absolute(issue, ec).lexically_normal().parent_path().filename().string();
    if (name.empty() || name == "." || name == "..") name = "issue";
    std::vector<ZipEntry> entries;
    // Puts one file under the top folder of the zip. The entry is added only after its file was
    // read, and false leaves the list as it was.
    auto add = [&](const std::string& relative, const fs::path& source) {
        ZipEntry e;
        e.name = name + "/" + relative;
        if (!ReadWholeFile(source, &e.data)) return false;
        entries.push_back(std::move(e));
        return true;
    };
    if (!add("vork.exe", exe)) return Failure("bundle", "cannot read " + exe.string());
    for (const fs::path& f : files) {
        std::string relative = f.generic_string(), lower = Lower(relative);
        // Compared in lower case because Windows does not tell README.TXT from README.txt when
        // unpacking. Only files at the top of the issue match: data/readme.txt stays in.
        if (lower == "vork.exe" || lower == "readme.txt") {
            std::fprintf(stderr, "vorktool bundle: %s of the issue is left out: the zip has its own\n",
                         relative.c_str());
            continue;
        }
        if (!add(relative, issue / f)) return Failure("bundle", "cannot read " + (issue / f).string());
    }
    std::string readme = ReadmeText(name);
    entries.push_back({name + "/README.txt", std::vector<unsigned char>(readme.begin(), readme.end())});
    // The folder was listed without its subfolders, so the bare file names cannot collide here.
    for (const fs::path& l : licenceFiles)
        if (!add("licenses/" + l.filename().string(), l))
            return Failure("bundle", "cannot read " + l.string());

    uint16_t time = 0, date = 0;
    // One time stamp is taken for the whole zip; the entries do not carry the times of their
    // files.
    DosTime(&time, &date);
    std::vector<unsigned char> zip = WriteZip(entries, time, date);
    // The list holds at least vork.exe and the README, so an empty result can only mean failure.
    if (zip.empty()) return Failure("bundle", "the issue is too large for a zip");
    std::string why;
    if (!WriteNamedFile(out, zip, &why))
        return Failure("bundle", "cannot write " + out.string() + ": " + why);
    std::printf("%s: %s/ with vork.exe (from %s), %zu files of the issue, README.txt and %zu licences\n",
                out.string().c_str(), name.c_str(), exe.string().c_str(), files.size(), licenceFiles.size());
    return 0;
}

// The constant exists for its initialiser: RegisterCommand runs with the other static initialisers
// and hands over RunBundle, which nothing here calls directly.
const bool registered = RegisterCommand(
    {"bundle", "write the Windows zip of an issue: vork.exe, the issue, README and licences", RunBundle});

}  // namespace
