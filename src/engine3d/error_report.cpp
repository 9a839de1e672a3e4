/*
 * Keeps the last non-zero error code and a growing text log in file-level variables. ReportErrorf
 * formats into a stack buffer and passes it to ReportError, which records the code before it
 * checks for space, so a full log loses text but not the code.
 */
#include "engine3d/error_report.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

int g_lastErrorCode = 0;
char g_log[kErrorLogSize] = {};
int g_logFill = 0;

// The index is the error code, so the order is fixed.
const char* const kCodeTexts[] = {
    "no error",
    "out of memory",
    "bad memory alignment",
    "general overflow",
    "strange error",
    "file not found",
    "wrong file format",
    "wrong file version",
    "operation not supported",
    "no math. coprocessor found",
    "illegal parameter",
    "unknown error",
    "null pointer",
    "runtime error",
};

// Room kept for the "%i: %s | " prefix and the line break of an entry.
constexpr int kEntryOverhead = 74;

}  // namespace

const char* ErrorCodeText(int code) {
    if (code >= 0 && code < static_cast<int>(sizeof(kCodeTexts) / sizeof(kCodeTexts[0])))
        return kCodeTexts[code];
    return "extended error code";
}

void ReportError(int code, const char* message) {
    if (message == nullptr) message = "";
    if (code != 0) g_lastErrorCode = code;
    size_t length = std::strlen(message);
    // An entry that might not fit is dropped whole: with 900 bytes used, 50 characters are refused
    // (900 + 50 + 74 = 1024), 49 accepted.
    if (static_cast<size_t>(g_logFill) + length + kEntryOverhead >= static_cast<size_t>(kErrorLogSize))
        return;
    int room = kErrorLogSize - g_logFill;
    int written =
        std::snprintf(g_log + g_logFill, room, "%i: %s | %s\r\n", code, ErrorCodeText(code), message);
    if (written < 0) {
        g_log[g_logFill] = '\0';
        return;
    }
    g_logFill += written < room ? written : room - 1;
}

void ReportErrorf(int code, const char* format, ...) {
    char message[kErrorLogSize];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    ReportError(code, message);
}

int GetLastErrorCode() {
    return g_lastErrorCode;
}

// Returns the live buffer; later reports and resets change its text.
const char* GetErrorLog() {
    return g_log;
}

void ResetErrorReport() {
    g_lastErrorCode = 0;
    g_logFill = 0;
    g_log[0] = '\0';
}
