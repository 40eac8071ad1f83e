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
    explicit KeptCopy(Parse parse) : m_parse(parse) {}

    // The file's content now.
    Content& current(const std::string& file) {
        if (file != m_file || !m_vouched || !(Files::stamp(file) == m_stamp)) load(file);
        return m_content;
    }
    // Whether the last current() read the whole file.
    bool whole() const { return m_bytes.has_value(); }

    // After a change of the kept content was written to the file as its new
    // bytes, or appended to it: the content is the file's.  A failed write
    // leaves the file as it was, and it is read and parsed again next time.
    // Returns `written`.
    bool wrote(bool written, std::string bytes) {
        if (written) m_bytes = std::move(bytes);
        return afterWrite(written);
    }
    bool appended(bool written, std::string_view bytes) {
        if (written && m_bytes) m_bytes->append(bytes);
        return afterWrite(written);
    }
    // Read and parsed again on the next use.
    void forget() { m_file.clear(); }

    // What is kept, as the last current() gave it, and the file it came from.
    Content& held() { return m_content; }
    const std::string& file() const { return m_file; }

private:
    void load(const std::string& file) {
        const FileTime started = fileClockNow();
        const Stamp stamp = Files::stamp(file);
        std::optional<std::string> bytes = Files::read(file, stamp);
        if (file != m_file || !bytes || bytes != m_bytes) m_content = m_parse(bytes.value_or(std::string()));
        m_file = file;
        m_stamp = stamp;
        m_bytes = std::move(bytes);
        m_vouched = m_bytes && Files::stamp(file) == stamp && settledBefore(Files::lastWrite(stamp), started);
    }
    // A stamp of one's own write is as recent as stamps come.
    bool afterWrite(bool written) {
        m_vouched = false;
        if (!written) m_bytes.reset();
        return written;
    }

    Parse m_parse;
    std::string m_file;
    Stamp m_stamp{};
    std::optional<std::string> m_bytes;  // what m_content was parsed from
    bool m_vouched = false;
    Content m_content{};
};

}  // namespace win
