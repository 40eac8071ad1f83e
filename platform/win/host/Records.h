// The side records of the host back end: the attributes Linux lacks, kept in
// the machine folder, and the in-use marks and faults machine.ini sets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace win::host {

class Ini;

// R/H/S/A bits recorded for the path (nullopt when nothing is recorded).
std::optional<uint32_t> recordedAttributes(const std::string& hostPath);
// The attributes Windows reports for an existing file or directory: the
// recorded bits (a file without record has ATTR_ARCHIVE), ATTR_DIRECTORY,
// ATTR_NORMAL when none is set.
uint32_t reportedAttributes(const std::string& hostPath, bool isDirectory, bool isRoot);
// The same for a file or directory that is no root, from its recorded bits.
uint32_t reportedAttributes(std::optional<uint32_t> recorded, bool isDirectory);
// Each change of the records returns false (error set) when the record file
// could not be rewritten.
bool recordAttributes(const std::string& hostPath, uint32_t attributes, bool isDirectory);
bool forgetAttributes(const std::string& hostPath);
// Moves the records of the path and everything below it.
bool moveAttributes(const std::string& fromHost, const std::string& toHost);

// 0 not in use, 1 in use (no writing), 2 exclusively (no reading either).
int inUseLevel(const Ini& ini, const std::string& hostPath);

struct Faults {
    bool unreadable = false;
    bool refuseWrite = false;
    std::optional<uint64_t> fullAfter;       // bytes written before the disk is full
    std::optional<uint64_t> readErrorAfter;  // bytes read before a read error
};
Faults faultsFor(const Ini& ini, const std::string& hostPath);

}  // namespace win::host
