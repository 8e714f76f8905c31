// The plug-in's own module state and routines: start-up and unload, the
// menu fill, the move/copy command and the folder tree builder.
#pragma once

#include "hostapi/LumivoxAPI.h"
#include "settings/IniPath.h"
#include "settings/Menus.h"
#include "settings/SettingsFile.h"

#include <cstddef>
#include <string>
#include <windows.h>

// --- Start-up and unload ----------------------------------------------------

// The host function table, created and bound at process attach and
// destroyed at detach; null before and after.
extern TLumivoxAPI *HostAPI;

// The settings file's full path: the library's path with its extension
// replaced by ".ini" (settings/IniPath.h). Empty when the library's path
// cannot be held in the system's ANSI code page, not even in its short
// form: the settings are then never read or written (see SettingsFile).
using settings::IniPathSize;
extern char IniPath[IniPathSize];
// The settings file's path as Windows names it, for messages.
extern std::wstring IniPathShown;
// The settings file, opened anew for one operation.
settings::SettingsFile OpenSettings();

// The host's data folder, as the last run of the command received it.
extern std::string DataFolder;

// Our own module (the DLL, or the test program that links the code).
extern HMODULE PlugInModule;

bool InitPlugIn();
void PlugInExitProc();

// --- Exported callbacks -------------------------------------------------------

extern "C" {
int __stdcall LVC_OnStart();
int __stdcall LVC_OnExit();
int __stdcall LVC_OnMenuInit(int hostWindow, int menu, int menuType);
int __stdcall LVC_OnOpenFolder(int a);
int __stdcall LVC_OnOpenMail(int a);
int __stdcall LVC_OnEveryMinute();
int __stdcall LVC_OnOpenCompose(int a, int b);
int __stdcall LVC_OnOutgoing(int a, int b);
int __stdcall LVC_OnKeyDispatch(int a, int b, int c);
int __stdcall LVC_OnRetrieve(int a, int b);
int __stdcall LVC_OnSend(int a);
int __stdcall LVC_OnFinishRetrieve(int a);
int __stdcall LVC_OnPlugInSetup(int a);
int __stdcall LVC_OnPlugInInfo(int info);
int __stdcall LVC_OnDragDrop(int a, int b, int c, int d);
}

// The host's plug-in information block: four 80-byte text fields, laid out
// back to back.
struct TPlugInInfo {
  char Name[80];
  char Vendor[80];
  char Version[80];
  char Description[80];
};
static_assert(sizeof(TPlugInInfo) == 320, "the host passes 320 bytes");

// --- Context menus and the command ------------------------------------------

using settings::MenuTypeMList; // mail-list context menu (settings/Menus.h)
using settings::MenuTypeMView; // message-view context menu

extern const char CommandComment[]; // given to the host with the registration
extern const char CommandCaption[]; // the menu item's caption

void __stdcall MoveCopyCommand(int hostWindow, int param);

// --- Boundary guard ----------------------------------------------------------

// Runs `body` and turns whatever it throws into what the user must see (a
// refused settings write as its message), so that no exception reaches the
// host.
template <class F> void Guarded(F &&body) noexcept;
// Shows an error message: `shownPrefix` (may be null) followed by our own
// Shift-JIS text `ownText`. Allocates nothing.
void ShowPlugInError(const wchar_t *shownPrefix, const char *ownText) noexcept;
#include "plugin/Guard.inl"
