// The plug-in shell through the real library: loading, the information
// block, the stack discipline of every export, the export table, the
// version resource and the imports.
#include "tests/e2e/PluginHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

using testing_support::FileExists;
using testing_support::FindChild;
using testing_support::ModalScript;
using testing_support::ThreadWindows;

namespace {

// Shift-JIS captions of the setup dialog and its buttons.
const char kSetupCaption[] = "\x90\xDD\x92\xE8";                         // 設定
const char kCancelCaption[] = "\x83\x4C\x83\x83\x83\x93\x83\x5A\x83\x8B"; // キャンセル

// What a call through CallExport saw.
struct CallReport {
  int32_t bytesRemoved; // by the callee from the stack, return address aside
  uint32_t esi, edi;    // callee-saved registers after the call
};

} // namespace

// Calls `fn` the way the host does: pushes `count` 32-bit arguments right
// to left (the stack 16-byte aligned at the call), calls, and reports how
// far the stack pointer moved across the call and whether ESI and EDI were
// kept. Whatever the callee does to ESP, the frame is restored from EBP.
extern "C" int ParcelonCallExport(const void *fn, const int32_t *args, int count, CallReport *report);
// Saves EBX, ESI and EDI, then lowers ESP so that after pushing count words it is 16-aligned:
// count 3 and ESP 0x0FF4 give 0x0FE8, rounded down to 0x0FE0, plus 12 is 0x0FEC, and three pushes
// end at 0x0FE0. The loop pushes args[count-1] first, leaving args[0] lowest. EBX, callee-saved,
// keeps ESP from just before the call; ESI and EDI get marker values. ESP minus EBX afterwards is
// what the callee popped, the return address cancelling out. EAX, the callee's result, is returned
// untouched.
asm(R"(
    .text
    .p2align 4
    .globl _ParcelonCallExport
_ParcelonCallExport:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 16(%ebp), %ecx
    movl %ecx, %eax
    shll $2, %eax
    subl %eax, %esp
    andl $-16, %esp
    addl %eax, %esp
    movl 12(%ebp), %esi
1:  testl %ecx, %ecx
    jz 2f
    pushl -4(%esi,%ecx,4)
    decl %ecx
    jmp 1b
2:  movl %esp, %ebx
    movl $0x5E5E5E5E, %esi
    movl $0xD1D1D1D1, %edi
    call *8(%ebp)
    movl 20(%ebp), %ecx
    movl %esp, %edx
    subl %ebx, %edx
    movl %edx, (%ecx)
    movl %esi, 4(%ecx)
    movl %edi, 8(%ecx)
    leal -12(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");

namespace {

// The two helpers differ only in calling convention, so the probe's byte count alone tells them
// apart.
int __stdcall StdcallTwo(int a, int b) { return a - b; }
int __cdecl CdeclTwo(int a, int b) { return a - b; }

// The fifteen exports in ordinal order, with their argument counts and
// the result of a plain call.
struct ExportRow {
  int ordinal;
  const char *name;
  int argc;
  int result;
};
// Only the setup returns 1 from a plain call; all the others return 0.
const ExportRow kExports[15] = {
    {1, "LVC_OnStart", 0, 0},          {2, "LVC_OnExit", 0, 0},
    {3, "LVC_OnMenuInit", 3, 0},       {4, "LVC_OnOpenFolder", 1, 0},
    {5, "LVC_OnOpenMail", 1, 0},       {6, "LVC_OnEveryMinute", 0, 0},
    {7, "LVC_OnOpenCompose", 2, 0},    {8, "LVC_OnOutgoing", 2, 0},
    {9, "LVC_OnKeyDispatch", 3, 0},    {10, "LVC_OnRetrieve", 2, 0},
    {11, "LVC_OnSend", 1, 0},          {12, "LVC_OnFinishRetrieve", 1, 0},
    {13, "LVC_OnPlugInSetup", 1, 1},   {14, "LVC_OnPlugInInfo", 1, 0},
    {15, "LVC_OnDragDrop", 4, 0},
};

// Follows e_lfanew from the DOS header of the loaded image to its NT headers.
const IMAGE_NT_HEADERS *NtHeaders(HMODULE module) {
  const BYTE *base = reinterpret_cast<const BYTE *>(module);
  return reinterpret_cast<const IMAGE_NT_HEADERS *>(base + reinterpret_cast<const IMAGE_DOS_HEADER *>(base)->e_lfanew);
}

// In the 32-bit process the probe needs, a pointer fits in a 32-bit argument.
int32_t Arg(const void *p) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(p)); }

TEST(Shell, LoadingCallsNothingShowsNothingAndWritesNothing) {
  // Loading alone must call no host function, open no window and write no file, and unloading must
  // not either.
  PluginCopy plugin;
  EXPECT_TRUE(fakehost::Host().Calls.empty());
  EXPECT_TRUE(ThreadWindows(false).empty());
  EXPECT_FALSE(FileExists(plugin.IniPath()));
  plugin.Unload();
  EXPECT_TRUE(fakehost::Host().Calls.empty());
  EXPECT_FALSE(FileExists(plugin.IniPath()));
}

TEST(Shell, InfoBlockGetsExactlyTheFourTextsAndTerminators) {
  PluginCopy plugin;
  unsigned char block[320];
  // Filling with 0xA5 makes any byte written after a field's terminator show up.
  memset(block, 0xA5, sizeof block);
  EXPECT_EQ(0, plugin.PlugInInfo(block));
  const std::vector<std::string> texts = {
      "Lumivox! Parcelon plug-in", "Halverin", "1.2",
      // "メールの移動／コピー." in Shift-JIS: full-width solidus 81 5E, ASCII stop.
      "\x83\x81\x81\x5B\x83\x8B\x82\xCC\x88\xDA\x93\xAE\x81\x5E\x83\x52\x83\x73\x81\x5B."};
  for (size_t f = 0; f < 4; ++f) {
    // Four fields of 80 bytes each fill the 320-byte block.
    const unsigned char *field = block + 80 * f;
    const std::string &text = texts[f];
    EXPECT_EQ(0, memcmp(field, text.data(), text.size())) << "field " << f;
    EXPECT_EQ(0, field[text.size()]) << "terminator of field " << f;
    // Stops at the first overwritten byte instead of reporting every one.
    for (size_t i = text.size() + 1; i < 80; ++i)
      ASSERT_EQ(0xA5, field[i]) << "field " << f << " byte " << i << " was overwritten";
  }
  // 21 bytes plus the terminator fit well inside the 80-byte field.
  EXPECT_EQ(21u, texts[3].size());
  EXPECT_TRUE(fakehost::Host().Calls.empty());
}

TEST(Shell, TheStackProbeTellsCallingConventionsApart) {
  const int32_t args[2] = {10, 3};
  CallReport r = {};
  EXPECT_EQ(7, ParcelonCallExport(reinterpret_cast<const void *>(&StdcallTwo), args, 2, &r));
  // __stdcall pops its two arguments, 2 x 4 = 8 bytes; __cdecl leaves them to the caller, 0 bytes.
  EXPECT_EQ(8, r.bytesRemoved);
  EXPECT_EQ(7, ParcelonCallExport(reinterpret_cast<const void *>(&CdeclTwo), args, 2, &r));
  EXPECT_EQ(0, r.bytesRemoved);
}

TEST(Shell, EveryExportRemovesExactlyItsArgumentsAndReturnsItsResult) {
  PluginCopy plugin;
  unsigned char info[320];
  HMENU menu = CreatePopupMenu();
  // Each export is called through the probe with its own argument count; one popup menu and one
  // info block serve every row.
  for (const ExportRow &e : kExports) {
    SCOPED_TRACE(e.name);
    const void *fn = reinterpret_cast<const void *>(plugin.Export(e.name));
    ASSERT_TRUE(fn);
    // Arguments the do-nothing exports ignore: arbitrary values, none of
    // them a valid pointer.
    int32_t args[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
    ModalScript script;
    if (e.ordinal == 3) { // a menu type other than 1 and 3 adds nothing
      args[0] = 0;
      args[1] = Arg(menu);
      args[2] = 2;
    } else if (e.ordinal == 14) {
      args[0] = Arg(info);
    } else if (e.ordinal == 13) { // the setup dialog: closed with Cancel
      script.OnWindow(kSetupCaption, [](HWND dialog) {
        HWND cancel = FindChild(dialog, "Button", kCancelCaption);
        // Falls back to closing the dialog when no Cancel button is found.
        PostMessageA(cancel ? cancel : dialog, cancel ? BM_CLICK : WM_CLOSE, 0, 0);
      });
      script.Start();
    }
    CallReport r = {};
    EXPECT_EQ(e.result, ParcelonCallExport(fn, args, e.argc, &r));
    // For example LVC_OnDragDrop takes 4 arguments and must pop 16 bytes.
    EXPECT_EQ(4 * e.argc, r.bytesRemoved);
    // The markers loaded before the call must survive it.
    EXPECT_EQ(0x5E5E5E5Eu, r.esi);
    EXPECT_EQ(0xD1D1D1D1u, r.edi);
    if (e.ordinal == 13) {
      EXPECT_TRUE(script.Done() && !script.TimedOut()) << "the setup dialog did not appear";
    }
    // None of these writes settings or calls the host; the setup dialog is
    // gone once it has returned.
    EXPECT_TRUE(fakehost::Host().Calls.empty());
    EXPECT_FALSE(FileExists(plugin.IniPath()));
    testing_support::PumpMessages();
    // Pumping first lets windows on their way out disappear before the count.
    EXPECT_TRUE(ThreadWindows().empty());
  }
  // The menu type 2 call left the menu empty.
  EXPECT_EQ(0, GetMenuItemCount(menu));

  // The menu fill that does add the item keeps the same discipline.
  const int32_t fill[3] = {0, Arg(menu), 1};
  CallReport r = {};
  EXPECT_EQ(0, ParcelonCallExport(reinterpret_cast<const void *>(plugin.Export("LVC_OnMenuInit")), fill, 3, &r));
  EXPECT_EQ(12, r.bytesRemoved);
  // Type 1 adds the one item to the still-empty menu and registers once, with the same 12-byte
  // pop.
  EXPECT_EQ(1, GetMenuItemCount(menu));
  EXPECT_EQ(1u, fakehost::Host().CallsOf("LVA_RegisterCommand").size());
  DestroyMenu(menu);
}

TEST(Shell, ExportsAreTheFifteenUndecoratedNamesAtOrdinals1To15) {
  PluginCopy plugin;
  const BYTE *base = reinterpret_cast<const BYTE *>(plugin.Module());
  const IMAGE_DATA_DIRECTORY &dir = NtHeaders(plugin.Module())->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  ASSERT_NE(0u, dir.VirtualAddress);
  const auto *exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY *>(base + dir.VirtualAddress);
  // With Base 1 and 15 functions the ordinals run from 1 to 15.
  EXPECT_EQ(1u, exports->Base);
  EXPECT_EQ(15u, exports->NumberOfFunctions);
  ASSERT_EQ(15u, exports->NumberOfNames);
  const DWORD *names = reinterpret_cast<const DWORD *>(base + exports->AddressOfNames);
  const WORD *ordinals = reinterpret_cast<const WORD *>(base + exports->AddressOfNameOrdinals);
  std::map<std::string, int> byName;
  // The name and ordinal tables are parallel; each ordinal entry is an index into the function
  // table, so adding Base turns index 0 into ordinal 1.
  for (DWORD i = 0; i < exports->NumberOfNames; ++i)
    byName[reinterpret_cast<const char *>(base + names[i])] = exports->Base + ordinals[i];
  std::map<std::string, int> expected;
  for (const ExportRow &e : kExports)
    expected[e.name] = e.ordinal;
  // Comparing whole maps catches a missing name, an extra one, a decorated one and a wrong
  // ordinal.
  EXPECT_EQ(expected, byName);
  for (const ExportRow &e : kExports) {
    FARPROC named = plugin.Export(e.name);
    EXPECT_TRUE(named) << e.name;
    // The name and its ordinal must reach the same address.
    EXPECT_EQ(named, GetProcAddress(plugin.Module(), MAKEINTRESOURCEA(e.ordinal))) << e.name;
  }
  // No export lies past ordinal 15.
  EXPECT_EQ(nullptr, GetProcAddress(plugin.Module(), MAKEINTRESOURCEA(16)));
}

TEST(Shell, VersionResourceHoldsTheFixedAndStringVersions) {
  PluginCopy plugin;
  const std::string path = plugin.DllPath();
  DWORD handle = 0;
  // A size of 0 means the file carries no version resource.
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  ASSERT_NE(0u, size);
  std::vector<char> data(size);
  ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), 0, size, data.data()));

  void *p = nullptr;
  UINT len = 0;
  // The root query "\\" returns the fixed-size block.
  ASSERT_TRUE(VerQueryValueA(data.data(), "\\", &p, &len));
  ASSERT_GE(len, sizeof(VS_FIXEDFILEINFO));
  const auto *fixed = static_cast<const VS_FIXEDFILEINFO *>(p);
  EXPECT_EQ(0xFEEF04BDu, fixed->dwSignature);
  // The high 16 bits hold the major part and the low 16 bits the minor, so 0x00010003 reads as 1
  // then 3.
  EXPECT_EQ(0x00010003u, fixed->dwFileVersionMS); // 1.3
  EXPECT_EQ(0x00000000u, fixed->dwFileVersionLS); // .0.0
  EXPECT_EQ(0x00010003u, fixed->dwProductVersionMS);
  EXPECT_EQ(0x00000000u, fixed->dwProductVersionLS);
  EXPECT_EQ(static_cast<DWORD>(VFT_DLL), fixed->dwFileType);

  ASSERT_TRUE(VerQueryValueA(data.data(), "\\VarFileInfo\\Translation", &p, &len));
  // One translation entry: a language WORD and a code-page WORD, 4 bytes.
  ASSERT_EQ(4u, len);
  const WORD *translation = static_cast<const WORD *>(p);
  EXPECT_EQ(0x0411, translation[0]);
  EXPECT_EQ(932, translation[1]);

  struct Text {
    const char *name, *value;
  };
  const Text texts[] = {
      {"FileVersion", "1.3.0.0"}, {"ProductVersion", "1.0.0.0"}, {"CompanyName", ""},
      {"FileDescription", ""},    {"InternalName", ""},          {"LegalCopyright", ""},
      {"LegalTrademarks", ""},    {"OriginalFilename", ""},      {"ProductName", ""},
      {"Comments", ""},
  };
  for (const Text &t : texts) {
    // The block name is the translation in hex: language 0411, then code page 932 written as 03a4.
    const std::string query = std::string("\\StringFileInfo\\041103a4\\") + t.name;
    p = nullptr;
    len = 0;
    // Each name must exist even when its value is empty; a null result is read as "".
    EXPECT_TRUE(VerQueryValueA(data.data(), query.c_str(), &p, &len)) << t.name;
    EXPECT_EQ(t.value, std::string(p ? static_cast<const char *>(p) : "")) << t.name;
  }
}

TEST(Shell, ImportsOnlySystemLibrariesAndCarriesTheMitigations) {
  PluginCopy plugin;
  const BYTE *base = reinterpret_cast<const BYTE *>(plugin.Module());
  const IMAGE_DATA_DIRECTORY &dir = NtHeaders(plugin.Module())->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // ADVAPI32 seeds the stack protector's canary.
  const std::set<std::string> allowed = {"KERNEL32.DLL", "MSVCRT.DLL", "USER32.DLL",
                                         "GDI32.DLL",    "COMCTL32.DLL", "ADVAPI32.DLL"};
  int count = 0;
  // The descriptor table ends with an entry whose Name is 0.
  for (auto *imp = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR *>(base + dir.VirtualAddress); imp->Name; ++imp) {
    std::string name = reinterpret_cast<const char *>(base + imp->Name);
    // Uppercased so the comparison ignores how the image spells each library name.
    for (char &c : name)
      c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(allowed.count(name)) << name << " is not a system library";
    ++count;
  }
  EXPECT_GT(count, 0);
  // Nor is anything loaded late.
  EXPECT_EQ(0u, NtHeaders(plugin.Module())->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].Size);
  // ASLR with relocations to apply, DEP, no structured exception handlers,
  // and no section that is both writable and executable.
  const IMAGE_NT_HEADERS *nt = NtHeaders(plugin.Module());
  const WORD wanted = IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE | IMAGE_DLLCHARACTERISTICS_NX_COMPAT |
                      IMAGE_DLLCHARACTERISTICS_NO_SEH;
  // Only the three wanted bits are compared; any others may be set.
  EXPECT_EQ(wanted, nt->OptionalHeader.DllCharacteristics & wanted);
  // Relocations must be present for the loader to place the image at another base.
  EXPECT_GT(nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size, 0u);
  const IMAGE_SECTION_HEADER *section = IMAGE_FIRST_SECTION(nt);
  for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
    const DWORD wx = IMAGE_SCN_MEM_WRITE | IMAGE_SCN_MEM_EXECUTE;
    // A full section name takes all 8 bytes with no terminator, so 8 are copied and c_str() stops
    // at the first zero.
    EXPECT_NE(wx, section->Characteristics & wx)
        << std::string(reinterpret_cast<const char *>(section->Name), 8).c_str() << " is writable and executable";
  }
}

TEST(Shell, EachCopyWritesTheSettingsFileNamedAfterItself) {
  struct Case {
    const char *dll, *ini;
  };
  // The second name's extension is not .dll; IniPath replaces whatever follows the last dot, so
  // the stem gets ".ini".
  const Case cases[] = {{"X.dll", "X.ini"}, {"Parcelon.plugin", "Parcelon.ini"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.dll);
    PluginCopy plugin(c.dll);
    ModalScript script;
    script.OnWindow(kSetupCaption, [](HWND dialog) {
      HWND ok = FindChild(dialog, "Button", "OK");
      // Falls back to WM_CLOSE when the OK button is not found.
      PostMessageA(ok ? ok : dialog, ok ? BM_CLICK : WM_CLOSE, 0, 0);
    });
    script.Start();
    EXPECT_EQ(1, plugin.PlugInSetup());
    EXPECT_TRUE(script.Done() && !script.TimedOut());
    EXPECT_TRUE(FileExists(plugin.Dir() + c.ini)) << c.ini;
    // When the settings file has another name, none with the default name may appear beside it.
    if (std::string(c.ini) != "Parcelon.ini") {
      EXPECT_FALSE(FileExists(plugin.Dir() + "Parcelon.ini"));
    }
  }
}

} // namespace
