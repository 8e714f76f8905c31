// The folder tree benchmark's parts, shared between its sections:
//   DataFolders.cpp  the generated data folders and the host's display names
//   Floor.cpp        (a) the floor: a bare scan with the builder's calls
//   Fill.cpp         (b)-(d) the fill, find and clear in this program; the profiled fill
//   Command.cpp      (e) the whole command through a loaded copy of the real library
//   Startup.cpp      the dialog's fixed cost, step by step
//   Report.cpp       medians, the machine, the profile's report
//   Options.cpp      the command line
//   Main.cpp         the runs and the main report
#pragma once

#include "bench/Probes.h"

#include "hostapi/LumivoxAPI.h"
#include "ui/UnitTree.h"

#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// --- Data folders and the host's display names ----------------------------------

struct Shape {
  const char *Name;
  bool Deep;
  bool Japanese;
  bool Mixed = false; // 10 mailboxes of both kinds, see MixedLayout
};
extern const Shape Shapes[5];

std::string MailBoxName(const Shape &shape, int b);
int MailBoxCount(const Shape &shape);
// The data folder for a shape and size, generated into the cache on first use.
std::string DataFolderFor(const std::string &cache, const Shape &shape, int folders);

// The host's forms: "[box]" for a mailbox "box.mb\", "[box]/a/b" for a
// folder "box.mb\a\b\".
const char *HostDisplayName(const std::string &folderID);
// The profiled fill times every host call and comparison.
extern TGetFolderDisplayNameFn boundDisplayName;
extern Tally hostTally, compareTally;
const char *__stdcall TimedDisplayName(const char *folderID);
int TimedCompare(const TTreeNode *a, const TTreeNode *b, void *context);
void ForgetHostCalls();

// --- (a) The floor ----------------------------------------------------------------

// A bare recursive scan with the builder's calls; `basic` skips the short
// names and fetches in larger blocks. The number of folders found.
int FloorScan(const std::string &root, bool basic = false);
// The floor against itself and with parts of the fill's work per folder.
void FloorWithWork(const std::string &cache, const std::vector<const Shape *> &shapes, const std::vector<int> &sizes,
                   int reps);

// --- (b), (c), (d) The fill in this program ----------------------------------------

struct FillTimes {
  int Nodes = 0;
  double Add = 0, Sort = 0, Find = 0, Select = 0, Clear = 0, Destroy = 0;
  double Show = -1; // ShowModal until the dialog is visible, when shown
  double Fill() const { return Add + Sort; }
  bench::Memory Before, After;
  std::string LastPath;
};

FillTimes FillOnce(const std::string &root, bool measureMemory, bool show = false);

struct Profile {
  double Total = 0;
  bench::Tally First, Next, Close, Host, Compare, Insert, SortMsg, Other;
  // Sum over inserts of the parent's position among the control's items
  // (its insertion index), and the control's cost per position scanned.
  double ParentPositions = 0;
  double LookupPerPosition = 0;
  double GetFirst = 0, GetLast = 0; // one TVM_GETITEM on the first / last item
  double Clear = 0;
  bench::Tally Delete;
};

Profile ProfiledFill(const std::string &root);

// --- (e) The whole command ---------------------------------------------------------

struct CommandTimes {
  double Shown = -1;   // from the call to the dialog visible
  double Painted = -1; // ... to the first timer tick in its loop, after its first paint
  double Whole = 0;    // from the call to its return
  // When the host was first and last asked for a display name: the
  // library's scan runs between the two.
  double FirstName = 0, LastName = 0;
};

class PluginCopy {
public:
  // A copy of `source` (by default the Parcelon.dll beside this program) in
  // the folder `name` of the cache, loaded.
  explicit PluginCopy(const std::string &cache, const std::string &source = "", const char *name = "plugin");
  ~PluginCopy() {
    Pump();
    FreeLibrary(module_);
  }
  PluginCopy(const PluginCopy &) = delete;
  PluginCopy &operator=(const PluginCopy &) = delete;

  static void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }

  // The command as the host runs it, with the remembered folder preselected.
  CommandTimes Run(const std::string &root, const std::string &mailbox, const std::string &remembered);

private:
  std::string dll_, ini_;
  HMODULE module_ = nullptr;
};


// The host calls the command from its main window's menu, so its thread
// always has a top-level window: the system's per-thread windows (the
// default IME window and what it brings) exist before the dialog does and
// outlive it. A program without one would pay for them on every run.
class HostMainWindow {
public:
  HostMainWindow() {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ParcelonBenchHost";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassA(&wc);
    handle_ = CreateWindowExA(0, wc.lpszClassName, "Lumivox", WS_OVERLAPPEDWINDOW, 20, 20, 640, 480, nullptr,
                              nullptr, wc.hInstance, nullptr);
    if (!handle_)
      throw std::runtime_error("cannot create the host's main window");
    ShowWindow(handle_, SW_SHOW);
    UpdateWindow(handle_);
  }
  ~HostMainWindow() { DestroyWindow(handle_); }
  HostMainWindow(const HostMainWindow &) = delete;
  HostMainWindow &operator=(const HostMainWindow &) = delete;

private:
  HWND handle_ = nullptr;
};


// A thread timer that is already due when it is armed: its first tick comes
// at the first moment a modal loop has nothing else to do.
UINT_PTR ArmedTimer(TIMERPROC proc);
// Shows FormSelect modally, closes it as soon as it is visible and returns
// the time from the call until it was visible.
double ShowUntilVisible();
// Timer ticks taken before the dialog was visible: each spoils a figure.
extern int earlyTicks;
void OpenVersusFloor(const std::string &cache, const std::vector<const Shape *> &shapes,
                     const std::vector<int> &sizes, int reps);
void CompareLibraries(const std::string &cache, const std::string &other, const std::vector<const Shape *> &shapes,
                      const std::vector<int> &sizes, int reps);

// --- The dialog's fixed cost ----------------------------------------------------

void StartupProfile(const std::string &root, int reps);

// --- Reporting ---------------------------------------------------------------------

struct Result {
  const Shape *shape;
  int folders;
  int nodes = 0;
  double Floor = 0, FloorMedian = 0, FloorBasic = 0;
  FillTimes Best; // per part, the best of the repetitions
  double FillMedian = 0;
  double HeapPerNode = 0, WorkingSetPerNode = 0, CommitPerNode = 0;
  CommandTimes Command;
  FillTimes Shown; // the command's steps in this program: fill, find, select, show
  bool HaveProfile = false;
  Profile Prof;
};

double Median(std::vector<double> v);
std::vector<std::string> Split(const std::string &s);
double Ms(double s);
double Us(double s);
// What one request to Wine's server costs (see bench/README.md, "The machine").
void ServerLatency();
void PrintProfile(const Result &r);

} // namespace bench
