// The host's side of names and files, shared by the host back end's units:
// Windows-1252 text at the host's edge, and the machine folder's files read,
// replaced whole and appended to.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win::host {

// Windows-1252 <-> UTF-8 at the host's edge.  Every Windows-1252 text maps to
// UTF-8 and back unchanged; host text that is no valid UTF-8 is taken byte for
// byte, characters outside the code page become "?".
std::string toUtf8(std::string_view cp1252);
std::string toCp1252(std::string_view utf8);

// A host file's bytes (nullopt when it is missing or cannot be read now), read
// without a stream, whose first use in a process sets up the C++ locale.
std::optional<std::string> readHostBytes(const std::string& hostFile);
// The lines of a text without their line ends; no empty line after the last end.
std::vector<std::string_view> linesOf(std::string_view text);
// A text file of the machine folder as Windows-1252 ("" when missing): a file
// written as UTF-8 (by a person) is converted, anything else taken as it is.
std::string readMachineText(const std::string& hostFile);
// Writes through a fresh temporary file beside it and one replacing rename, so
// readers never see half and a failed write (injected faults on the file's host
// path included) leaves the old file whole; an old file is only replaced by
// content already on the disk.  False with the error set.
bool writeFileAtomically(const std::string& hostFile, const std::string& bytes);
// A file's content on the disk before a name that replaces another file is
// given to it (false with the error set), and that rename on the disk after it.
bool flushFile(const std::string& hostFile);
void flushDirectoryOf(const std::string& hostFile);
// The folder that holds a host path ("/" for the root and its entries).
std::string parentOf(const std::string& hostPath);
// Appends to the file (made when missing) in one write; a write that fails
// (injected faults included) takes back what it wrote; false with the error set.
bool appendToFile(const std::string& hostFile, const std::string& bytes);
// The same without the faults injected on the file's path.
bool appendBytes(const std::string& hostFile, const std::string& bytes);

}  // namespace win::host
