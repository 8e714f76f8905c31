// Every platform call the library makes, failed once.
//
// A run loads a copy of the real Parcelon.dll, replaces every function in
// its import table with a counting stub, makes one chosen function fail on
// its Nth call (allocations return null; creation functions their
// documented failure value with a last error; the directory search and the
// profile functions "access denied"), and plays the host through one
// scenario: the command with Move or Cancel pressed, or the setup with OK
// or Cancel. Each run is a process of its own (this program, started with
// --run), so that one that ends the process cannot take the others along.
// The sweep first counts each function's calls in a run that fails
// nothing, then tries every N up to that count (or a sample, with
// PARCELON_FAULT_SAMPLE=K), and checks every run:
//   - the process survives and the host's call returns (no hang);
//   - no window of the library is left, and every GDI object, image list,
//     directory search and device context it made was released;
//   - the host's move is called only with the folder the user chose, and
//     never after Cancel;
//   - when the user pressed Move or OK and it was not done, the user was
//     told (the library's message box), unless the failure is one whose
//     silent outcome is the intended one: the folder never showed in the
//     tree (a directory search that failed), the menu did not carry the
//     command (a menu call that failed), or the message box itself was what
//     failed.
#include "tests/e2e/DialogDriver.h"
#include "tests/e2e/PluginHarness.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace testing_support;

// ============================================================================
// The stubs
// ============================================================================

namespace {

const int MaxSlots = 400;

// How a function fails: its result, its last error, and how many bytes of
// arguments it removes from the stack (stdcall; 0 for the C runtime's cdecl).
struct Failure {
  const char *Dll;
  const char *Name;
  DWORD Value;
  DWORD Error;
  DWORD ArgBytes;
};

const DWORD Invalid = 0xFFFFFFFFu;

// The functions a run may fail: every import that has a way to fail. What
// cannot fail (GetLastError, the critical sections, the release functions)
// is only counted.
const Failure Failures[] = {
    {"msvcrt.dll", "malloc", 0, ERROR_NOT_ENOUGH_MEMORY, 0},
    {"msvcrt.dll", "calloc", 0, ERROR_NOT_ENOUGH_MEMORY, 0},
    {"msvcrt.dll", "realloc", 0, ERROR_NOT_ENOUGH_MEMORY, 0},
    {"msvcrt.dll", "_strdup", 0, ERROR_NOT_ENOUGH_MEMORY, 0},
    {"KERNEL32.dll", "FindFirstFileExW", Invalid, ERROR_ACCESS_DENIED, 24},
    {"KERNEL32.dll", "FindNextFileW", 0, ERROR_ACCESS_DENIED, 8},
    {"KERNEL32.dll", "GetPrivateProfileStringA", 0, ERROR_ACCESS_DENIED, 24},
    {"KERNEL32.dll", "WritePrivateProfileStringA", 0, ERROR_ACCESS_DENIED, 16},
    {"KERNEL32.dll", "MultiByteToWideChar", 0, ERROR_INVALID_PARAMETER, 24},
    {"KERNEL32.dll", "WideCharToMultiByte", 0, ERROR_INVALID_PARAMETER, 32},
    {"KERNEL32.dll", "GetCPInfo", 0, ERROR_INVALID_PARAMETER, 8},
    {"KERNEL32.dll", "GetModuleHandleExA", 0, ERROR_MOD_NOT_FOUND, 12},
    {"KERNEL32.dll", "GetModuleHandleA", 0, ERROR_MOD_NOT_FOUND, 4},
    {"KERNEL32.dll", "GetProcAddress", 0, ERROR_PROC_NOT_FOUND, 8},
    {"KERNEL32.dll", "LoadLibraryW", 0, ERROR_MOD_NOT_FOUND, 4},
    {"KERNEL32.dll", "GetSystemDirectoryW", 0, ERROR_ACCESS_DENIED, 8},
    {"KERNEL32.dll", "CreateEventA", 0, ERROR_NOT_ENOUGH_MEMORY, 16},
    {"KERNEL32.dll", "CreateSemaphoreA", 0, ERROR_NOT_ENOUGH_MEMORY, 16},
    {"KERNEL32.dll", "TlsAlloc", Invalid, ERROR_NOT_ENOUGH_MEMORY, 0},
    {"KERNEL32.dll", "DuplicateHandle", 0, ERROR_NOT_ENOUGH_MEMORY, 28},
    {"USER32.dll", "RegisterClassExW", 0, ERROR_NOT_ENOUGH_MEMORY, 4},
    {"USER32.dll", "CreateWindowExW", 0, ERROR_NOT_ENOUGH_MEMORY, 48},
    {"USER32.dll", "SetWindowLongW", 0, ERROR_ACCESS_DENIED, 12},
    {"USER32.dll", "GetDC", 0, ERROR_NOT_ENOUGH_MEMORY, 4},
    {"USER32.dll", "SetWindowPos", 0, ERROR_ACCESS_DENIED, 28},
    {"USER32.dll", "GetWindowRect", 0, ERROR_INVALID_WINDOW_HANDLE, 8},
    {"USER32.dll", "GetClientRect", 0, ERROR_INVALID_WINDOW_HANDLE, 8},
    {"USER32.dll", "ClientToScreen", 0, ERROR_INVALID_WINDOW_HANDLE, 8},
    {"USER32.dll", "MapWindowPoints", 0, ERROR_INVALID_WINDOW_HANDLE, 16},
    {"USER32.dll", "EnumDisplayMonitors", 0, ERROR_NOT_ENOUGH_MEMORY, 16},
    {"USER32.dll", "GetMonitorInfoW", 0, ERROR_INVALID_MONITOR_HANDLE, 8},
    {"USER32.dll", "MonitorFromRect", 0, ERROR_INVALID_PARAMETER, 8},
    {"USER32.dll", "PostMessageW", 0, ERROR_NOT_ENOUGH_QUOTA, 16},
    {"USER32.dll", "GetMessageW", Invalid, ERROR_INVALID_PARAMETER, 16},
    {"USER32.dll", "InsertMenuW", 0, ERROR_NOT_ENOUGH_MEMORY, 20},
    {"USER32.dll", "AppendMenuW", 0, ERROR_NOT_ENOUGH_MEMORY, 16},
    {"USER32.dll", "MessageBoxW", 0, ERROR_NOT_ENOUGH_MEMORY, 16},
    {"USER32.dll", "LoadCursorA", 0, ERROR_RESOURCE_NAME_NOT_FOUND, 8},
    {"USER32.dll", "GetNextDlgTabItem", 0, ERROR_INVALID_WINDOW_HANDLE, 12},
    {"USER32.dll", "AdjustWindowRectEx", 0, ERROR_INVALID_PARAMETER, 16},
    {"GDI32.dll", "CreateFontIndirectW", 0, ERROR_NOT_ENOUGH_MEMORY, 4},
    {"GDI32.dll", "CreateBitmap", 0, ERROR_NOT_ENOUGH_MEMORY, 20},
    {"GDI32.dll", "CreateDIBSection", 0, ERROR_NOT_ENOUGH_MEMORY, 24},
    {"GDI32.dll", "GetDeviceCaps", 0, ERROR_INVALID_HANDLE, 8},
    {"COMCTL32.DLL", "ImageList_Create", 0, ERROR_NOT_ENOUGH_MEMORY, 20},
    {"COMCTL32.DLL", "ImageList_Add", Invalid, ERROR_NOT_ENOUGH_MEMORY, 12},
    {"COMCTL32.DLL", "InitCommonControlsEx", 0, ERROR_NOT_ENOUGH_MEMORY, 4},
};

// One patched import.
struct Slot {
  std::string Name; // "DLL!function"
  bool CanFail = false;
  Failure How = {};
  unsigned Calls = 0;
};

Slot slots[MaxSlots];
int slotCount = 0;
int failSlot = -1;      // the slot that fails, or -1
unsigned failAt = 0;    // on this call (1-based)
bool failed = false;    // the failure has happened

} // namespace

// Called by every stub before the function: counts the call and says
// whether it is the one to fail (then sets the last error).
void *failedFrom = nullptr; // the return address of the call that failed

extern "C" int FaultDecide(int slot, void *caller) {
  Slot &s = slots[slot];
  ++s.Calls;
  if (slot == failSlot && s.Calls == failAt) {
    failed = true;
    failedFrom = caller;
    // Said at once: a run that then crashes still tells where it failed.
    std::printf("failing %s #%u called from %p\n", s.Name.c_str(), s.Calls, caller);
    if (getenv("PARCELON_FAULT_STACK")) {
      // Words on the stack that point into the library's code: a rough
      // backtrace, to read with the library's map.
      MEMORY_BASIC_INFORMATION mbi = {};
      VirtualQuery(caller, &mbi, sizeof mbi);
      const BYTE *lo = static_cast<const BYTE *>(mbi.AllocationBase), *hi = lo + 0x80000;
      void *const *sp = reinterpret_cast<void *const *>(&caller);
      for (int i = 0; i < 1024; ++i)
        if (static_cast<const BYTE *>(sp[i]) > lo && static_cast<const BYTE *>(sp[i]) < hi)
          std::printf("  stack %p\n", sp[i]);
    }
    std::fflush(stdout);
    SetLastError(s.How.Error);
    return 1;
  }
  return 0;
}
extern "C" {
void *FaultOriginals[MaxSlots];
DWORD FaultValues[MaxSlots];
DWORD FaultArgBytes[MaxSlots];
}

// Each slot's stub is "push slot; jmp FaultCommon". FaultCommon keeps the
// argument registers, asks FaultDecide, and either jumps to the original
// function with the stack as the caller left it, or returns the failure
// value, removing the arguments for a stdcall function.
asm(R"(
    .text
    .globl _FaultCommon
_FaultCommon:
    pushl %ecx
    pushl %edx
    pushl 12(%esp)
    pushl 12(%esp)
    call _FaultDecide
    addl $8, %esp
    popl %edx
    popl %ecx
    testl %eax, %eax
    jnz 1f
    popl %eax
    jmp *_FaultOriginals(,%eax,4)
1:  popl %eax
    movl _FaultArgBytes(,%eax,4), %edx
    movl _FaultValues(,%eax,4), %eax
    popl %ecx
    addl %edx, %esp
    jmp *%ecx
)");
extern "C" void FaultCommon();

namespace {

// Resources the library made, through typed stubs for the functions that
// create and release them: a create that succeeded adds its handle, a
// release removes it.
std::set<void *> liveGdi, liveImageLists, liveSearches, liveDcs;

typedef HFONT(WINAPI *CreateFontIndirectWFn)(const LOGFONTW *);
typedef HBITMAP(WINAPI *CreateBitmapFn)(int, int, UINT, UINT, const void *);
typedef HBITMAP(WINAPI *CreateDIBSectionFn)(HDC, const BITMAPINFO *, UINT, void **, HANDLE, DWORD);
typedef BOOL(WINAPI *DeleteObjectFn)(HGDIOBJ);
typedef HIMAGELIST(WINAPI *ImageListCreateFn)(int, int, UINT, int, int);
typedef BOOL(WINAPI *ImageListDestroyFn)(HIMAGELIST);
typedef HANDLE(WINAPI *FindFirstFileExWFn)(LPCWSTR, FINDEX_INFO_LEVELS, LPVOID, FINDEX_SEARCH_OPS, LPVOID, DWORD);
typedef BOOL(WINAPI *FindCloseFn)(HANDLE);
typedef HDC(WINAPI *GetDCFn)(HWND);
typedef int(WINAPI *ReleaseDCFn)(HWND, HDC);

std::map<std::string, int> slotOf;
void *Original(const char *name) {
  auto it = slotOf.find(name);
  return it == slotOf.end() ? nullptr : FaultOriginals[it->second];
}
#define Decide(name) DecideAt(name, __builtin_return_address(0))
bool DecideAt(const char *name, void *caller) {
  auto it = slotOf.find(name);
  return it != slotOf.end() && FaultDecide(it->second, caller);
}

HFONT WINAPI TypedCreateFontIndirectW(const LOGFONTW *lf) {
  if (Decide("CreateFontIndirectW"))
    return nullptr;
  HFONT h = reinterpret_cast<CreateFontIndirectWFn>(Original("CreateFontIndirectW"))(lf);
  if (h)
    liveGdi.insert(h);
  return h;
}
HBITMAP WINAPI TypedCreateBitmap(int w, int h, UINT planes, UINT bits, const void *data) {
  if (Decide("CreateBitmap"))
    return nullptr;
  HBITMAP b = reinterpret_cast<CreateBitmapFn>(Original("CreateBitmap"))(w, h, planes, bits, data);
  if (b)
    liveGdi.insert(b);
  return b;
}
HBITMAP WINAPI TypedCreateDIBSection(HDC dc, const BITMAPINFO *bi, UINT usage, void **bits, HANDLE section,
                                     DWORD offset) {
  if (Decide("CreateDIBSection"))
    return nullptr;
  HBITMAP b =
      reinterpret_cast<CreateDIBSectionFn>(Original("CreateDIBSection"))(dc, bi, usage, bits, section, offset);
  if (b)
    liveGdi.insert(b);
  return b;
}
BOOL WINAPI TypedDeleteObject(HGDIOBJ h) {
  Decide("DeleteObject");
  liveGdi.erase(h);
  return reinterpret_cast<DeleteObjectFn>(Original("DeleteObject"))(h);
}
HIMAGELIST WINAPI TypedImageListCreate(int cx, int cy, UINT flags, int initial, int grow) {
  if (Decide("ImageList_Create"))
    return nullptr;
  HIMAGELIST h = reinterpret_cast<ImageListCreateFn>(Original("ImageList_Create"))(cx, cy, flags, initial, grow);
  if (h)
    liveImageLists.insert(h);
  return h;
}
BOOL WINAPI TypedImageListDestroy(HIMAGELIST h) {
  Decide("ImageList_Destroy");
  liveImageLists.erase(h);
  return reinterpret_cast<ImageListDestroyFn>(Original("ImageList_Destroy"))(h);
}
HANDLE WINAPI TypedFindFirstFileExW(LPCWSTR name, FINDEX_INFO_LEVELS level, LPVOID data, FINDEX_SEARCH_OPS op,
                                    LPVOID filter, DWORD flags) {
  if (Decide("FindFirstFileExW"))
    return INVALID_HANDLE_VALUE;
  HANDLE h =
      reinterpret_cast<FindFirstFileExWFn>(Original("FindFirstFileExW"))(name, level, data, op, filter, flags);
  if (h != INVALID_HANDLE_VALUE)
    liveSearches.insert(h);
  return h;
}
BOOL WINAPI TypedFindClose(HANDLE h) {
  Decide("FindClose");
  liveSearches.erase(h);
  return reinterpret_cast<FindCloseFn>(Original("FindClose"))(h);
}
HDC WINAPI TypedGetDC(HWND hwnd) {
  if (Decide("GetDC"))
    return nullptr;
  HDC dc = reinterpret_cast<GetDCFn>(Original("GetDC"))(hwnd);
  if (dc)
    liveDcs.insert(dc);
  return dc;
}
int WINAPI TypedReleaseDC(HWND hwnd, HDC dc) {
  Decide("ReleaseDC");
  liveDcs.erase(dc);
  return reinterpret_cast<ReleaseDCFn>(Original("ReleaseDC"))(hwnd, dc);
}

const std::map<std::string, void *> Typed = {
    {"CreateFontIndirectW", reinterpret_cast<void *>(&TypedCreateFontIndirectW)},
    {"CreateBitmap", reinterpret_cast<void *>(&TypedCreateBitmap)},
    {"CreateDIBSection", reinterpret_cast<void *>(&TypedCreateDIBSection)},
    {"DeleteObject", reinterpret_cast<void *>(&TypedDeleteObject)},
    {"ImageList_Create", reinterpret_cast<void *>(&TypedImageListCreate)},
    {"ImageList_Destroy", reinterpret_cast<void *>(&TypedImageListDestroy)},
    {"FindFirstFileExW", reinterpret_cast<void *>(&TypedFindFirstFileExW)},
    {"FindClose", reinterpret_cast<void *>(&TypedFindClose)},
    {"GetDC", reinterpret_cast<void *>(&TypedGetDC)},
    {"ReleaseDC", reinterpret_cast<void *>(&TypedReleaseDC)},
};

// Replaces every import of `module` with a stub; returns the number of slots.
void PatchImports(HMODULE module) {
  BYTE *base = reinterpret_cast<BYTE *>(module);
  auto *nt = reinterpret_cast<IMAGE_NT_HEADERS *>(base + reinterpret_cast<IMAGE_DOS_HEADER *>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  BYTE *stubs = static_cast<BYTE *>(VirtualAlloc(nullptr, MaxSlots * 16, MEM_COMMIT, PAGE_EXECUTE_READWRITE));
  for (auto *imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + dir.VirtualAddress); imp->Name; ++imp) {
    const char *dll = reinterpret_cast<const char *>(base + imp->Name);
    auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + imp->OriginalFirstThunk);
    auto *addresses = reinterpret_cast<IMAGE_THUNK_DATA *>(base + imp->FirstThunk);
    for (; names->u1.AddressOfData && slotCount < MaxSlots; ++names, ++addresses) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
        continue;
      const char *name = reinterpret_cast<const char *>(
          reinterpret_cast<IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData)->Name);
      const int i = slotCount++;
      Slot &s = slots[i];
      s.Name = std::string(dll) + "!" + name;
      for (const Failure &f : Failures)
        if (lstrcmpiA(f.Dll, dll) == 0 && strcmp(f.Name, name) == 0) {
          s.CanFail = true;
          s.How = f;
        }
      slotOf[name] = i;
      FaultOriginals[i] = reinterpret_cast<void *>(addresses->u1.Function);
      FaultValues[i] = s.How.Value;
      FaultArgBytes[i] = s.How.ArgBytes;
      void *replacement;
      auto typed = Typed.find(name);
      if (typed != Typed.end()) {
        replacement = typed->second;
      } else {
        // push imm32 (slot); jmp rel32 FaultCommon
        BYTE *stub = stubs + i * 16;
        stub[0] = 0x68;
        memcpy(stub + 1, &i, 4);
        stub[5] = 0xE9;
        const int32_t rel = static_cast<int32_t>(reinterpret_cast<BYTE *>(&FaultCommon) - (stub + 10));
        memcpy(stub + 6, &rel, 4);
        replacement = stub;
      }
      DWORD old = 0;
      VirtualProtect(&addresses->u1.Function, sizeof(void *), PAGE_READWRITE, &old);
      addresses->u1.Function = reinterpret_cast<DWORD_PTR>(replacement);
      VirtualProtect(&addresses->u1.Function, sizeof(void *), old, &old);
    }
  }
}

// ============================================================================
// One run, in its own process
// ============================================================================

// The message box the library shows, its text read and closed with OK.
bool DismissMessageBox(std::string &told) {
  HWND box = driver::FindMessageBox();
  if (!box)
    return false;
  told = driver::MessageBoxText(box);
  if (told.empty())
    told = "(empty)";
  driver::Click(FindWindowExA(box, nullptr, "Button", nullptr));
  return true;
}

// Windows of this thread that belong to the library (its forms and message
// boxes), shown or not.
struct WindowCount {
  HWND Host;
  int N;
};
BOOL CALLBACK CountLibraryWindow(HWND h, LPARAM p) {
  WindowCount &c = *reinterpret_cast<WindowCount *>(p);
  char cls[64] = "";
  GetClassNameA(h, cls, sizeof cls);
  // Wine's own helper windows of the thread (IME, OLE) are not ours.
  if (h != c.Host && (strcmp(cls, "ParcelonForm") == 0 || strcmp(cls, "#32770") == 0))
    ++c.N;
  return TRUE;
}
int LibraryWindowsLeft(HWND host) {
  WindowCount count = {host, 0};
  EnumThreadWindows(GetCurrentThreadId(), &CountLibraryWindow, reinterpret_cast<LPARAM>(&count));
  return count.N;
}

const char ChosenFolder[] = "box1.mb\\sub\\";

// Plays the host through `scenario` and prints one line:
//   result pressed=<0|1> moved=<folder,...> told=<text> windows=N gdi=N imagelists=N searches=N dcs=N failed=<0|1>
int RunOnce(const std::string &function, unsigned n, const std::string &scenario) {
  TempDir data("fault");
  for (const char *dir : {"box1.mb\\sub\\deep", "box1.mb\\!!!!Inbox", "box1.mb\\other", "box2.mb\\x", "box2.mb\\y\\z"})
    MakeDirs(data / dir);
  HWND host = CreateWindowExA(0, "STATIC", "host main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                              nullptr, nullptr, nullptr);
  PluginCopy plugin;
  fakehost::Host().DataFolder = data.Path();
  fakehost::Host().CurrentMailBox = "box1";
  // Mailboxes "[name] " (the caption drops the first byte and the last
  // two), folders "[box]/a/b".
  fakehost::Host().DisplayName = [](const std::string &id) -> const char * {
    static std::string kept[16];
    static int next = 0;
    if (std::count(id.begin(), id.end(), '\\') == 1) {
      std::string &k = kept[next++ % 16];
      k = "[" + id.substr(0, id.find(".mb")) + "] ";
      return k.c_str();
    }
    return fakehost::DefaultDisplayName(id);
  };
  // The settings a user who opens the dialog again has: a position and
  // the folder chosen last, preselected.
  WritePrivateProfileStringA("Window", "Top", "100", plugin.IniPath().c_str());
  WritePrivateProfileStringA("Window", "Left", "100", plugin.IniPath().c_str());
  WritePrivateProfileStringA("Current", "Mode", "1", plugin.IniPath().c_str());
  WritePrivateProfileStringA("Current", "box1", (data.Path() + "box1.mb\\other\\").c_str(),
                             plugin.IniPath().c_str());

  PatchImports(plugin.Module());
  if (function != "none") {
    auto it = slotOf.find(function);
    if (it == slotOf.end()) {
      std::printf("error unknown function %s\n", function.c_str());
      return 2;
    }
    failSlot = it->second;
    failAt = n;
  }

  bool pressed = false;
  std::string told;
  const bool command = scenario == "move" || scenario == "cancel";
  const bool confirm = scenario == "move" || scenario == "setupok";
  ModalScript script(8000);
  script.Then([&] {
    if (DismissMessageBox(told))
      return true; // the dialog never came
    HWND dialog = FindThreadWindow(command ? driver::SelectCaption : driver::SetupCaption);
    if (!dialog)
      return false;
    if (command && confirm) {
      HWND tree = driver::Tree(dialog);
      HTREEITEM item = driver::FindItem(tree, "box1/sub");
      if (item) {
        driver::Select(tree, item);
        pressed = true;
        driver::Click(driver::Button(dialog, driver::MoveCaption));
      } else {
        driver::Click(driver::Button(dialog, driver::CancelCaption)); // not there to choose
      }
    } else {
      pressed = confirm;
      driver::Click(driver::Button(dialog, confirm ? "OK" : driver::CancelCaption));
    }
    return true;
  });
  // A message box after the button, or a dialog that stayed open.
  int waited = 0;
  script.Then([&] {
    if (DismissMessageBox(told))
      return true;
    HWND dialog = FindThreadWindow(command ? driver::SelectCaption : driver::SetupCaption);
    if (!dialog)
      return ++waited > 3; // closed: give a message box a few ticks to come
    if (++waited < 20)
      return false;
    told = "(dialog stayed open)";
    driver::Click(driver::Button(dialog, driver::CancelCaption));
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    return true;
  });
  script.Start();
  if (command) {
    // The user can choose the command only when the menu carries it.
    HMENU menu = CreatePopupMenu();
    plugin.MenuInit(menu, 1);
    const bool inMenu = GetMenuItemCount(menu) == 1;
    DestroyMenu(menu);
    if (TCommandCallback callback = fakehost::Host().LastCallback)
      if (inMenu)
        callback(0, 0);
  } else {
    plugin.PlugInSetup();
  }
  // Whatever the first step waits for may not come.
  for (int i = 0; i < 60 && !script.Done(); ++i) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Sleep(15);
  }
  PumpMessages();
  if (script.TimedOut() && told.empty())
    told = "(timed out)";

  std::string moved;
  for (const fakehost::Call &call : fakehost::Host().CallsOf("LVA_MoveSelectedMessages"))
    moved += (moved.empty() ? "" : ",") + call.Text;
  bool written = scenario != "setupok";
  if (!written) {
    char value[16] = "";
    GetPrivateProfileStringA("Menu", "MViewTop", "", value, sizeof value, plugin.IniPath().c_str());
    written = value[0] != '\0'; // the last of the five
  }
  const int windows = LibraryWindowsLeft(host);
  failSlot = -1; // nothing more fails while the harness counts and unloads

  // The failed call's place, as an offset into the library (see its map).
  const long from = failedFrom ? static_cast<long>(reinterpret_cast<BYTE *>(failedFrom) -
                                                   reinterpret_cast<BYTE *>(plugin.Module()))
                               : 0;
  std::printf("result pressed=%d done=%d moved=%s told=%s windows=%d gdi=%u imagelists=%u searches=%u dcs=%u "
              "failed=%d from=+%lx\n",
              pressed ? 1 : 0, (scenario == "move" ? moved == ChosenFolder : written) ? 1 : 0,
              moved.empty() ? "-" : moved.c_str(), told.empty() ? "-" : told.c_str(), windows,
              static_cast<unsigned>(liveGdi.size()), static_cast<unsigned>(liveImageLists.size()),
              static_cast<unsigned>(liveSearches.size()), static_cast<unsigned>(liveDcs.size()), failed ? 1 : 0,
              from);
  if (function == "none")
    for (int i = 0; i < slotCount; ++i)
      if (slots[i].CanFail && slots[i].Calls)
        std::printf("calls %s %u\n", slots[i].How.Name, slots[i].Calls);
  std::fflush(stdout);
  DestroyWindow(host);
  return 0;
}

// ============================================================================
// The sweep
// ============================================================================

struct RunResult {
  bool Exited = false, TimedOut = false;
  DWORD ExitCode = 0;
  std::string Output;
};

// A run in progress: its process and the read end of its output.
struct Child {
  PROCESS_INFORMATION Process = {};
  HANDLE Output = nullptr;
  DWORD Started = 0;
  RunResult Result;
  bool Running = false;
};

bool Start(const std::string &args, Child &child) {
  child = Child();
  SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&child.Output, &writeEnd, &sa, 0))
    return false;
  SetHandleInformation(child.Output, HANDLE_FLAG_INHERIT, 0);
  char self[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string line = "\"" + std::string(self) + "\" --run " + args;
  STARTUPINFOA si = {};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = writeEnd;
  si.hStdError = writeEnd;
  si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  const BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                                      &child.Process);
  CloseHandle(writeEnd);
  if (!started) {
    CloseHandle(child.Output);
    return false;
  }
  child.Started = GetTickCount();
  child.Running = true;
  return true;
}

// Reads what the child has written; true once it has ended (or was ended
// at the time limit).
bool Poll(Child &child) {
  char buffer[4096];
  DWORD available = 0;
  while (PeekNamedPipe(child.Output, nullptr, 0, nullptr, &available, nullptr) && available) {
    DWORD got = 0;
    if (!ReadFile(child.Output, buffer, std::min<DWORD>(available, sizeof buffer), &got, nullptr) || !got)
      break;
    child.Result.Output.append(buffer, got);
  }
  if (WaitForSingleObject(child.Process.hProcess, 0) == WAIT_OBJECT_0) {
    if (PeekNamedPipe(child.Output, nullptr, 0, nullptr, &available, nullptr) && available)
      return false; // more to read first
    child.Result.Exited = true;
    GetExitCodeProcess(child.Process.hProcess, &child.Result.ExitCode);
  } else if (GetTickCount() - child.Started > 30000) {
    child.Result.TimedOut = true;
    TerminateProcess(child.Process.hProcess, 99);
    WaitForSingleObject(child.Process.hProcess, 5000);
  } else {
    return false;
  }
  CloseHandle(child.Process.hProcess);
  CloseHandle(child.Process.hThread);
  CloseHandle(child.Output);
  child.Running = false;
  return true;
}

// Runs each argument list in a process of its own, `parallel` at a time.
std::vector<RunResult> RunAll(const std::vector<std::string> &args, int parallel) {
  std::vector<RunResult> results(args.size());
  std::vector<Child> children(static_cast<size_t>(parallel));
  std::vector<size_t> runningIndex(children.size());
  size_t next = 0, done = 0;
  while (done < args.size()) {
    bool idle = true;
    for (size_t c = 0; c < children.size(); ++c) {
      Child &child = children[c];
      if (!child.Running && next < args.size()) {
        runningIndex[c] = next;
        if (!Start(args[next], child))
          ++done; // counted as a crash: no output
        ++next;
        idle = false;
      }
      if (child.Running && Poll(child)) {
        results[runningIndex[c]] = child.Result;
        ++done;
        idle = false;
      }
    }
    if (idle)
      Sleep(5);
  }
  return results;
}

RunResult Spawn(const std::string &args) { return RunAll({args}, 1)[0]; }

std::string Field(const std::string &line, const std::string &key) {
  const size_t at = line.find(" " + key + "=");
  if (at == std::string::npos)
    return "";
  const size_t start = at + key.size() + 2;
  // told= may hold blanks: it runs to the next " windows=".
  const size_t end = key == "told" ? line.find(" windows=", start) : line.find(' ', start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// What one run came to, by the checks above; an empty fault means passed.
struct Verdict {
  std::string Outcome; // done, told, not shown, cancelled, silent (allowed), or the fault
  std::string Fault;
};

Verdict Judge(const std::string &function, const std::string &scenario, const RunResult &r) {
  if (r.TimedOut)
    return {"hang", "the run did not end"};
  const size_t at = r.Output.find("result ");
  if (!r.Exited || r.ExitCode != 0 || at == std::string::npos)
    return {"crash", "the process ended (exit " + std::to_string(r.ExitCode) + "): " + r.Output.substr(0, 300)};
  const std::string line = r.Output.substr(at, r.Output.find('\n', at) - at);
  const bool pressed = Field(line, "pressed") == "1", done = Field(line, "done") == "1";
  const std::string moved = Field(line, "moved"), told = Field(line, "told");
  const bool toldUser = told != "-" && told[0] != '(';
  std::string fault;
  for (const char *key : {"windows", "gdi", "imagelists", "searches", "dcs"})
    if (Field(line, key) != "0")
      fault += std::string(key) + " left: " + Field(line, key) + "; ";
  if (moved != "-" && (scenario != "move" || moved != ChosenFolder))
    fault += "moved to " + moved + "; ";
  if (told == "(timed out)" || told == "(dialog stayed open)")
    fault += told + "; ";
  Verdict v;
  if (done && !toldUser)
    v.Outcome = "done";
  else if (toldUser)
    v.Outcome = "told";
  else if (!pressed && (scenario == "move"))
    v.Outcome = "not shown"; // the folder was not in the tree
  else if (!pressed)
    v.Outcome = "cancelled";
  else
    v.Outcome = "silent";
  // Allowed without a word: a directory search that fails leaves the tree
  // partial, and a menu call that fails leaves the command out of the menu
  // (results of the menu calls are not tested).
  const bool menuCall = function == "InsertMenuW" || function == "AppendMenuW";
  if (v.Outcome == "not shown" && menuCall)
    v.Outcome = "not in the menu";
  if (v.Outcome == "not shown" && function != "FindFirstFileExW" && function != "FindNextFileW" &&
      function != "MessageBoxW")
    fault += "the chosen folder was not shown; ";
  // Pressed and not done: the user must be told, unless what failed was
  // the message box itself.
  if (v.Outcome == "silent" && function != "MessageBoxW")
    fault += "pressed, not done, and nothing said; ";
  v.Fault = fault;
  return v;
}

// How many calls of each function a sweep tries: every one by default (about
// a thousand runs, two at a time: three to four minutes here), or with
// PARCELON_FAULT_SAMPLE=K the first five and K spread evenly over the rest.
int SampleSize() {
  const char *s = getenv("PARCELON_FAULT_SAMPLE");
  return s ? atoi(s) : 0;
}

} // namespace

namespace {

// The imports the sweep does not fail, each for a reason. A new import must
// join Failures or this list, so that none goes untested unnoticed.
const char *const NotFailed[] = {
    // No way to fail, or none that they report.
    "GetLastError", "SetLastError", "GetCurrentProcess", "GetCurrentProcessId", "GetCurrentThread",
    "GetCurrentThreadId", "GetTickCount", "GetTickCount64", "GetSystemTimeAsFileTime", "QueryPerformanceCounter",
    "IsProcessorFeaturePresent", "IsDebuggerPresent", "GetACP", "IsDBCSLeadByteEx", "MulDiv", "GetSysColor",
    "GetSystemMetrics", "GetKeyState", "GetFocus", "GetActiveWindow", "IsChild", "IsIconic", "IsZoomed", "IsWindow",
    "IsWindowEnabled", "IsWindowVisible", "CharUpperW", "InitializeCriticalSection", "EnterCriticalSection",
    "LeaveCriticalSection", "DeleteCriticalSection", "TryEnterCriticalSection", "TlsGetValue", "TlsSetValue",
    "memchr", "memcmp", "memcpy", "memmove", "memset", "strchr", "strcmp", "strlen", "strncmp", "wcslen", "atoi",
    "_ultoa", "__mb_cur_max", "_errno", "_iob", "localeconv", "_lock", "_unlock", "_initterm", "_setjmp3",
    "longjmp",
    // Releases: a failure leaves nothing more to do.
    "CloseHandle", "DeleteObject", "DestroyWindow", "FindClose", "FreeLibrary", "ImageList_Destroy", "ReleaseDC",
    "UnregisterClassW", "free", "RemoveVectoredExceptionHandler",
    // Answers the library already reads as "none" (no module path, no
    // short form, no message result), or window calls whose failure
    // changes nothing the user is owed.
    "GetModuleFileNameW", "GetShortPathNameW", "GetModuleHandleW", "ImageList_GetImageCount", "GetWindowLongW",
    "SendMessageW", "CallWindowProcW", "DefDlgProcW", "DispatchMessageW", "TranslateMessage", "IsDialogMessageW",
    "RedrawWindow", "ShowWindow", "EnableWindow", "EnumThreadWindows", "SetForegroundWindow", "PostQuitMessage",
    "VirtualQuery", "VirtualProtect", "GetHandleInformation",
    // Only on paths of the threads and C runtimes that the library never
    // takes: other threads, diagnostics, the end of the process.
    "AddVectoredExceptionHandler", "GetProcessAffinityMask", "SetProcessAffinityMask", "GetThreadContext",
    "SetThreadContext", "GetThreadPriority", "SetThreadPriority", "OpenProcess", "OutputDebugStringA",
    "RaiseException", "ReleaseSemaphore", "ResetEvent", "SetEvent", "ResumeThread", "SuspendThread", "Sleep",
    "TerminateProcess", "WaitForMultipleObjects", "WaitForSingleObject", "_amsg_exit", "_beginthreadex",
    "_endthreadex", "_close", "_read", "abort", "exit", "fprintf", "fputc", "fputs", "fwrite", "printf", "vfprintf",
    "setlocale", "strerror",
};

} // namespace

// Every function the library imports is either failed by the sweep below
// or named above as one it need not fail.
TEST(FaultInjection, EveryImportIsFailedByTheSweepOrKnownNotToFail) {
  const std::string path = testing_support::ProgramDir() + "Parcelon.dll";
  // Mapped without running anything of it.
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_TRUE(module) << path;
  BYTE *base = reinterpret_cast<BYTE *>(module);
  auto *nt = reinterpret_cast<IMAGE_NT_HEADERS *>(base + reinterpret_cast<IMAGE_DOS_HEADER *>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  int imports = 0;
  std::vector<std::string> unknown;
  for (auto *imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + dir.VirtualAddress); imp->Name; ++imp) {
    const char *dll = reinterpret_cast<const char *>(base + imp->Name);
    for (auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + imp->OriginalFirstThunk); names->u1.AddressOfData;
         ++names) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
        continue;
      const char *name = reinterpret_cast<const char *>(
          reinterpret_cast<IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData)->Name);
      ++imports;
      const bool failed = std::any_of(std::begin(Failures), std::end(Failures), [&](const Failure &f) {
        return lstrcmpiA(f.Dll, dll) == 0 && strcmp(f.Name, name) == 0;
      });
      const bool known = std::any_of(std::begin(NotFailed), std::end(NotFailed),
                                     [&](const char *n) { return strcmp(n, name) == 0; });
      if (!failed && !known)
        unknown.push_back(std::string(dll) + "!" + name);
    }
  }
  FreeLibrary(module);
  EXPECT_GT(imports, 100);
  EXPECT_TRUE(unknown.empty()) << "imports neither failed by the sweep nor known not to fail: "
                               << ::testing::PrintToString(unknown);
}

TEST(FaultInjection, EveryImportFailingOnceLeavesTheHostRunningTheResourcesFreedAndTheUserTold) {
  const int sample = SampleSize();
  struct Row {
    unsigned Calls = 0, Tried = 0;
    std::map<std::string, int> Outcomes;
  };
  std::map<std::string, Row> table; // "scenario function"
  std::vector<std::string> faults;
  int runs = 0;
  for (const char *scenario : {"move", "cancel", "setupok", "setupcancel"}) {
    // A run that fails nothing: every check holds, and the calls counted.
    const RunResult clean = Spawn(std::string("none 0 ") + scenario);
    const Verdict cv = Judge("none", scenario, clean);
    ASSERT_TRUE(cv.Fault.empty()) << scenario << " without a failure: " << cv.Outcome << ": " << cv.Fault;
    std::istringstream lines(clean.Output);
    std::string word, function;
    unsigned calls = 0;
    std::vector<std::pair<std::string, unsigned>> counted;
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      if (words >> word >> function >> calls && word == "calls")
        counted.push_back({function, calls});
    }
    ASSERT_FALSE(counted.empty()) << clean.Output;
    std::vector<std::pair<std::string, unsigned>> pending;
    std::printf("%s: %u functions called\n", scenario, static_cast<unsigned>(counted.size()));
    std::fflush(stdout);
    for (const auto &fc : counted) {
      Row &row = table[std::string(scenario) + " " + fc.first];
      row.Calls = fc.second;
      std::vector<unsigned> ns;
      if (sample <= 0 || fc.second <= static_cast<unsigned>(sample)) {
        for (unsigned n = 1; n <= fc.second; ++n)
          ns.push_back(n);
      } else {
        // The first few calls (where the runtime makes what it makes
        // lazily), then evenly over the rest, the last included.
        for (unsigned n = 1; n <= 5; ++n)
          ns.push_back(n);
        for (int k = 1; k <= sample; ++k)
          ns.push_back(1 + static_cast<unsigned>((static_cast<unsigned long long>(fc.second - 1) * k) / sample));
        std::sort(ns.begin(), ns.end());
        ns.erase(std::unique(ns.begin(), ns.end()), ns.end());
      }
      for (unsigned n : ns)
        pending.push_back({fc.first, n});
    }
    std::vector<std::string> args;
    for (const auto &p : pending)
      args.push_back(p.first + " " + std::to_string(p.second) + " " + scenario);
    const std::vector<RunResult> results = RunAll(args, 2);
    for (size_t i = 0; i < pending.size(); ++i) {
      const std::string &function = pending[i].first;
      Row &row = table[std::string(scenario) + " " + function];
      const Verdict v = Judge(function, scenario, results[i]);
      ++runs;
      ++row.Tried;
      ++row.Outcomes[v.Fault.empty() ? v.Outcome : "FAULT " + v.Outcome];
      if (!v.Fault.empty())
        faults.push_back(std::string(scenario) + " " + function + " #" + std::to_string(pending[i].second) + ": " +
                         v.Outcome + ": " + v.Fault);
    }
  }
  std::printf("\n%-12s %-28s %6s %6s  outcomes\n", "scenario", "function", "calls", "tried");
  for (const auto &entry : table) {
    const size_t space = entry.first.find(' ');
    std::string outcomes;
    for (const auto &o : entry.second.Outcomes)
      outcomes += o.first + " " + std::to_string(o.second) + ", ";
    std::printf("%-12s %-28s %6u %6u  %s\n", entry.first.substr(0, space).c_str(),
                entry.first.substr(space + 1).c_str(), entry.second.Calls, entry.second.Tried, outcomes.c_str());
  }
  std::printf("%d runs%s\n", runs, sample > 0 ? " (sampled)" : "");
  for (const std::string &f : faults)
    ADD_FAILURE() << f;
}

// A run that crashes ends at once, saying where, instead of waiting for a
// debugger.
LONG WINAPI ReportCrash(EXCEPTION_POINTERS *e) {
  std::printf("crash %08lx at %p\n", e->ExceptionRecord->ExceptionCode, e->ExceptionRecord->ExceptionAddress);
  std::fflush(stdout);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

int main(int argc, char **argv) {
  if (argc >= 5 && std::string(argv[1]) == "--run") {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(&ReportCrash);
    return RunOnce(argv[2], static_cast<unsigned>(atoi(argv[3])), argv[4]);
  }
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
