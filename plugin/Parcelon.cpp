// Start-up, unload, the exported callbacks that need no subsystem, and the
// plug-in information block.
#include "plugin/Parcelon.h"

#include "forms/Forms.h"
#include "plugin/Version.h"
#include "text/Text.h"
#include "ui/UnitSetup.h"
#include "ui/UnitTree.h"

#include <cstring>

TLumivoxAPI *HostAPI = nullptr;
char IniPath[IniPathSize] = "";
std::wstring IniPathShown;
std::string DataFolder;
HMODULE PlugInModule = nullptr;

settings::SettingsFile OpenSettings() { return settings::SettingsFile(IniPath, IniPathShown); }

bool InitPlugIn() {
  try {
    HostAPI = new TLumivoxAPI;
    if (!HostAPI->InitAPI())
      return false;
    wchar_t modulePath[MAX_PATH];
    const DWORD n = GetModuleFileNameW(PlugInModule, modulePath, MAX_PATH);
    // A path cut at MAX_PATH would name another file: no settings then.
    // Nor when the path cannot be converted: the library still loads.
    IniPath[0] = '\0';
    try {
      const settings::IniPaths paths =
          settings::IniPathsFor(n > 0 && n < MAX_PATH ? std::wstring(modulePath, n) : std::wstring(),
                                &settings::ShortPathOf);
      memcpy(IniPath, paths.Ansi.c_str(), paths.Ansi.size() + 1); // at most IniPathSize bytes
      IniPathShown = paths.Shown;
    } catch (...) {
      // IniPath stays empty.
    }
    return true;
  } catch (...) {
    return false;
  }
}

void PlugInExitProc() {
  delete HostAPI;
  HostAPI = nullptr;
  IniPathShown.clear();
  IniPathShown.shrink_to_fit();
  DataFolder.clear();
  DataFolder.shrink_to_fit();
  SelectedFolder.clear();
  SelectedFolder.shrink_to_fit();
}

void ShowPlugInError(const wchar_t *shownPrefix, const char *ownText) noexcept {
  // On the stack: this also reports that memory ran out.
  wchar_t message[2 * MAX_PATH + 64];
  size_t n = text::AppendWide(message, sizeof message / sizeof *message, 0, shownPrefix);
  text::AppendOwn(message, sizeof message / sizeof *message, n, ownText);
  // No owner: the message box disables the thread's windows itself.
  MessageBoxW(nullptr, message, L"Parcelon", MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

// --- Callbacks that do nothing -------------------------------------------------

int __stdcall LVC_OnStart() { return 0; }
int __stdcall LVC_OnExit() { return 0; }
int __stdcall LVC_OnOpenFolder(int) { return 0; }
int __stdcall LVC_OnOpenMail(int) { return 0; }
int __stdcall LVC_OnEveryMinute() { return 0; }
int __stdcall LVC_OnOpenCompose(int, int) { return 0; }
int __stdcall LVC_OnOutgoing(int, int) { return 0; }
int __stdcall LVC_OnKeyDispatch(int, int, int) { return 0; }
int __stdcall LVC_OnRetrieve(int, int) { return 0; }
int __stdcall LVC_OnSend(int) { return 0; }
int __stdcall LVC_OnFinishRetrieve(int) { return 0; }
int __stdcall LVC_OnDragDrop(int, int, int, int) { return 0; }

// --- Plug-in information ----------------------------------------------------------

int __stdcall LVC_OnPlugInInfo(int info) {
  // Each text with its terminator; the bytes behind it stay as the host
  // left them.
  TPlugInInfo *block = reinterpret_cast<TPlugInInfo *>(static_cast<uintptr_t>(static_cast<unsigned>(info)));
  if (!block)
    return 0;
  auto put = [](char (&field)[80], const char *text) { memcpy(field, text, strlen(text) + 1); };
  put(block->Name, "Lumivox! Parcelon plug-in");
  put(block->Vendor, "Halverin");
  put(block->Version, PARCELON_RELEASE);
  put(block->Description, "メールの移動／コピー.");
  return 0;
}

// --- Setup ---------------------------------------------------------------------------

int __stdcall LVC_OnPlugInSetup(int) {
  Guarded([] { RunSetupDialog(OpenSettings()); });
  return 1;
}
