// Machine files kept in memory, shared by the host back end's units: what
// tells one version of a file from another, and the kept copy that is never
// served once the file may have changed.
#pragma once

#include "KeptCopy.h"
#include "Names.h"
#include "Time.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

struct inotify_event;

namespace win::host {

// What tells one version of a file from another: device, inode, size and
// modification time.  A missing file has a stamp of its own.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const FileStamp& other) const;
};
FileStamp stampOf(const std::string& hostFile);
// How often the machine was loaded (machine::reload() forgets what is kept).
uint64_t machineLoads();
// A mark of the file's last change as the kernel reports it: while the mark
// stays the same, nobody changed, made, moved or deleted the file.
uint64_t changeMark(const std::string& hostFile);
// Hands each note waiting on an inotify handle to `take`.
void readNotes(int fd, const std::function<void(const inotify_event&)>& take);
// Appends through a handle kept open while the file's name stays where it
// was; a write cut short is taken back.  False with the error set.
bool appendKeptOpen(const std::string& hostFile, const std::string& bytes);

// How KeptCopy looks at a machine file: a missing one is empty; one that
// cannot be read now (no descriptor left, ...) is no content to keep.
struct MachineFiles {
    static FileStamp stamp(const std::string& hostFile) { return stampOf(hostFile); }
    static std::optional<FileTime> lastWrite(const FileStamp& stamp);
    static std::optional<std::string> read(const std::string& hostFile, const FileStamp& stamp) {
        if (!stamp.exists) return std::string();
        return readHostBytes(hostFile);
    }
};

// A machine file kept in memory as parsed from its bytes, so that a change by
// anyone else (a test, a child program, a person) is still seen.  The layer's
// own changes are made in memory and written through at once (wrote()).
template <class Content>
class KeptFile : public KeptCopy<MachineFiles, Content> {
public:
    using KeptCopy<MachineFiles, Content>::KeptCopy;

    Content& current(const std::string& hostFile) {
        if (m_loads != machineLoads()) this->forget();
        m_loads = machineLoads();
        // Untouched since it was last looked at: what is kept is the file's.
        const uint64_t mark = changeMark(hostFile);
        if (m_marked && mark == m_mark && hostFile == this->file()) return this->held();
        m_mark = mark;
        Content& content = KeptCopy<MachineFiles, Content>::current(hostFile);
        m_marked = this->whole();
        return content;
    }
    // After the layer's own change of the file: its notes are the layer's.
    bool wrote(bool written, std::string bytes) {
        return marked(KeptCopy<MachineFiles, Content>::wrote(written, std::move(bytes)));
    }
    bool appended(bool written, std::string_view bytes) {
        return marked(KeptCopy<MachineFiles, Content>::appended(written, bytes));
    }

private:
    bool marked(bool written) {
        m_mark = changeMark(this->file());
        m_marked = written && this->whole();
        return written;
    }

    uint64_t m_loads = 0;
    uint64_t m_mark = 0;
    bool m_marked = false;  // the mark vouches for what is kept
};

}  // namespace win::host
