// What the library does while the host's LoadLibrary holds the loader lock:
// it loads no other module (the crypto provider included), and its stack
// canary is seeded anew at every load without one.
#include "tests/e2e/PluginHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// --- The library's file, read as bytes ------------------------------------------

std::vector<unsigned char> ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t U32(const std::vector<unsigned char> &b, size_t at) {
  return at + 4 <= b.size() ? b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24 : 0;
}
uint16_t U16(const std::vector<unsigned char> &b, size_t at) {
  return at + 2 <= b.size() ? static_cast<uint16_t>(b[at] | b[at + 1] << 8) : 0;
}

struct PeFile {
  std::vector<unsigned char> Bytes;
  uint32_t ImageBase = 0;
  std::vector<std::string> Imports; // the import table's module names

  explicit PeFile(const std::string &path) : Bytes(ReadFile(path)) {
    const uint32_t pe = U32(Bytes, 0x3C);
    const size_t optional = pe + 24;
    const uint16_t sections = U16(Bytes, pe + 6);
    const size_t table = optional + U16(Bytes, pe + 20);
    ImageBase = U32(Bytes, optional + 28);
    // RVA to file offset through the section table.
    auto offsetOf = [&](uint32_t rva) -> size_t {
      for (uint16_t i = 0; i < sections; ++i) {
        const size_t s = table + i * 40;
        const uint32_t va = U32(Bytes, s + 12), size = U32(Bytes, s + 16), raw = U32(Bytes, s + 20);
        if (rva >= va && rva < va + size)
          return raw + (rva - va);
      }
      return 0;
    };
    const uint32_t importRva = U32(Bytes, optional + 96 + 1 * 8);
    for (size_t d = offsetOf(importRva); d && U32(Bytes, d + 12); d += 20) {
      const size_t name = offsetOf(U32(Bytes, d + 12));
      std::string text;
      for (size_t i = name; name && i < Bytes.size() && Bytes[i]; ++i)
        text += static_cast<char>(Bytes[i]);
      Imports.push_back(text);
    }
  }
};

// --- Module loads, as the loader reports them -------------------------------------

struct UnicodeString {
  USHORT Length, MaximumLength;
  PWSTR Buffer;
};
struct DllNotificationData {
  ULONG Flags;
  const UnicodeString *FullDllName;
  const UnicodeString *BaseDllName;
  void *DllBase;
  ULONG SizeOfImage;
};
typedef void(CALLBACK *DllNotificationFn)(ULONG reason, const DllNotificationData *data, void *context);
typedef LONG(NTAPI *RegisterFn)(ULONG flags, DllNotificationFn fn, void *context, void **cookie);
typedef LONG(NTAPI *UnregisterFn)(void *cookie);

// Records every module loaded or unloaded while it lives, within a load
// too: a list of the process's modules before and after would miss one
// that is loaded and unloaded again inside the same LoadLibrary.
class LoadWatch {
public:
  LoadWatch() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    auto reg = reinterpret_cast<RegisterFn>(GetProcAddress(ntdll, "LdrRegisterDllNotification"));
    unregister_ = reinterpret_cast<UnregisterFn>(GetProcAddress(ntdll, "LdrUnregisterDllNotification"));
    events_.reserve(64); // the callback runs under the loader lock
    if (reg && unregister_)
      ok_ = reg(0, &LoadWatch::Notified, this, &cookie_) == 0;
  }
  ~LoadWatch() { Stop(); }
  LoadWatch(const LoadWatch &) = delete;
  LoadWatch &operator=(const LoadWatch &) = delete;
  void Stop() {
    if (ok_ && cookie_)
      unregister_(cookie_);
    cookie_ = nullptr;
  }
  bool Ok() const { return ok_; }
  // "loaded X" and "unloaded X", in order.
  std::string Events() const {
    std::string all;
    for (const std::string &e : events_)
      all += e + "\n";
    return all;
  }
  const std::vector<std::string> &List() const { return events_; }

private:
  static void CALLBACK Notified(ULONG reason, const DllNotificationData *data, void *context) {
    LoadWatch *self = static_cast<LoadWatch *>(context);
    std::string name;
    for (USHORT i = 0; data && data->BaseDllName && i < data->BaseDllName->Length / 2; ++i) {
      const wchar_t c = data->BaseDllName->Buffer[i];
      name += c < 0x80 ? static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c) : '?';
    }
    if (self->events_.size() < self->events_.capacity())
      self->events_.push_back((reason == 1 ? "loaded " : "unloaded ") + name);
  }
  bool ok_ = false;
  void *cookie_ = nullptr;
  UnregisterFn unregister_ = nullptr;
  std::vector<std::string> events_;
};

// The address of a symbol of the library, relative to its base, from the
// linker's map beside the build (build/plugin/Parcelon.map).
uint32_t MappedRva(const std::string &symbol, uint32_t imageBase) {
  std::ifstream map(testing_support::ProgramDir() + "..\\plugin\\Parcelon.map");
  std::string line;
  while (std::getline(map, line)) {
    std::istringstream words(line);
    std::string address, name, extra;
    if (words >> address >> name && !(words >> extra) && name == symbol && address.rfind("0x", 0) == 0)
      return static_cast<uint32_t>(std::stoul(address, nullptr, 16)) - imageBase;
  }
  return 0;
}

} // namespace

TEST(StartUp, LoadingTheLibraryLoadsNoModuleButWhatItsImportTableNames) {
  const std::string library = testing_support::ProgramDir() + "Parcelon.dll";
  const PeFile file(library);
  ASSERT_FALSE(file.Imports.empty());
  // What the import table pulls in is loaded first, so that only what the
  // library does of its own accord shows.
  for (const std::string &name : file.Imports)
    ASSERT_TRUE(LoadLibraryA(name.c_str())) << name;

  LoadWatch watch;
  ASSERT_TRUE(watch.Ok()) << "the loader reports no loads here";
  {
    PluginCopy plugin;
    watch.Stop();
    ASSERT_TRUE(plugin.Module());
  }
  EXPECT_EQ("loaded parcelon.dll\n", watch.Events()) << "imports: " << ::testing::PrintToString(file.Imports);
}

TEST(StartUp, TheStackCanaryIsSeededAtEveryLoadAndDiffersBetweenLoads) {
  const PeFile file(testing_support::ProgramDir() + "Parcelon.dll");
  const uint32_t rva = MappedRva("__stack_chk_guard", file.ImageBase);
  if (!rva)
    GTEST_SKIP() << "no linker map with the canary (not a hardened build)";
  std::vector<uintptr_t> seen;
  for (int load = 0; load < 3; ++load) {
    PluginCopy plugin;
    seen.push_back(*reinterpret_cast<const uintptr_t *>(reinterpret_cast<const BYTE *>(plugin.Module()) + rva));
    Sleep(2);
  }
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_NE(0u, seen[i]) << "load " << i;
    for (size_t j = 0; j < i; ++j)
      EXPECT_NE(seen[j], seen[i]) << "loads " << j << " and " << i;
  }
}
