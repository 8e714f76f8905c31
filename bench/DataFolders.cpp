// The generated data folders of each shape and size, and the host's answers.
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

// --- Data folders ------------------------------------------------------------------

// Bump when the generated layout changes: old caches are then not reused.
const char LayoutVersion[] = "v1";



const Shape Shapes[] = {
    {"wide-ascii", false, false},
    {"wide-sjis", false, true},
    {"deep-ascii", true, false},
    {"deep-sjis", true, true},
    {"mixed", false, true, true},
};

namespace {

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

} // namespace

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

} // namespace bench
