/*
 * Turns article text with tags in angle brackets into pages of blocks and atoms. LoadAUA reads a
 * file whole and hands it to ParseAUA, which prepares the text, opens the first page and runs a
 * Parser over it. The Parser goes through the source once: whitespace ends the open text block, a
 * word becomes an atom, and a tag changes the current state or adds to the page. Style, link and
 * alignment carry over from page to page until a tag changes them. A markup error stops the run,
 * empties the article and leaves the offending item's position in errorOffset.
 */
#include "text/aua.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "data/file_names.h"
#include "data/text_encoding.h"
#include "data/vfile.h"

namespace {

// Longest text allowed between the brackets; since Run refuses more, Tag::name can hold any tag
// name whole.
const int kMaxTagText = 127;
// Said with the errors that a "<" meant as text causes.
const char kLessThanHint[] = " (write <char <> for a less-than sign)";
const int kMaxArgument = 63;

// "%i" semantics: decimal, 0x hexadecimal or leading-zero octal; anything else is 0.
int ParseNumber(const char* text) {
    if (!*text) return 0;
    errno = 0;
    char* end = nullptr;
    // Base 0 reads "0x1F" as 31 and "010" as 8. Parsing stops at the first character that does not
    // fit, so "12px" gives 12.
    long long v = std::strtoll(text, &end, 0);
    if (end == text) return 0;
    // strtoll itself stops at the long long limits, so even a longer row of digits ends up at
    // INT_MAX or INT_MIN here.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Limits that keep every line height, glyph raster and page position far from overflow.
const int kMaxSize = 1000;
// Furthest an imagexy picture may be placed from the origin, in either direction.
const int kMaxOffset = 32767;

int ClampTo(int v, int low, int high) {
    return v < low ? low : (v > high ? high : v);
}

int Clamp255(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

struct Tag {
    char name[kMaxTagText + 1] = {};
    char args[4][kMaxArgument + 1] = {};
    int argCount = 0;
    int numbers[4] = {};
};

// Splits at bytes up to 32 into a name and at most four arguments; the rest is ignored. "color 255
// 128 0" gives the name "color", argCount 3 and the numbers 255, 128, 0, 0.
Tag SplitTag(const unsigned char* text, int length) {
    Tag tag;
    int field = 0;
    int i = 0;
    while (field < 5) {
        while (i < length && text[i] <= 32) i++;
        if (i >= length) break;
        int start = i;
        while (i < length && text[i] > 32) i++;
        int n = i - start;
        char* dst = field == 0 ? tag.name : tag.args[field - 1];
        int cap = field == 0 ? kMaxTagText : kMaxArgument;
        // A longer argument is cut to 63 characters, not refused, which also limits link targets
        // and image names.
        if (n > cap) n = cap;
        std::memcpy(dst, text + start, static_cast<size_t>(n));
        dst[n] = 0;
        field++;
    }
    // The name counts as a field too; an empty tag has no field and must not give -1.
    tag.argCount = field > 0 ? field - 1 : 0;
    // Missing arguments are empty strings and become 0, so HandleTag may read the numbers without
    // checking argCount.
    for (int a = 0; a < 4; a++) tag.numbers[a] = ParseNumber(tag.args[a]);
    return tag;
}

// State of one pass over the source. While openBlock is null, the next atom starts a new text
// block, which takes over the tab stops gathered in pendingTabs.
struct Parser {
    AuaArticle* article = nullptr;
    const unsigned char* src = nullptr;
    int size = 0;
    int pos = 0;
    int itemStart = 0;  // where the word or tag being handled begins

    TextStyle style;
    bool linkOn = false;
    AuaLink link;
    int pendingTabs[kAuaMaxTabs] = {};
    int pendingCount = 0;
    // Not owned here: the page's unique_ptr keeps the block alive, and its address stays the same
    // when the block list grows.
    AuaBlock* openBlock = nullptr;
    int alignment = 0;

    int errorOffset = -1;

    // Reports the start of the current item, because pos may already be past it. The false result
    // lets callers return the call directly.
    bool Fail(const char* message) {
        errorOffset = itemStart;
        AuaException(message);
        return false;
    }

    // Needs at least one page, which ParseAUA adds before Run. A newpage tag can move the pages,
    // so the reference must not be kept across it.
    AuaPage& Page() { return article->pages.back(); }

    bool AppendBlock(std::unique_ptr<AuaBlock> block, AuaBlock** out = nullptr) {
        if (static_cast<int>(Page().blocks.size()) >= kAuaMaxBlocks) return Fail("too many blocks on page");
        // Taken before the move, after which block is null. When the page is full, out stays
        // untouched and openBlock remains null.
        if (out) *out = block.get();
        Page().blocks.push_back(std::move(block));
        return true;
    }

    // Each atom gets its own copy, since the next link tag overwrites the parser's link.
    std::unique_ptr<AuaLink> LinkCopy() const { return linkOn ? std::make_unique<AuaLink>(link) : nullptr; }

    bool AddAtom(std::unique_ptr<AuaAtom> atom) {
        if (!openBlock) {
            auto block = std::make_unique<AuaBlock>();
            block->type = AUA_TEXT;
            for (int t = 0; t < pendingCount; t++) block->tabs[t] = pendingTabs[t];
            // A 0 ends the list. AddTabStop allows up to kAuaMaxTabs stops, so the array needs one
            // slot more than that.
            block->tabs[pendingCount] = 0;
            pendingCount = 0;
            if (!AppendBlock(std::move(block), &openBlock)) return false;
        }
        if (static_cast<int>(openBlock->atoms.size()) >= kAuaMaxAtoms)
            return Fail("too many elements in block");
        atom->link = LinkCopy();
        openBlock->atoms.push_back(std::move(atom));
        return true;
    }

    bool AddWord(const char* text, int length) {
        auto atom = std::make_unique<AuaAtom>();
        atom->type = AUA_WORD;
        atom->style = style;
        if (length > 255) length = 255;  // a longer word is cut to its field
        std::memcpy(atom->text, text, static_cast<size_t>(length));
        atom->text[length] = 0;
        return AddAtom(std::move(atom));
    }

    // Stores just the name and the flag; the file is not opened here, so a wrong name does not
    // fail the parse.
    std::unique_ptr<AuaAtom> ImageAtom(const char* file, int transparent) {
        auto atom = std::make_unique<AuaAtom>();
        atom->type = AUA_IMAGE;
        std::snprintf(atom->file, sizeof atom->file, "%s", file);
        atom->transparent = transparent;
        return atom;
    }

    // Ends the open text block, so later atoms start a new one. Breaks and alignment tags drop tab
    // stops that no text has used; tab tags keep them, so "<tab 100><tab 200>" before a word gives
    // that block the stops 100, 200, 0.
    bool AddFormat(int kind, int value, bool dropTabs) {
        openBlock = nullptr;
        auto block = std::make_unique<AuaBlock>();
        block->type = AUA_FORMAT;
        block->kind = kind;
        block->value = value;
        if (dropTabs) pendingCount = 0;
        return AppendBlock(std::move(block));
    }

    bool AddTabStop(int stop) {
        if (pendingCount >= kAuaMaxTabs) return Fail("Too many tabs before textblock!");
        pendingTabs[pendingCount++] = stop;
        return true;
    }

    // Tags begin with their name (or "/name"); anything else after "<" was meant as text.
    static bool LooksLikeTag(const unsigned char* text, int length) {
        return length > 0 && (std::isalpha(text[0]) || text[0] == '/');
    }

    // Carries out one tag, its name matched without regard to case. text is what stands between
    // the brackets and closeAt the index of the closing one in src; pos is already behind it.
    bool HandleTag(const unsigned char* text, int length, int closeAt) {
        Tag tag = SplitTag(text, length);
        const char* n = tag.name;
        const int* N = tag.numbers;
        const char* A1 = tag.args[0];

        if (NameEqualNoCase(n, "char")) {
            char c[2] = {' ', 0};
            // Works on the raw text, as SplitTag would lose a space given as the character. "<char
            // <>" has six characters with "<" as the last. "<char >>" is closed by its first ">",
            // leaving the five of "char ", and the next source byte is the wanted one. Any other
            // form gives a space.
            if (length == 6 && text[4] == ' ' && text[5] != 0) {
                c[0] = static_cast<char>(text[5]);
            } else if (length == 5 && text[4] == ' ' && closeAt + 1 < size && src[closeAt + 1] == '>') {
                c[0] = '>';
                pos++;  // the second closing bracket belongs to the tag
            }
            return AddWord(c, 1);
        }
        if (NameEqualNoCase(n, "font")) {
            std::snprintf(style.name, sizeof style.name, "%s", A1);
        } else if (NameEqualNoCase(n, "color")) {
            // Two or more arguments are separate numbers, with a missing blue as 0. A single one
            // is read as hexadecimal: FF8000 gives 255, 128, 0.
            if (tag.argCount >= 2) {
                style.red = Clamp255(N[0]);
                style.green = Clamp255(N[1]);
                style.blue = Clamp255(N[2]);
            } else {
                unsigned long v = std::strtoul(A1, nullptr, 16);
                style.red = static_cast<int>((v >> 16) & 0xFF);
                style.green = static_cast<int>((v >> 8) & 0xFF);
                style.blue = static_cast<int>(v & 0xFF);
            }
        } else if (NameEqualNoCase(n, "bold")) {
            style.bold = NameEqualNoCase(A1, "on") ? 1 : 0;
        } else if (NameEqualNoCase(n, "italic")) {
            style.italic = NameEqualNoCase(A1, "on") ? 1 : 0;
        } else if (NameEqualNoCase(n, "b")) {
            style.bold = 1;
        } else if (NameEqualNoCase(n, "/b")) {
            style.bold = 0;
        } else if (NameEqualNoCase(n, "i")) {
            style.italic = 1;
        } else if (NameEqualNoCase(n, "/i")) {
            style.italic = 0;
        } else if (NameEqualNoCase(n, "ul")) {
            style.underline = 1;
        } else if (NameEqualNoCase(n, "/ul")) {
            style.underline = 0;
        } else if (NameEqualNoCase(n, "size")) {
            style.size = ClampTo(N[0], 0, kMaxSize);
        } else if (NameEqualNoCase(n, "br")) {
            // The value comes from the text size in force at the tag: size 12 gives 17.
            return AddFormat(AUA_BR, style.size + 5, true);
        } else if (NameEqualNoCase(n, "left")) {
            // Also remembered in the parser, because a later page needs it as its starting
            // alignment.
            alignment = 0;
            return AddFormat(AUA_LEFT, 0, true);
        } else if (NameEqualNoCase(n, "right")) {
            alignment = 1;
            return AddFormat(AUA_RIGHT, 0, true);
        } else if (NameEqualNoCase(n, "center")) {
            alignment = 2;
            return AddFormat(AUA_CENTER, 0, true);
        } else if (NameEqualNoCase(n, "aj")) {
            alignment = 3;
            return AddFormat(AUA_JUSTIFY, 0, true);
        } else if (NameEqualNoCase(n, "tab")) {
            return AddFormat(AUA_TAB, N[0], false) && AddTabStop(N[0]);
        } else if (NameEqualNoCase(n, "ctab")) {
            if (!AddFormat(AUA_CTAB, N[0], false)) return false;
            int errors = TextErrorCount();
            ApplyTextStyle(style);
            // The stop is a count of "X" widths in the current style, so the style has to be
            // applied before measuring: 10 with an 8 wide "X" gives 80. The product is formed in
            // long long, as it could overflow an int.
            long long stop = static_cast<long long>(N[0]) * TextWidth("X");
            // A changed count means that applying the style or measuring failed. Only the offset
            // is set, as Fail would add a message of its own.
            if (TextErrorCount() != errors) {
                errorOffset = itemStart;
                return false;
            }
            if (stop > INT_MAX) stop = INT_MAX;
            if (stop < INT_MIN) stop = INT_MIN;
            return AddTabStop(static_cast<int>(stop));
        } else if (NameEqualNoCase(n, "image") || NameEqualNoCase(n, "imagetrans")) {
            return AddAtom(ImageAtom(A1, NameEqualNoCase(n, "imagetrans") ? 1 : 0));
        } else if (NameEqualNoCase(n, "imagexy") || NameEqualNoCase(n, "imagexytrans")) {
            // Positioned images belong to the page and not to a block, so they have their own
            // limit and leave the open text block open.
            if (static_cast<int>(Page().positioned.size()) >= kAuaMaxPositioned)
                return Fail("too many imagexy in page!");
            auto atom = ImageAtom(A1, NameEqualNoCase(n, "imagexytrans") ? 1 : 0);
            atom->x = ClampTo(N[1], -kMaxOffset, kMaxOffset);
            atom->y = ClampTo(N[2], -kMaxOffset, kMaxOffset);
            atom->link = LinkCopy();
            Page().positioned.push_back(std::move(atom));
        } else if (NameEqualNoCase(n, "link")) {
            linkOn = true;
            link = AuaLink{};
            std::snprintf(link.target, sizeof link.target, "%s", A1);
        } else if (NameEqualNoCase(n, "/link")) {
            linkOn = false;
        } else if (NameEqualNoCase(n, "rem")) {
        } else if (NameEqualNoCase(n, "newpage")) {
            // Without this, following words would still be added to a block of the previous page.
            // Unused tab stops do not cross over either.
            openBlock = nullptr;
            pendingCount = 0;
            if (article->pageCount >= kAuaMaxPages) return Fail("too many pages in article");
            article->pages.emplace_back();
            article->pages.back().startAlignment = alignment;
            article->pageCount++;
        } else {
            char message[256];
            std::snprintf(message, sizeof message, "unknown tag '%s'!%s", n,
                          LooksLikeTag(text, length) ? "" : kLessThanHint);
            return Fail(message);
        }
        return true;
    }

    bool Run() {
        while (pos < size) {
            unsigned char c = src[pos];
            itemStart = pos;
            if (c <= 32) {
                while (pos < size && src[pos] <= 32) pos++;
                // A text block is thus a run without spaces, even across style changes: "a<b>b</b>
                // c" gives one block with the atoms a and b and another with c.
                openBlock = nullptr;
                // Inside a link the gap becomes a block with the link's data, one for a whole run
                // of whitespace.
                if (linkOn) {
                    auto block = std::make_unique<AuaBlock>();
                    block->type = AUA_LINKSPACE;
                    block->link = std::make_unique<AuaLink>(link);
                    if (!AppendBlock(std::move(block))) return false;
                }
            } else if (c == '<') {
                const void* found = std::memchr(src + pos + 1, '>', static_cast<size_t>(size - pos - 1));
                if (!found) return Fail((std::string("Tag not closed") + kLessThanHint).c_str());
                int close = static_cast<int>(static_cast<const unsigned char*>(found) - src);
                int length = close - pos - 1;
                if (length > kMaxTagText)
                    return Fail((std::string("Tag not closed or tag too long") + kLessThanHint).c_str());
                const unsigned char* text = src + pos + 1;
                // Moved on before the call, because the char tag may step over one more bracket.
                pos = close + 1;
                if (!HandleTag(text, length, close)) return false;
            } else {
                int start = pos;
                while (pos < size && src[pos] > 32 && src[pos] != '<') pos++;
                if (!AddWord(reinterpret_cast<const char*>(src + start), pos - start)) return false;
            }
        }
        return true;
    }
};

// Leaves errorOffset alone, so freeing an article after a failure keeps the position.
// shrink_to_fit is there because clear keeps the vector's capacity.
void ClearArticle(AuaArticle* article) {
    article->name[0] = 0;
    article->source.clear();
    article->source.shrink_to_fit();
    article->size = 0;
    article->pageCount = 0;
    article->pages.clear();
    article->left = article->top = article->right = article->bottom = 0;
}

}  // namespace

// Returns 1 with the article filled, or 0. After a failure errorOffset is the position of the
// error, or -1 when there is none, as with bad arguments or too little memory. bytes must not
// point into article->source, which is emptied before the copy.
int ParseAUA(const char* name, const unsigned char* bytes, int size, AuaArticle* article) {
    if (!article) return 0;
    article->errorOffset = -1;
    if (size < 0 || (size > 0 && !bytes)) return 0;
    try {
        ClearArticle(article);
        std::snprintf(article->name, sizeof article->name, "%s", name ? name : "");
        int width = 0, height = 0;
        // The article's area is the whole current text target, so the target has to be set before
        // parsing.
        GetTextTarget(nullptr, &width, &height);
        article->right = width;
        article->bottom = height;
        article->source.assign(bytes, bytes + size);
        if (!ReaderTextOf(&article->source)) {
            AuaException(("file '" + std::string(article->name) + "' " + kUtf16Refusal).c_str());
            FreeAUA(article);
            article->errorOffset = 0;
            return 0;
        }
        // Read again because ReaderTextOf works on the vector itself; the parser's pointer is also
        // taken only after it. Error offsets therefore count in article->source, not in the
        // caller's bytes.
        size = static_cast<int>(article->source.size());
        article->size = size;
        article->pages.emplace_back();
        article->pageCount = 1;

        Parser parser;
        parser.article = article;
        parser.src = article->source.data();
        parser.size = size;
        if (!parser.Run()) {
            FreeAUA(article);
            article->errorOffset = parser.errorOffset;
            return 0;
        }
    } catch (const std::bad_alloc&) {
        FreeAUA(article);
        AuaException("mem error in LoadAUA");
        return 0;
    }
    return 1;
}

// When the file cannot be opened or read into memory, the article keeps its old contents and only
// errorOffset is reset; replacing them is left to ParseAUA.
int LoadAUA(const char* fileName, AuaArticle* article) {
    if (article) article->errorOffset = -1;
    VFile* file = VOpen(fileName, "rb");
    if (!file) return 0;
    std::vector<unsigned char> bytes;
    bool ok = true;
    try {
        unsigned char chunk[4096];
        int n;
        while ((n = VRead(chunk, 1, sizeof chunk, file)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    // Reached after a failed allocation too, since the exception is caught above.
    VClose(file);
    if (!ok || bytes.size() > static_cast<size_t>(INT_MAX)) return 0;
    return ParseAUA(fileName, bytes.data(), static_cast<int>(bytes.size()), article);
}

void FreeAUA(AuaArticle* article) {
    if (article) ClearArticle(article);
}
