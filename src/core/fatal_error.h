// The one fatal-error path of the program.
#pragma once

// Formats "EXCEPTION: '%s'\n" and passes it to ShowErrorAndClose.
void FatalError(const char* text);
// Releases the display, shows the box (caption "Vork error"), stops presentation and
// closes the main window; returns to the caller, which unwinds with failure. Only the
// first fatal error of a run shows its box (g_app.fatalErrorShown).
void ShowErrorAndClose(const char* text);
// Every message box of the reader goes through here. Its texts join names from the issue
// (Windows-1252) with paths from the file system (UTF-8); the box and stderr get UTF-8.
void ShowReaderMessage(const char* caption, const char* text);
