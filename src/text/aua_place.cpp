/*
 * Converts byte offsets in article source to places a person can look up, and finds an offset for
 * a message by searching the source for the name it quotes.
 */
#include "text/aua_place.h"

void SourceLineColumn(const unsigned char* source, int size, int offset, int* line, int* column) {
    *line = 1;
    *column = 1;
    for (int i = 0; i < offset && i < size; i++) {
        if (source[i] == '\n') {
            ++*line;
            *column = 1;
        } else {
            ++*column;
        }
    }
}

std::string AuaSourcePlace(const char* name, const unsigned char* source, int size, int offset) {
    if (offset < 0) return name;
    int line = 0, column = 0;
    SourceLineColumn(source, size, offset, &line, &column);
    return std::string(name) + ":" + std::to_string(line) + ":" + std::to_string(column);
}

std::string AuaMessagePlace(const char* name, const unsigned char* source, int size,
                            const std::string& message, const std::string& fallback) {
    // The first quoted name; a message may quote the article's own name after it.
    size_t open = message.find('\''), close = open == std::string::npos ? open : message.find('\'', open + 1);
    if (open == std::string::npos || close == std::string::npos || close <= open + 1) return fallback;
    const std::string quoted = message.substr(open + 1, close - open - 1);
    const std::string text(reinterpret_cast<const char*>(source), static_cast<size_t>(size > 0 ? size : 0));
    for (size_t at = text.find(quoted); at != std::string::npos; at = text.find(quoted, at + 1)) {
        size_t tag = text.rfind('<', at);
        // A ">" between the "<" and the match means the name stands in plain text, so the search
        // goes on; a tag that is never closed still counts.
        if (tag == std::string::npos || text.find('>', tag) < at) continue;
        return AuaSourcePlace(name, source, size, static_cast<int>(tag));
    }
    return fallback;
}
