// The engine-wide error report: the last error code and a 1024-byte text log.
#pragma once

constexpr int kErrorLogSize = 1024;

// Sets the last error code (unless code is 0) and appends "%i: %s | message\r\n" when it fits.
void ReportError(int code, const char* message);
// ReportError with a message formatted from one of the engine's own formats.
#if defined(__GNUC__)
void ReportErrorf(int code, const char* format, ...) __attribute__((format(printf, 2, 3)));
#else
void ReportErrorf(int code, const char* format, ...);
#endif

int GetLastErrorCode();
// The zero-terminated log text.
const char* GetErrorLog();
// The fixed text of a code ("extended error code" for unknown codes).
const char* ErrorCodeText(int code);

// Empties the log and the last error code.
void ResetErrorReport();
