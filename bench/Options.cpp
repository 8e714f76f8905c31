/*
 * Turns the benchmark's command line into an Options record. The first argument is the cache
 * folder, and each later argument must be one of the flags listed in Usage. List flags take
 * comma-separated values split by Split. An unknown flag or shape name throws std::runtime_error,
 * and when no shape is named every entry of bench::Shapes is used, in its own order.
 */
#include "bench/Options.h"

#include <cstdlib>
#include <stdexcept>

namespace bench {

const char Usage[] =
    "usage: folder_tree_bench CACHE_DIR [options]\n"
    "  --sizes=a,b,...         folders per data folder (default 10,200,1000,10000,50000)\n"
    "  --shapes=x,y,...        wide-ascii, wide-sjis, deep-ascii, deep-sjis, mixed (default all)\n"
    "  --reps=N                repetitions (default by size)\n"
    "  --no-command            leave out (e), the command through the library\n"
    "  --no-profile            leave out the profiled fill\n"
    "  --profile-first         the profiled fill before the others, not after\n"
    "  --open                  only: the command to its first idle moment against the floor\n"
    "  --startup               only: the dialog's fixed cost, step by step\n"
    "  --floor-work            only: the floor with parts of the fill's work per folder\n"
    "  --compare-library=PATH  only: this build's library against another's, in one run\n"
    "  --no-host-window        without the host's main window\n";

Options ParseOptions(int argc, char **argv) {
  Options o;
  o.Cache = argv[1];
  // A trailing backslash lets paths be appended directly, so "C:\cache" becomes "C:\cache\".
  if (o.Cache.back() != '\\')
    o.Cache += '\\';
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--sizes=", 0) == 0) {
      // A --sizes list replaces the defaults rather than adding to them, and a second --sizes
      // replaces the first.
      o.Sizes.clear();
      for (const std::string &s : Split(a.substr(8)))
        o.Sizes.push_back(std::atoi(s.c_str()));
    } else if (a.rfind("--shapes=", 0) == 0) {
      // Unlike --sizes, --shapes appends, so repeated flags accumulate and a name given twice is
      // run twice.
      for (const std::string &s : Split(a.substr(9))) {
        const Shape *found = nullptr;
        for (const Shape &shape : bench::Shapes)
          if (s == shape.Name)
            found = &shape;
        if (!found)
          throw std::runtime_error("no shape " + s);
        o.Shapes.push_back(found);
      }
    } else if (a.rfind("--reps=", 0) == 0) {
      // atoi yields 0 for text that is not a number, which the header treats as repetitions by
      // size.
      o.Reps = std::atoi(a.c_str() + 7);
    } else if (a == "--open") {
      o.OpenOnly = true;
    } else if (a == "--floor-work") {
      o.FloorWork = true;
    } else if (a == "--no-host-window") {
      o.HostWindow = false;
    } else if (a == "--startup") {
      o.Startup = true;
    } else if (a.rfind("--compare-library=", 0) == 0) {
      o.CompareLibrary = a.substr(18);
    } else if (a == "--no-command") {
      o.Command = false;
    } else if (a == "--no-profile") {
      o.Profile = false;
    } else if (a == "--profile-first") {
      o.ProfileFirst = true;
    } else {
      throw std::runtime_error("unknown argument " + a);
    }
  }
  // This runs after the loop, so any --shapes flag wins over the default of all shapes.
  if (o.Shapes.empty())
    for (const Shape &shape : bench::Shapes)
      o.Shapes.push_back(&shape);
  return o;
}

} // namespace bench
