// What the kernel tells of the files of the machine's directories (inotify):
// a file kept in memory need not be looked at again, nor a kept handle opened
// again, while no note names it.
#include "Host.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <unordered_map>

namespace win::host {
namespace {

constexpr uint32_t kNamed = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr uint32_t kWatched = kNamed | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;

struct Marks {
    uint64_t named = 0;  // the last note of the name's coming or going
    uint64_t any = 0;    // the last note of any change
};

struct Directory {
    int watch = -1;
    uint64_t whole = 0;  // the last note of the directory itself
    std::unordered_map<std::string, Marks> byName;
};

// The kernel tells only of changes made through it: a file system that
// another machine may change too tells nothing of those.
bool local(const std::string& dir) {
    struct statfs st {};
    if (::statfs(dir.c_str(), &st) != 0) return false;
    switch (st.f_type) {
        case TMPFS_MAGIC:
        case EXT4_SUPER_MAGIC:
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case OVERLAYFS_SUPER_MAGIC:
        case MSDOS_SUPER_MAGIC:
        case F2FS_SUPER_MAGIC: return true;
        default: return false;
    }
}

class Notes {
public:
    ~Notes() {
        if (m_fd >= 0) ::close(m_fd);
    }

    // The marks of the file now; nullopt when its directory cannot be watched.
    std::optional<Marks> of(const std::string& hostFile) {
        if (m_loads != machineLoads()) clear();  // another machine: its folder may be another directory
        m_loads = machineLoads();
        if (m_fd < 0) m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd < 0) return std::nullopt;
        take();
        const std::size_t slash = hostFile.rfind('/');
        if (slash == std::string::npos) return std::nullopt;
        const std::string dir = slash == 0 ? "/" : hostFile.substr(0, slash);
        auto it = m_byDir.find(dir);
        if (it == m_byDir.end()) {
            if (!local(dir)) return std::nullopt;
            const int watch = ::inotify_add_watch(m_fd, dir.c_str(), kWatched | IN_ONLYDIR);
            if (watch < 0 || m_dirOfWatch.count(watch)) return std::nullopt;  // one directory under two paths
            m_dirOfWatch[watch] = dir;
            it = m_byDir.emplace(dir, Directory{watch, ++m_count, {}}).first;
        }
        const Directory& d = it->second;
        const auto named = d.byName.find(hostFile.substr(slash + 1));
        const Marks m = named == d.byName.end() ? Marks{} : named->second;
        return Marks{std::max(m.named, d.whole), std::max(m.any, d.whole)};
    }

private:
    void take() {
        readNotes(m_fd, [this](const inotify_event& note) {
            if (note.mask & IN_Q_OVERFLOW) return clear();
            const auto watched = m_dirOfWatch.find(note.wd);
            if (watched == m_dirOfWatch.end()) return;
            const uint64_t mark = ++m_count;
            if (note.mask & IN_IGNORED) {  // the watch is gone with its directory
                m_byDir.erase(watched->second);
                m_dirOfWatch.erase(watched);
                return;
            }
            Directory& d = m_byDir.at(watched->second);
            if (note.len == 0) {
                d.whole = mark;
                return;
            }
            Marks& m = d.byName[note.name];
            m.any = mark;
            if (note.mask & kNamed) m.named = mark;
        });
    }

    void clear() {
        for (const auto& [watch, dir] : m_dirOfWatch) ::inotify_rm_watch(m_fd, watch);
        m_dirOfWatch.clear();
        m_byDir.clear();
        ++m_count;
    }

    int m_fd = -1;
    uint64_t m_loads = 0;
    uint64_t m_count = 0;
    std::unordered_map<std::string, Directory> m_byDir;
    std::unordered_map<int, std::string> m_dirOfWatch;
};

Notes& notes() {
    static Notes n;
    return n;
}

// A mark that no earlier one equals: the file must be looked at.
uint64_t unknown() {
    static uint64_t n = 0;
    return ~uint64_t{0} - ++n;
}

}  // namespace

void readNotes(int fd, const std::function<void(const inotify_event&)>& take) {
    alignas(inotify_event) char buffer[16384];
    // A read that left room for one more note took all there were.
    constexpr ssize_t kMayHoldMore = ssize_t{sizeof buffer} - ssize_t{sizeof(inotify_event)} - NAME_MAX - 1;
    for (ssize_t n = sizeof buffer; n > kMayHoldMore && (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto* note = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + note->len);
            take(*note);
        }
    }
}

uint64_t changeMark(const std::string& hostFile) {
    const std::optional<Marks> m = notes().of(hostFile);
    return m ? m->any : unknown();
}

bool appendKeptOpen(const std::string& hostFile, const std::string& bytes) {
    static int fd = -1;
    static std::string file;
    static uint64_t named = 0;
    const std::optional<Marks> m = notes().of(hostFile);
    // The name may have gone or come anew since the handle was opened.
    if (fd >= 0 && (!m || hostFile != file || m->named != named)) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        fd = ::open(hostFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return fail(errnoCode(errno));
        file = hostFile;
        named = notes().of(hostFile).value_or(Marks{unknown(), 0}).named;
    }
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n == static_cast<ssize_t>(bytes.size())) return true;
    const uint32_t error = n < 0 ? errnoCode(errno) : ERR_DISK_FULL;
    // A line cut short is taken back.
    struct stat st {};
    if (n > 0 && ::fstat(fd, &st) == 0 && ::ftruncate(fd, st.st_size - n) != 0) return fail(errnoCode(errno));
    return fail(error);
}

}  // namespace win::host
