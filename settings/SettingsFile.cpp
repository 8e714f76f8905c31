/*
 * Typed reads and writes of the settings file through the platform's ANSI private-profile
 * functions. Integer and boolean reads fetch raw text with an empty fallback and leave parsing to
 * settings::ReadInteger and ReadBoolean. Their writes format through IntegerText and BooleanText
 * and go through WriteString, the only place that throws.
 */
#include "settings/SettingsFile.h"

#include "settings/IntegerRule.h"
#include "text/Text.h"

#include <windows.h>

namespace settings {

const char SettingsWriteError::Suffix[] = " に書き込めません";

SettingsWriteError::SettingsWriteError(const std::string &path, const std::wstring &shownPath)
    : std::runtime_error(path + Suffix), path_(path), shown_(shownPath) {}

// shown_ is built from path_ after the move, which holds because path_ is declared first.
SettingsFile::SettingsFile(std::string path) : path_(std::move(path)), shown_(text::FromAnsi(path_)) {}

std::string SettingsFile::ReadString(const std::string &section, const std::string &key,
                                     const std::string &fallback) const {
  if (path_.empty())
    return fallback;
  char buffer[2048];
  // The platform truncates to 2047 bytes plus the terminator; n excludes the terminator.
  DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), buffer,
                                     sizeof buffer, path_.c_str());
  if (n >= sizeof buffer) // never, by the platform's contract; stay in bounds
    n = sizeof buffer - 1;
  return std::string(buffer, n);
}

int32_t SettingsFile::ReadInteger(const std::string &section, const std::string &key,
                                  int32_t fallback) const {
  // An absent key and an empty value both arrive as "", so they read alike.
  return settings::ReadInteger(ReadString(section, key, ""), fallback);
}

bool SettingsFile::ReadBool(const std::string &section, const std::string &key, bool fallback) const {
  return settings::ReadBoolean(ReadString(section, key, ""), fallback);
}

void SettingsFile::WriteString(const std::string &section, const std::string &key,
                               const std::string &value) const {
  // The error carries both path forms, so the user sees the path as Windows names it.
  if (path_.empty() || !WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), path_.c_str()))
    throw SettingsWriteError(path_, shown_);
}

void SettingsFile::WriteInteger(const std::string &section, const std::string &key, int32_t value) const {
  WriteString(section, key, IntegerText(value));
}

void SettingsFile::WriteBool(const std::string &section, const std::string &key, bool value) const {
  WriteString(section, key, BooleanText(value));
}

} // namespace settings
