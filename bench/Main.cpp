// The folder tree benchmark: how long the move/copy dialog's tree takes to
// build for data folders of growing size and shape, measured against the
// floor that the platform's directory search sets for the same tree.
//
//   folder_tree_bench CACHE_DIR [options]     (the options: bench/Options.cpp)
//
// For each shape and size, in one run:
//   (a) floor: a bare recursive scan with the builder's calls in their ANSI
//       form (FindFirstFileExA with FindExSearchLimitToDirectories, "*.mb"
//       then "*.*", FindNextFileA, FindClose; the builder calls the wide
//       ones, which the ANSI ones call in turn) and nothing else;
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
#include "bench/Bench.h"
#include "bench/Options.h"

#include "plugin/Parcelon.h"
#include "tests/host/FakeHost.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace bench;

int main(int argc, char **argv) {
  try {
    if (argc < 2) {
      std::fputs(bench::Usage, stderr);
      return 2;
    }
    const bench::Options options = bench::ParseOptions(argc, argv);
    const std::string &cache = options.Cache;
    const std::vector<int> &sizes = options.Sizes;
    const std::vector<const bench::Shape *> &shapes = options.Shapes;
    const int reps = options.Reps;
    CreateDirectoryA(cache.c_str(), nullptr);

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
    if (options.HostWindow)
      mainWindow.reset(new HostMainWindow);
    if (options.Startup) {
      for (const Shape *shape : shapes)
        for (int folders : sizes)
          StartupProfile(DataFolderFor(cache, *shape, folders), reps > 1 ? reps : 16);
      std::printf("timer ticks before the dialog was visible: %d\n", earlyTicks);
      return 0;
    }
    if (options.FloorWork) {
      FloorWithWork(cache, shapes, sizes, reps > 0 ? reps : 5);
      return 0;
    }
    if (options.OpenOnly) {
      OpenVersusFloor(cache, shapes, sizes, reps > 0 ? reps : 5);
      std::printf("timer ticks before the dialog was visible: %d\n", earlyTicks);
      return 0;
    }
    if (!options.CompareLibrary.empty()) {
      CompareLibraries(cache, options.CompareLibrary, shapes, sizes, reps > 0 ? reps : 5);
      std::printf("timer ticks before the dialog was visible: %d\n", earlyTicks);
      return 0;
    }

    std::unique_ptr<PluginCopy> plugin;
    if (options.Command)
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
        if (options.Profile && options.ProfileFirst) {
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
        if (options.Profile && !options.ProfileFirst) {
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
    if (options.Profile) {
      std::printf("\nWhere the fill's time goes (one profiled fill each; the probes add their own time):\n");
      for (const Result &r : results)
        if (r.HaveProfile)
          PrintProfile(r);
    }
    plugin.reset();
    delete HostAPI;
    HostAPI = nullptr;
    std::printf("timer ticks before the dialog was visible: %d\n", earlyTicks);
    return 0;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "bench: %s\n", e.what());
    return 1;
  }
}
