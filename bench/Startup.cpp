// The dialog's fixed cost, step by step, in this program.
#include "bench/Bench.h"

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

// --- The dialog's fixed cost ------------------------------------------------------

// The dialog's windows and their messages, seen by hooks on sent and
// retrieved messages (only in the last round: they slow every message).
namespace {

// One hook observation, with T in seconds since startupStart.
struct Event {
  double T;
  char Kind; // '>' sent, '<' returned, 'g' retrieved from the queue
  HWND Window;
  UINT Msg;
};
// A value of -1 means not yet seen; the others are seconds relative to startupStart.
double startupStart = 0, startupActivated = -1, startupTicked = -1;
std::vector<Event> timeline;
bool recordTimeline = false;
HHOOK callHook = nullptr, callRetHook = nullptr, getHook = nullptr, activateHook = nullptr;

// Recording stops once the first tick has seen the dialog visible, so the timeline ends at its
// first idle moment.
void Note(char kind, HWND h, UINT msg) {
  if (recordTimeline && startupTicked < 0)
    timeline.push_back({Now() - startupStart, kind, h, msg});
}

LRESULT CALLBACK NoteRetrieved(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION)
    Note('g', reinterpret_cast<const MSG *>(lParam)->hwnd, reinterpret_cast<const MSG *>(lParam)->message);
  return CallNextHookEx(getHook, code, wParam, lParam);
}

LRESULT CALLBACK NoteSent(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION)
    Note('>', reinterpret_cast<const CWPSTRUCT *>(lParam)->hwnd, reinterpret_cast<const CWPSTRUCT *>(lParam)->message);
  return CallNextHookEx(callHook, code, wParam, lParam);
}

LRESULT CALLBACK NoteReturned(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION)
    Note('<', reinterpret_cast<const CWPRETSTRUCT *>(lParam)->hwnd,
         reinterpret_cast<const CWPRETSTRUCT *>(lParam)->message);
  return CallNextHookEx(callRetHook, code, wParam, lParam);
}

// Under HCBT_ACTIVATE, wParam is the window being activated; only the dialog's first activation is
// kept.
LRESULT CALLBACK NoteActivated(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && startupActivated < 0 && FormSelect &&
      reinterpret_cast<HWND>(wParam) == FormSelect->Handle())
    startupActivated = Now() - startupStart;
  return CallNextHookEx(activateHook, code, wParam, lParam);
}

// WM_TIMER is delivered only when no other message is pending, so the first tick marks the
// dialog's first idle moment. Posting WM_CLOSE ends the modal loop. A tick that comes before the
// dialog is visible is only counted in earlyTicks.
void CALLBACK StartupTick(HWND, UINT, UINT_PTR, DWORD) {
  if (FormSelect && IsWindowVisible(FormSelect->Handle())) {
    if (startupTicked < 0)
      startupTicked = Now() - startupStart;
    PostMessageA(FormSelect->Handle(), WM_CLOSE, 0, 0);
  } else {
    ++earlyTicks;
  }
}

// Where the time goes between the host's call and the dialog's first idle
// moment when there is almost nothing to read: the dialog's own, fixed
// cost. Each step in this program, medians of `reps` rounds; the last round
// also lists the messages after which 0.5 ms or more passed.

} // namespace

// Each round times the font, image list and bare windows, then the real dialog's create, fill,
// sort, show and release. The last round also installs the message hooks, which slow every
// message, so its show figures are left out. With reps 5, the build steps get 5 samples and the
// show gets 4.
void StartupProfile(const std::string &root, int reps) {
  std::map<std::string, std::vector<double>> t;
  // The print order; the keys must match those used in t. Names indented by two spaces are the
  // parts of the bare-form sequence.
  const char *const order[] = {"font",   "image list", "  bare form", "  + tree view", "  + 3 buttons",
                               "  destroy", "create",  "fill",        "sort",          "show: to activated",
                               "to first idle moment", "clear+free"};
  for (int k = 0; k < reps; ++k) {
    double s = Now();
    { forms::Font f(forms::Form::FontFace, forms::Form::FontHeight, forms::Form::FontCharSet); }
    t["font"].push_back(Now() - s);
    s = Now();
    { forms::ImageList images({FolderIcons, FolderIcons + folders::ImageCount}); }
    t["image list"].push_back(Now() - s);
    {
      // The dialog's windows one by one, in a form of their own.
      struct Bare : forms::Form {
        explicit Bare(const Layout &l) : forms::Form(l) {}
      };
      s = Now();
      std::unique_ptr<Bare> bare(new Bare(SelectLayout));
      t["  bare form"].push_back(Now() - s);
      s = Now();
      // The dialog's own bounds and indent are used, so each control costs what it costs in the
      // real dialog.
      bare->Add<forms::TreeView>(TreeView1Bounds, forms::akLeft | forms::akTop, TreeView1Indent, "");
      t["  + tree view"].push_back(Now() - s);
      s = Now();
      for (const forms::Rect &b : {ButtonMoveBounds, ButtonCopyBounds, ButtonCancelBounds})
        bare->Add<forms::PushButton>(b, "移動(&M)", forms::akLeft, forms::PushButton::Normal);
      t["  + 3 buttons"].push_back(Now() - s);
      s = Now();
      bare.reset();
      // Pump runs inside the timed span, so whatever it handles after the destruction counts
      // toward "destroy".
      PluginCopy::Pump();
      t["  destroy"].push_back(Now() - s);
    }

    ForgetHostCalls();
    // DataFolder is set before the dialog is created and filled from it.
    DataFolder = root;
    s = Now();
    FormSelect = new TFormSelect;
    t["create"].push_back(Now() - s);
    s = Now();
    AddMailBoxes(DataFolder);
    t["fill"].push_back(Now() - s);
    s = Now();
    SortFolderTree();
    t["sort"].push_back(Now() - s);

    const bool traced = k == reps - 1;
    // The values are reset each round, so a round in which the dialog never activates or ticks
    // records -1.
    startupActivated = startupTicked = -1;
    timeline.clear();
    recordTimeline = traced;
    const DWORD thread = GetCurrentThreadId();
    // The activation hook is set every round; the three message hooks only in the traced one.
    activateHook = SetWindowsHookExA(WH_CBT, &NoteActivated, nullptr, thread);
    if (traced) {
      callHook = SetWindowsHookExA(WH_CALLWNDPROC, &NoteSent, nullptr, thread);
      callRetHook = SetWindowsHookExA(WH_CALLWNDPROCRET, &NoteReturned, nullptr, thread);
      getHook = SetWindowsHookExA(WH_GETMESSAGE, &NoteRetrieved, nullptr, thread);
    }
    // Hooks and timer are set before startupStart, so their setup is not part of the show's time.
    const UINT_PTR timer = ArmedTimer(&StartupTick);
    startupStart = Now();
    // This returns once StartupTick posts WM_CLOSE.
    FormSelect->ShowModal();
    KillTimer(nullptr, timer);
    UnhookWindowsHookEx(activateHook);
    if (traced) {
      UnhookWindowsHookEx(callHook);
      UnhookWindowsHookEx(callRetHook);
      UnhookWindowsHookEx(getHook);
    } else {
      // Only untraced rounds add show samples, which is why the show has reps - 1 of them. With
      // reps 1 it has none, and the print loop skips it.
      t["show: to activated"].push_back(startupActivated);
      t["to first idle moment"].push_back(startupTicked);
    }
    if (traced) {
      std::printf("\nThe last round's show, messages after which 0.5 ms or more passed (hooks slow each one):\n");
      double last = 0;
      for (const Event &e : timeline) {
        char cls[32] = "";
        GetClassNameA(e.Window, cls, sizeof cls);
        // The gap is measured from the previous event, starting from 0. Events at 1.00 ms and 1.80
        // ms print the second one with +0.80.
        if (e.T - last > 0.0005)
          std::printf("  %8.2f ms (+%6.2f) %c %-16s 0x%04x\n", Ms(e.T), Ms(e.T - last), e.Kind, cls, e.Msg);
        last = e.T;
      }
    }

    // Clearing, deleting and the pump that follows are timed as one step.
    s = Now();
    ClearFolderTree();
    delete FormSelect;
    FormSelect = nullptr;
    PluginCopy::Pump();
    t["clear+free"].push_back(Now() - s);
    ForgetHostCalls();
  }
  std::printf("\nThe dialog's fixed cost in this program, %s, medians of %d rounds (%d for the show) (min, max):\n",
              root.c_str(), reps, reps - 1);
  for (const char *name : order) {
    std::vector<double> &v = t[name];
    if (v.empty())
      continue;
    // Sorting puts the minimum at the front and the maximum at the back; Median sorts its own
    // copy.
    std::sort(v.begin(), v.end());
    std::printf("  %-22s %8.2f ms  (%.2f, %.2f)\n", name, Ms(Median(v)), Ms(v.front()), Ms(v.back()));
  }
}

} // namespace bench
