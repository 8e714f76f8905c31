// (b), (c), (d): the fill, find and clear in this program, and the profiled fill.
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

// --- (b), (c), (d) -----------------------------------------------------------------




FillTimes FillOnce(const std::string &root, bool measureMemory, bool show) {
  FillTimes r;
  // Clears the fake host's call records left by earlier runs, so they neither count in the memory
  // before the fill nor get mixed with this run's records.
  ForgetHostCalls();
  DataFolder = root;
  // Each call builds a fresh dialog and deletes it at the end, leaving FormSelect null, so every
  // fill starts from an empty tree.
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
  // With no folders there is nothing to find or select, so Find and Select stay 0.
  if (r.Nodes > 0) {
    // Looks up the control's last item after the sort by its recorded path; a miss throws.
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
  // The dialog is shown before ClearFolderTree, so it appears with the filled tree.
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



namespace {

// Insertion index of each control item, kept by a second subclass layer
// outside the timed one.
std::unordered_map<HTREEITEM, int> itemIndex;
double parentPositions = 0;
WNDPROC timedProc = nullptr;
// Passes each message to the timed layer first, so the bookkeeping below stays out of its timings.
// Only a successful insert (a non-null item) gets an index, numbered 0, 1, 2… in arrival order. A
// parent absent from the map, such as the root, adds nothing to parentPositions.
LRESULT CALLBACK IndexingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  LRESULT r = CallWindowProcW(timedProc, hwnd, msg, wParam, lParam);
  if ((msg == TVM_INSERTITEMA || msg == TVM_INSERTITEMW) && r) {
    // hParent is the first member of both the A and the W insert structures, so this view reads it
    // for either message.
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
  // The mean cost of one TVM_GETITEMA over `times` sends.
  return (Now() - t) / times;
}

} // namespace

Profile ProfiledFill(const std::string &root) {
  Profile p;
  ForgetHostCalls();
  DataFolder = root;
  FormSelect = new TFormSelect;
  forms::TreeView &tree = *FormSelect->TreeView1;
  tree.SetCompare(&TimedCompare, FormSelect);
  hostTally = bench::Tally();
  compareTally = bench::Tally();
  // The host's table slot is swapped for the timing wrapper and restored right after the timed
  // fill, before the tallies are read.
  boundDisplayName = HostAPI->LVA_GetFolderDisplayName;
  HostAPI->LVA_GetFolderDisplayName = &TimedDisplayName;
  itemIndex.clear();
  // Reserves 131072 entries so that rehashing the map does not happen inside the timed fill.
  itemIndex.reserve(1 << 17);
  parentPositions = 0;
  // The timed probe goes in first and IndexingProc on top of it; they are removed in the reverse
  // order.
  bench::TreeMessages().Install(tree.Handle());
  timedProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(tree.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&IndexingProc)));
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
    // The map is unordered, so the items with index 0 and size-1 are found by a full pass.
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
    // For example, with 1001 items, GetFirst 2 µs and GetLast 12 µs give 10 µs / 1000 = 10 ns per
    // position scanned.
    if (itemIndex.size() > 1)
      p.LookupPerPosition = (p.GetLast - p.GetFirst) / static_cast<double>(itemIndex.size() - 1);
  }
  const double c = Now();
  ClearFolderTree();
  p.Clear = Now() - c;
  // The tree probe stays installed through the clear, so its DeleteItem tally covers the clear's
  // deletions.
  p.Delete = bench::TreeMessages().DeleteItem;
  SetWindowLongPtrW(tree.Handle(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(timedProc));
  bench::TreeMessages().Remove();
  delete FormSelect;
  FormSelect = nullptr;
  ForgetHostCalls();
  return p;
}

} // namespace bench
