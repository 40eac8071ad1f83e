// The entries of the directories that names without case were looked up in,
// kept as the kernel reports their changes (inotify) instead of read again
// for every name: a directory of thousands of files is read once.
#include "Host.h"
#include "Text1252.h"

#include <dirent.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <unordered_map>

namespace win::host {
namespace {

constexpr uint32_t kNamesChanged = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
constexpr std::size_t kMostKept = 256;

struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    int watch = -1;
    EntryNames byName;
    std::unordered_map<std::string, unsigned> spellings;  // entries per name, at least

    void join(const std::string& entry) {
        const std::string name = text::upper(toCp1252(entry));
        byName.try_emplace(name, entry);
        ++spellings[name];
    }
    // False when the entry was the name's first of several, and which one
    // is first now only a new reading can tell.
    bool leave(const std::string& entry) {
        const std::string name = text::upper(toCp1252(entry));
        const auto count = spellings.find(name);
        if (count == spellings.end()) return true;
        if (--count->second > 0) return byName.at(name) != entry;
        spellings.erase(count);
        byName.erase(name);
        return true;
    }
};

class Listings {
public:
    ~Listings() {
        if (m_notes >= 0) ::close(m_notes);
    }

    // The listing of dir, whose status (links followed) is `st`, or of a path
    // that names no directory (st null).
    const Listing* of(const std::string& dir, const struct stat* st) {
        if (m_loads != machineLoads()) clear();
        m_loads = machineLoads();
        if (m_notes < 0) m_notes = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        takeNotes();
        const auto kept = m_byDir.find(dir);
        if (!st || !S_ISDIR(st->st_mode)) {
            if (kept != m_byDir.end()) drop(kept);
            return nullptr;
        }
        // The same path may now name another directory (a parent moved).
        if (kept != m_byDir.end() && kept->second.device == st->st_dev && kept->second.inode == st->st_ino)
            return &kept->second;
        if (kept != m_byDir.end()) drop(kept);
        if (m_byDir.size() >= kMostKept) clear();
        Listing listing;
        listing.device = st->st_dev;
        listing.inode = st->st_ino;
        // Watched before it is read, so that no change in between goes unseen.
        const uint32_t watched = kNamesChanged | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
        listing.watch = m_notes < 0 ? -1 : ::inotify_add_watch(m_notes, dir.c_str(), watched);
        if (!read(dir, listing)) {
            // A watch that no kept listing shares would outlive the listing.
            if (listing.watch >= 0 && !m_dirOfWatch.count(listing.watch)) ::inotify_rm_watch(m_notes, listing.watch);
            return nullptr;
        }
        if (listing.watch < 0 || m_dirOfWatch.count(listing.watch)) {
            m_unkept = std::move(listing);  // read again next time
            return &m_unkept;
        }
        m_dirOfWatch[listing.watch] = dir;
        return &(m_byDir[dir] = std::move(listing));
    }

private:
    static bool read(const std::string& dir, Listing& listing) {
        DIR* d = ::opendir(dir.c_str());
        if (!d) return false;
        while (const dirent* e = ::readdir(d)) {
            const std::string entry = e->d_name;
            if (entry != "." && entry != "..") listing.join(entry);
        }
        ::closedir(d);
        return true;
    }

    // A new name joins its listing and a name gone leaves it (a rename is
    // both; one over an existing name counts that name twice, which at worst
    // costs a new reading); any other change drops the listing, which is read
    // again when next asked for.
    void takeNotes() {
        if (m_notes < 0) return;
        readNotes(m_notes, [this](const inotify_event& note) {
            if (note.mask & IN_Q_OVERFLOW) return clear();
            const auto watched = m_dirOfWatch.find(note.wd);
            if (watched == m_dirOfWatch.end()) return;
            const auto kept = m_byDir.find(watched->second);
            if (note.mask & (IN_CREATE | IN_MOVED_TO))
                kept->second.join(note.name);
            else if (!(note.mask & (IN_DELETE | IN_MOVED_FROM)) || !kept->second.leave(note.name))
                drop(kept);
        });
    }

    void drop(std::unordered_map<std::string, Listing>::iterator kept) {
        ::inotify_rm_watch(m_notes, kept->second.watch);
        m_dirOfWatch.erase(kept->second.watch);
        m_byDir.erase(kept);
    }

    void clear() {
        while (!m_byDir.empty()) drop(m_byDir.begin());
    }

    int m_notes = -1;
    uint64_t m_loads = 0;
    std::unordered_map<std::string, Listing> m_byDir;
    std::unordered_map<int, std::string> m_dirOfWatch;
    Listing m_unkept;
};

}  // namespace

namespace {

const EntryNames* listed(const std::string& dir, const struct stat* st) {
    static Listings listings;
    const Listing* listing = listings.of(dir, st);
    return listing ? &listing->byName : nullptr;
}

}  // namespace

const EntryNames* entriesOf(const std::string& dir) {
    struct stat st {};
    return listed(dir, ::stat(dir.c_str(), &st) == 0 ? &st : nullptr);
}

const EntryNames* entriesOf(const std::string& dir, const struct stat& st) { return listed(dir, &st); }

}  // namespace win::host
