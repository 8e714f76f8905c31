// Start-up and unload inside this program, which plays the host: the table
// bound from it, the settings path taken from the module, and a start-up
// whose path conversion fails.
#include "plugin/Parcelon.h"
#include "tests/support/ImportPatch.h"
#include "tests/support/TestSupport.h"
#include "ui/UnitTree.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Start-up in this program binds the table from this executable and takes
// the settings path from the module whose handle it was given (here none,
// that is, the executable). The module state is put back afterwards.
class InitPlugInTest : public ::testing::Test {
protected:
  void SetUp() override {
    savedHostAPI = HostAPI;
    savedModule = PlugInModule;
    memcpy(savedIniPath, IniPath, IniPathSize);
    HostAPI = nullptr;
  }
  void TearDown() override {
    delete HostAPI;
    HostAPI = savedHostAPI;
    PlugInModule = savedModule;
    memcpy(IniPath, savedIniPath, IniPathSize);
  }
  TLumivoxAPI *savedHostAPI = nullptr;
  HMODULE savedModule = nullptr;
  char savedIniPath[IniPathSize];
};

TEST_F(InitPlugInTest, BindsTheTableAndTakesTheSettingsPathFromTheModule) {
  PlugInModule = nullptr;
  ASSERT_TRUE(InitPlugIn());
  ASSERT_TRUE(HostAPI);
  EXPECT_EQ(GetModuleHandleA(nullptr), HostAPI->ModuleHandle);
  EXPECT_EQ(testing_support::ProgramDir() + "unit_tests.ini", std::string(IniPath));
  EXPECT_FALSE(testing_support::FileExists(IniPath)) << "start-up must not touch the settings file";

  // Unload destroys the table and releases the module's strings.
  DataFolder = "C:\\Mail\\";
  SelectedFolder = "C:\\Mail\\box.mb\\";
  PlugInExitProc();
  EXPECT_EQ(nullptr, HostAPI);
  EXPECT_TRUE(DataFolder.empty());
  EXPECT_TRUE(SelectedFolder.empty());
  // A second unload finds nothing to destroy.
  PlugInExitProc();
  EXPECT_EQ(nullptr, HostAPI);
}

// A path the system fails to convert means no settings path, as a path the
// code page cannot hold does: the library still loads.
int WINAPI RefusedConversion(UINT, DWORD, LPCWCH, int, LPSTR, int, LPCCH, LPBOOL) {
  SetLastError(ERROR_INVALID_FLAGS);
  return 0;
}

TEST_F(InitPlugInTest, AConversionThatFailsLeavesNoSettingsPathAndStillLoads) {
  PlugInModule = nullptr;
  testing_support::ImportPatch refused("kernel32.dll", "WideCharToMultiByte",
                                       reinterpret_cast<void *>(&RefusedConversion));
  ASSERT_TRUE(refused.Installed());
  EXPECT_TRUE(InitPlugIn());
  EXPECT_TRUE(HostAPI && HostAPI->ModuleHandle);
  EXPECT_EQ("", std::string(IniPath));
}

} // namespace
