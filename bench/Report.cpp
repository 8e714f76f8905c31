// Medians, the machine, and the profiled fill's report.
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

// --- Running and reporting ---------------------------------------------------------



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
  std::printf("    directory search %8.1f ms  (%llu FindFirstFileExW %.1f us each, %llu FindNextFileW %.1f us each)\n",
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

} // namespace bench
