// icongen: writes the program's icon as PNG pictures in the layout of an icon theme,
// OUT_DIR/NxN/apps/vork.png for each size N given.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "display/app_icon.h"
#include "text/png_writer.h"

// Takes the sizes one at a time: makes the folder, draws the icon at that size, encodes it as PNG
// in memory and writes it out. The first bad size or failed picture ends the run, so pictures of
// earlier sizes stay on disk. Exit code 2 means bad usage, 1 a picture that could not be made.
int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: icongen OUT_DIR SIZE...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        int size = std::atoi(argv[i]);
        // atoi gives 0 for text that is no number, which the lower bound refuses.
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "icongen: '%s' is not a size from 1 to 1024\n", argv[i]);
            return 2;
        }
        std::string n = std::to_string(size);
        std::filesystem::path folder = std::filesystem::path(argv[1]) / (n + "x" + n) / "apps";
        std::error_code error;
        // A failure here shows up below, where the file then cannot be opened.
        std::filesystem::create_directories(folder, error);
        std::filesystem::path file = folder / "vork.png";
        std::vector<unsigned char> bytes;
        bool ok = EncodePNG(DrawAppIcon(size).data(), size, size, &bytes, 1) != 0;
        if (ok) {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
            ok = static_cast<bool>(out.flush());
        }
        if (!ok) {
            std::fprintf(stderr, "icongen: cannot write %s\n", file.string().c_str());
            return 1;
        }
    }
    return 0;
}
