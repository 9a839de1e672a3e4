// Where font files are found on disk: loose files named by the issue (any letter case,
// either slash) and the system's fonts.
#pragma once

// Resolves a relative or absolute path whose parts may differ in letter case from the
// disk and may use '\' as separator. 1 and the real path when a regular file exists.
int FindFontFile(const char* name, char* path, int pathSize);

// The system's face for a font file name such as "verdanab.ttf". On Windows this is the
// fonts folder under the Windows directory. Elsewhere the families issues name have fixed
// free faces of the same widths (standard_faces.txt; an installed Windows face of the
// family wins on Linux), which the browser page carries too; other names get fontconfig's
// choice, or in the browser the one fontconfig made when the page was built. 1 and the
// path of a readable file, else 0.
int FindSystemFontFile(const char* fileName, char* path, int pathSize);
