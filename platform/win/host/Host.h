// Internals of the host back end shared by its units: the machine folder and
// machine.ini, the process state, drives, path resolution, and the side
// records (attributes, in-use marks, faults).
#pragma once

#include "KeptCopy.h"
#include "Win.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

struct inotify_event;

namespace win::host {

// ------------------------------------------------------------------ names
// Windows-1252 <-> UTF-8 at the host's edge.  Every Windows-1252 text maps to
// UTF-8 and back unchanged; host text that is no valid UTF-8 is taken byte for
// byte, characters outside the code page become "?".
std::string toUtf8(std::string_view cp1252);
std::string toCp1252(std::string_view utf8);

// A host file's bytes ("" when it cannot be read), read without a stream,
// whose first use in a process sets up the C++ locale.
std::string readHostBytes(const std::string& hostFile);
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
// Appends to the file (made when missing) in one write; a write that fails
// (injected faults included) takes back what it wrote; false with the error set.
bool appendToFile(const std::string& hostFile, const std::string& bytes);
// The same without the faults injected on the file's path.
bool appendBytes(const std::string& hostFile, const std::string& bytes);

// ------------------------------------------------------------ kept files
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

// How KeptCopy looks at a machine file: a missing or unreadable one is empty.
struct MachineFiles {
    static FileStamp stamp(const std::string& hostFile) { return stampOf(hostFile); }
    static std::optional<FileTime> lastWrite(const FileStamp& stamp);
    static std::optional<std::string> read(const std::string& hostFile, const FileStamp&) {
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
        if (loads_ != machineLoads()) this->forget();
        loads_ = machineLoads();
        // Untouched since it was last looked at: what is kept is the file's.
        const uint64_t mark = changeMark(hostFile);
        if (marked_ && mark == mark_ && hostFile == this->file()) return this->held();
        mark_ = mark;
        Content& content = KeptCopy<MachineFiles, Content>::current(hostFile);
        marked_ = this->whole();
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
        mark_ = changeMark(this->file());
        marked_ = written && this->whole();
        return written;
    }

    uint64_t loads_ = 0;
    uint64_t mark_ = 0;
    bool marked_ = false;  // the mark vouches for what is kept
};

// ------------------------------------------------------------ machine.ini
// machine.ini as it is now; every call that must see changes takes a fresh one
// (a copy of the kept one while the file is unchanged).
class Ini {
public:
    struct Sections;
    static Ini now();
    std::optional<std::string> get(std::string_view section, std::string_view key) const;
    std::string get(std::string_view section, std::string_view key, const std::string& fallback) const;
    bool flag(std::string_view section, std::string_view key, bool fallback) const;
    long long number(std::string_view section, std::string_view key, long long fallback) const;
    std::vector<std::string> keys(std::string_view section) const;
    bool hasSection(std::string_view section) const;
    // Whether both are the same reading of the file.
    bool sameAs(const Ini& other) const { return sections_ == other.sections_; }

private:
    std::shared_ptr<const Sections> sections_;
};

std::string machineFolder();
bool isNT(const Ini& ini);
bool isAdministrator(const Ini& ini);
std::string windowsDirectoryOf(const Ini& ini);
std::string systemDirectoryOf(const Ini& ini);
std::optional<std::string> tempPathOf(const Ini& ini);
std::string programPathOf(const Ini& ini);
// The local time at which the machine's clock starts.
FileTime clockStartOf(const Ini& ini);

// Called before each file change the layer makes on the host (a creation, a
// write, a rename, a deletion, an attribute or time change, a journal line):
// the process ends at once (SIGKILL) instead of making the change that
// [Machine] KillAtChange numbers, counted from the machine's load.
void noteFileChange();

// ------------------------------------------------------------------ state
// A path split into its drive (0 for a host path) and its components, "." and
// ".." already folded.
struct Lexical {
    char drive = 0;
    std::vector<std::string> parts;
    bool trailingSeparator = false;
};
std::string windowsText(const Lexical& path);

struct State {
    std::string folder;
    Lexical cwd;
    std::array<std::optional<Lexical>, 26> driveCwd;
    uint32_t errorMode = 0;
    uint64_t elapsedMs = 0;
    long long tickStart = 0;  // the clock at start, from machine.ini
    FileTime clockStart = 0;
    uint64_t lastSequence = 0;
    uint64_t fileChanges = 0;  // made since the load
    bool virtualTime = true;
    std::vector<std::string> commandLine;
    bool shutdownPrivilegeEnabled = false;  // in the process token
};
// Loaded from the machine folder on first use (and after reload()).
State& state();
// A console tool starts in the host's working directory, as one started from
// a shell expects, instead of the machine's current directory; its start-up
// (console/ConsoleTool.cpp) says so before main.
void startAsConsoleTool();

// Sets the last error and returns false, for "return fail(...)".
bool fail(uint32_t code);
// The Windows error code nearest to a host errno value.
uint32_t errnoCode(int e);

// ----------------------------------------------------------------- drives
struct Drive {
    char letter = 0;
    uint32_t type = DRIVE_TYPE_FIXED;
    std::string folder;  // host folder; "" = no medium
    bool present = false;
    bool writeProtect = false;
    bool full = false;  // every write fails with ERR_DISK_FULL
    std::string label;
    std::optional<DiskFree> free;  // configured figures
};
// nullopt for a letter the machine does not have.
std::optional<Drive> findDrive(const Ini& ini, char letter);
// The same without looking at the medium (present stays false).
std::optional<Drive> describedDrive(const Ini& ini, char letter);
bool mediumPresent(const Drive& d);
// Sets ERR_NOT_READY; journals the system's box unless the error mode
// suppresses it.  Returns false.
bool notReady();

// ------------------------------------------------------------------ paths
// Lexical resolution against the current directories; nullopt for an empty
// or UNC path.
std::optional<Lexical> lexical(const std::string& path);

struct Resolved {
    std::string windows;  // the full Windows path, as spelled by the caller
    std::string host;     // the host path, with the host's spelling where it exists
    bool root = false;
    std::optional<Drive> drive;  // none for a host path
    // What resolving saw of the host path, links followed, when it looked:
    // the file's status, or that the file is missing from an existing directory.
    std::optional<struct stat> seen;
    bool missingFromDirectory = false;
};
// Full resolution for a file operation: name rules, path limit, drive
// mapping and readiness (setting the last error on failure).
std::optional<Resolved> resolve(const std::string& path);
std::optional<Resolved> resolve(const Ini& ini, const std::string& path);
// The host path a path maps to without touching the last error or the
// journal ("" when it maps nowhere).
std::string quietHostPath(const Ini& ini, const std::string& path);
// The key under which side records are kept for a host path.
std::string canonicalKey(const std::string& hostPath);
// A directory's entries by their upper-cased Windows names (the first entry
// of each name), as the directory holds them now; nullptr when it cannot be read.
using EntryNames = std::unordered_map<std::string, std::string>;
const EntryNames* entriesOf(const std::string& dir);
// The same for a directory whose status the caller has just taken.
const EntryNames* entriesOf(const std::string& dir, const struct stat& st);

// ----------------------------------------------------------- side records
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

// ---------------------------------------------------------------- time
FileTime hostTimeToFileTime(int64_t seconds, int64_t nanoseconds);
void fileTimeToHostTime(FileTime t, int64_t& seconds, int64_t& nanoseconds);
std::optional<FileTime> parseLocalTime(const std::string& text);  // "YYYY-MM-DD HH:MM:SS"

}  // namespace win::host
