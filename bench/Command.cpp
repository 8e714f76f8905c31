// (e) The whole command through a loaded copy of the real Parcelon.dll.
#include "bench/Bench.h"
#include "drive/Drive.h"

#include "folders/FolderRules.h"
#include "plugin/FolderTree.h"
#include "plugin/Parcelon.h"
#include "tests/host/FakeHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace bench {

// --- (e) The whole command through the real library ----------------------------------



int earlyTicks = 0;

namespace {

double firstName = -1, lastName = -1;
const char *NotingDisplayName(const std::string &folderID) {
  const double t = Now();
  if (firstName < 0)
    firstName = t;
  lastName = t;
  return HostDisplayName(folderID);
}

double commandStart = 0, commandShown = -1, commandTicked = -1;
HHOOK showHook = nullptr;

bool IsTheDialog(HWND h) {
  char text[32] = "";
  GetWindowTextA(h, text, sizeof text);
  return std::strcmp(text, "Parcelon") == 0 && !GetParent(h);
}

// Notes when the dialog is activated or given the focus while visible:
// ShowModal shows it, which activates it, then focuses its first control.
// A CBT hook is called for such events only; a hook on every sent message
// (WH_CALLWNDPROC*) would slow down each of the tree's messages.
LRESULT CALLBACK ShowHook(int code, WPARAM wParam, LPARAM lParam) {
  if (commandShown < 0 && (code == HCBT_ACTIVATE || code == HCBT_SETFOCUS)) {
    HWND h = reinterpret_cast<HWND>(wParam);
    HWND root = h ? GetAncestor(h, GA_ROOT) : nullptr;
    if (root && IsWindowVisible(root) && IsTheDialog(root))
      commandShown = Now() - commandStart;
  }
  return CallNextHookEx(showHook, code, wParam, lParam);
}


// The closing half: a thread timer that runs inside the dialog's modal loop.
void CALLBACK CloseTick(HWND, UINT, UINT_PTR, DWORD) {
  HWND dialog = drive::FindThreadWindow("Parcelon");
  if (!dialog) {
    ++earlyTicks;
  } else {
    // The first tick in the dialog's loop comes after its first paint
    // (WM_PAINT is retrieved before WM_TIMER).
    if (commandTicked < 0)
      commandTicked = Now() - commandStart;
    if (commandShown < 0)
      commandShown = commandTicked;
    PostMessageA(dialog, WM_CLOSE, 0, 0);
  }
}

// A thread timer that is already due when the command starts: its first
// tick then comes at the first moment the dialog's loop has nothing else
// to do (the system hands out WM_TIMER after every other message and
// after WM_PAINT), not up to a period later. Sleep does not run the loop.

} // namespace

UINT_PTR ArmedTimer(TIMERPROC proc) {
  const UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, proc);
  Sleep(2 * USER_TIMER_MINIMUM);
  return timer;
}

double ShowUntilVisible() {
  commandShown = commandTicked = -1;
  showHook = SetWindowsHookExA(WH_CBT, &ShowHook, nullptr, GetCurrentThreadId());
  UINT_PTR timer = ArmedTimer(&CloseTick);
  commandStart = Now();
  FormSelect->ShowModal();
  KillTimer(nullptr, timer);
  if (showHook)
    UnhookWindowsHookEx(showHook);
  showHook = nullptr;
  return commandShown;
}

PluginCopy::PluginCopy(const std::string &cache, const std::string &source, const char *name) {
  char exe[MAX_PATH];
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  std::string bin(exe);
  bin.resize(bin.rfind('\\') + 1);
  const std::string from = source.empty() ? bin + "Parcelon.dll" : source;
  const std::string dir = cache + name + "\\";
  CreateDirectoryA(dir.c_str(), nullptr);
  dll_ = dir + "Parcelon.dll";
  ini_ = dir + "Parcelon.ini";
  if (!CopyFileA(from.c_str(), dll_.c_str(), FALSE))
    throw std::runtime_error("cannot copy " + from);
  module_ = LoadLibraryA(dll_.c_str());
  if (!module_)
    throw std::runtime_error("cannot load " + dll_);
}

CommandTimes PluginCopy::Run(const std::string &root, const std::string &mailbox, const std::string &remembered) {
  DeleteFileA(ini_.c_str());
  WritePrivateProfileStringA("Current", "Mode", "1", ini_.c_str());
  WritePrivateProfileStringA("Current", mailbox.c_str(), remembered.c_str(), ini_.c_str());
  typedef int(__stdcall * MenuInitFn)(int, int, int);
  MenuInitFn menuInit = reinterpret_cast<MenuInitFn>(GetProcAddress(module_, "LVC_OnMenuInit"));
  HMENU menu = CreatePopupMenu();
  menuInit(0, static_cast<int>(reinterpret_cast<INT_PTR>(menu)), 1);
  DestroyMenu(menu);
  TCommandCallback command = fakehost::Host().LastCallback;
  if (!command)
    throw std::runtime_error("the library registered no command");
  fakehost::Host().DataFolder = root;
  fakehost::Host().CurrentMailBox = mailbox;
  ForgetHostCalls();

  CommandTimes r;
  firstName = lastName = -1;
  fakehost::Host().DisplayName = &NotingDisplayName;
  commandShown = commandTicked = -1;
  showHook = SetWindowsHookExA(WH_CBT, &ShowHook, nullptr, GetCurrentThreadId());
  UINT_PTR timer = ArmedTimer(&CloseTick);
  commandStart = Now();
  command(0, 0);
  r.Whole = Now() - commandStart;
  KillTimer(nullptr, timer);
  if (showHook)
    UnhookWindowsHookEx(showHook);
  showHook = nullptr;
  r.Shown = commandShown;
  r.Painted = commandTicked;
  fakehost::Host().DisplayName = &HostDisplayName;
  r.FirstName = firstName - commandStart;
  r.LastName = lastName - commandStart;
  Pump(); // the released dialog goes now
  ForgetHostCalls();
  return r;
}


// The command as the user waits for it, against the floor: per round the
// floor scan, then the whole command through the library from the host's
// call to the dialog's first idle moment (its first timer tick, after its
// first paint); medians of `reps` rounds.
void OpenVersusFloor(const std::string &cache, const std::vector<const Shape *> &shapes,
                     const std::vector<int> &sizes, int reps) {
  PluginCopy library(cache);
  std::printf("\nopen: from the host's call to the shown dialog's first idle moment; medians of %d rounds, each "
              "with the floor first:\n",
              reps);
  std::printf("%-10s %6s | %9s | %9s | %10s %11s | %s\n", "shape", "nodes", "floor ms", "open ms", "open/floor",
              "open-floor", "median of the rounds' open/floor");
  for (const Shape *shape : shapes) {
    for (int folders : sizes) {
      const std::string root = DataFolderFor(cache, *shape, folders);
      const std::string mailbox = MailBoxName(*shape, MailBoxCount(*shape) - 1) + "\\";
      FloorScan(root);
      std::vector<double> floors, opens, differences, ratios;
      int nodes = 0;
      for (int k = 0; k < reps; ++k) {
        const double t = Now();
        nodes = FloorScan(root);
        floors.push_back(Now() - t);
        opens.push_back(library.Run(root, mailbox, "").Painted);
        differences.push_back(opens.back() - floors.back());
        ratios.push_back(opens.back() / floors.back());
      }
      const double fl = Median(floors), op = Median(opens);
      std::printf("%-10s %6d | %9.1f | %9.1f | %10.3f %11.1f | %.3f\n", shape->Name, nodes, Ms(fl), Ms(op), op / fl,
                  Ms(Median(differences)), Median(ratios));
      std::fflush(stdout);
    }
  }
}


// Two builds of the library compared in one run: for each data folder, the
// floor and the whole command through each library, in alternation, the
// medians of `reps` rounds.
void CompareLibraries(const std::string &cache, const std::string &other, const std::vector<const Shape *> &shapes,
                      const std::vector<int> &sizes, int reps) {
  PluginCopy mine(cache), theirs(cache, other, "plugin-compared");
  std::printf("\n(e) shown ms, this build's Parcelon.dll (A) against %s (B), medians of %d rounds:\n",
              other.c_str(), reps);
  std::printf("%-10s %6s | %9s | %9s %9s | %6s %6s | %6s\n", "shape", "nodes", "floor", "A", "B", "A/fl", "B/fl",
              "A/B");
  for (const Shape *shape : shapes) {
    for (int folders : sizes) {
      const std::string root = DataFolderFor(cache, *shape, folders);
      const std::string mailbox = "Box1";
      FloorScan(root);
      std::vector<double> floors, as, bs, ratios;
      int nodes = 0;
      for (int k = 0; k < reps; ++k) {
        const double t = Now();
        nodes = FloorScan(root);
        floors.push_back(Now() - t);
        // Alternate which goes first, so that neither always follows the floor.
        const CommandTimes first = (k % 2 ? theirs : mine).Run(root, mailbox, "");
        const CommandTimes second = (k % 2 ? mine : theirs).Run(root, mailbox, "");
        const double a = (k % 2 ? second : first).Shown, b = (k % 2 ? first : second).Shown;
        as.push_back(a);
        bs.push_back(b);
        ratios.push_back(a / b);
      }
      const double fl = Median(floors), a = Median(as), b = Median(bs);
      std::printf("%-10s %6d | %9.1f | %9.1f %9.1f | %6.3f %6.3f | %6.3f\n", shape->Name, nodes, Ms(fl), Ms(a),
                  Ms(b), a / fl, b / fl, Median(ratios));
      std::fflush(stdout);
    }
  }
}

} // namespace bench
