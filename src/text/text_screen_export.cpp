/*
 * Turns the cells of all screens into UTF-8 rows and saves them as one file. The text is complete
 * in memory before the atomic write starts.
 */
#include "text/text_screen_export.h"

#include "data/code_pages.h"
#include "data/file_names.h"
#include "platform/atomic_file.h"

std::string TextScreensAsUtf8(const TextScreen& screens) {
    std::string out;
    const int columns = screens.columns, rows = screens.rows;
    const size_t cellsPerScreen = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    for (int s = 0; s < screens.screenCount; ++s) {
        // The row before already ended with "\n", so this one makes the blank line.
        if (s > 0) out += '\n';
        for (int r = 0; r < rows; ++r) {
            const size_t rowStart =
                cellsPerScreen * static_cast<size_t>(s) + static_cast<size_t>(r * columns);
            // If the cells run short, the text ends with the last whole row instead of reading
            // past the vector.
            if (rowStart + static_cast<size_t>(columns) > screens.cells.size()) return out;
            int end = columns;
            // A blank or an empty cell at the row's end is nothing to read.
            while (end > 0 && (screens.cells[rowStart + static_cast<size_t>(end - 1)].character == ' ' ||
                               screens.cells[rowStart + static_cast<size_t>(end - 1)].character == 0))
                --end;
            for (int c = 0; c < end; ++c) {
                const unsigned char byte = screens.cells[rowStart + static_cast<size_t>(c)].character;
                // A zero byte inside a row becomes a blank, so the columns after it keep their
                // place.
                AppendUtf8(&out, byte == 0 ? 0x20 : CodePointOfScreenByte(byte));
            }
            out += '\n';
        }
    }
    return out;
}

int ExportTextScreensAsText(const char* outputName, const TextScreen& screens) {
    std::string disk;
    // The cleanup and the write both use the path found here, not outputName.
    if (!FindWritePath(outputName, &disk)) return 0;
    const std::string text = TextScreensAsUtf8(screens);
    RemoveStaleTemporaries(disk.c_str());
    return WriteFileAtomically(disk.c_str(), text.data(), text.size(), 0666) ? 1 : 0;
}
