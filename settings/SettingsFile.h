// The settings file beside the library: typed reads and writes through the
// platform's private-profile functions, one platform call per value.
//
// A SettingsFile holds the file's path and nothing else. It keeps no handle
// and no copy of the content, so opening and closing one touches nothing on
// disk, and every read sees the file as it is at that moment.
#pragma once

#include "settings/Schema.h"

#include <cstdint>
#include <stdexcept>
#include <string>

namespace settings {

// A write the platform refused, or one to a file whose path the system's
// code page cannot hold. The user is shown the path as Windows names it,
// then Suffix; what() is the same message as bytes, "<path> に書き込めません".
class SettingsWriteError : public std::runtime_error {
public:
  SettingsWriteError(const std::string &path, const std::wstring &shownPath);
  const std::string &Path() const { return path_; }
  const std::wstring &ShownPath() const { return shown_; }
  static const char Suffix[]; // our own Shift-JIS text

private:
  std::string path_;
  std::wstring shown_;
};

class SettingsFile {
public:
  // `path` in the system's ANSI code page; `shownPath` is the same path as
  // the user knows it (by default `path` itself). An empty `path` stands
  // for a file the ANSI functions cannot name: reads give their fallbacks
  // and writes are refused, so that no other file is ever touched (the
  // profile functions take an empty name for another file).
  explicit SettingsFile(std::string path);
  SettingsFile(std::string path, std::wstring shownPath)
      : path_(std::move(path)), shown_(std::move(shownPath)) {}

  const std::string &Path() const { return path_; }

  // The value text, cut to its first 2047 bytes, or `fallback` when the
  // file, section or key is absent. An empty value reads as "".
  std::string ReadString(const std::string &section, const std::string &key,
                         const std::string &fallback) const;
  int32_t ReadInteger(const std::string &section, const std::string &key, int32_t fallback) const;
  bool ReadBool(const std::string &section, const std::string &key, bool fallback) const;

  // Each throws SettingsWriteError when the platform refuses the write; the
  // values written before stay in the file.
  void WriteString(const std::string &section, const std::string &key, const std::string &value) const;
  void WriteInteger(const std::string &section, const std::string &key, int32_t value) const;
  void WriteBool(const std::string &section, const std::string &key, bool value) const;

  // The values of the schema, each with its own default.
  int32_t Read(const IntegerValue &v) const { return ReadInteger(v.Section, v.Key, v.Default); }
  bool Read(const BooleanValue &v) const { return ReadBool(v.Section, v.Key, v.Default); }
  std::string Read(const TextValue &v) const { return ReadString(v.Section, v.Key, v.Default); }
  int32_t Read(const IntegerOrCurrent &v, int32_t current) const { return ReadInteger(v.Section, v.Key, current); }
  // Read again once the default has been acted on: what is at hand now.
  int32_t Read(const IntegerValue &v, int32_t current) const { return ReadInteger(v.Section, v.Key, current); }
  void Write(const IntegerValue &v, int32_t value) const { WriteInteger(v.Section, v.Key, value); }
  void Write(const IntegerOrCurrent &v, int32_t value) const { WriteInteger(v.Section, v.Key, value); }
  void Write(const BooleanValue &v, bool value) const { WriteBool(v.Section, v.Key, value); }

private:
  std::string path_;
  std::wstring shown_;
};

} // namespace settings
