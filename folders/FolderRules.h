// The folder tree's pure rules: folder identifiers, captions, icons and the
// order of the tree. No Windows dependency, so that they can be built
// natively and fuzzed; the scan (plugin/) and the dialog (ui/) both use them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace folders {

// Byte order of two paths: ASCII "a".."z" folded to "A".."Z", every other
// byte (second bytes of double-byte characters too) compared by its value;
// a string that is the beginning of the other sorts first.
int CompareFolderPaths(std::string_view a, std::string_view b);

// A mailbox's caption: its display name without the first byte and the
// last two; empty for names of 3 bytes or less.
std::string MailBoxCaption(std::string_view displayName);

// The folder identifier of the directory `path` (absolute, ending in "\")
// under the data folder `dataFolder`: what follows `dataFolder` in it, each
// directory name followed by "\" ("box.mb\sub\"); empty for the data
// folder itself. A path that does not begin with `dataFolder`, byte for
// byte, names no folder of the host: none.
std::optional<std::string> FolderID(std::string_view path, std::string_view dataFolder);

// Which bytes of the ANSI code page begin a double-byte character; null
// for a single-byte code page.
typedef const bool *LeadByteTable;

// Fills `table` from the code page's lead-byte ranges: pairs of first and
// last byte, `ranges` ending at a pair of zeros or after `count` bytes.
void LeadBytesFromRanges(const unsigned char *ranges, size_t count, bool (&table)[256]);

// A folder's caption: what follows the last "/" or "]" of the display name
// (a "]" that is the second byte of a double-byte character does not count),
// less one leading blank.
std::string FolderCaption(std::string_view displayName, LeadByteTable leadBytes);

// The node images, by index: every mailbox, every ordinary folder, then one
// for each special folder, in the order of SpecialFolderNames.
const int MailBoxImage = 0;
const int FolderImage = 1;
const int FirstSpecialFolderImage = 2;
// The special folders' directory names (exact, case-sensitive), in the
// order of their images. The list of icons is checked against it.
constexpr std::string_view SpecialFolderNames[] = {"!!!!Inbox", "!!!!Outbox",   "!!!Draft",
                                                   "!!!Sent",   "!!!XReminder", "!Trash"};
const int SpecialFolderCount = sizeof SpecialFolderNames / sizeof *SpecialFolderNames;
const int ImageCount = FirstSpecialFolderImage + SpecialFolderCount;

// Image index for a folder directory's name: the special folder's image for
// one of SpecialFolderNames, FolderImage for every other folder. Mailboxes
// use MailBoxImage.
int FolderImageIndex(std::string_view directoryName);

// Directory names never shown as folders.
bool IsExcludedFolderName(std::string_view directoryName);

} // namespace folders
