/*
 * Byte-level string rules for folder paths: comparison ignoring ASCII case, data-folder-relative
 * identifiers, a double-byte lead-byte table built from ranges, and extraction of mailbox and
 * folder captions and image indexes.
 */
#include "folders/FolderRules.h"

#include <algorithm>

namespace folders {

int CompareFolderPaths(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned ca = static_cast<unsigned char>(a[i]);
    unsigned cb = static_cast<unsigned char>(b[i]);
    // Only a to z are folded to upper case. Other bytes compare unsigned, so bytes of 0x80 and
    // above sort after ASCII. "abc" against "ABD" gives 0x43 - 0x44 = -1.
    if (ca >= 0x61 && ca <= 0x7A)
      ca -= 0x20;
    if (cb >= 0x61 && cb <= 0x7A)
      cb -= 0x20;
    if (ca != cb)
      return static_cast<int>(ca) - static_cast<int>(cb);
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

std::optional<std::string> FolderID(std::string_view path, std::string_view dataFolder) {
  // The prefix test is case-sensitive. A path equal to the data folder gives an empty identifier.
  if (path.size() < dataFolder.size() || path.compare(0, dataFolder.size(), dataFolder) != 0)
    return std::nullopt;
  return std::string(path.substr(dataFolder.size()));
}

void LeadBytesFromRanges(const unsigned char *ranges, size_t count, bool (&table)[256]) {
  for (bool &b : table)
    b = false;
  // The ranges come in inclusive pairs and stop at the count or at a 0,0 pair.
  for (size_t r = 0; r + 1 < count && (ranges[r] || ranges[r + 1]); r += 2)
    for (unsigned b = ranges[r]; b <= ranges[r + 1]; ++b)
      table[b] = true;
}

std::string MailBoxCaption(std::string_view displayName) {
  if (displayName.size() <= 3)
    return std::string();
  // The first byte and the last two bytes are dropped. A 6-byte name keeps bytes 1 to 3.
  return std::string(displayName.substr(1, displayName.size() - 3));
}

std::string FolderCaption(std::string_view name, LeadByteTable leadBytes) {
  // Scan from the end for the last delimiter. A delimiter byte is the
  // second byte of a double-byte character exactly when the run of lead
  // bytes right before it has odd length.
  size_t start = 0;
  for (size_t i = name.size(); i-- > 0;) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c != '/' && c != ']')
      continue;
    if (leadBytes) {
      size_t run = 0;
      while (run < i && leadBytes[static_cast<unsigned char>(name[i - 1 - run])])
        ++run;
      if (run % 2 == 1) {
        --i; // pass over the character's first byte as well
        continue;
      }
    }
    // With no delimiter found, start stays 0 and the whole name is the caption.
    start = i + 1;
    break;
  }
  std::string caption(name.substr(start));
  if (!caption.empty() && caption[0] == ' ')
    caption.erase(0, 1);
  return caption;
}

int FolderImageIndex(std::string_view name) {
  for (int i = 0; i < SpecialFolderCount; ++i)
    if (name == SpecialFolderNames[i])
      return FirstSpecialFolderImage + i;
  // Any name that is not special gets the plain folder image.
  return FolderImage;
}

bool IsExcludedFolderName(std::string_view name) {
  return name == "." || name == ".." || name == "#Tml" || name == "#Attach";
}

} // namespace folders
