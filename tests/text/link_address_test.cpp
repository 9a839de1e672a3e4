/*
 * Checks which link targets turn into an address to open and how control characters in a target
 * are shown. A table pairs each target with what LinkAddress must give, and one loop compares
 * them, naming the target that fails. PrintableTarget has a test of its own.
 */
#include "text/link_address.h"

#include <gtest/gtest.h>

namespace {

TEST(LinkAddress, OpensWebAndMailAddressesOnly) {
    // Targets hold Windows-1252 bytes while addresses are percent-encoded UTF-8: byte E9 becomes
    // %C3%A9, and byte 80, the euro sign, becomes %E2%82%AC. Letter case in an accepted target is
    // kept.
    const struct {
        const char* target;
        const char* address;  // empty: refused
    } cases[] = {
        {"http://example.org/a?b=1#c", "http://example.org/a?b=1#c"},
        {"https://example.org", "https://example.org"},
        {"HTTPS://Example.org", "HTTPS://Example.org"},
        {"mailto:editor@example.org", "mailto:editor@example.org"},
        // Without a scheme, a host name is a web address.
        {"www.example.org/issue", "http://www.example.org/issue"},
        {"example.org:8080/x", "http://example.org:8080/x"},
        {"localhost:80", "http://localhost:80"},
        {"caf\xe9.example/\x80", "http://caf%C3%A9.example/%E2%82%AC"},
        // Everything else the desktop's opener would hand to another program.
        {"javascript:alert(1)", ""},
        {"JavaScript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"smb://host/share", ""},
        {"c:\\windows\\system32\\calc.exe", ""},
        {"data:text/html,<script>", ""},
        {"ms-settings:", ""},
        {"/etc/passwd", ""},
        {"\\\\host\\share", ""},
        {"//host/share", ""},
        {"./run.sh", ""},
        {"-option", ""},
        {"http:", ""},
        {"http://a b", ""},
        {"http://a\nb", ""},
        {"http://a\x7f", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.address, LinkAddress(c.target)) << c.target;
    // Null is refused just as the empty target is.
    EXPECT_EQ("", LinkAddress(nullptr));
}

TEST(LinkAddress, MessagesShowControlCharactersAsQuestionMarks) {
    // Only the escape byte 1B is replaced, one mark for one byte; the printable [2J after it
    // stays.
    EXPECT_EQ("smb://a?[2Jb", PrintableTarget("smb://a\x1b[2Jb"));
    EXPECT_EQ("file:x", PrintableTarget("file:x"));
}

}  // namespace
