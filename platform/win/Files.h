// Files: existence, copies, renames, deletion, attributes and last-write
// times, byte streams, and whole files read and replaced.
#pragma once

#include "Time.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace win {

enum FileAttr : uint32_t {
    ATTR_READONLY = 0x01,
    ATTR_HIDDEN = 0x02,
    ATTR_SYSTEM = 0x04,
    ATTR_VOLUME = 0x08,
    ATTR_DIRECTORY = 0x10,
    ATTR_ARCHIVE = 0x20,
    ATTR_NORMAL = 0x80,
};
constexpr uint32_t kInvalidAttributes = 0xFFFFFFFFu;

bool fileExists(const std::string& path);  // false for a directory
bool deleteFile(const std::string& path);  // refused: read-only, in use
// Copies content, attributes and last-write time.  Refused onto an existing
// target with failIfExists, onto a read-only/hidden or in-use target.
bool copyFile(const std::string& from, const std::string& to, bool failIfExists);
// Rename; fails when the target exists.
bool moveFile(const std::string& from, const std::string& to);
// Rename that replaces an existing target; refused onto a read-only or in-use
// target (a read-only or in-use source may be renamed).
bool replaceFile(const std::string& from, const std::string& to);
// Whether the file could now be opened for writing without sharing.
bool canOpenExclusive(const std::string& path);
uint32_t getFileAttributes(const std::string& path);  // kInvalidAttributes if missing
bool setFileAttributes(const std::string& path, uint32_t attributes);

bool getLastWriteTime(const std::string& path, FileTime& utc);
// Size and last-write time together, without opening the file: what tells a
// file that changed from the copy read before.  False when it is missing.
struct FileStamp {
    uint64_t size = 0;
    FileTime lastWrite = 0;
    bool operator==(const FileStamp&) const = default;
};
bool fileStamp(const std::string& path, FileStamp& stamp);
// Opens the file for writing (refused for read-only or in-use files).
bool setLastWriteTime(const std::string& path, FileTime utc);

// ----------------------------------------------------------- byte streams
enum class OpenMode {
    Read,       // existing file, reading
    Create,     // create or truncate, writing
    Append,     // create when missing, writing at the end
    ReadWrite,  // existing file, reading and writing, no truncation
};
class File {
public:
    virtual ~File() = default;
    // Fewer bytes than asked at the end of the file or on a read error
    // (then failed() is true).
    virtual std::size_t read(void* buffer, std::size_t count) = 0;
    // Fewer bytes than asked when the disk is full (then failed() is true).
    virtual std::size_t write(const void* buffer, std::size_t count) = 0;
    virtual bool seek(uint64_t position) = 0;
    virtual uint64_t size() = 0;
    // Flushes and closes; false when data could not be written.
    virtual bool close() = 0;
    virtual bool failed() const = 0;
};
std::unique_ptr<File> openFile(const std::string& path, OpenMode mode);

// ------------------------------------------------------------ whole files
// Whole-file helpers over openFile.
bool readWholeFile(const std::string& path, std::string& content);
bool writeWholeFile(const std::string& path, const std::string& content);
// The path when no file or directory has it yet, else the first free one
// with "~1", "~2", ... before its extension.
std::string unusedPath(const std::string& path);
// The path of the file itself when the path names a link to it, as Windows'
// final path name gives it; the path as given otherwise.
std::string finalPathName(const std::string& path);
// Writes a fresh file beside it (NAME.$$$, or the unused path that follows)
// and puts it in the file's place with one replacing rename, so a failed
// write leaves the old file as it was and no fresh file behind.  The file
// keeps its hidden and system state, and a link stays a link: the file it
// names is the one replaced.
bool replaceWholeFile(const std::string& path, const std::string& content);

}  // namespace win
