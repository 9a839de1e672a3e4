/*
 * Turns page content into plain UTF-8 text, from either an AUA page's blocks or one screen's grid
 * of cells. Both ways convert the stored bytes one at a time, end lines with "\n" and trim the
 * end, so a result has no trailing blank or newline. No state is kept between calls.
 */
#include "text/page_words.h"

#include "data/code_pages.h"

namespace {

// Issue text is single bytes, Windows-1252.
void AppendIssueText(std::string* out, const char* text) {
    for (const char* p = text; *p; ++p) AppendUtf8(out, CodePointOfByte(static_cast<unsigned char>(*p)));
}

// Breaks in a row count once, and a break before the first word adds nothing.
void EndLine(std::string* out) {
    while (!out->empty() && out->back() == ' ') out->pop_back();
    if (!out->empty() && out->back() != '\n') *out += '\n';
}

void TrimEnd(std::string* out) {
    while (!out->empty() && (out->back() == ' ' || out->back() == '\n')) out->pop_back();
}

}  // namespace

std::string AuaPageWords(const AuaPage& page) {
    std::string out;
    for (const auto& block : page.blocks) {
        if (block->type == AUA_FORMAT && block->kind == AUA_BR) {
            EndLine(&out);
            continue;
        }
        if (block->type != AUA_TEXT) continue;
        // A block is one word of the page, however many styles its atoms give it.
        bool started = false;
        for (const auto& atom : block->atoms) {
            if (atom->type != AUA_WORD || !atom->text[0]) continue;
            // The blank goes in only before a block's first non-empty word, so atoms "bo" and "ld"
            // of one block join as "bold".
            if (!started && !out.empty() && out.back() != '\n') out += ' ';
            started = true;
            AppendIssueText(&out, atom->text);
        }
    }
    TrimEnd(&out);
    return out;
}

std::string TextScreenWords(const TextScreen& screen, int index) {
    std::string out;
    if (index < 0 || index >= screen.screenCount) return out;
    const size_t first = static_cast<size_t>(index) * screen.columns * screen.rows;
    if (first + static_cast<size_t>(screen.columns) * screen.rows > screen.cells.size()) return out;
    bool emptyRow = false;
    for (int row = 0; row < screen.rows; ++row) {
        std::string line;
        for (int column = 0; column < screen.columns; ++column) {
            unsigned char c =
                screen.cells[first + static_cast<size_t>(row) * screen.columns + column].character;
            if (c == 0 || c == ' ')
                line += ' ';
            else
                AppendUtf8(&line, CodePointOfScreenByte(c));
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        // Row "a", two empty rows and row "b" give "a\n\nb"; empty rows at the top add nothing.
        if (line.empty()) {
            if (!out.empty() && !emptyRow) out += '\n';
            emptyRow = true;
            continue;
        }
        emptyRow = false;
        out += line + '\n';
    }
    TrimEnd(&out);
    return out;
}
