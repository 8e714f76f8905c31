// The benchmark's command line.
#pragma once

#include "bench/Bench.h"

#include <string>
#include <vector>

namespace bench {

struct Options {
  std::string Cache;                          // where the data folders are generated, ending in "\"
  std::vector<int> Sizes = {10, 200, 1000, 10000, 50000};
  std::vector<const Shape *> Shapes;          // all of them when none is named
  int Reps = 0;                               // 0: by size
  bool Command = true;                        // (e) through the library
  bool Profile = true;                        // the profiled fill
  bool ProfileFirst = false;                  // ... before the others, not after
  bool OpenOnly = false;                      // only the open time against the floor
  bool Startup = false;                       // only the dialog's fixed cost
  bool FloorWork = false;                     // only the floor with parts of the fill's work
  std::string CompareLibrary;                 // another build's Parcelon.dll, compared in one run
  bool HostWindow = true;                     // a main window of the host, as the real one has
};

extern const char Usage[];

// Throws std::runtime_error for an argument it does not know.
Options ParseOptions(int argc, char **argv);

} // namespace bench
