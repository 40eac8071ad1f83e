// File search: the entries of a directory that match a wildcard mask.
#pragma once

#include "Time.h"

#include <cstdint>
#include <string>
#include <vector>

namespace win {

struct FindData {
    std::string name;
    uint32_t attributes = 0;
    uint64_t size = 0;
    FileTime lastWrite = 0;  // UTC
};
// Every entry matching the mask's name pattern in the mask's directory, with
// Windows wildcard rules ("*", "?", "*.*"), "." and ".." in a non-root
// directory, sorted by the upper-cased bytes of the names.  Filtering by
// attributes is the caller's (the class library's FindFirst).
std::vector<FindData> findFiles(const std::string& mask);
// The Windows wildcard match of one name (without case).
bool matchesMask(const std::string& name, const std::string& pattern);

}  // namespace win
