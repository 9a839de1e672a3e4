/*
 * Finds markup mistakes in an AUA article and words each as a finding tied to a place in the
 * source. One half works on the raw bytes: it walks from tag to tag, splits the inside into
 * fields, remembers which styles are open, and measures pictures by loading them. The other half
 * takes an article already laid out, adds up the widths of each text block and looks its first
 * word up in the source again to name a place. Both halves compare against the same page
 * rectangle, whose width and height are right minus left and bottom minus top.
 */
#include "check_article_lint.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data/image.h"
#include "text/aua.h"
#include "text/aua_place.h"
#include "text/font.h"

namespace {

// The cast to unsigned char matters: article bytes above 127 may be negative as char, and tolower
// is undefined for negative values other than EOF.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Place(const std::string& name, const std::vector<unsigned char>& source, size_t offset) {
    return AuaSourcePlace(name.c_str(), source.data(), static_cast<int>(source.size()),
                          static_cast<int>(offset));
}

// A tag's fields as the loader splits them: name and up to four arguments.
std::vector<std::string> Fields(const std::string& text) {
    // Any byte up to and including the space separates fields, so tabs and line ends do too. Text
    // after the fifth field is dropped, and blank input gives an empty list, which callers must
    // check before reading f[0].
    std::vector<std::string> fields;
    size_t i = 0;
    while (fields.size() < 5) {
        while (i < text.size() && static_cast<unsigned char>(text[i]) <= ' ') ++i;
        if (i >= text.size()) break;
        size_t start = i;
        while (i < text.size() && static_cast<unsigned char>(text[i]) > ' ') ++i;
        fields.push_back(text.substr(start, i - start));
    }
    return fields;
}

// A missing field and one that does not start with a number both give 0. Base 0 lets the prefix
// choose the radix: "0x10" is 16 and "010" is 8.
int Number(const std::vector<std::string>& fields, size_t index) {
    return index < fields.size() ? static_cast<int>(std::strtol(fields[index].c_str(), nullptr, 0)) : 0;
}

// "https:", "mailto:", "ftp:": a scheme, as every address the system can open starts.
bool IsAddress(const std::string& target) {
    // At least two characters must precede the colon, so a drive path such as "C:\a.txt" is no
    // address. The same test rejects a leading colon.
    size_t colon = target.find(':');
    if (colon == std::string::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(target[0])))
        return false;
    for (size_t i = 1; i < colon; ++i) {
        char c = target[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    // Something must follow the scheme: "mailto:" alone is refused.
    return colon + 1 < target.size();
}

std::string Shown(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    // The result is at most 40 characters: 40 stay whole, while 41 become the first 37 and three
    // dots.
    return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

// A style switched on and, until further notice, not off.
struct OpenStyle {
    const char* what;  // what the rest of the article becomes
    const char* tag;
    // Offset of the '<' that switched the style on; npos means it is off.
    size_t at = std::string::npos;
};

// Measures one picture tag against the page. Positioned tags carry x and y in fields 2 and 3,
// counted from the page's corner; the others flow with the text and are tested for size alone. A
// tag without a file name is passed over.
void CheckPicture(const std::string& name, const std::vector<unsigned char>& source, size_t at,
                  const std::vector<std::string>& f, bool positioned, const PageArea& area,
                  CheckFindings* out) {
    if (f.size() < 2) return;
    ImagePtr picture = LoadImage(f[1].c_str());
    if (!picture) return;  // the layout reports it with its own words
    const int w = picture->width, h = picture->height;
    const int pageW = area.right - area.left, pageH = area.bottom - area.top;
    char size[64];
    std::snprintf(size, sizeof size, "%d x %d", w, h);
    const std::string tag = "<" + Lower(f[0]) + " " + f[1] + ">";
    if (!positioned) {
        // The 10 pixels are the margins in both directions. On the default page of 600 x 405, a
        // picture of 590 x 395 passes and one of 591 x 395 is reported.
        if (w + 10 > pageW || h + 10 > pageH)
            out->push_back({Place(name, source, at),
                            tag + ": the picture is " + size + ", with its margins more than the page's " +
                                std::to_string(pageW) + " x " + std::to_string(pageH) +
                                ": the page ends before it"});
        return;
    }
    const int x = Number(f, 2), y = Number(f, 3);
    const std::string placed = "<" + Lower(f[0]) + " " + f[1] + " " + std::to_string(x) + " " +
                               std::to_string(y) + ">: the picture of " + size;
    // A picture that ends exactly on the page's edge passes, since x + w may equal pageW.
    if (x < 0 || y < 0 || x + w > pageW || y + h > pageH) {
        out->push_back({Place(name, source, at),
                        placed + " at " + std::to_string(x) + "," + std::to_string(y) +
                            " does not lie on the page (0,0 to " + std::to_string(pageW) + "," +
                            std::to_string(pageH) + " from its corner at " + std::to_string(area.left) + "," +
                            std::to_string(area.top) + "): it is cut off at the edge of the page"});
    } else if (area.top + y + h > area.stripTop) {
        // The strip is given in screen coordinates, so area.top is added first. By default a
        // picture 80 high at y 300 lies on the page (380 of 405) but reaches 25 + 300 + 80 = 405,
        // past the strip's 400. Being the else branch, this gives a picture at most one finding.
        out->push_back(
            {Place(name, source, at), placed + " reaches down to y " + std::to_string(area.top + y + h) +
                                          " of the screen, under the bottom strip from y " +
                                          std::to_string(area.stripTop) + ", which hides its foot"});
    }
}

}  // namespace

// Findings about single tags come in source order; those about styles left open follow at the end,
// as they are known only once the scan is over.
CheckFindings ArticleSourceLints(const std::string& name, const std::vector<unsigned char>& source,
                                 const PageArea& area) {
    CheckFindings found;
    // The order must match the enum below, whose values index this array.
    OpenStyle styles[] = {{"bold", "<b>"}, {"italic", "<i>"}, {"underlined", "<ul>"}, {"a link", "<link>"}};
    enum { kBold, kItalic, kUnderline, kLink };
    const std::string text(source.begin(), source.end());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '<') continue;
        size_t close = text.find('>', i + 1);
        // 127 bytes between the brackets is the longest tag accepted. The break ends the scan, yet
        // styles opened before it are still reported below.
        if (close == std::string::npos || close - i - 1 >= 128) break;  // the loader reports these
        const std::string inside = text.substr(i + 1, close - i - 1);
        const std::vector<std::string> f = Fields(inside);
        // Empty brackets yield an empty name, which matches none of the tests below.
        const std::string tag = f.empty() ? "" : Lower(f[0]);
        // <char <> is the one tag that holds a "<" by right; a comment may run over lines.
        const size_t inner = inside.find('<');
        const size_t lineEnd = tag == "rem" ? std::string::npos : inside.find('\n');
        const bool charTag = tag == "char";
        // npos is the largest size_t, so std::min picks whichever of the two comes first. For the
        // inside "b text <i", inner is 7: the message shows "b text " as the tag and "<i" as
        // swallowed. The tag is then still handled as "b", and the swallowed one is not seen.
        if (!charTag && (inner != std::string::npos || lineEnd != std::string::npos)) {
            found.push_back(
                {Place(name, source, i),
                 "the tag '<" + Shown(inside.substr(0, std::min(inner, lineEnd))) +
                     "' is not closed where it should be: it runs on to the next '>' and swallows '" +
                     Shown(inside.substr(std::min(inner, lineEnd))) + "' (close it with '>')"});
        }
        // Without an argument, or with one other than "on" in any case, the long forms switch the
        // style off.
        const bool on = f.size() > 1 && Lower(f[1]) == "on";
        // Styles do not nest: opening one twice moves the offset to the later tag, and a single
        // closing tag clears it.
        auto set = [&](int style, bool open) { styles[style].at = open ? i : std::string::npos; };
        if (tag == "b") set(kBold, true);
        if (tag == "/b") set(kBold, false);
        if (tag == "bold") set(kBold, on);
        if (tag == "i") set(kItalic, true);
        if (tag == "/i") set(kItalic, false);
        if (tag == "italic") set(kItalic, on);
        if (tag == "ul") set(kUnderline, true);
        if (tag == "/ul") set(kUnderline, false);
        if (tag == "link") set(kLink, true);
        if (tag == "/link") set(kLink, false);
        if (tag == "link" && f.size() > 1 && !IsAddress(f[1]))
            found.push_back({Place(name, source, i),
                             "the link target '" + f[1] +
                                 "' is not an address (https://..., mailto:...): links open in the web "
                                 "browser, and articles cannot link to each other"});
        if (tag == "size") {
            const int points = Number(f, 1), pageH = area.bottom - area.top;
            // A missing or unreadable size counts as 0 and is reported. With the default height of
            // 405, size 400 just fits and 401 does not.
            if (points <= 0 || points + 5 > pageH)
                found.push_back({Place(name, source, i),
                                 "<size " + (f.size() > 1 ? f[1] : std::string()) +
                                     ">: no line of that size fits the page (a line is the size + 5 pixels "
                                     "high, the page " +
                                     std::to_string(pageH) + ")"});
        }
        if (tag == "image" || tag == "imagetrans") CheckPicture(name, source, i, f, false, area, &found);
        if (tag == "imagexy" || tag == "imagexytrans") CheckPicture(name, source, i, f, true, area, &found);
        // Resuming after the '>' keeps a '<' inside the tag from being taken for the start of
        // another.
        i = close;
    }
    for (const OpenStyle& s : styles) {
        if (s.at == std::string::npos) continue;
        found.push_back({Place(name, source, s.at),
                         std::string(s.tag) + " is never closed: the rest of the article is " + s.what});
    }
    return found;
}

// A '>' outside a tag counts as text and can be found; a '<' cannot, because it opens a tag. After
// a '<' that is not closed, nothing more matches.
int TextByteOffset(const std::vector<unsigned char>& source, unsigned char byte) {
    bool inTag = false;
    for (size_t i = 0; i < source.size(); ++i) {
        if (!inTag && source[i] == '<')
            inTag = true;
        else if (inTag && source[i] == '>')
            inTag = false;
        else if (!inTag && source[i] == byte)
            return static_cast<int>(i);
    }
    return -1;
}

// Treats each text block as one unbreakable run. A page number out of range gives no findings.
CheckFindings WideRuns(const std::string& name, const std::vector<unsigned char>& source, AuaArticle& article,
                       int page, const PageArea& area) {
    CheckFindings found;
    if (page < 0 || page >= article.pageCount) return found;
    const int pageW = area.right - area.left;
    const std::string text(source.begin(), source.end());
    // Moves forward past each match, so a word repeated on the page is looked for after its
    // previous place.
    size_t searchFrom = 0;
    for (const auto& block : article.pages[static_cast<size_t>(page)].blocks) {
        if (block->type != AUA_TEXT || block->atoms.empty()) continue;
        int width = 0;
        std::string words;
        for (const auto& atom : block->atoms) {
            if (atom->type == AUA_IMAGE) {
                // The same 10 pixels of margin as for a picture that flows with the text.
                width += atom->width + 10;
                continue;
            }
            // TextWidth is given no style, so the atom's style has to be applied before measuring.
            // The last one stays applied on return.
            ApplyTextStyle(atom->style);
            width += TextWidth(atom->text);
            words += atom->text;
        }
        const AuaAtom& first = *block->atoms.front();
        const std::string key = first.type == AUA_WORD ? first.text : first.file;
        // An empty key would match at searchFrom itself and name a false place.
        size_t at = key.empty() ? std::string::npos : text.find(key, searchFrom);
        // Done before the width test, so that runs that fit move the search on as well.
        if (at != std::string::npos) searchFrom = at + key.size();
        if (width <= pageW) continue;
        // Without a match the finding carries the article's name alone. A run of pictures has no
        // words, so its first file name is shown instead.
        found.push_back({at == std::string::npos ? name : Place(name, source, at),
                         "'" + Shown(words.empty() ? key : words) + "' is " + std::to_string(width) +
                             " pixels wide, more than the page's " + std::to_string(pageW) +
                             ": no line holds it, so page " + std::to_string(page + 1) +
                             " ends before it and the rest of the page is not shown (break it up, or "
                             "make it smaller)"});
    }
    return found;
}
