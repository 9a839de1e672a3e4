// Title pictures of the library's issues, read from each issue and shrunk for the picker.
#include <algorithm>
#include <string>

#include "app/issue_picker.h"
#include "app/issue_search.h"
#include "core/config.h"
#include "data/archive.h"
#include "data/data_file.h"
#include "data/vfile.h"
#include "platform/data_dirs.h"
#include "platform/system.h"

ImageData ShrinkPicture(const ImageData& picture, int width, int height) {
    ImageData out;
    if (picture.width <= 0 || picture.height <= 0 || width <= 0 || height <= 0) return out;
    // The tighter side decides and 1.0 caps it: 640x400 into 160x120 gives min(1, 0.25, 0.3) =
    // 0.25, so 160x100.
    const double scale = std::min(
        {1.0, static_cast<double>(width) / picture.width, static_cast<double>(height) / picture.height});
    // Rounded to the nearest pixel, but at least 1: a 1000x2 strip shrunk to 160 wide would
    // otherwise get height 0.
    out.width = std::max(1, static_cast<int>(picture.width * scale + 0.5));
    out.height = std::max(1, static_cast<int>(picture.height * scale + 0.5));
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        // Source rows y0 up to but not including y1 go into this row, and the next row starts
        // where it ends: from 400 rows to 100, row 3 takes 12 to 15. The product is formed in long
        // long so that it cannot overflow int.
        const int y0 = static_cast<int>(static_cast<long long>(y) * picture.height / out.height);
        const int y1 =
            std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * picture.height / out.height));
        for (int x = 0; x < out.width; ++x) {
            const int x0 = static_cast<int>(static_cast<long long>(x) * picture.width / out.width);
            const int x1 =
                std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * picture.width / out.width));
            // Both ranges hold at least one pixel, so n is never zero when the sums are divided by
            // it.
            unsigned long long r = 0, g = 0, b = 0, n = 0;
            for (int sy = y0; sy < y1; ++sy) {
                const uint32_t* row = picture.pixels.data() + static_cast<size_t>(sy) * picture.width;
                for (int sx = x0; sx < x1; ++sx) {
                    r += (row[sx] >> 16) & 0xFF;
                    g += (row[sx] >> 8) & 0xFF;
                    b += row[sx] & 0xFF;
                    ++n;
                }
            }
            out.pixels[static_cast<size_t>(y) * out.width + x] =
                static_cast<uint32_t>(((r / n) << 16) | ((g / n) << 8) | (b / n));
        }
    }
    return out;
}

ImageData IssueThumbnail(const std::string& issuePath) {
    ImageData thumbnail;
    // The current folder belongs to the whole process and the data file is looked for there, so it
    // is noted before the change and restored at the end.
    const std::string back = CurrentFolder();
    std::string zipError;
    const std::string folder = IssueFolderToRead(issuePath, &zipError);
    if (folder.empty() || !ChangeDirectory(folder.c_str())) return thumbnail;
    std::string name, why;
    if (FindDataFile(&name, &why, false) == DATAFILE_USABLE) {
        SetDataFile(name.c_str());
        // The order matters: ReadConfig fills g_config from the data file just set, and only then
        // does titleFile name this issue's picture.
        if (DataFileFound() && ReadConfig() && g_config.titleFile[0]) {
            ImagePtr picture = LoadImage(g_config.titleFile);
            if (picture) thumbnail = ShrinkPicture(*picture, kThumbnailWidth, kThumbnailHeight);
        }
    }
    // Nothing of this issue stays for the one that is read.
    ResetConfigState();
    // The resets run whether or not a picture was found, since the data file may have been set and
    // the config read before a later step failed.
    ResetVFileState();
    ResetArchiveState();
    ChangeDirectory(back.c_str());
    return thumbnail;
}
