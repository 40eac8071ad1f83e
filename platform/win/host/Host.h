// Internals of the host back end shared by its units: the machine folder and
// machine.ini, the process state, drives and path resolution; the host's
// names and files, the kept files and the side records in the headers
// included here.
#pragma once

#include "KeptFiles.h"
#include "Names.h"
#include "Records.h"
#include "Win.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

namespace win::host {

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
    bool sameAs(const Ini& other) const { return m_sections == other.m_sections; }

private:
    std::shared_ptr<const Sections> m_sections;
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

// ---------------------------------------------------------------- time
FileTime hostTimeToFileTime(int64_t seconds, int64_t nanoseconds);
void fileTimeToHostTime(FileTime t, int64_t& seconds, int64_t& nanoseconds);
std::optional<FileTime> parseLocalTime(const std::string& text);  // "YYYY-MM-DD HH:MM:SS"

}  // namespace win::host

namespace win {

// Appends a line to the machine's journal (Machine.h), numbered by
// nextSequenceNumber(); the last error stays as it was.
void journal(const std::string& line);

}  // namespace win
