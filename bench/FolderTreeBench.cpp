// The folder tree benchmark: how long the move/copy dialog's tree takes to
// build for data folders of growing size and shape, measured against the
// floor that the platform's directory search sets for the same tree.
//
//   folder_tree_bench CACHE_DIR [--sizes=1000,10000,50000]
//       [--shapes=wide-ascii,wide-sjis,deep-ascii,deep-sjis] [--reps=N]
//       [--no-command] [--no-profile] [--profile-first] [--open] [--startup]
//       [--compare-library=PATH] [--no-host-window]
//
// For each shape and size, in one run:
//   (a) floor: a bare recursive scan with the builder's own calls
//       (FindFirstFileExA with FindExSearchLimitToDirectories, "*.mb" then
//       "*.*", FindNextFileA, FindClose) and nothing else;
//   (b) fill: AddMailBoxes + SortFolderTree into the tree view of a hidden
//       TFormSelect, the host's display names included;
//   (c) FindFolderNode for the last node in flat order;
//   (d) ClearFolderTree;
//   (e) the whole command through a loaded copy of the real Parcelon.dll:
//       from the host's call of the registered command until the dialog
//       "Parcelon" is visible, and until the call returns (the dialog is
//       closed with WM_CLOSE as soon as it shows);
// plus the memory the filled tree holds, and a profiled fill that splits (b)
// into directory search, host calls, tree-view messages, comparisons and the
// rest. The data folders are generated once into CACHE_DIR and reused.
#include "bench/Probes.h"

#include "hostapi/LumivoxAPI.h"
#include "plugin/FolderRules.h"
#include "plugin/FolderTree.h"
#include "plugin/Parcelon.h"
#include "tests/host/FakeHost.h"
#include "ui/UnitTree.h"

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

namespace {

using bench::Now;

// --- Data folders ------------------------------------------------------------------

// Bump when the generated layout changes: old caches are then not reused.
const char LayoutVersion[] = "v1";

struct Shape {
  const char *Name;
  bool Deep;
  bool Japanese;
  bool Mixed = false; // 10 mailboxes of both kinds, see MixedLayout
};

const Shape Shapes[] = {
    {"wide-ascii", false, false},
    {"wide-sjis", false, true},
    {"deep-ascii", true, false},
    {"deep-sjis", true, true},
    {"mixed", false, true, true},
};

const int MailBoxes = 5;
const char *const SpecialFolders[6] = {"!!!!Inbox", "!!!!Outbox", "!!!Draft", "!!!Sent", "!!!XReminder", "!Trash"};

// Folder names of a wide level: words with a number, joined by nothing, a
// blank, "_" or "-", so that some names begin others and the tree's order
// (which sees the closing "\") differs from the directory search's.
// The Japanese words hold trail bytes 0x5C ("ソ", "表") and 0x5D ("ゾ").
const char *const AsciiWords[16] = {"Archive", "backup", "Clients", "drafts", "Events", "family",
                                    "Invoices", "journal", "Kids", "lists", "Music", "news",
                                    "Orders", "projects", "Reports", "travel"};
const char *const JapaneseWords[16] = {"仕事", "家族", "旅行", "請求書", "ソフト", "表計算", "ゾーン", "会議",
                                       "予定", "写真", "趣味", "連絡", "学校", "買い物", "ニュース", "保存"};

std::string WideName(const Shape &shape, int i) {
  static const char *const joints[4] = {"", " ", "_", "-"};
  const char *word = (shape.Japanese ? JapaneseWords : AsciiWords)[i % 16];
  return std::string(word) + joints[i % 4] + std::to_string(i / 4);
}

std::string MailBoxName(const Shape &shape, int b) {
  if (shape.Mixed)
    return std::string(b % 2 ? "受信ソ" : "Box") + std::to_string(b + 1) + ".mb";
  return std::string(shape.Japanese ? "メール" : "Box") + std::to_string(b + 1) + ".mb";
}

int MailBoxCount(const Shape &shape) { return shape.Mixed ? 10 : MailBoxes; }

// The mixed shape, closer to a real user's folders: ten mailboxes; the even
// ones wide (about the square root of their share of folders on the first
// level, and as many again under each), the odd ones deep (three folders,
// then two under each, down to about eleven levels); names of ASCII and
// Japanese words alternating, with trail bytes 0x5C.
void MixedLayout(const Shape &shape, int folders, std::vector<std::string> &out) {
  const int boxes = MailBoxCount(shape);
  for (int b = 0; b < boxes; ++b) {
    const std::string box = MailBoxName(shape, b);
    out.push_back(box);
    out.push_back(box + "\\#Attach");
    int left = folders / boxes + (b == boxes - 1 ? folders % boxes : 0);
    for (int s = 0; s < 6 && left > 0; ++s, --left)
      out.push_back(box + "\\" + SpecialFolders[s]);
    auto name = [&](int i) {
      const char *word = (i % 2 ? JapaneseWords : AsciiWords)[(i / 2) % 16];
      return std::string(word) + std::to_string(i);
    };
    if (b % 2 == 0) {
      const int side = std::max(1, static_cast<int>(std::ceil(std::sqrt(std::max(left, 1)))));
      std::vector<std::string> tops;
      for (int i = 0; i < side && left > 0; ++i, --left) {
        tops.push_back(box + "\\" + name(i));
        out.push_back(tops.back());
      }
      for (int i = 0; left > 0; ++i, --left)
        out.push_back(tops[i % tops.size()] + "\\" + name(i));
    } else {
      // Breadth first: three at the top, two under each folder.
      std::vector<std::string> level = {box};
      for (int depth = 0; left > 0 && !level.empty() && depth < 11; ++depth) {
        std::vector<std::string> next;
        for (const std::string &parent : level) {
          const int fan = depth == 0 ? 3 : 2;
          for (int i = 0; i < fan && left > 0; ++i, --left) {
            next.push_back(parent + "\\" + (i % 2 ? "表" : "f") + std::to_string(i));
            out.push_back(next.back());
          }
        }
        level.swap(next);
      }
      // What is left over goes wide under the mailbox.
      for (int i = 0; left > 0; ++i, --left)
        out.push_back(box + "\\" + name(i));
    }
  }
}

// The folders of one data folder, as paths relative to it ("Box1.mb\a\b"),
// parents before children. `budget` is the longest directory path (in
// bytes, data folder included) that leaves room for the search pattern.
std::vector<std::string> Layout(const Shape &shape, int folders, size_t rootLength) {
  std::vector<std::string> out;
  if (shape.Mixed) {
    MixedLayout(shape, folders, out);
    return out;
  }
  const int perBox = folders / MailBoxes;
  for (int b = 0; b < MailBoxes; ++b) {
    const std::string box = MailBoxName(shape, b);
    out.push_back(box);
    out.push_back(box + "\\#Tml");
    out.push_back(box + "\\#Tml\\hidden-from-the-tree");
    out.push_back(box + "\\#Attach");
    int left = perBox + (b == MailBoxes - 1 ? folders % MailBoxes : 0);
    for (int s = 0; s < 6 && left > 0; ++s, --left)
      out.push_back(box + "\\" + SpecialFolders[s]);
    if (!shape.Deep) {
      for (int i = 0; left > 0; ++i, --left)
        out.push_back(box + "\\" + WideName(shape, i));
      continue;
    }
    // Chains: a top folder under the mailbox and levels below it, as deep as
    // MAX_PATH allows with the longest name ("\" and "*.*" included).
    const char *level = shape.Japanese ? "階ソ" : "L";
    const size_t levelLength = std::strlen(level) + 2 + 1;
    const size_t used = rootLength + box.size() + 1 + 10 + 1 + 3;
    const int depth = static_cast<int>(std::min<size_t>(shape.Japanese ? 24 : 40, 1 + (MAX_PATH - 1 - used) / levelLength));
    for (int c = 0; left > 0; ++c) {
      char top[32];
      std::snprintf(top, sizeof top, "%s%04d", shape.Japanese ? "連鎖" : "chain", c);
      std::string path = box + "\\" + top;
      out.push_back(path);
      --left;
      for (int k = 1; k < depth && left > 0; ++k, --left) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%02d", level, k);
        path += "\\";
        path += name;
        out.push_back(path);
      }
    }
  }
  return out;
}

bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The data folder for a shape and size under the cache, generated when it
// is not there yet; ends in "\".
std::string DataFolderFor(const std::string &cache, const Shape &shape, int folders) {
  const std::string name = std::string(shape.Name) + "-" + std::to_string(folders) + "-" + LayoutVersion;
  const std::string root = cache + name + "\\";
  const std::string done = cache + name + ".done";
  if (Exists(done))
    return root;
  const std::vector<std::string> layout = Layout(shape, folders, root.size());
  std::fprintf(stderr, "bench: generating %s (%zu directories)...\n", name.c_str(), layout.size());
  const double t = Now();
  CreateDirectoryA(root.c_str(), nullptr);
  for (const std::string &relative : layout) {
    const std::string path = root + relative;
    if (!CreateDirectoryA(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
      throw std::runtime_error("cannot create " + path + " (error " + std::to_string(GetLastError()) + ")");
  }
  // A plain file in every mailbox: the scan must pass over it.
  for (int b = 0; b < MailBoxCount(shape); ++b) {
    HANDLE h = CreateFileA((root + MailBoxName(shape, b) + "\\folder.idx").c_str(), GENERIC_WRITE, 0, nullptr,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE)
      CloseHandle(h);
  }
  HANDLE h = CreateFileA(done.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    throw std::runtime_error("cannot write " + done);
  CloseHandle(h);
  std::fprintf(stderr, "bench: generated %s in %.1f s\n", name.c_str(), Now() - t);
  return root;
}

// --- The host's display names ------------------------------------------------------

// The host's forms: "[box]" for a mailbox "box.mb\", "[box]/a/b" for a
// folder "box.mb\a\b\". Double-byte characters are copied whole, so that a
// trail byte 0x5C is not taken for a separator.
const char *HostDisplayName(const std::string &folderID) {
  static std::string answer; // valid until the next call, as the host's
  answer.assign("[");
  size_t i = 0;
  const size_t end = !folderID.empty() && folderID.back() == '\\' ? folderID.size() - 1 : folderID.size();
  bool inBox = true;
  for (; i < end; ++i) {
    const char c = folderID[i];
    if (IsDBCSLeadByte(static_cast<BYTE>(c)) && i + 1 < end) {
      answer.push_back(c);
      answer.push_back(folderID[++i]);
      continue;
    }
    if (c == '\\') {
      if (inBox) {
        if (answer.size() > 4 && answer.compare(answer.size() - 3, 3, ".mb") == 0)
          answer.resize(answer.size() - 3);
        answer += "]";
        inBox = false;
      }
      answer.push_back('/');
      continue;
    }
    answer.push_back(c);
  }
  if (inBox) {
    if (answer.size() > 4 && answer.compare(answer.size() - 3, 3, ".mb") == 0)
      answer.resize(answer.size() - 3);
    answer += "]";
  }
  return answer.c_str();
}

// The profiled fill times every host call through the table's slot.
TGetFolderDisplayNameFn boundDisplayName = nullptr;
bench::Tally hostTally;
const char *__stdcall TimedDisplayName(const char *folderID) {
  const double t = Now();
  const char *r = boundDisplayName(folderID);
  hostTally.Add(Now() - t);
  return r;
}

bench::Tally compareTally;
int TimedCompare(const TTreeNode *a, const TTreeNode *b, void *context) {
  const double t = Now();
  const int r = TFormSelect::TreeView1Compare(a, b, context);
  compareTally.Add(Now() - t);
  return r;
}

void ForgetHostCalls() {
  fakehost::Host().Calls.clear();
  fakehost::Host().Calls.shrink_to_fit();
}

// --- (a) The floor -------------------------------------------------------------

const DWORD Skipped = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | 0x8;

// The builder's search (FindExInfoStandard, no flags), or the variant that
// skips the short 8.3 names and fetches in larger blocks, to see whether
// the floor itself could be lowered.
FINDEX_INFO_LEVELS floorLevel = FindExInfoStandard;
DWORD floorFlags = 0;
// The variants that do part of the fill's own work per folder: keep its
// path in a string (the fill's heap growth), and ask the host for its
// display name too.
std::vector<std::string> *floorKept = nullptr;
bool floorAsksHost = false;
std::string floorRoot;
void FloorWork(const char *path, size_t length) {
  if (floorKept)
    floorKept->emplace_back(path, length);
  if (floorAsksHost)
    HostAPI->LVA_GetFolderDisplayName(std::string(path + floorRoot.size(), length - floorRoot.size()).c_str());
}

void FloorLevel(char *path, size_t length, int &nodes) {
  std::memcpy(path + length, "*.*", 4);
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileExA(path, floorLevel, &fd, FindExSearchLimitToDirectories, nullptr, floorFlags);
  if (h == INVALID_HANDLE_VALUE)
    return;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (fd.dwFileAttributes & Skipped) ||
        folders::IsExcludedFolderName(fd.cFileName))
      continue;
    ++nodes;
    const size_t n = std::strlen(fd.cFileName);
    std::memcpy(path + length, fd.cFileName, n);
    path[length + n] = '\\';
    FloorWork(path, length + n + 1);
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      FloorLevel(path, length + n + 1, nodes);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
}

int FloorScan(const std::string &root, bool basic = false) {
  floorRoot = root;
  floorLevel = basic ? FindExInfoBasic : FindExInfoStandard;
  floorFlags = basic ? 2 /* FIND_FIRST_EX_LARGE_FETCH */ : 0;
  char path[MAX_PATH * 2];
  std::memcpy(path, root.c_str(), root.size());
  std::memcpy(path + root.size(), "*.mb", 5);
  int nodes = 0;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileExA(path, floorLevel, &fd, FindExSearchLimitToDirectories, nullptr, floorFlags);
  if (h == INVALID_HANDLE_VALUE)
    return 0;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || (fd.dwFileAttributes & Skipped))
      continue;
    ++nodes;
    const size_t n = std::strlen(fd.cFileName);
    std::memcpy(path + root.size(), fd.cFileName, n);
    path[root.size() + n] = '\\';
    FloorWork(path, root.size() + n + 1);
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
      FloorLevel(path, root.size() + n + 1, nodes);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return nodes;
}

// --- (b), (c), (d) -----------------------------------------------------------------

struct FillTimes {
  int Nodes = 0;
  double Add = 0, Sort = 0, Find = 0, Select = 0, Clear = 0, Destroy = 0;
  double Show = -1; // ShowModal until the dialog is visible, when shown
  double Fill() const { return Add + Sort; }
  bench::Memory Before, After;
  std::string LastPath;
};

// Shows FormSelect modally, closes it as soon as it is visible and returns
// the time from the call until it was visible.
double ShowUntilVisible();

FillTimes FillOnce(const std::string &root, bool measureMemory, bool show = false) {
  FillTimes r;
  ForgetHostCalls();
  DataFolder = root;
  FormSelect = new TFormSelect;
  if (measureMemory)
    r.Before = bench::MeasureMemory();
  double t = Now();
  AddMailBoxes(DataFolder);
  r.Add = Now() - t;
  t = Now();
  SortFolderTree();
  r.Sort = Now() - t;
  forms::TreeView &tree = *FormSelect->TreeView1;
  r.Nodes = tree.Count();
  if (measureMemory) {
    ForgetHostCalls(); // the fake host's call records are not the tree's
    r.After = bench::MeasureMemory();
  }
  if (r.Nodes > 0) {
    r.LastPath = TFormSelect::Record(tree.Item(r.Nodes - 1))->Path;
    t = Now();
    TTreeNode *found = FindFolderNode(r.LastPath);
    r.Find = Now() - t;
    if (!found)
      throw std::runtime_error("FindFolderNode missed the last node " + r.LastPath);
    // The command makes the found node the tree's selection, which expands
    // its ancestors in the control.
    t = Now();
    tree.Select(found);
    r.Select = Now() - t;
  }
  if (show) {
    FormSelect->SetPosition(forms::Form::ScreenCenter);
    r.Show = ShowUntilVisible();
  }
  t = Now();
  ClearFolderTree();
  r.Clear = Now() - t;
  t = Now();
  delete FormSelect;
  FormSelect = nullptr;
  r.Destroy = Now() - t;
  ForgetHostCalls();
  return r;
}

// --- The profiled fill -------------------------------------------------------------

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

// Insertion index of each control item, kept by a second subclass layer
// outside the timed one.
std::unordered_map<HTREEITEM, int> itemIndex;
double parentPositions = 0;
WNDPROC timedProc = nullptr;
LRESULT CALLBACK IndexingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = CallWindowProcA(timedProc, hwnd, msg, wParam, lParam);
  if (msg == TVM_INSERTITEMA && r) {
    const TVINSERTSTRUCTA *is = reinterpret_cast<const TVINSERTSTRUCTA *>(lParam);
    auto parent = itemIndex.find(is->hParent);
    if (parent != itemIndex.end())
      parentPositions += parent->second;
    const int index = static_cast<int>(itemIndex.size());
    itemIndex.emplace(reinterpret_cast<HTREEITEM>(r), index);
  }
  return r;
}

double TimeGetItem(HWND tree, HTREEITEM item, int times) {
  TVITEMA it = {};
  it.mask = TVIF_HANDLE | TVIF_PARAM;
  it.hItem = item;
  const double t = Now();
  for (int i = 0; i < times; ++i)
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&it));
  return (Now() - t) / times;
}

Profile ProfiledFill(const std::string &root) {
  Profile p;
  ForgetHostCalls();
  DataFolder = root;
  FormSelect = new TFormSelect;
  forms::TreeView &tree = *FormSelect->TreeView1;
  tree.SetCompare(&TimedCompare, FormSelect);
  hostTally = bench::Tally();
  compareTally = bench::Tally();
  boundDisplayName = HostAPI->LVA_GetFolderDisplayName;
  HostAPI->LVA_GetFolderDisplayName = &TimedDisplayName;
  itemIndex.clear();
  itemIndex.reserve(1 << 17);
  parentPositions = 0;
  bench::TreeMessages().Install(tree.Handle());
  timedProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(tree.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&IndexingProc)));
  if (!bench::Search().Install())
    throw std::runtime_error("cannot redirect the directory search");

  const double t = Now();
  AddMailBoxes(DataFolder);
  SortFolderTree();
  p.Total = Now() - t;

  bench::Search().Remove();
  HostAPI->LVA_GetFolderDisplayName = boundDisplayName;
  const bench::SearchProbe &s = bench::Search();
  const bench::TreeProbe &m = bench::TreeMessages();
  p.First = s.First;
  p.Next = s.Next;
  p.Close = s.Close;
  p.Host = hostTally;
  p.Compare = compareTally;
  p.Insert = m.Insert;
  p.SortMsg = m.SortChildren;
  p.Other = m.Other;
  p.ParentPositions = parentPositions;

  // What one message naming an item costs for the first and for the last
  // item the control got: the difference is its search for the item.
  if (!itemIndex.empty()) {
    HTREEITEM first = nullptr, last = nullptr;
    for (const auto &e : itemIndex) {
      if (e.second == 0)
        first = e.first;
      if (e.second == static_cast<int>(itemIndex.size()) - 1)
        last = e.first;
    }
    const int times = 400;
    p.GetFirst = TimeGetItem(tree.Handle(), first, times);
    p.GetLast = TimeGetItem(tree.Handle(), last, times);
    if (itemIndex.size() > 1)
      p.LookupPerPosition = (p.GetLast - p.GetFirst) / static_cast<double>(itemIndex.size() - 1);
  }
  const double c = Now();
  ClearFolderTree();
  p.Clear = Now() - c;
  p.Delete = bench::TreeMessages().DeleteItem;
  SetWindowLongPtrA(tree.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(timedProc));
  bench::TreeMessages().Remove();
  delete FormSelect;
  FormSelect = nullptr;
  ForgetHostCalls();
  return p;
}

// --- (e) The whole command through the real library ----------------------------------

struct CommandTimes {
  double Shown = -1;   // from the call to the dialog visible
  double Painted = -1; // ... to the first timer tick in its loop, after its first paint
  double Whole = 0;    // from the call to its return
  // When the host was first and last asked for a display name: the
  // library's scan runs between the two.
  double FirstName = 0, LastName = 0;
};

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

int earlyTicks = 0; // ticks taken before the dialog was visible: each spoils a figure

// The closing half: a thread timer that runs inside the dialog's modal loop.
void CALLBACK CloseTick(HWND, UINT, UINT_PTR, DWORD) {
  struct Find {
    static BOOL CALLBACK Each(HWND h, LPARAM found) {
      if (IsWindowVisible(h) && IsTheDialog(h)) {
        *reinterpret_cast<HWND *>(found) = h;
        return FALSE;
      }
      return TRUE;
    }
  };
  HWND dialog = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &Find::Each, reinterpret_cast<LPARAM>(&dialog));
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

class PluginCopy {
public:
  // A copy of `source` (by default the Parcelon.dll beside this program) in
  // the folder `name` of the cache, loaded.
  explicit PluginCopy(const std::string &cache, const std::string &source = "", const char *name = "plugin") {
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
  CommandTimes Run(const std::string &root, const std::string &mailbox, const std::string &remembered) {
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

private:
  std::string dll_, ini_;
  HMODULE module_ = nullptr;
};

// --- Running and reporting ---------------------------------------------------------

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

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::vector<std::string> Split(const std::string &s) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= s.size()) {
    size_t comma = s.find(',', start);
    if (comma == std::string::npos)
      comma = s.size();
    if (comma > start)
      out.push_back(s.substr(start, comma - start));
    start = comma + 1;
  }
  return out;
}

double Ms(double s) { return s * 1e3; }

// --- The host's main window ------------------------------------------------------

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

// --- The machine ---------------------------------------------------------------------

// What one request to Wine's server costs, back to back and after some work
// of this process in between. On a virtual machine with the server on
// another processor, that processor falls idle between requests and each
// request then pays for waking it up; the figures show whether this run
// pays (bench/README.md, "The machine").
void ServerLatency() {
  std::printf("one request to Wine's server (GlobalFindAtom), median of 400:");
  for (double gap : {0.0, 50e-6, 1e-3}) {
    std::vector<double> each;
    for (int i = 0; i < 400; ++i) {
      const double until = Now() + gap;
      while (Now() < until) {
      }
      const double s = Now();
      GlobalFindAtomA("parcelon-bench-round-trip");
      each.push_back(Now() - s);
    }
    std::printf(" %.1f us after %.0f us of work;", Median(each) * 1e6, gap * 1e6);
  }
  std::printf("\n");
}

// --- The dialog's fixed cost ------------------------------------------------------

// The dialog's windows and their messages, seen by hooks on sent and
// retrieved messages (only in the last round: they slow every message).
struct Event {
  double T;
  char Kind; // '>' sent, '<' returned, 'g' retrieved from the queue
  HWND Window;
  UINT Msg;
};
double startupStart = 0, startupActivated = -1, startupTicked = -1;
std::vector<Event> timeline;
bool recordTimeline = false;
HHOOK callHook = nullptr, callRetHook = nullptr, getHook = nullptr, activateHook = nullptr;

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

LRESULT CALLBACK NoteActivated(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && startupActivated < 0 && FormSelect &&
      reinterpret_cast<HWND>(wParam) == FormSelect->Handle())
    startupActivated = Now() - startupStart;
  return CallNextHookEx(activateHook, code, wParam, lParam);
}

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
void StartupProfile(const std::string &root, int reps) {
  std::map<std::string, std::vector<double>> t;
  const char *const order[] = {"font",   "image list", "  bare form", "  + tree view", "  + 3 buttons",
                               "  destroy", "create",  "fill",        "sort",          "show: to activated",
                               "to first idle moment", "clear+free"};
  for (int k = 0; k < reps; ++k) {
    double s = Now();
    { forms::Font f("ＭＳ Ｐゴシック", -12, SHIFTJIS_CHARSET); }
    t["font"].push_back(Now() - s);
    s = Now();
    { forms::ImageList images({FolderIcons, FolderIcons + 8}); }
    t["image list"].push_back(Now() - s);
    {
      // The dialog's windows one by one, in a form of their own.
      struct Bare : forms::Form {
        explicit Bare(const Layout &l) : forms::Form(l) {}
      };
      const forms::Form::Layout layout = {"Parcelon", {192, 107, 385, 274}, true,
                                          WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                                          0, 350, 150};
      s = Now();
      std::unique_ptr<Bare> bare(new Bare(layout));
      t["  bare form"].push_back(Now() - s);
      s = Now();
      bare->Add<forms::TreeView>(forms::Rect{8, 8, 369, 224}, forms::akLeft | forms::akTop, 19);
      t["  + tree view"].push_back(Now() - s);
      s = Now();
      for (int b = 0; b < 3; ++b)
        bare->Add<forms::PushButton>(forms::Rect{8 + 100 * b, 240, 97, 30}, "移動(&M)", forms::akLeft,
                                     forms::PushButton::Normal);
      t["  + 3 buttons"].push_back(Now() - s);
      s = Now();
      bare.reset();
      PluginCopy::Pump();
      t["  destroy"].push_back(Now() - s);
    }

    ForgetHostCalls();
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
    startupActivated = startupTicked = -1;
    timeline.clear();
    recordTimeline = traced;
    const DWORD thread = GetCurrentThreadId();
    activateHook = SetWindowsHookExA(WH_CBT, &NoteActivated, nullptr, thread);
    if (traced) {
      callHook = SetWindowsHookExA(WH_CALLWNDPROC, &NoteSent, nullptr, thread);
      callRetHook = SetWindowsHookExA(WH_CALLWNDPROCRET, &NoteReturned, nullptr, thread);
      getHook = SetWindowsHookExA(WH_GETMESSAGE, &NoteRetrieved, nullptr, thread);
    }
    const UINT_PTR timer = ArmedTimer(&StartupTick);
    startupStart = Now();
    FormSelect->ShowModal();
    KillTimer(nullptr, timer);
    UnhookWindowsHookEx(activateHook);
    if (traced) {
      UnhookWindowsHookEx(callHook);
      UnhookWindowsHookEx(callRetHook);
      UnhookWindowsHookEx(getHook);
    } else {
      t["show: to activated"].push_back(startupActivated);
      t["to first idle moment"].push_back(startupTicked);
    }
    if (traced) {
      std::printf("\nThe last round's show, messages after which 0.5 ms or more passed (hooks slow each one):\n");
      double last = 0;
      for (const Event &e : timeline) {
        char cls[32] = "";
        GetClassNameA(e.Window, cls, sizeof cls);
        if (e.T - last > 0.0005)
          std::printf("  %8.2f ms (+%6.2f) %c %-16s 0x%04x\n", Ms(e.T), Ms(e.T - last), e.Kind, cls, e.Msg);
        last = e.T;
      }
    }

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
    std::sort(v.begin(), v.end());
    std::printf("  %-22s %8.2f ms  (%.2f, %.2f)\n", name, Ms(Median(v)), Ms(v.front()), Ms(v.back()));
  }
}

// The floor with part of the fill's own work added per folder, against the
// floor and the fill, interleaved: what the directory search costs when the
// program does something between its calls. Medians of `reps` rounds.
void FloorWithWork(const std::string &cache, const std::vector<const Shape *> &shapes,
                   const std::vector<int> &sizes, int reps) {
  std::printf("\nthe floor with the fill's work per folder, medians of %d rounds (ratio to the floor):\n", reps);
  std::printf("%-10s %6s | %9s | %17s | %17s | %17s | %17s\n", "shape", "nodes", "floor ms", "floor again ms",
              "+ kept paths ms", "+ host calls ms", "fill ms");
  for (const Shape *shape : shapes) {
    for (int folders : sizes) {
      const std::string root = DataFolderFor(cache, *shape, folders);
      FloorScan(root);
      std::vector<double> plain, again, kept, host, fill;
      int nodes = 0;
      for (int k = 0; k < reps; ++k) {
        double t = Now();
        nodes = FloorScan(root);
        plain.push_back(Now() - t);
        t = Now();
        FloorScan(root);
        again.push_back(Now() - t);
        {
          std::vector<std::string> paths;
          floorKept = &paths;
          t = Now();
          FloorScan(root);
          kept.push_back(Now() - t);
          paths.clear();
          floorAsksHost = true;
          t = Now();
          FloorScan(root);
          host.push_back(Now() - t);
          floorAsksHost = false;
          floorKept = nullptr;
        }
        ForgetHostCalls();
        fill.push_back(FillOnce(root, false).Fill());
      }
      const double p = Median(plain);
      std::printf("%-10s %6d | %9.1f | %9.1f (%5.3f) | %9.1f (%5.3f) | %9.1f (%5.3f) | %9.1f (%5.3f)\n",
                  shape->Name, nodes, Ms(p), Ms(Median(again)), Median(again) / p, Ms(Median(kept)),
                  Median(kept) / p, Ms(Median(host)), Median(host) / p, Ms(Median(fill)), Median(fill) / p);
      std::fflush(stdout);
    }
  }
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
double Us(double s) { return s * 1e6; }

void PrintProfile(const Result &r) {
  const Profile &p = r.Prof;
  const double clock = bench::ClockCost();
  // Each timed call costs about two clock reads that the outer total saw
  // and the part did not: take them off the total before the remainder.
  auto net = [&](const bench::Tally &t) { return t.Seconds; };
  const uint64_t probes = p.First.Calls + p.Next.Calls + p.Close.Calls + p.Host.Calls + p.Compare.Calls +
                          p.Insert.Calls + p.SortMsg.Calls + p.Other.Calls;
  const double search = net(p.First) + net(p.Next) + net(p.Close);
  const double tree = net(p.Insert) + net(p.SortMsg) + net(p.Other);
  const double rest = p.Total - probes * 2 * clock - search - net(p.Host) - net(p.Compare) - tree;
  const double lookup = p.ParentPositions * p.LookupPerPosition;
  std::printf("  profile %-10s %6d nodes: profiled fill %.0f ms (probes ~%.0f ms) =\n", r.shape->Name, r.nodes,
              Ms(p.Total), Ms(probes * 2 * clock));
  std::printf("    directory search %8.1f ms  (%llu FindFirstFileExA %.1f us each, %llu FindNextFileA %.1f us each)\n",
              Ms(search), static_cast<unsigned long long>(p.First.Calls),
              p.First.Calls ? Us(p.First.Seconds / p.First.Calls) : 0, static_cast<unsigned long long>(p.Next.Calls),
              p.Next.Calls ? Us(p.Next.Seconds / p.Next.Calls) : 0);
  // Per call, net of the clock read that each timed span contains.
  auto each = [&](const bench::Tally &t) { return t.Calls ? Us(t.Seconds / t.Calls - clock) : 0; };
  std::printf("    host display name %7.1f ms  (%llu calls, %.2f us each)\n", Ms(p.Host.Seconds),
              static_cast<unsigned long long>(p.Host.Calls), each(p.Host));
  std::printf("    TVM_INSERTITEM   %8.1f ms  (%llu, %.1f us each; of it the item search for the parent ~%.1f ms)\n",
              Ms(p.Insert.Seconds), static_cast<unsigned long long>(p.Insert.Calls),
              p.Insert.Calls ? Us(p.Insert.Seconds / p.Insert.Calls) : 0, Ms(lookup));
  std::printf("    TVM_SORTCHILDRENCB %6.1f ms  (%llu), other tree messages %.1f ms (%llu)\n", Ms(p.SortMsg.Seconds),
              static_cast<unsigned long long>(p.SortMsg.Calls), Ms(p.Other.Seconds),
              static_cast<unsigned long long>(p.Other.Calls));
  std::printf("    path comparisons %8.1f ms  (%llu, %.2f us each)\n", Ms(p.Compare.Seconds),
              static_cast<unsigned long long>(p.Compare.Calls), each(p.Compare));
  std::printf("    rest (strings, records, nodes) %.1f ms (%.2f us per node)\n", Ms(rest),
              r.nodes ? Us(rest / r.nodes) : 0);
  std::printf("    item search: TVM_GETITEM on the first item %.2f us, on the last %.2f us (%.1f ns per item before it)\n",
              Us(p.GetFirst), Us(p.GetLast), p.LookupPerPosition * 1e9);
  std::printf("    ClearFolderTree %.1f ms, of it TVM_DELETEITEM %.1f ms\n", Ms(p.Clear), Ms(p.Delete.Seconds));
}

} // namespace

int main(int argc, char **argv) {
  try {
    if (argc < 2) {
      std::fprintf(stderr, "usage: folder_tree_bench CACHE_DIR [--sizes=a,b] [--shapes=x,y] [--reps=N] "
                           "[--no-command] [--no-profile] [--profile-first] [--open] [--startup] "
                           "[--compare-library=PATH] [--no-host-window]\n");
      return 2;
    }
    std::string cache = argv[1];
    if (cache.back() != '\\')
      cache += '\\';
    CreateDirectoryA(cache.c_str(), nullptr);
    std::vector<int> sizes = {10, 200, 1000, 10000, 50000};
    std::vector<const Shape *> shapes;
    int reps = 0; // 0: by size
    bool command = true, profile = true, profileFirst = false;
    std::string compareLibrary; // another build's Parcelon.dll, compared in one run
    bool openOnly = false;      // only the open time against the floor
    bool startup = false;       // only the dialog's fixed cost
    bool hostWindow = true;     // a main window of the host, as the real one has
    bool floorWork = false;     // only the floor with parts of the fill's work
    for (int i = 2; i < argc; ++i) {
      const std::string a = argv[i];
      if (a.rfind("--sizes=", 0) == 0) {
        sizes.clear();
        for (const std::string &s : Split(a.substr(8)))
          sizes.push_back(std::atoi(s.c_str()));
      } else if (a.rfind("--shapes=", 0) == 0) {
        for (const std::string &s : Split(a.substr(9))) {
          const Shape *found = nullptr;
          for (const Shape &shape : Shapes)
            if (s == shape.Name)
              found = &shape;
          if (!found)
            throw std::runtime_error("no shape " + s);
          shapes.push_back(found);
        }
      } else if (a.rfind("--reps=", 0) == 0) {
        reps = std::atoi(a.c_str() + 7);
      } else if (a == "--open") {
        openOnly = true;
      } else if (a == "--floor-work") {
        floorWork = true;
      } else if (a == "--no-host-window") {
        hostWindow = false;
      } else if (a == "--startup") {
        startup = true;
      } else if (a.rfind("--compare-library=", 0) == 0) {
        compareLibrary = a.substr(18);
      } else if (a == "--no-command") {
        command = false;
      } else if (a == "--no-profile") {
        profile = false;
      } else if (a == "--profile-first") {
        profileFirst = true; // the profiled fill before the others, not after
      } else {
        throw std::runtime_error("unknown argument " + a);
      }
    }
    if (shapes.empty())
      for (const Shape &shape : Shapes)
        shapes.push_back(&shape);

    std::printf("code page %u; clock read %.0f ns\n", GetACP(), bench::ClockCost() * 1e9);
    ServerLatency();
    if (GetACP() != 932)
      std::printf("warning: not Shift-JIS (run with LC_ALL=ja_JP.UTF-8); Japanese names may not be created\n");

    HostAPI = new TLumivoxAPI;
    if (!HostAPI->InitAPI())
      throw std::runtime_error("the host table did not bind");
    fakehost::Reset();
    fakehost::Host().DisplayName = &HostDisplayName;

    std::unique_ptr<HostMainWindow> mainWindow;
    if (hostWindow)
      mainWindow.reset(new HostMainWindow);
    if (startup) {
      for (const Shape *shape : shapes)
        for (int folders : sizes)
          StartupProfile(DataFolderFor(cache, *shape, folders), reps > 1 ? reps : 16);
      std::printf("timer ticks before the dialog was visible: %d\n", earlyTicks);
      return 0;
    }
    if (floorWork) {
      FloorWithWork(cache, shapes, sizes, reps > 0 ? reps : 5);
      return 0;
    }
    if (openOnly) {
      OpenVersusFloor(cache, shapes, sizes, reps > 0 ? reps : 5);
      std::printf("timer ticks before the dialog was visible: %d\n", earlyTicks);
      return 0;
    }
    if (!compareLibrary.empty()) {
      CompareLibraries(cache, compareLibrary, shapes, sizes, reps > 0 ? reps : 5);
      std::printf("timer ticks before the dialog was visible: %d\n", earlyTicks);
      return 0;
    }

    std::unique_ptr<PluginCopy> plugin;
    if (command)
      plugin.reset(new PluginCopy(cache));

    std::vector<Result> results;
    for (const Shape *shape : shapes) {
      for (int folders : sizes) {
        const std::string root = DataFolderFor(cache, *shape, folders);
        Result r;
        r.shape = shape;
        r.folders = folders;
        const int n = reps > 0 ? reps : folders >= 50000 ? 2 : folders >= 10000 ? 3 : 5;
        // Warm the system's caches once, so that the first measurement is
        // not the only one that reads the disk.
        FloorScan(root);
        if (profile && profileFirst) {
          r.Prof = ProfiledFill(root);
          r.HaveProfile = true;
        }
        std::vector<double> floors, fills, basics;
        for (int k = 0; k < n; ++k) {
          double t = Now();
          const int floorNodes = FloorScan(root);
          floors.push_back(Now() - t);
          t = Now();
          const int basicNodes = FloorScan(root, true);
          basics.push_back(Now() - t);
          if (basicNodes != floorNodes)
            throw std::runtime_error("the basic scan found " + std::to_string(basicNodes) + " nodes");
          FillTimes f = FillOnce(root, k == 0);
          fills.push_back(f.Fill());
          if (f.Nodes != floorNodes)
            throw std::runtime_error("the tree has " + std::to_string(f.Nodes) + " nodes, the scan found " +
                                     std::to_string(floorNodes));
          if (k == 0) {
            r.Best = f;
            r.nodes = f.Nodes;
            r.HeapPerNode = (f.After.HeapBusy - f.Before.HeapBusy) / f.Nodes;
            r.WorkingSetPerNode = (f.After.WorkingSet - f.Before.WorkingSet) / f.Nodes;
            r.CommitPerNode = (f.After.Commit - f.Before.Commit) / f.Nodes;
          } else {
            if (f.Fill() < r.Best.Fill()) {
              r.Best.Add = f.Add;
              r.Best.Sort = f.Sort;
            }
            r.Best.Find = std::min(r.Best.Find, f.Find);
            r.Best.Select = std::min(r.Best.Select, f.Select);
            r.Best.Clear = std::min(r.Best.Clear, f.Clear);
            r.Best.Destroy = std::min(r.Best.Destroy, f.Destroy);
          }
        }
        r.Floor = *std::min_element(floors.begin(), floors.end());
        r.FloorBasic = *std::min_element(basics.begin(), basics.end());
        r.FloorMedian = Median(floors);
        r.FillMedian = Median(fills);
        // The command through the library, and its steps in this program,
        // each twice in alternation; the better of each.
        for (int k = 0; k < 2; ++k) {
          if (plugin) {
            const std::string mailbox = MailBoxName(*shape, MailBoxCount(*shape) - 1) + "\\";
            const CommandTimes c = plugin->Run(root, mailbox, r.Best.LastPath);
            if (k == 0 || c.Shown < r.Command.Shown)
              r.Command = c;
          }
          const FillTimes f = FillOnce(root, false, true);
          if (k == 0 || f.Fill() + f.Show < r.Shown.Fill() + r.Shown.Show)
            r.Shown = f;
        }
        if (profile && !profileFirst) {
          r.Prof = ProfiledFill(root);
          r.HaveProfile = true;
        }
        std::fprintf(stderr, "bench: %-10s %6d nodes: floor %.0f ms, fill %.0f ms, command %.0f ms\n", shape->Name,
                     r.nodes, Ms(r.Floor), Ms(r.Best.Fill()), Ms(r.Command.Shown));
        results.push_back(r);
      }
    }

    std::printf("\nTimes are the best of the repetitions (median in brackets); per node = time / nodes.\n");
    std::printf("%-10s %6s | %17s | %17s %5s %6s | %8s %7s | %6s %7s | %6s %7s | %8s %8s %8s\n", "shape",
                "nodes", "(a) floor ms", "(b) fill ms", "b/a", "us/nd", "add ms", "sort ms", "(c) ms", "sel ms",
                "(d) ms", "free ms", "(e) ms", "painted", "e whole");
    for (const Result &r : results) {
      char a[32], b[32];
      std::snprintf(a, sizeof a, "%.1f (%.1f)", Ms(r.Floor), Ms(r.FloorMedian));
      std::snprintf(b, sizeof b, "%.1f (%.1f)", Ms(r.Best.Fill()), Ms(r.FillMedian));
      std::printf("%-10s %6d | %17s | %17s %5.2f %6.1f | %8.1f %7.1f | %6.2f %7.1f | %6.1f %7.1f | %8.1f %8.1f %8.1f\n",
                  r.shape->Name, r.nodes, a, b, r.Best.Fill() / r.Floor, Us(r.Best.Fill() / r.nodes),
                  Ms(r.Best.Add), Ms(r.Best.Sort), Ms(r.Best.Find), Ms(r.Best.Select), Ms(r.Best.Clear),
                  Ms(r.Best.Destroy),
                  Ms(r.Command.Shown), Ms(r.Command.Painted), Ms(r.Command.Whole));
    }
    std::printf("\nThe floor with FindExInfoBasic and FIND_FIRST_EX_LARGE_FETCH (no short names), best of the "
                "repetitions:\n");
    for (const Result &r : results)
      std::printf("%-10s %6d | standard %8.1f ms | basic %8.1f ms | basic/standard %.2f\n", r.shape->Name, r.nodes,
                  Ms(r.Floor), Ms(r.FloorBasic), r.FloorBasic / r.Floor);
    std::printf("\nPer node: microseconds, and the growth from the size before (ratio of per-node times; 1.0 = linear).\n");
    std::printf("%-10s %6s | %14s %14s %14s %14s %14s | %9s %9s %11s\n", "shape", "nodes", "(a) floor", "(b) fill",
                "(c) find", "(d) clear", "(e) shown", "heap B/nd", "RSS B/nd", "commit B/nd");
    for (size_t i = 0; i < results.size(); ++i) {
      const Result &r = results[i];
      const Result *prev = i > 0 && results[i - 1].shape == r.shape ? &results[i - 1] : nullptr;
      auto cell = [&](double now, double before) {
        static char buf[8][32];
        static int k = 0;
        char *out = buf[k++ % 8];
        if (prev && before > 0)
          std::snprintf(out, 32, "%.2f x%.2f", Us(now / r.nodes), (now / r.nodes) / (before / prev->nodes));
        else
          std::snprintf(out, 32, "%.2f", Us(now / r.nodes));
        return out;
      };
      std::printf("%-10s %6d | %14s %14s %14s %14s %14s | %9.0f %9.0f %9.0f\n", r.shape->Name, r.nodes,
                  cell(r.Floor, prev ? prev->Floor : 0), cell(r.Best.Fill(), prev ? prev->Best.Fill() : 0),
                  cell(r.Best.Find, prev ? prev->Best.Find : 0), cell(r.Best.Clear, prev ? prev->Best.Clear : 0),
                  cell(r.Command.Shown, prev ? prev->Command.Shown : 0), r.HeapPerNode, r.WorkingSetPerNode,
                  r.CommitPerNode);
    }
    std::printf("\n(e) is the real Parcelon.dll loaded into this program: from the host's call of the command "
                "until the dialog is visible; \"painted\": until the first timer tick in its loop, after its "
                "first paint; \"e whole\": until the call returns, closing included. \"free ms\": deleting the "
                "dialog object after (d).\n");
    std::printf("\nThe command's steps timed in this program (one run each), against (e) through the library:\n");
    std::printf("(e) split by the host's display-name calls: before the first, first to last (the scan), after the "
                "last (sort, settings, find, select, show).\n");
    std::printf("%-10s %6s | %8s %8s %8s %8s %8s | %8s | %8s %8s %8s\n", "shape", "nodes", "fill ms", "find ms",
                "sel ms", "show ms", "sum ms", "(e) ms", "e:before", "e:scan", "e:after");
    for (const Result &r : results) {
      const FillTimes &f = r.Shown;
      const CommandTimes &c = r.Command;
      const double sum = f.Fill() + f.Find + f.Select + f.Show;
      std::printf("%-10s %6d | %8.1f %8.2f %8.1f %8.1f %8.1f | %8.1f | %8.1f %8.1f %8.1f\n", r.shape->Name, r.nodes,
                  Ms(f.Fill()), Ms(f.Find), Ms(f.Select), Ms(f.Show), Ms(sum), Ms(c.Shown), Ms(c.FirstName),
                  Ms(c.LastName - c.FirstName), Ms(c.Shown - c.LastName));
    }
    if (profile) {
      std::printf("\nWhere the fill's time goes (one profiled fill each; the probes add their own time):\n");
      for (const Result &r : results)
        if (r.HaveProfile)
          PrintProfile(r);
    }
    plugin.reset();
    delete HostAPI;
    HostAPI = nullptr;
    forms::Shutdown();
    std::printf("timer ticks before the dialog was visible: %d\n", earlyTicks);
    return 0;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "bench: %s\n", e.what());
    return 1;
  }
}
