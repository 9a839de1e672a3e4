/*
 * Exercises the texture table of pd3Dsoftware, first through the device's own Direct calls and
 * then through pdTextureManager objects, which add names and ownership on top. Handles are indices
 * into one table shared by all managers of a device; slot 0 holds a fallback texture, so 0 also
 * serves as the failure result. Errors are checked by searching the log, which gathers messages
 * until it is reset, so a test looks for texts that its earlier steps cannot have produced. The
 * last test deletes the device before its manager.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine3d/pd3d.h"
#include "engine3d_test_util.h"

namespace {

class Textures : public ::testing::Test {
  protected:
    // Runs after the members are built, so messages from creating the device are dropped as well.
    void SetUp() override { ResetErrorReport(); }
    pd3Dsoftware device{0, 640, 480};
    // Textures point into this buffer without copying it. Being declared after device, it is
    // destroyed first, so the device must not touch texture pixels while it shuts down.
    std::vector<uint32_t> pixels = std::vector<uint32_t>(2048 * 2, 0x00ABCDEF);
};

struct SizeCase {
    int width, height;
    const char* refused;  // null: accepted
};

class TextureSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(TextureSizes, PowersOfTwoFrom2To1024) {
    const SizeCase& c = GetParam();
    ResetErrorReport();
    pd3Dsoftware device(0, 640, 480);
    std::vector<uint32_t> pixels(4096, 0);
    int handle = device.DirectNewTexture("t", pixels.data(), c.width, c.height);
    if (c.refused == nullptr) {
        EXPECT_EQ(handle, 1);
        EXPECT_EQ(GetLastErrorCode(), 0);
    } else {
        EXPECT_EQ(handle, 0);
        EXPECT_EQ(GetLastErrorCode(), 10);
        EXPECT_NE(ErrorLog().find(std::string("10: illegal parameter | ") + c.refused), std::string::npos)
            << ErrorLog();
    }
}

// Two separate checks are told apart by their text: 48 lies in the range but is not a power of
// two, while 1 and 2048 are powers of two outside 2 to 1024.
INSTANTIATE_TEST_SUITE_P(
    Sizes, TextureSizes,
    ::testing::Values(SizeCase{64, 32, nullptr}, SizeCase{2, 1024, nullptr},
                      SizeCase{48, 32, "illegal texture width/height in pd3D::NewTexture"},
                      SizeCase{1, 64, "illegal texture width/height in pd3D::DirectNewTexture"},
                      SizeCase{2048, 2, "illegal texture width/height in pd3D::DirectNewTexture"}));

TEST_F(Textures, NameLengthAndNullBuffer) {
    // With its terminating zero the longest accepted name takes 32 bytes. It is read back whole
    // below, so it was not cut short.
    std::string name31(31, 'n'), name32(32, 'n');
    int h = device.DirectNewTexture(name31.c_str(), pixels.data(), 4, 4);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(std::string(device.textures[h].name), name31);
    EXPECT_EQ(device.DirectNewTexture(name32.c_str(), pixels.data(), 4, 4), 0);
    EXPECT_EQ(GetLastErrorCode(), 3);
    EXPECT_NE(ErrorLog().find("texture name too long in pd3D::DirectNewTexture"), std::string::npos);
    EXPECT_EQ(device.DirectNewTexture("x", nullptr, 4, 4), 0);
    EXPECT_NE(ErrorLog().find("12: null pointer | buffer null in pd3D::DirectNewTexture"), std::string::npos);
}

TEST_F(Textures, FreedSlotIsReused) {
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(device.DirectNewTexture("t", pixels.data(), 4, 4), i);
    device.DirectDelTexture(3);
    // A null pixel pointer marks a slot as free, and the next creation takes such a slot before
    // adding a new one.
    EXPECT_EQ(device.textures[3].pixels, nullptr);
    EXPECT_EQ(device.DirectNewTexture("again", pixels.data(), 4, 4), 3);
    // The count is one past the highest slot in use, fallback included, and not the number of live
    // textures: five textures give 6, and deleting and refilling slot 3 leaves it there.
    EXPECT_EQ(device.textureCount, 6);
}

TEST_F(Textures, AtMost511AfterTheFallback) {
    // Name and buffer are the same each time, which the Direct calls accept; only managers refuse
    // duplicate names. With the fallback, 511 textures fill the 512 slots.
    for (int i = 1; i <= 511; ++i) ASSERT_EQ(device.DirectNewTexture("t", pixels.data(), 4, 4), i);
    EXPECT_EQ(GetLastErrorCode(), 0);
    EXPECT_EQ(device.DirectNewTexture("t", pixels.data(), 4, 4), 0);
    EXPECT_EQ(GetLastErrorCode(), 3);
    EXPECT_NE(ErrorLog().find("too many textures loaded in pd3D::NewTexture"), std::string::npos);
    EXPECT_EQ(device.textureCount, 512);
}

TEST_F(Textures, DeleteChecks) {
    int h = device.DirectNewTexture("t", pixels.data(), 4, 4);
    device.DirectDelTexture(0);
    EXPECT_NE(ErrorLog().find("10: illegal parameter | bad argument in pd3D::DirectDelTexture"),
              std::string::npos);
    // The fallback must survive an attempt to delete it.
    EXPECT_NE(device.textures[0].pixels, nullptr);
    device.DirectDelTexture(h);
    // The first deletion has to succeed silently, or the message looked for after the second one
    // would prove nothing.
    EXPECT_EQ(ErrorLog().find("texture already NULL"), std::string::npos);
    device.DirectDelTexture(h);
    EXPECT_NE(ErrorLog().find("13: runtime error | texture already NULL in pd3D::DirectDelTexture"),
              std::string::npos);
    device.DirectReloadTexture(h, pixels.data());
    EXPECT_NE(ErrorLog().find("bad argument in pd3D::DirectReloadTexture"), std::string::npos);
}

TEST_F(Textures, DimensionsIncludingTheFallback) {
    int w = -1, h = -1;
    device.DirectGetTextureDim(0, &w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 64);
    int t = device.DirectNewTexture("t", pixels.data(), 8, 2);
    device.DirectGetTextureDim(t, &w, &h);
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 2);
    w = h = -1;
    // The handle one past the last texture is refused and the outputs keep their -1.
    device.DirectGetTextureDim(t + 1, &w, &h);
    EXPECT_EQ(w, -1);
    EXPECT_NE(ErrorLog().find("bad argument in pd3D::DirectGetTextureDim"), std::string::npos);
}

TEST_F(Textures, ReloadReplacesThePointer) {
    std::vector<uint32_t> other(16, 7);
    int t = device.DirectNewTexture("t", pixels.data(), 4, 4);
    device.DirectReloadTexture(t, other.data());
    EXPECT_EQ(device.textures[t].pixels, other.data());
    // Reloading swaps only the pointer used for drawing; block still holds the buffer given at
    // creation.
    EXPECT_EQ(device.textures[t].block, pixels.data());
}

TEST_F(Textures, ReloadPartCopiesOnlyInsideTheTexture) {
    std::vector<uint32_t> tex(64 * 4, 0);
    int t = device.DirectNewTexture("t", tex.data(), 64, 4);
    std::vector<uint32_t> source(8 * 2);
    for (int i = 0; i < 16; ++i) source[i] = 100 + i;
    // Columns 60 to 67 would pass the width of 64. The whole call is refused, with no clipping to
    // the part that fits, so the texture stays all zero.
    device.DirectReloadTexturePart(t, source.data(), 60, 1, 8, 2);
    EXPECT_NE(ErrorLog().find("10: illegal parameter | illegal coordinates in pd3D::DirectReloadTexturePart"),
              std::string::npos);
    EXPECT_EQ(std::count(tex.begin(), tex.end(), 0u), 64 * 4);

    // 56 + 8 = 64 just fits. The source is packed at 8 pixels per row, so texture row 1 gets 100
    // to 107 and row 2 starts with 108. No source value is 0, so exactly 16 zeros disappear.
    device.DirectReloadTexturePart(t, source.data(), 56, 1, 8, 2);
    EXPECT_EQ(tex[1 * 64 + 56], 100u);
    EXPECT_EQ(tex[1 * 64 + 63], 107u);
    EXPECT_EQ(tex[2 * 64 + 56], 108u);
    EXPECT_EQ(tex[2 * 64 + 55], 0u);
    EXPECT_EQ(std::count(tex.begin(), tex.end(), 0u), 64 * 4 - 16);
    // A width of 0 copies nothing, even with a height of 4.
    device.DirectReloadTexturePart(t, source.data(), 0, 0, 0, 4);
    EXPECT_EQ(std::count(tex.begin(), tex.end(), 0u), 64 * 4 - 16);
    // No pixels to copy from: refused, and nothing is read.
    device.DirectReloadTexturePart(t, nullptr, 0, 0, 2, 2);
    EXPECT_NE(ErrorLog().find("12: null pointer | buffer null in pd3D::DirectReloadTexturePart"),
              std::string::npos);
    EXPECT_EQ(std::count(tex.begin(), tex.end(), 0u), 64 * 4 - 16);
}

// An earlier, unrelated error must not spoil later texture work.
TEST_F(Textures, EarlierErrorDoesNotBlockNewTextures) {
    // Ending a frame that was never begun serves as the unrelated error; the assertion makes sure
    // there really is one.
    device.EndRender();
    ASSERT_NE(GetLastErrorCode(), 0);
    EXPECT_EQ(device.DirectNewTexture("t", pixels.data(), 4, 4), 1);
    std::vector<uint32_t> source(4, 9);
    device.DirectReloadTexturePart(1, source.data(), 0, 0, 2, 2);
    EXPECT_EQ(pixels[0], 9u);
    // The texture is 4 texels wide, so index 5 is row 1, column 1, the last texel of the 2 x 2
    // part.
    EXPECT_EQ(pixels[5], 9u);
}

TEST_F(Textures, ManagerNamesOwnershipAndOtherManagers) {
    std::unique_ptr<pdTextureManager> first(device.CreateTextureManager());
    std::unique_ptr<pdTextureManager> second(device.CreateTextureManager());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->number, 42);
    EXPECT_EQ(second->number, 43);
    int wood = first->NewTexture("WOOD", pixels.data(), 4, 4);
    EXPECT_EQ(wood, 1);
    // Names are compared without regard to case, but only within one manager: the second manager
    // may use the same name below and gets its own slot.
    EXPECT_EQ(first->NewTexture("Wood", pixels.data(), 4, 4), 0);
    EXPECT_NE(ErrorLog().find(
                  "10: illegal parameter | texture 'Wood' already exists in pdTextureManager::NewTexture"),
              std::string::npos);
    EXPECT_EQ(first->FindTexture("wood"), wood);
    EXPECT_EQ(second->FindTexture("wood"), 0);
    int other = second->NewTexture("Wood", pixels.data(), 4, 4);
    EXPECT_EQ(other, 2);

    // A manager may act only on textures it created. The handle is valid for the device but
    // belongs to the first manager, so the texture must stay.
    second->DelTexture(wood);
    EXPECT_NE(ErrorLog().find("illegal texture handle in pdTextureManager::DelTexture"), std::string::npos);
    EXPECT_NE(device.textures[wood].pixels, nullptr);
    second->DelTexture(9);
    // The fallback and the two textures make 3 slots, so handle 9 is out of range, which is
    // reported differently from a foreign handle.
    EXPECT_NE(ErrorLog().find("bad argument in pdTextureManager::DelTexture (t=9, n_tex=3)"),
              std::string::npos);
    // The ownership check has to come before the outputs are written, since both pointers are
    // null.
    second->GetTextureDim(wood, nullptr, nullptr);
    EXPECT_NE(ErrorLog().find("illegal texture handle in pdTextureManager::GetTextureDim"),
              std::string::npos);

    first->DelTexture(wood);
    EXPECT_EQ(device.textures[wood].pixels, nullptr);
    EXPECT_EQ(first->FindTexture("wood"), 0);
    // Deleting frees both the name and the slot, so the same name gets the same handle again.
    EXPECT_EQ(first->NewTexture("wood", pixels.data(), 4, 4), wood);

    EXPECT_EQ(second->ReleaseAllTextures(), 1);
    EXPECT_EQ(device.textures[other].pixels, nullptr);
    EXPECT_NE(device.textures[wood].pixels, nullptr);

    // Destroying a manager releases its remaining textures and takes it out of the device's list,
    // leaving the second manager as the only entry.
    first.reset();
    EXPECT_EQ(device.textures[wood].pixels, nullptr);
    EXPECT_EQ(device.managers, second.get());
    EXPECT_EQ(second->next, nullptr);
}

TEST_F(Textures, ManagerReportsFailedCreation) {
    std::unique_ptr<pdTextureManager> manager(device.CreateTextureManager());
    // The manager adds its own message when the device refuses the size; 3 is not a power of two.
    EXPECT_EQ(manager->NewTexture("odd", pixels.data(), 3, 4), 0);
    EXPECT_NE(ErrorLog().find("couldn't create texture in pdTextureManager::NewTexture"), std::string::npos);
}

// Uses no fixture, because the device has to be destroyed in the middle of the test.
TEST(TextureManager, DeviceDeletedFirst) {
    ResetErrorReport();
    std::vector<uint32_t> pixels(16, 1);
    auto device = std::make_unique<pd3Dsoftware>(0, 640, 480);
    std::unique_ptr<pdTextureManager> manager(device->CreateTextureManager());
    int t = manager->NewTexture("a", pixels.data(), 4, 4);
    ASSERT_EQ(t, 1);
    // The dying device clears the pointer in its managers, which lets their later calls report an
    // error without reaching into freed memory.
    device.reset();
    EXPECT_EQ(manager->device, nullptr);
    EXPECT_EQ(manager->FindTexture("a"), 0);
    EXPECT_NE(
        ErrorLog().find("10: illegal parameter | pd3D already deleted in pdTextureManager::FindTexture"),
        std::string::npos);
    manager->ReloadTexture(t, pixels.data());
    EXPECT_NE(ErrorLog().find("pd3D already deleted in pdTextureManager::ReloadTexture"), std::string::npos);
    EXPECT_EQ(manager->NewTexture("b", pixels.data(), 4, 4), 0);
    EXPECT_NE(ErrorLog().find("pd3D already deleted in pdTextureManager::NewTexture"), std::string::npos);
    // The manager keeps its own record of its textures, so it can still count and drop them
    // without a device.
    EXPECT_EQ(manager->ReleaseAllTextures(), 1);
    size_t before = ErrorLog().size();
    manager.reset();
    // Deleting the manager after its device is a permitted order and must add nothing to the log.
    EXPECT_EQ(ErrorLog().size(), before);
}

}  // namespace
