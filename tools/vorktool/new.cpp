// vorktool new DIR [--title TITLE]: a small issue to start from. DIR/src holds every file of
// it, the way vorktool pack takes a folder, and DIR/data/vork.dat is packed from there, so
// that vork --issue DIR reads it and vorktool check DIR finds nothing to say.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "command.h"
#include "data/code_pages.h"
#include "data_tool.h"
#include "new_media.h"

namespace fs = std::filesystem;

namespace {

const char kUsage[] = "vorktool new DIR [--title TITLE]";

// Describes what RunNew writes and the limit it sets on titles, so a change to either has to be
// made here too.
void PrintHelp() {
    std::printf(
        "usage: %s\n\n"
        "Writes a small issue to start from into DIR, which must be new or empty:\n"
        "  DIR/src/        every file of the issue: vork.cfg (each line explained), one topic\n"
        "                  with one article, the reader's fixed pictures, the clock digits,\n"
        "                  the hidden mode's sprites, three sound effects, a short module and\n"
        "                  a 3D outro with its 3VS description\n"
        "  DIR/data/vork.dat  packed from DIR/src (vorktool pack DIR/data/vork.dat DIR/src)\n"
        "Read it with vork --issue DIR; after editing DIR/src, pack it again.\n"
        "  --title TITLE  the issue's name on its pictures and in its menu (default: the\n"
        "                 name of DIR); at most 40 characters of Windows-1252\n",
        kUsage);
}

// Each comment line starts with "#" and a second word: the reader takes a line of a single
// word together with the next one. Their values stay under the reader's 63 characters.
std::string ConfigText(const std::string& title) {
    // The title is cut at 40 bytes at each place it is used, so the longest value built from it,
    // the music title, has 40 + 12 = 52 characters. The file names here have to match the names
    // under which RunNew stores the files, and the clock position has to match kClockX and kClockY
    // in new_media.cpp, where the dark well is drawn for it.
    return "# vork.cfg of '" + title.substr(0, 40) +
           "'\n"
           "# Every line: SECTION KEY VALUE. Lines starting with # are\n"
           "# comments: the reader skips them. man 5 vork.cfg has all keys.\n"
           "# --\n"
           "# The music: a file and a title for each track, 1 to 8.\n"
           "!music file1 tune.mod\n"
           "!music title1 " +
           title.substr(0, 40) +
           " - the theme\n"
           "# Minutes each track plays before the next one fades in.\n"
           "!music duration 3\n"
           "# Sound effects: a new article, a page turned, back to the menu.\n"
           "!sound article article.wav\n"
           "!sound page page.wav\n"
           "!sound back back.wav\n"
           "# Shown on the desktop while the issue loads, for 2 seconds.\n"
           "!splash file splash.jpg\n"
           "!splash pause 2\n"
           "# The title picture, 640 x 480, standing 4 seconds.\n"
           "!titlepic file title.jpg\n"
           "!titlepic pause 4\n"
           "# Seconds every cross-fade takes.\n"
           "!xfade time 0.5\n"
           "# The menu box: colours added to the picture, and its centre.\n"
           "!menu menucolor 0x102030\n"
           "!menu selcolor 0x504020\n"
           "!menu x 320\n"
           "!menu y 210\n"
           "# The clock's top left corner, in the dark well of the strips.\n"
           "!clock x 596\n"
           "!clock y 434\n"
           "# How much the viewer darkens the background under a page.\n"
           "!backdark color 0x181818\n"
           "# The outro: a 3DS scene, its 3VS description, colour behind.\n"
           "!outro 3ds outro.3ds\n"
           "!outro 3vs outro.3vs\n"
           "!outro back 0x000000\n"
           "# Speed in percent, black bars in pixels, trail and noise off.\n"
           "!outro speed 100\n"
           "!outro border 50\n"
           "!outro blur false\n"
           "!outro lowq false\n"
           "# Lines that scroll up over the outro.\n"
           "!outro scroller credits.txt\n"
           "# Space reloads an article in the viewer: handy while writing.\n"
           "!dev space true\n"
           "# PAGE OVERFLOWED over a page whose text does not fit.\n"
           "!aua overflmsg true\n"
           "# --\n"
           "# The table of contents. A topic: topic ID MENU-TEXT;\n"
           "# its articles: ID FILE TITLE~RIGHT-ALIGNED-NOTE.\n"
           "topic start " +
           title.substr(0, 40) +
           "\n"
           "start hello.aua Hello, reader~start here\n";
}

// The title is put between the tags as it stands, already in the article's single-byte encoding.
// The newpage tag near the end gives the sample a second page, so that there is something to turn
// to.
std::string ArticleText(const std::string& title) {
    return "<rem This is an AUA article: words, and tags in angle brackets.>\n"
           "<rem man 5 vork-aua describes every tag.>\n"
           "<font verdana><size 20><color FFB040><b>" +
           title +
           "</b><br>\n"
           "<size 10><color F0E6D2>\n"
           "<br>\n"
           "This issue was made by <b>vorktool new</b>. Everything in it is yours to change:\n"
           "the files are in the folder <i>src</i>, and <b>vorktool pack</b> turns them into\n"
           "<i>data/vork.dat</i>.<br>\n"
           "<br>\n"
           "<aj>Lines are broken between words and justified with the tag aj; a line end in the\n"
           "file is only a blank, and the tag br ends a line. Pictures stand in the text or, with\n"
           "imagexy, at a place of the page, and the text flows around them.<br>\n"
           "<left><br>\n"
           "<imagexy cube.jpg 500 80>"
           "<b>Next steps</b><br>\n"
           "<tab 20>1. Edit <i>src/vork.cfg</i> and this article, <i>src/hello.aua</i>.<br>\n"
           "<tab 20>2. Run <b>vorktool check</b> on the issue folder.<br>\n"
           "<tab 20>3. Pack again, and read it with <b>vork --issue</b>.<br>\n"
           "<br>\n"
           "Links open in the web browser, like <color 80C8FF><ul><link https://example.org/>this "
           "one</link></ul><color F0E6D2>.<br>\n"
           "<newpage>\n"
           "<center><size 14><b>Page two</b><br>\n"
           "<size 10>The tag newpage starts a page. Left and Right turn them.<br>\n";
}

// Stored as credits.txt, the name that the scroller line of ConfigText gives. The title stands on
// a line of its own.
std::string CreditsText(const std::string& title) {
    return title +
           "\n\nmade with vorktool new\n\npictures, sounds, music and scene\ndrawn by Vork's own code\n\n"
           "thanks for reading\n";
}

// Copies byte for byte, without a closing zero and without conversion, so a title already in
// Windows-1252 stays so in the files.
std::vector<unsigned char> Bytes(const std::string& text) {
    return std::vector<unsigned char>(text.begin(), text.end());
}

// Checks the arguments, the folder and the title before anything is written, then builds all
// contents in memory, writes them under src and packs that folder. A failure after writing has
// begun removes nothing, so the folder may no longer be empty for the next attempt.
int RunNew(const std::vector<std::string>& args) {
    std::vector<std::string> plain;
    std::string titleArgument;
    bool titleGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        // Arguments are taken from left to right, so help wins over a mistake that follows it, but
        // not over one that comes before it.
        if (IsHelpOption(args[i])) {
            PrintHelp();
            return 0;
        }
        if (args[i] == "--title") {
            if (i + 1 >= args.size()) return UsageError("new", kUsage, "--title needs a text");
            // Steps over the value, so a title may start with a dash. If the option is repeated,
            // the last title counts.
            titleArgument = args[++i];
            titleGiven = true;
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            return UsageError("new", kUsage, "unknown option '" + args[i] + "'");
        } else {
            // A single dash also lands here, as a folder name, because options need at least two
            // characters.
            plain.push_back(args[i]);
        }
    }
    if (plain.size() != 1) return UsageError("new", kUsage, "give the folder of the new issue");
    const fs::path dir = plain[0];
    std::error_code ec;
    // symlink_status looks at the link itself, so a dangling link counts as existing and is
    // refused, while a link to an empty folder passes. is_empty returns false on an error, so a
    // folder that cannot be read is refused as well.
    if (fs::exists(fs::symlink_status(dir, ec)) && (!fs::is_directory(dir, ec) || !fs::is_empty(dir, ec)))
        return Failure("new", "'" + dir.string() + "' is not empty; name a new folder");

    // Made absolute and normalised first, so that the name comes from the resulting path:
    // old/../mag gives mag.
    if (!titleGiven) titleArgument = fs::absolute(dir, ec).lexically_normal().filename().string();
    // The issue's texts are Windows-1252; the command line is UTF-8.
    std::string title;
    // When the conversion reports failure, the argument is used with its bytes unchanged.
    if (!SingleByteOfUtf8(titleArgument, &title)) title = titleArgument;
    // The title stands inside lines of vork.cfg, where a line break would start a new entry. The
    // cast matters because bytes from 128 up are negative where char is signed, and would count as
    // control characters.
    for (char c : title)
        if (static_cast<unsigned char>(c) < 32)
            return Failure("new", "the title has a control character; give a plain line of text");
    if (title.empty()) title = "My issue";
    // A title that was asked for is refused when too long, but a folder name was never meant as a
    // title and is just cut.
    if (title.size() > 40) {
        if (titleGiven) return Failure("new", "the title is longer than 40 characters");
        title.resize(40);
    }

    // Each entry pairs a name below src with its bytes. The generators write nothing to disk
    // themselves.
    std::vector<NewFile> files = NewIssuePictures(title);
    for (auto& f : NewIssueSounds()) files.push_back(std::move(f));
    for (auto& f : NewIssueScene()) files.push_back(std::move(f));
    files.emplace_back("tune.mod", NewIssueModule(title));
    files.emplace_back("vork.cfg", Bytes(ConfigText(title)));
    files.emplace_back("hello.aua", Bytes(ArticleText(title)));
    files.emplace_back("credits.txt", Bytes(CreditsText(title)));

    // Makes DIR as well when it is new. Folders that already exist are not an error.
    fs::create_directories(dir / "data", ec);
    if (ec) return Failure("new", "cannot make '" + (dir / "data").string() + "': " + ec.message());
    for (const NewFile& f : files) {
        std::string why;
        if (!WriteBelow(dir, fs::path("src") / f.first, f.second, &why))
            return Failure("new", "cannot write " + (dir / "src" / f.first).string() + ": " + why);
    }
    const std::string packed = (dir / "data" / "vork.dat").string();
    // Goes through the command registry, so the first pack is made just as the user's later ones
    // are. A missing pack command returns 2 and is reported here as a failure too.
    if (RunRegisteredCommand("pack", {packed, (dir / "src").string()}) != 0)
        return Failure("new", "packing " + packed + " failed");
    // The arguments follow the order of the placeholders: the preview reads src directly, while
    // the other reading command takes DIR. The temporary strings live until the call ends, so
    // their c_str pointers stay valid.
    std::printf(
        "%s: a new issue, %zu files in src/, packed into data/vork.dat\n"
        "  read it:   vork --issue %s\n"
        "  preview while you edit src/: vork --dev --issue %s\n"
        "  check it:  vorktool check %s\n"
        "  after editing src/: vorktool pack %s %s\n"
        "  the formats: man 5 vork.cfg, man 5 vork-aua\n",
        dir.string().c_str(), files.size(), dir.string().c_str(), (dir / "src").string().c_str(),
        dir.string().c_str(), packed.c_str(), (dir / "src").string().c_str());
    return 0;
}

// The constant exists for its initialiser, which adds the command to the list before main looks it
// up.
const bool registered = RegisterCommand({"new", "write a small issue to start from", RunNew});

}  // namespace
