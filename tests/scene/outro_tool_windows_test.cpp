// The Windows build's vorktool has no model importer (assimp): vorktool outro says so
// instead of writing anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "data_fixtures.h"
#include "portable.h"

TEST(OutroTool, TheWindowsBuildReadsNoModels) {
    ScopedWorkDir dir;
    WriteDiskFile("cube.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    int status = vtest::RunProgram(VORKTOOL, "outro cube.obj -o out", "tool.txt", "&1");
    std::ifstream in("tool.txt", std::ios::binary);
    std::string out((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find("built without assimp"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists("out/outro.3ds"));
}
