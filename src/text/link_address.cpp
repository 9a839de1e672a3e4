#include "text/link_address.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "data/code_pages.h"

namespace {

const char* const kOpenedSchemes[] = {"http", "https", "mailto"};

bool SchemeCharacter(unsigned char c) {
    return std::isalnum(c) || c == '+' || c == '-' || c == '.';
}

// The length of the scheme before a ":" at the start of target, 0 when there is none.
// "host:8080" counts as no scheme: what follows its colon is a port.
size_t SchemeLength(const char* target) {
    const unsigned char* t = reinterpret_cast<const unsigned char*>(target);
    if (!(t[0] < 128 && std::isalpha(t[0]))) return 0;
    size_t n = 1;
    while (t[n] < 128 && SchemeCharacter(t[n])) n++;
    if (t[n] != ':') return 0;
    size_t digits = n + 1;
    while (t[digits] >= '0' && t[digits] <= '9') digits++;
    const bool port = digits > n + 1 && (t[digits] == 0 || std::strchr("/?#", t[digits]));
    return port ? 0 : n;
}

bool SchemeIs(const char* target, size_t length, const char* scheme) {
    if (std::strlen(scheme) != length) return false;
    for (size_t i = 0; i < length; i++)
        if (std::tolower(static_cast<unsigned char>(target[i])) != scheme[i]) return false;
    return true;
}

}  // namespace

std::string LinkAddress(const char* target) {
    if (!target || !target[0]) return {};
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(target); *c; c++)
        if (*c <= ' ' || *c == 127) return {};
    std::string address;
    if (size_t scheme = SchemeLength(target)) {
        bool opened = false;
        for (const char* s : kOpenedSchemes) opened = opened || SchemeIs(target, scheme, s);
        if (!opened || !target[scheme + 1]) return {};
    } else {
        // Only a host name can stand without a scheme; a path would open a local file.
        const unsigned char first = static_cast<unsigned char>(target[0]);
        if (!(first < 128 && std::isalnum(first))) return {};
        address = "http://";
    }
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(target); *c; c++) {
        if (*c < 128) {
            address.push_back(static_cast<char>(*c));
        } else {
            // Issue text is Windows-1252; addresses carry UTF-8, escaped.
            std::string utf8;
            AppendUtf8(&utf8, CodePointOfByte(*c));
            for (unsigned char byte : utf8) {
                char escaped[4];
                std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
                address += escaped;
            }
        }
    }
    return address;
}

std::string PrintableTarget(const char* target) {
    std::string text = target ? target : "";
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return text;
}
