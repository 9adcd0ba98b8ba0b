/*
 * Tests the helpers that fill an uninstall entry. They quote the setup program's path and add the
 * quiet switches, total the catalogue's entry sizes in KiB, and pick the uninstaller copy's name
 * from the running file's path and how fully that path was obtained. Each helper writes into the
 * caller's buffer and returns 1 when the result fits, 0 when it does not.
 */
#include "install/uninstall_entry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "editions/edition.h"
#include "ground/paths.h"
#include "install/payload_core.h"

namespace {

TEST(UninstallEntry, QuotedAndQuietStrings) {
  char out[256];
  ASSERT_EQ(BuildQuotedPath(out, sizeof out, "C:\\Program Files\\QX\\Mixarro\\Setup.exe"), 1);
  EXPECT_STREQ(out, "\"C:\\Program Files\\QX\\Mixarro\\Setup.exe\"");
  ASSERT_EQ(BuildQuietUninstallString(out, sizeof out, "C:\\Program Files\\QX\\Mixarro\\Setup.exe"),
            1);
  EXPECT_STREQ(out, "\"C:\\Program Files\\QX\\Mixarro\\Setup.exe\" -h -u");
  // The quoted "C:\a\b.exe" plus " -h -u" needs 18 characters, more than 11. The call returns 0
  // but still fills the buffer up to its last byte and ends it with a zero.
  char small[12];
  EXPECT_EQ(BuildQuietUninstallString(small, sizeof small, "C:\\a\\b.exe"), 0);
  EXPECT_EQ(strlen(small), sizeof small - 1);
}

TEST(UninstallEntry, EstimatedSizeRoundsUpToKiB) {
  const struct {
    uint32_t sizes[3];
    uint32_t kib;
  } cases[] = {
      // sizes                         KiB
      {{1, 0, 0}, 1},
      {{1024, 0, 0}, 1},
      {{1024, 1, 0}, 2},
      {{1000, 24, 1024}, 2},
      {{0xFFFFFFFFu, 0xFFFFFFFFu, 2}, 8388608},
  };
  // Sizes are summed before rounding up, so 1024 + 1 gives 2 KiB. The last case adds 0xFFFFFFFF
  // twice plus 2, which is 2^33 bytes or exactly 8388608 KiB. That total only comes out if the sum
  // does not wrap in 32 bits.
  for (const auto& c : cases) {
    // Each entry is serialized with WriteCatalogueEntry, so EstimatedSizeKiB reads the same byte
    // layout as a real catalogue.
    uint8_t catalogue[3 * CATALOGUE_ENTRY_SIZE] = {};
    for (int i = 0; i < 3; ++i) {
      CatalogueEntry entry = {};
      strcpy(entry.name, "x");
      entry.size = c.sizes[i];
      WriteCatalogueEntry(entry, catalogue + i * CATALOGUE_ENTRY_SIZE);
    }
    EXPECT_EQ(EstimatedSizeKiB(catalogue, 3), c.kib)
        << c.sizes[0] << " " << c.sizes[1] << " " << c.sizes[2];
  }
}

// The uninstaller copy keeps the running file's name only when its path reached the program
// whole: a short form's name ("MIXA~0NA.EXE") would stay the product's uninstaller for good.
TEST(UninstallEntry, CopyName) {
  const EditionConfig& indigo = *FindEdition("Indigo");
  struct Case {
    const char* setupPath;
    int reach;
    const char* name;
  } cases[] = {
      {"C:\\Downloads\\MixarroSetup-Indigo.exe", PATH_REACH_WHOLE, "MixarroSetup-Indigo.exe"},
      {"MixarroSetup-Indigo.exe", PATH_REACH_WHOLE, "MixarroSetup-Indigo.exe"},
      {"C:\\users\\_UKA~INY\\DOWN~NTG\\MIXA~0NA.EXE", PATH_REACH_SHORT, "Mixarro8Setup.exe"},
      {"", PATH_REACH_NONE, "Mixarro8Setup.exe"},
      {"", PATH_REACH_WHOLE, "Mixarro8Setup.exe"},
      // A name that the program folder holds for something else would put the installer in
      // that file's place.
      {"C:\\Downloads\\Mixarro.exe", PATH_REACH_WHOLE, "Mixarro8Setup.exe"},
      {"C:\\Downloads\\MXSTREAMSCOPE.EXE", PATH_REACH_WHOLE, "Mixarro8Setup.exe"},
      {"C:\\Downloads\\QXLINK_Setup_x64.exe", PATH_REACH_WHOLE, "Mixarro8Setup.exe"},
      {"C:\\Downloads\\readme.txt", PATH_REACH_WHOLE, "Mixarro8Setup.exe"},
      {"C:\\Downloads\\mp3lame", PATH_REACH_WHOLE, "Mixarro8Setup.exe"},
      {"C:\\Downloads\\setup.del", PATH_REACH_WHOLE, "Mixarro8Setup.exe"},
      {"C:\\Downloads\\MIXARR~1.EXE", PATH_REACH_WHOLE, "Mixarro8Setup.exe"},
      {"C:\\Downloads\\Mixarro (1).exe", PATH_REACH_WHOLE, "Mixarro (1).exe"},
      {"C:\\Downloads\\lame_enc.dll", PATH_REACH_WHOLE, "lame_enc.dll"},
  };
  for (const Case& c : cases) {
    char out[64];
    // Every case must fit in 64 bytes. The fallback Mixarro8Setup.exe is used when the path is
    // empty, short or not reached whole, and when the file name is one the program folder uses,
    // its short form included.
    EXPECT_EQ(UninstallerCopyName(out, sizeof out, c.setupPath, c.reach, indigo), 1) << c.setupPath;
    EXPECT_STREQ(out, c.name) << c.setupPath << " reach " << c.reach;
  }
  // Eight bytes cannot hold the fallback name, so the call reports failure with 0.
  char small[8];
  EXPECT_EQ(UninstallerCopyName(small, sizeof small, "", PATH_REACH_NONE, indigo), 0);
}

}  // namespace
