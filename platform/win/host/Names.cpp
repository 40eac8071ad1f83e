// The host's edge for text: Windows-1252 names and file texts against UTF-8.
#include "Host.h"
#include "Text1252.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win::host {
namespace {

bool isValidUtf8(std::string_view s) {
    uint32_t cp = 0;
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = text::decodeUtf8(s, i, cp);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

}  // namespace

std::string toUtf8(std::string_view cp1252) {
    std::string out;
    out.reserve(cp1252.size());
    for (char c : cp1252) text::appendUtf8(out, text::unicodeOf(static_cast<unsigned char>(c)));
    return out;
}

// Text that is not entirely valid UTF-8 comes back unchanged, so a file already in Windows-1252
// passes through byte for byte, and only a wholly valid UTF-8 text is converted.
std::string toCp1252(std::string_view utf8) {
    if (!isValidUtf8(utf8)) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    uint32_t cp = 0;
    // isValidUtf8 has already checked every sequence, so decodeUtf8 never returns 0 here and the
    // loop always moves forward.
    for (std::size_t i = 0; i < utf8.size();) {
        i += text::decodeUtf8(utf8, i, cp);
        // A code point with no Windows-1252 byte, such as a CJK character, becomes one '?', so the
        // output never has more bytes than the input.
        out += static_cast<char>(text::byteOf(cp).value_or('?'));
    }
    return out;
}

std::optional<std::string> readHostBytes(const std::string& hostFile) {
    const int fd = ::open(hostFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<std::string> bytes(std::in_place);
    struct stat st {};
    // The fstat size is only a hint for reserve; reading goes on until read returns 0, so a file
    // that grows or reports size 0 is still read whole.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes->reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        // An interrupted read is retried; any other error throws away the part already read and
        // gives nullopt.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            bytes.reset();
            break;
        }
        bytes->append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// Each view points into text, so text must outlive the result; for example "a\n\nb\n" gives "a",
// "" and "b", and a '\r' before a '\n' stays in its line.
std::vector<std::string_view> linesOf(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return lines;
}

std::string readMachineText(const std::string& hostFile) {
    // A missing or unreadable file reads as empty text.
    return toCp1252(readHostBytes(hostFile).value_or(std::string()));
}

namespace {

// A file beside the target that did not exist yet, so no other file is overwritten.
int createFreshFile(const std::string& hostFile, std::string& name) {
    noteFileChange();
    // O_EXCL fails with EEXIST when the name is taken, and only then does n go up, as in
    // "f.1234-0.tmp" then "f.1234-1.tmp"; any other error returns -1 at once.
    for (unsigned n = 0;; ++n) {
        name = hostFile + "." + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        noteFileChange();
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        // A write that returns 0 also counts as failure, which ends the loop instead of spinning
        // on it.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool flushed(int fd) {
    while (::fdatasync(fd) != 0)
        if (errno != EINTR) return false;
    return true;
}

}  // namespace

std::string parentOf(const std::string& hostPath) {
    const std::size_t slash = hostPath.rfind('/');
    // For example, "/a/b" gives "/a", while "/a" and a path with no slash give "/".
    return slash == 0 || slash == std::string::npos ? "/" : hostPath.substr(0, slash);
}

bool flushFile(const std::string& hostFile) {
    const int fd = ::open(hostFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return fail(errnoCode(errno));
    const bool ok = flushed(fd);
    // errno is saved before close, because close may overwrite it.
    const int error = errno;
    ::close(fd);
    return ok || fail(errnoCode(error));
}

void flushDirectoryOf(const std::string& hostFile) {
    const int fd = ::open(parentOf(hostFile).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool writeFileAtomically(const std::string& hostFile, const std::string& bytes) {
    const Faults faults = faultsFor(Ini::now(), hostFile);
    if (faults.refuseWrite) return fail(ERR_ACCESS_DENIED);
    std::string temp;
    const int fd = createFreshFile(hostFile, temp);
    if (fd < 0) return fail(errnoCode(errno));
    // An injected fullAfter limit cuts the write; for example, 10 bytes with fullAfter 4 writes 4
    // bytes and then reports ERR_DISK_FULL.
    const std::size_t room = std::min<uint64_t>(bytes.size(), faults.fullAfter.value_or(bytes.size()));
    uint32_t error = ERR_SUCCESS;
    if (!writeAll(fd, bytes.data(), room))
        error = errnoCode(errno);
    else if (room < bytes.size())
        error = ERR_DISK_FULL;
    const bool replacing = ::access(hostFile.c_str(), F_OK) == 0;
    // The data is forced to disk only when an old file exists, because only then could a crash
    // after the rename lose good content.
    if (!error && replacing && !flushed(fd)) error = errnoCode(errno);
    if (::close(fd) != 0 && !error) error = errnoCode(errno);
    if (!error) {
        noteFileChange();
        if (::rename(temp.c_str(), hostFile.c_str()) != 0) error = errnoCode(errno);
    }
    // The rename is made durable by syncing the parent directory.
    if (!error && replacing) flushDirectoryOf(hostFile);
    if (!error) return true;
    // Every failure removes the temporary file, and the target keeps its old content.
    noteFileChange();
    ::unlink(temp.c_str());
    return fail(error);
}

bool appendToFile(const std::string& hostFile, const std::string& bytes) {
    const Faults faults = faultsFor(Ini::now(), hostFile);
    if (faults.refuseWrite) return fail(ERR_ACCESS_DENIED);
    // The whole append is refused up front, so an injected full disk leaves no partial line.
    if (faults.fullAfter && *faults.fullAfter < bytes.size()) return fail(ERR_DISK_FULL);
    return appendBytes(hostFile, bytes);
}

bool appendBytes(const std::string& hostFile, const std::string& bytes) {
    const int fd = ::open(hostFile.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return fail(errnoCode(errno));
    struct stat st {};
    uint32_t error = ERR_SUCCESS;
    // The file's size before the write is recorded so that a failed write can be truncated back to
    // it.
    if (::fstat(fd, &st) != 0) {
        error = errnoCode(errno);
    } else if (!writeAll(fd, bytes.data(), bytes.size())) {
        error = errnoCode(errno);
        noteFileChange();
        // A failed truncation reports its own error in place of the write's error.
        if (::ftruncate(fd, st.st_size) != 0) error = errnoCode(errno);
    }
    if (::close(fd) != 0 && !error) error = errnoCode(errno);
    return !error || fail(error);
}

}  // namespace win::host
