// The host's context menus that can carry the command: one row each, with
// the settings values that say whether it does and where. The menu fill and
// the setup dialog both go by this table; another menu is one more row
// (and its controls in the setup).
#pragma once

#include "settings/Schema.h"

namespace settings {

// The host's menu types (the third argument of its menu notification).
const int MenuTypeMList = 1; // the mail list's context menu
const int MenuTypeMView = 3; // the message view's context menu

struct CommandMenu {
  int MenuType;
  BooleanValue Carries; // whether the menu carries the command
  IntegerValue Top;     // 0: first in the menu, anything else: last
};

constexpr CommandMenu CommandMenus[] = {
    {MenuTypeMList, schema::MenuMList, schema::MenuMListTop},
    {MenuTypeMView, schema::MenuMView, schema::MenuMViewTop},
};

// The row for a menu type, or null for a menu that never carries it.
inline const CommandMenu *CommandMenuOf(int menuType) {
  for (const CommandMenu &m : CommandMenus)
    if (m.MenuType == menuType)
      return &m;
  return nullptr;
}

} // namespace settings
