// A file's content kept in memory as parsed, for files read far more often
// than they change (the host back end's machine files, profile files).
//
// A stamp (size, last-write time, ...) tells a later version of the file from
// the kept one only when that version's write comes after the file clock
// passed the kept one's last-write time: a file system with whole-second times
// (FAT steps by two) gives a rewrite within the second the old time.  So the
// stamp vouches for the copy only when the file was written long enough before
// the copy was read; until then every use reads the file again and compares
// its bytes, parsing only bytes that differ.
#pragma once

#include "Win.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace win {

// The earliest time the file system may stamp a write made from now on with
// (the machine's clock may run on its own).
FileTime fileClockNow();

// Whether every write from `readFrom` on gives the file another last-write
// time than `lastWrite` (nullopt: the file was missing, and making it is seen).
// A time that ends in zeros may come from a file system that keeps no finer
// times: whole seconds (FAT steps by two), hundredths (exFAT), ...
inline bool settledBefore(std::optional<FileTime> lastWrite, FileTime readFrom) {
    constexpr FileTime kSecond = 10'000'000;
    if (!lastWrite) return true;
    FileTime step = 1;
    while (step < kSecond && *lastWrite % (step * 10) == 0) step *= 10;
    if (step == kSecond) step *= 2;
    return *lastWrite + step <= readFrom;
}

// `Files` says how to look at a file: `Stamp stamp(file)`, comparable with ==;
// `std::optional<FileTime> lastWrite(stamp)` (nullopt when missing); and
// `std::optional<std::string> read(file, stamp)`, nullopt when the file is
// there but cannot be read (parsed as empty, and read again on the next use).
template <class Files, class Content>
class KeptCopy {
public:
    using Stamp = decltype(Files::stamp(std::string()));
    using Parse = Content (*)(const std::string& bytes);
    explicit KeptCopy(Parse parse) : parse_(parse) {}

    // The file's content now.
    Content& current(const std::string& file) {
        if (file != file_ || !vouched_ || !(Files::stamp(file) == stamp_)) load(file);
        return content_;
    }
    // Whether the last current() read the whole file.
    bool whole() const { return bytes_.has_value(); }

    // After a change of the kept content was written to the file as its new
    // bytes, or appended to it: the content is the file's.  A failed write
    // leaves the file as it was, and it is read and parsed again next time.
    // Returns `written`.
    bool wrote(bool written, std::string bytes) {
        if (written) bytes_ = std::move(bytes);
        return afterWrite(written);
    }
    bool appended(bool written, std::string_view bytes) {
        if (written && bytes_) bytes_->append(bytes);
        return afterWrite(written);
    }
    // Read and parsed again on the next use.
    void forget() { file_.clear(); }

    // What is kept, as the last current() gave it, and the file it came from.
    Content& held() { return content_; }
    const std::string& file() const { return file_; }

private:
    void load(const std::string& file) {
        const FileTime started = fileClockNow();
        const Stamp stamp = Files::stamp(file);
        std::optional<std::string> bytes = Files::read(file, stamp);
        if (file != file_ || !bytes || bytes != bytes_) content_ = parse_(bytes.value_or(std::string()));
        file_ = file;
        stamp_ = stamp;
        bytes_ = std::move(bytes);
        vouched_ = bytes_ && Files::stamp(file) == stamp && settledBefore(Files::lastWrite(stamp), started);
    }
    // A stamp of one's own write is as recent as stamps come.
    bool afterWrite(bool written) {
        vouched_ = false;
        if (!written) bytes_.reset();
        return written;
    }

    Parse parse_;
    std::string file_;
    Stamp stamp_{};
    std::optional<std::string> bytes_;  // what content_ was parsed from
    bool vouched_ = false;
    Content content_{};
};

}  // namespace win
