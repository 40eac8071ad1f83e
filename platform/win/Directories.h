// Directories and paths: making and removing directories, the current
// directory, full path names, and the system's own directories.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace win {

// Paths of this many characters or more are refused (ERR_FILENAME_EXCED_RANGE).
constexpr std::size_t kMaxPath = 260;

bool directoryExists(const std::string& path);
bool createDirectory(const std::string& path);  // one level
bool removeDirectory(const std::string& path);  // empty, not current

// The process's current directory: "X:\DIR" (no trailing backslash except at
// a root), spelled as it was set.
std::string currentDirectory();
// Fails for a missing directory or a drive that is not ready; on success it
// also becomes that drive's current directory.
bool setCurrentDirectory(const std::string& path);
// A relative path resolved against the named drive's (or the current)
// directory, "." and ".." folded; nullopt when it cannot be converted.
std::optional<std::string> fullPathName(const std::string& path);

std::optional<std::string> windowsDirectory();  // no trailing backslash
std::optional<std::string> systemDirectory();
std::optional<std::string> tempPath();  // with trailing backslash
std::optional<std::string> specialFolder(int csidl);

}  // namespace win
