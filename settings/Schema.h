// Every value of the settings file: its section, key, type and default,
// written once here and used by every reader and writer (the menu fill, the
// command and the setup), so that all readers of a key agree on its default.
//
//   [Window]   Top, Left, Height, Width   the folder dialog's outer bounds
//   [Current]  Mode                       preselect the folder chosen last
//              <mailbox>                  the folder chosen last in that mailbox
//              Folder                     the same, for any mailbox (read only)
//   [Menu]     MList, MListTop            the mail list's menu: carry the command; 0 top, else bottom
//              MView, MViewTop            the same for the message view's menu
#pragma once

#include <cstdint>
#include <string>

namespace settings {

// Constant expressions, so that tables of them (settings/Menus.h) are made
// by the compiler, not by start-up code.
struct IntegerValue {
  const char *Section;
  const char *Key;
  int32_t Default;
};
struct BooleanValue {
  const char *Section;
  const char *Key;
  bool Default;
};
struct TextValue {
  const char *Section;
  const char *Key;
  const char *Default;
};
// An integer whose default is whatever the caller has at hand when it reads
// (the dialog's own bound at that moment).
struct IntegerOrCurrent {
  const char *Section;
  const char *Key;
};

namespace schema {

// Top -1, or any value that does not read as an integer: no saved position.
constexpr IntegerValue WindowTop = {"Window", "Top", -1};
constexpr IntegerOrCurrent WindowLeft = {"Window", "Left"};
constexpr IntegerOrCurrent WindowHeight = {"Window", "Height"};
constexpr IntegerOrCurrent WindowWidth = {"Window", "Width"};

constexpr BooleanValue CurrentMode = {"Current", "Mode", false};
constexpr TextValue CurrentFolder = {"Current", "Folder", ""};
// The folder chosen last in a mailbox: section Current, the mailbox's key
// (see MailBoxKey), empty by default.
const char CurrentSection[] = "Current";
const char CurrentFolderDefault[] = "";

constexpr BooleanValue MenuMList = {"Menu", "MList", true};
constexpr IntegerValue MenuMListTop = {"Menu", "MListTop", 0};
constexpr BooleanValue MenuMView = {"Menu", "MView", false};
constexpr IntegerValue MenuMViewTop = {"Menu", "MViewTop", 0};

} // namespace schema

} // namespace settings
