// Puts the move/copy command into the host's context menus.
#include "plugin/Parcelon.h"

#include "settings/SettingsFile.h"
#include "text/Text.h"

#include <cstdint>

const char CommandComment[] = "メールの移動/コピー";
const char CommandCaption[] = "メールの移動/コピー(&M)...";

int __stdcall LVC_OnMenuInit(int /*hostWindow*/, int menu, int menuType) {
  const settings::CommandMenu *row = settings::CommandMenuOf(menuType);
  if (!row)
    return 0;
  Guarded([&] {
    // Read afresh at every call, so that a change in the setup dialog shows
    // the next time the host builds the menu.
    const settings::SettingsFile ini = OpenSettings();
    if (!ini.Read(row->Carries))
      return;
    const int id = HostAPI->LVA_RegisterCommand(CommandComment, menuType, &MoveCopyCommand);
    const int top = ini.Read(row->Top);
    HMENU target = reinterpret_cast<HMENU>(static_cast<uintptr_t>(static_cast<unsigned>(menu)));
    // The item's text through the wide functions, so that it reads right
    // whatever the system's code page; the host still gets our bytes above.
    const std::wstring caption = text::FromOwn(CommandCaption);
    const UINT_PTR item = static_cast<UINT_PTR>(static_cast<unsigned>(id));
    if (top == 0)
      InsertMenuW(target, 0, MF_BYPOSITION | MF_STRING, item, caption.c_str());
    else
      AppendMenuW(target, MF_STRING, item, caption.c_str());
  });
  return 0;
}
