// Shell links: shortcut files, as the shell's link object saves them.
#pragma once

#include <optional>
#include <string>

namespace win {

// A shell link (IShellLinkA's path, description and working directory),
// saved as a real shell-link file (the documented binary format).
struct ShellLink {
    std::string target;
    std::string description;
    std::string workingDirectory;
};
// IPersistFile::Save: writes or overwrites the file; fails when its directory
// is missing or the file cannot be written (refused, a write-protected drive).
bool saveShellLink(const std::string& path, const ShellLink& link);
// Reads a link file written by saveShellLink (for tests and checks).
std::optional<ShellLink> loadShellLink(const std::string& path);

}  // namespace win
