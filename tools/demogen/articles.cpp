// The written parts of the issue are taken as they are: vork.cfg, the articles, the credits.
#include "demogen.h"

namespace {
// Copies the configuration, the credits and the articles unchanged into one flat files folder,
// each read whole into memory and written back, and ends the program at the first failure.
void Copy(const std::string& from, const std::string& to) {
    Bytes b;
    if (!ReadFile(from, b)) Fail("cannot read %s", from.c_str());
    if (!WriteFile(to, b)) Fail("cannot write %s", to.c_str());
}
}  // namespace

void CopyArticles(const OutputDirs& dirs) {
    Copy(dirs.source + "/vork.cfg", dirs.files + "/vork.cfg");
    Copy(dirs.source + "/credits.txt", dirs.files + "/credits.txt");
    std::string folder = dirs.source + "/articles";
    for (const auto& n : FolderEntries(folder))
        if (n[0] != '.') Copy(folder + "/" + n, dirs.files + "/" + n);
}
