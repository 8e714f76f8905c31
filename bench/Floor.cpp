// (a) The floor: what the platform's directory search costs for the same tree.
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

// --- (a) The floor -------------------------------------------------------------

namespace {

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

} // namespace

int FloorScan(const std::string &root, bool basic) {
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

} // namespace bench
