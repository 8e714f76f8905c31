// A host that uses the plug-in once (the folder dialog and the setup, each
// cancelled, nothing delivered afterwards) and then lets it go the way a
// host process ends or unloads it, reporting every call the library makes
// from then on into USER32, GDI32, COMCTL32 and to the heap's free
// functions.
//
//   exit_host.exe PLUGIN.dll exit|unload REPORT.txt
//
// The report gets one line "called DLL!Function" per call, after the line
// "exiting" (the process ends with ExitProcess, so the library's detach runs
// as at process exit) or "unloading" (FreeLibrary), then "unloaded". Each
// line is written at once, as the process may be ending.
#include "tests/host/FakeHost.h"
#include "tests/support/TestSupport.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

HANDLE report = INVALID_HANDLE_VALUE;

void Write(const std::string &line) {
  DWORD written = 0;
  WriteFile(report, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

// One watched import: its name and the function it leads to.
struct Watched {
  char Name[96];
  void *Original;
};
const int MaxWatched = 1024;
Watched watched[MaxWatched];
int watchedCount = 0;
bool reporting = false;

// Called by every thunk with its import's index; then the thunk jumps to
// the real function with the caller's stack as it was.
extern "C" void __cdecl Reached(int index) {
  if (!reporting)
    return;
  char line[128];
  const int n = std::snprintf(line, sizeof line, "called %s\n", watched[index].Name);
  DWORD written = 0;
  WriteFile(report, line, static_cast<DWORD>(n), &written, nullptr);
}

// push index; mov eax, Reached; call eax; add esp, 4; jmp [original]
void *MakeThunk(BYTE *at, int index) {
  BYTE *p = at;
  *p++ = 0x68;
  *reinterpret_cast<int *>(p) = index;
  p += 4;
  *p++ = 0xB8;
  *reinterpret_cast<void **>(p) = reinterpret_cast<void *>(&Reached);
  p += 4;
  *p++ = 0xFF;
  *p++ = 0xD0;
  *p++ = 0x83;
  *p++ = 0xC4;
  *p++ = 0x04;
  *p++ = 0xFF;
  *p++ = 0x25;
  *reinterpret_cast<void ***>(p) = &watched[index].Original;
  return at;
}

bool IsWatched(const char *dll, const char *function) {
  if (!lstrcmpiA(dll, "user32.dll") || !lstrcmpiA(dll, "gdi32.dll") || !lstrcmpiA(dll, "comctl32.dll"))
    return true;
  if (!lstrcmpiA(dll, "msvcrt.dll"))
    return !strcmp(function, "free") || !strcmp(function, "realloc");
  if (!lstrcmpiA(dll, "kernel32.dll"))
    return !strcmp(function, "HeapFree") || !strcmp(function, "HeapReAlloc") || !strcmp(function, "LocalFree");
  return false;
}

// Points every watched import of `module` at a reporting thunk.
void WatchImports(HMODULE module) {
  BYTE *code = static_cast<BYTE *>(VirtualAlloc(nullptr, MaxWatched * 32, MEM_COMMIT, PAGE_EXECUTE_READWRITE));
  BYTE *base = reinterpret_cast<BYTE *>(module);
  auto *nt = reinterpret_cast<IMAGE_NT_HEADERS *>(base + reinterpret_cast<IMAGE_DOS_HEADER *>(base)->e_lfanew);
  const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  for (auto *imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + dir.VirtualAddress); imp->Name; ++imp) {
    const char *dll = reinterpret_cast<const char *>(base + imp->Name);
    auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + imp->OriginalFirstThunk);
    auto *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + imp->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal) || watchedCount == MaxWatched)
        continue;
      const char *function =
          reinterpret_cast<const char *>(reinterpret_cast<IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData)->Name);
      if (!IsWatched(dll, function))
        continue;
      Watched &w = watched[watchedCount];
      std::snprintf(w.Name, sizeof w.Name, "%s!%s", dll, function);
      w.Original = reinterpret_cast<void *>(slots->u1.Function);
      void *thunk = MakeThunk(code + watchedCount * 32, watchedCount);
      ++watchedCount;
      DWORD old = 0;
      VirtualProtect(&slots->u1.Function, sizeof(void *), PAGE_READWRITE, &old);
      slots->u1.Function = reinterpret_cast<DWORD_PTR>(thunk);
      VirtualProtect(&slots->u1.Function, sizeof(void *), old, &old);
    }
  }
  FlushInstructionCache(GetCurrentProcess(), code, MaxWatched * 32);
}

// Opens a dialog through `call` and closes the window captioned `caption`
// with Esc once it shows.
void UseDialog(const char *caption, void (*call)(HMODULE), HMODULE plugin) {
  testing_support::ModalScript script;
  script.OnWindow(caption, [](HWND d) { PostMessageA(d, WM_CLOSE, 0, 0); });
  script.Start();
  call(plugin);
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 4)
    return 2;
  const std::string mode = argv[2];
  report = CreateFileA(argv[3], GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (report == INVALID_HANDLE_VALUE)
    return 3;
  HMODULE plugin = LoadLibraryA(argv[1]);
  if (!plugin) {
    Write("not loaded\n");
    return 4;
  }
  testing_support::TempDir data("data");
  testing_support::MakeDirs(data / "box.mb\\sub");
  fakehost::Host().DataFolder = data.Path();

  // The folder dialog ("Parcelon") and the setup ("設定"), each closed.
  UseDialog("Parcelon", [](HMODULE p) {
    typedef int(__stdcall * MenuInitFn)(int, int, int);
    HMENU menu = CreatePopupMenu();
    reinterpret_cast<MenuInitFn>(GetProcAddress(p, "LVC_OnMenuInit"))(0, static_cast<int>(reinterpret_cast<INT_PTR>(menu)), 1);
    DestroyMenu(menu);
    if (TCommandCallback command = fakehost::Host().LastCallback)
      command(0, 0);
  }, plugin);
  UseDialog("設定", [](HMODULE p) {
    typedef int(__stdcall * SetupFn)(int);
    reinterpret_cast<SetupFn>(GetProcAddress(p, "LVC_OnPlugInSetup"))(0);
  }, plugin);
  Write("used\n");

  WatchImports(plugin);
  if (mode == "exit") {
    Write("exiting\n");
    reporting = true;
    ExitProcess(0);
  }
  Write("unloading\n");
  reporting = true;
  FreeLibrary(plugin);
  reporting = false;
  Write("unloaded\n");
  CloseHandle(report);
  return 0;
}
