// Stamps of machine files, for the contents the layer keeps in memory.
#include "Host.h"

#include <sys/stat.h>

namespace win {

// The kernel stamps files with this clock (or a finer one, never behind it).
FileTime fileClockNow() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return host::hostTimeToFileTime(now.tv_sec, now.tv_nsec);
}

namespace host {

bool FileStamp::operator==(const FileStamp& other) const {
    if (exists != other.exists) return false;
    return !exists || (device == other.device && inode == other.inode && size == other.size &&
                       modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec);
}

FileStamp stampOf(const std::string& hostFile) {
    struct stat st {};
    if (::stat(hostFile.c_str(), &st) != 0) return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

std::optional<FileTime> MachineFiles::lastWrite(const FileStamp& stamp) {
    if (!stamp.exists) return std::nullopt;
    return hostTimeToFileTime(stamp.modified.tv_sec, stamp.modified.tv_nsec);
}

}  // namespace host
}  // namespace win
