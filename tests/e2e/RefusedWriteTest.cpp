// A settings file that refuses writes: the user sees the message, the
// operation stops at that write, and the host keeps running.
#include "tests/e2e/CommandFixture.h"

using namespace testing_support;

// The loaded plug-in, its data folder and the fake host (see CommandFixture.h).
class RefusedWriteTest : public CommandFixture {};


TEST_F(RefusedWriteTest, ARefusedWriteIsShownAndNothingIsMoved) {
  // The lock makes the library's settings write fail; the test proves nothing unless the lock took
  // hold.
  LockedFile lock(plugin.IniPath());
  ASSERT_TRUE(lock.Locked());
  std::string message;
  ModalScript script;
  // Selects a subfolder and asks for the move; the message box that follows is dismissed by the
  // next step, which stores its text in message.
  script.OnWindow(driver::SelectCaption, [](HWND dialog) {
    HWND tree = driver::Tree(dialog);
    driver::Select(tree, driver::FindItem(tree, "box1/sub"));
    driver::Click(driver::Button(dialog, driver::MoveCaption));
  });
  script.Then(DismissMessageBox(message));
  script.Start();
  plugin.RunCommand();
  EXPECT_TRUE(script.Done());
  EXPECT_FALSE(script.TimedOut());
  // The message is the settings path followed by CannotWrite.
  EXPECT_EQ(plugin.IniPath() + CannotWrite, message);
  EXPECT_TRUE(Moves().empty());
  // Delivering posted messages lets the dialog be released before the check that its window is
  // gone.
  PumpMessages();
  EXPECT_FALSE(FindThreadWindow(driver::SelectCaption)) << "the dialog was not released";

  // The host goes on, and the next run works.
  lock.Unlock();
  // The same steps with the lock gone: one move is made and the chosen folder is stored under
  // Current.
  RunCommand([](HWND dialog) {
    HWND tree = driver::Tree(dialog);
    driver::Select(tree, driver::FindItem(tree, "box1/sub"));
    driver::Click(driver::Button(dialog, driver::MoveCaption));
  });
  ASSERT_EQ(1u, Moves().size());
  EXPECT_EQ(Data() + "box1.mb\\sub\\", Ini("Current", "box1"));
}

TEST_F(RefusedWriteTest, ASetupThatCannotSaveShowsTheMessageAndReturnsOne) {
  LockedFile lock(plugin.IniPath());
  ASSERT_TRUE(lock.Locked());
  std::string message;
  ModalScript script;
  script.OnWindow(driver::SetupCaption, [](HWND d) { driver::Click(driver::Button(d, "OK")); });
  script.Then(DismissMessageBox(message));
  script.Start();
  // The setup returns 1 even when its save failed.
  EXPECT_EQ(1, plugin.PlugInSetup());
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(plugin.IniPath() + CannotWrite, message);
  lock.Unlock();
  // No Mode value reached the file.
  EXPECT_EQ("<none>", Ini("Current", "Mode"));

  // And the next setup saves.
  ModalScript again;
  again.OnWindow(driver::SetupCaption, [](HWND d) { driver::Click(driver::Button(d, "OK")); });
  again.Start();
  EXPECT_EQ(1, plugin.PlugInSetup());
  // The second OK writes what the dialog showed, Mode 0 and MViewTop 0.
  EXPECT_EQ("0", Ini("Current", "Mode"));
  EXPECT_EQ("0", Ini("Menu", "MViewTop"));
}

TEST_F(RefusedWriteTest, ASettingsPathThatIsAFolderIsReportedToo) {
  // A folder at the settings path makes the write fail as the lock did; even Cancel in the
  // selection window ends in the message, so that path writes too.
  ASSERT_TRUE(CreateDirectoryA(plugin.IniPath().c_str(), nullptr));
  std::string message;
  ModalScript script;
  script.OnWindow(driver::SelectCaption, [](HWND d) { driver::Click(driver::Button(d, driver::CancelCaption)); });
  script.Then(DismissMessageBox(message));
  script.Start();
  plugin.RunCommand();
  EXPECT_TRUE(script.Done());
  EXPECT_EQ(plugin.IniPath() + CannotWrite, message);
  // Removed so no stray directory is left in the copy's folder.
  RemoveDirectoryA(plugin.IniPath().c_str());
}
