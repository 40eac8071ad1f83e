// Drives: their letters, types, labels and free space, and the error mode
// that decides whether a drive without medium makes the system ask the user.
#pragma once

#include <cstdint>
#include <string>

namespace win {

enum DriveType : uint32_t {
    DRIVE_TYPE_UNKNOWN = 0,
    DRIVE_TYPE_NO_ROOT_DIR = 1,
    DRIVE_TYPE_REMOVABLE = 2,
    DRIVE_TYPE_FIXED = 3,
    DRIVE_TYPE_REMOTE = 4,
    DRIVE_TYPE_CDROM = 5,
    DRIVE_TYPE_RAMDISK = 6,
};
uint32_t driveType(const std::string& root);  // "X:\"
struct DiskFree {
    uint32_t sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
};
// Fails for a missing letter or a drive without medium.
bool diskFreeSpace(const std::string& root, DiskFree& free);
// Bit mask of the mapped drive letters (bit 0 = A).
uint32_t logicalDrives();
std::string volumeLabel(const std::string& root);
// Process-wide error mode; returns the previous one.  With bit 0 clear, a
// probe of a drive without medium shows the system's critical-error box.
constexpr uint32_t SEM_FAILCRITICALERRORS = 0x0001;
constexpr uint32_t SEM_NOOPENFILEERRORBOX = 0x8000;
uint32_t setErrorMode(uint32_t mode);

}  // namespace win
