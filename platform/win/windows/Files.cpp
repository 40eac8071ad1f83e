// Files on the Windows file system through the wide API, with the failures
// the programs rely on: a read-only file is never opened for writing.
#include "Native.h"

#include <algorithm>
#include <utility>

namespace win {
namespace {

using native::apiPath;

// Windows refuses to open a read-only file for writing and to replace one,
// but Wine lets root write one and anyone replace one: the layer checks the
// bit itself, as the host back end does.
bool hasAttribute(const std::wstring& path, DWORD bits) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & bits) != 0;
}

bool isReadOnly(const std::wstring& path) { return hasAttribute(path, FILE_ATTRIBUTE_READONLY); }

// Both paths as the wide API takes them, or nullopt.
std::optional<std::pair<std::wstring, std::wstring>> apiPaths(const std::string& from, const std::string& to) {
    std::optional<std::wstring> source = apiPath(from);
    std::optional<std::wstring> target = source ? apiPath(to) : std::nullopt;
    if (!target) return std::nullopt;
    return std::make_pair(std::move(*source), std::move(*target));
}

HANDLE openHandle(const std::wstring& path, DWORD access, DWORD creation) {
    if ((access & (GENERIC_WRITE | FILE_APPEND_DATA)) != 0 && isReadOnly(path)) {
        native::fail(ERR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, creation, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// ReadFile and WriteFile take at most 4 GiB at once.
constexpr std::size_t kMostAtOnce = 1u << 30;

class WindowsFile final : public File {
public:
    explicit WindowsFile(HANDLE handle) : m_handle(handle) {}
    ~WindowsFile() override {
        if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    }
    WindowsFile(const WindowsFile&) = delete;
    WindowsFile& operator=(const WindowsFile&) = delete;

    std::size_t read(void* buffer, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            const DWORD wanted = static_cast<DWORD>(std::min(count - done, kMostAtOnce));
            DWORD got = 0;
            if (!ReadFile(m_handle, static_cast<char*>(buffer) + done, wanted, &got, nullptr)) {
                m_failed = true;
                break;
            }
            if (got == 0) break;  // the end of the file
            done += got;
        }
        return done;
    }

    std::size_t write(const void* buffer, std::size_t count) override {
        std::size_t done = 0;
        while (done < count) {
            const DWORD wanted = static_cast<DWORD>(std::min(count - done, kMostAtOnce));
            DWORD put = 0;
            const bool ok = WriteFile(m_handle, static_cast<const char*>(buffer) + done, wanted, &put, nullptr);
            done += put;
            if (!ok || put < wanted) {
                m_failed = true;
                break;
            }
        }
        return done;
    }

    bool seek(uint64_t position) override {
        LARGE_INTEGER to;
        to.QuadPart = static_cast<LONGLONG>(position);
        return SetFilePointerEx(m_handle, to, nullptr, FILE_BEGIN);
    }

    uint64_t size() override {
        LARGE_INTEGER size;
        return GetFileSizeEx(m_handle, &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
    }

    bool close() override {
        if (m_handle == INVALID_HANDLE_VALUE) return !m_failed;
        if (!CloseHandle(m_handle)) m_failed = true;
        m_handle = INVALID_HANDLE_VALUE;
        return !m_failed;
    }

    bool failed() const override { return m_failed; }

private:
    HANDLE m_handle;
    bool m_failed = false;
};

struct Opening {
    DWORD access;
    DWORD creation;
};

// Create opens and then truncates: CREATE_ALWAYS would refuse an existing
// hidden or system file, which the layer's Create writes, as on the host.
// Append writes at the end whatever the position, with no seek there.
Opening openingFor(OpenMode mode) {
    switch (mode) {
        case OpenMode::Read: return {GENERIC_READ, OPEN_EXISTING};
        case OpenMode::Create: return {GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS};
        case OpenMode::Append: return {FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE, OPEN_ALWAYS};
        case OpenMode::ReadWrite: return {GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING};
    }
    return {GENERIC_READ, OPEN_EXISTING};
}

// A freshly opened file to be written anew is emptied.
bool position(HANDLE handle, OpenMode mode) { return mode != OpenMode::Create || SetEndOfFile(handle); }

}  // namespace

uint32_t getFileAttributes(const std::string& path) {
    const std::optional<std::wstring> wide = apiPath(path);
    return wide ? GetFileAttributesW(wide->c_str()) : kInvalidAttributes;
}

bool fileExists(const std::string& path) {
    const uint32_t attributes = getFileAttributes(path);
    return attributes != kInvalidAttributes && (attributes & ATTR_DIRECTORY) == 0;
}

bool directoryExists(const std::string& path) {
    const uint32_t attributes = getFileAttributes(path);
    return attributes != kInvalidAttributes && (attributes & ATTR_DIRECTORY) != 0;
}

bool setFileAttributes(const std::string& path, uint32_t attributes) {
    const std::optional<std::wstring> wide = apiPath(path);
    return wide && SetFileAttributesW(wide->c_str(), attributes);
}

// Windows itself refuses a read-only file (Wine too, also for root).
bool deleteFile(const std::string& path) {
    const std::optional<std::wstring> wide = apiPath(path);
    return wide && DeleteFileW(wide->c_str());
}

std::string finalPathName(const std::string& path) {
    const std::optional<std::wstring> wide = apiPath(path);
    if (!wide || !hasAttribute(*wide, FILE_ATTRIBUTE_REPARSE_POINT)) return path;
    const HANDLE handle = CreateFileW(wide->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return path;
    wchar_t name[MAX_PATH + 8] = {};
    const DWORD length = GetFinalPathNameByHandleW(handle, name, MAX_PATH + 8, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    CloseHandle(handle);
    if (length == 0 || length >= MAX_PATH + 8) return path;
    // "\\?\C:\..." for a file on a drive; a file on a share keeps the path as given.
    const std::wstring_view named(name, length);
    if (named.size() < 7 || named.substr(0, 4) != L"\\\\?\\" || named[5] != L':') return path;
    return native::fromWide(named.substr(4));
}

// The new content on the disk before it takes an old file's name.  Flushing
// needs write access, which a read-only copy (say, from a CD) gets for it.
static bool flushFile(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    const bool readOnly = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);
    if (readOnly) SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    const bool flushed = handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle);
    const DWORD error = GetLastError();
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    if (readOnly) SetFileAttributesW(path.c_str(), attributes);
    SetLastError(error);
    return flushed;
}

// A power loss leaves the old file or the whole new one: the new content is
// flushed first and the rename itself written through.
bool replaceFile(const std::string& from, const std::string& to) {
    const auto paths = apiPaths(from, to);
    if (!paths) return false;
    const auto& [source, target] = *paths;
    const DWORD attributes = GetFileAttributesW(target.c_str());
    const bool replacing = attributes != INVALID_FILE_ATTRIBUTES;
    if (replacing && (attributes & FILE_ATTRIBUTE_READONLY)) return native::fail(ERR_ACCESS_DENIED);
    if (!replacing) return MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
    return flushFile(source) &&
           MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool moveFile(const std::string& from, const std::string& to) {
    const auto paths = apiPaths(from, to);
    return paths && MoveFileW(paths->first.c_str(), paths->second.c_str());
}

// Windows refuses to copy onto a read-only or hidden file; Wine lets root.
bool copyFile(const std::string& from, const std::string& to, bool failIfExists) {
    const auto paths = apiPaths(from, to);
    if (!paths) return false;
    if (!failIfExists && hasAttribute(paths->second, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN))
        return native::fail(ERR_ACCESS_DENIED);
    return CopyFileW(paths->first.c_str(), paths->second.c_str(), failIfExists);
}

// A read-only file counts as refused, as the layer's writes refuse it.
bool canOpenExclusive(const std::string& path) {
    const std::optional<std::wstring> wide = apiPath(path);
    if (!wide) return false;
    if (isReadOnly(*wide)) return native::fail(ERR_ACCESS_DENIED);
    const HANDLE handle =
        CreateFileW(wide->c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    CloseHandle(handle);
    return true;
}

bool createDirectory(const std::string& path) {
    const std::optional<std::wstring> wide = apiPath(path);
    return wide && CreateDirectoryW(wide->c_str(), nullptr);
}

bool removeDirectory(const std::string& path) {
    const std::optional<std::wstring> wide = apiPath(path);
    return wide && RemoveDirectoryW(wide->c_str());
}

std::unique_ptr<File> openFile(const std::string& path, OpenMode mode) {
    const std::optional<std::wstring> wide = apiPath(path);
    if (!wide) return nullptr;
    const Opening opening = openingFor(mode);
    const HANDLE handle = openHandle(*wide, opening.access, opening.creation);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    auto file = std::make_unique<WindowsFile>(handle);
    if (!position(handle, mode)) return nullptr;
    return file;
}

bool fileStamp(const std::string& path, FileStamp& stamp) {
    const std::optional<std::wstring> wide = apiPath(path);
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!wide || !GetFileAttributesExW(wide->c_str(), GetFileExInfoStandard, &data)) return false;
    stamp.size = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    stamp.lastWrite = native::fromFiletime(data.ftLastWriteTime);
    return true;
}

bool setLastWriteTime(const std::string& path, FileTime utc) {
    const std::optional<std::wstring> wide = apiPath(path);
    if (!wide) return false;
    const HANDLE handle = openHandle(*wide, GENERIC_WRITE, OPEN_EXISTING);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const FILETIME time = native::toFiletime(utc);
    const bool set = SetFileTime(handle, nullptr, nullptr, &time);
    CloseHandle(handle);
    return set;
}

}  // namespace win
