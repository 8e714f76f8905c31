/*
 * Provides the clock and the probes that time parts of the fill from outside the measured code.
 * The directory search is timed by swapping this executable's import-table slots for three
 * functions with wrappers. Tree view messages are timed by replacing the control's window
 * procedure. Both probes keep their tallies in function-local statics reached through Search() and
 * TreeMessages(), because the wrappers are plain callbacks with no object of their own. Install
 * resets the tallies and saves the originals that Remove puts back, so Install must come first.
 * MeasureMemory walks every process heap and reads the system's counters.
 */
#include "bench/Probes.h"

#include <commctrl.h>
#include <psapi.h>

#include <cstring>
#include <vector>

namespace bench {

namespace {

// Seconds per counter tick: a 10 MHz frequency gives 1e-7 s.
double CounterPeriod() {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return 1.0 / static_cast<double>(f.QuadPart);
}

// --- Directory search -------------------------------------------------------

typedef HANDLE(WINAPI *FindFirstExFn)(LPCWSTR, FINDEX_INFO_LEVELS, LPVOID, FINDEX_SEARCH_OPS, LPVOID, DWORD);
typedef BOOL(WINAPI *FindNextFn)(HANDLE, LPWIN32_FIND_DATAW);
typedef BOOL(WINAPI *FindCloseFn)(HANDLE);

// The originals saved by Install; the wrappers call through them and Remove writes them back. Each
// stays null until its redirect has succeeded once.
FindFirstExFn realFirst = nullptr;
FindNextFn realNext = nullptr;
FindCloseFn realClose = nullptr;

// Each span includes one clock read, which PrintProfile takes off using ClockCost.
HANDLE WINAPI TimedFirst(LPCWSTR name, FINDEX_INFO_LEVELS level, LPVOID data, FINDEX_SEARCH_OPS op, LPVOID filter,
                         DWORD flags) {
  const double t = Now();
  HANDLE h = realFirst(name, level, data, op, filter, flags);
  Search().First.Add(Now() - t);
  return h;
}

BOOL WINAPI TimedNext(HANDLE h, LPWIN32_FIND_DATAW data) {
  const double t = Now();
  BOOL r = realNext(h, data);
  Search().Next.Add(Now() - t);
  return r;
}

BOOL WINAPI TimedClose(HANDLE h) {
  const double t = Now();
  BOOL r = realClose(h);
  Search().Close.Add(Now() - t);
  return r;
}

// The import address entry of `function` (imported by name from any DLL)
// in this program's image, or null.
void **ImportEntry(const char *function) {
  // Walks the main executable's PE headers, from the DOS header to the NT headers to the import
  // directory.
  BYTE *base = reinterpret_cast<BYTE *>(GetModuleHandleA(nullptr));
  auto *dos = reinterpret_cast<IMAGE_DOS_HEADER *>(base);
  auto *nt = reinterpret_cast<IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (!dir.VirtualAddress)
    return nullptr;
  // The descriptor table ends with an entry whose Name is zero.
  for (auto *d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + dir.VirtualAddress); d->Name; ++d) {
    // OriginalFirstThunk keeps the import names even after the loader overwrites FirstThunk with
    // addresses. Both arrays advance together, so the slot at the index of a matching name is the
    // one to patch.
    auto *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + (d->OriginalFirstThunk ? d->OriginalFirstThunk
                                                                                      : d->FirstThunk));
    auto *entries = reinterpret_cast<IMAGE_THUNK_DATA *>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++entries) {
      // Imports by ordinal carry no name to compare, so they are skipped.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
        continue;
      auto *byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
      if (std::strcmp(reinterpret_cast<const char *>(byName->Name), function) == 0)
        return reinterpret_cast<void **>(&entries->u1.Function);
    }
  }
  return nullptr;
}

bool Redirect(const char *function, void *replacement, void **original) {
  void **entry = ImportEntry(function);
  if (!entry)
    return false;
  DWORD old;
  // The import slots are normally read-only once loaded, so the page is made writable for the
  // store and then given back its old protection.
  VirtualProtect(entry, sizeof *entry, PAGE_READWRITE, &old);
  // The original is read before it is overwritten; Remove passes null because it only restores.
  if (original)
    *original = *entry;
  *entry = replacement;
  VirtualProtect(entry, sizeof *entry, old, &old);
  return true;
}

// --- Tree view ----------------------------------------------------------------

LRESULT CALLBACK TreeProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TreeProbe &p = TreeMessages();
  // The tree view can send itself messages while handling one. Only the outermost call is tallied,
  // so nested time is not counted twice.
  const bool outer = p.Depth == 0;
  ++p.Depth;
  const double t = Now();
  LRESULT r = CallWindowProcW(p.Original, hwnd, msg, wParam, lParam);
  const double s = Now() - t;
  --p.Depth;
  if (outer) {
    switch (msg) {
    // Both the ANSI and the wide insert messages count as Insert.
    case TVM_INSERTITEMA:
    case TVM_INSERTITEMW:
      p.Insert.Add(s);
      break;
    case TVM_SORTCHILDRENCB:
      p.SortChildren.Add(s);
      break;
    case TVM_DELETEITEM:
      p.DeleteItem.Add(s);
      break;
    case WM_SETREDRAW:
      p.SetRedraw.Add(s);
      break;
    default:
      p.Other.Add(s);
    }
  }
  return r;
}

} // namespace

double Now() {
  // The period is computed once, on the first call.
  static const double period = CounterPeriod();
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return static_cast<double>(c.QuadPart) * period;
}

double ClockCost() {
  // Computed once: 200000 back-to-back reads, with their loop overhead, averaged into the cost of
  // one.
  static double cost = -1;
  if (cost < 0) {
    const int n = 200000;
    const double t = Now();
    for (int i = 0; i < n; ++i)
      Now();
    cost = (Now() - t) / n;
  }
  return cost;
}

SearchProbe &Search() {
  static SearchProbe probe;
  return probe;
}

// The tallies are reset first. Through &&, a failed redirect skips the later ones, while earlier
// ones stay in place until Remove.
bool SearchProbe::Install() {
  *this = SearchProbe();
  return Redirect("FindFirstFileExW", reinterpret_cast<void *>(&TimedFirst), reinterpret_cast<void **>(&realFirst)) &&
         Redirect("FindNextFileW", reinterpret_cast<void *>(&TimedNext), reinterpret_cast<void **>(&realNext)) &&
         Redirect("FindClose", reinterpret_cast<void *>(&TimedClose), reinterpret_cast<void **>(&realClose));
}

// Only entries whose original was saved are written back.
void SearchProbe::Remove() {
  if (realFirst)
    Redirect("FindFirstFileExW", reinterpret_cast<void *>(realFirst), nullptr);
  if (realNext)
    Redirect("FindNextFileW", reinterpret_cast<void *>(realNext), nullptr);
  if (realClose)
    Redirect("FindClose", reinterpret_cast<void *>(realClose), nullptr);
}

TreeProbe &TreeMessages() {
  static TreeProbe probe;
  return probe;
}

void TreeProbe::Install(HWND tree) {
  *this = TreeProbe();
  Tree = tree;
  // SetWindowLongPtrW returns the previous procedure, which TreeProc forwards every message to.
  Original = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TreeProc)));
}

void TreeProbe::Remove() {
  if (Tree && Original)
    SetWindowLongPtrW(Tree, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Original));
  Tree = nullptr;
}

Memory MeasureMemory() {
  Memory m;
  // If the process has more heaps than the buffer holds, the first call returns the true count.
  // For example, 80 heaps make it resize to 80 and ask again.
  std::vector<HANDLE> heaps(64);
  DWORD n = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
  if (n > heaps.size()) {
    heaps.resize(n);
    n = GetProcessHeaps(n, heaps.data());
  }
  // The size check guards against the count returned growing beyond the buffer between the two
  // calls.
  for (DWORD i = 0; i < n && i < heaps.size(); ++i) {
    // Locking keeps other threads from changing the heap during the walk; a heap that cannot be
    // locked is skipped.
    if (!HeapLock(heaps[i]))
      continue;
    // A zeroed entry makes HeapWalk start at the heap's beginning.
    PROCESS_HEAP_ENTRY e = {};
    // Only allocated blocks count; free blocks and region or overhead entries are left out.
    while (HeapWalk(heaps[i], &e))
      if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY)
        m.HeapBusy += e.cbData;
    HeapUnlock(heaps[i]);
  }
  PROCESS_MEMORY_COUNTERS_EX pmc = {};
  pmc.cb = sizeof pmc;
  if (GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS *>(&pmc), sizeof pmc)) {
    m.WorkingSet = static_cast<double>(pmc.WorkingSetSize);
    // The commit charge; Wine leaves PrivateUsage at 0 and reports its
    // anonymous resident memory here.
    m.Commit = static_cast<double>(pmc.PagefileUsage);
  }
  return m;
}

} // namespace bench
