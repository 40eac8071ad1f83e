// Whole-file helpers over the layer's byte streams, for both back ends.
#include "Win.h"

namespace win {

bool readWholeFile(const std::string& path, std::string& content) {
    std::unique_ptr<File> file = openFile(path, OpenMode::Read);
    if (!file) return false;
    content.clear();
    char buffer[65536];
    while (const std::size_t n = file->read(buffer, sizeof buffer)) content.append(buffer, n);
    const bool failed = file->failed();
    return file->close() && !failed;
}

bool writeWholeFile(const std::string& path, const std::string& content) {
    std::unique_ptr<File> file = openFile(path, OpenMode::Create);
    if (!file) return false;
    file->write(content.data(), content.size());
    return file->close();
}

namespace {

// Where the name's extension begins (its end when it has none).
std::size_t extensionAt(const std::string& path) {
    const std::size_t cut = path.find_last_of(".\\/:");
    return cut != std::string::npos && path[cut] == '.' ? cut : path.size();
}

// What a file replaced whole keeps of the old one's attributes.
uint32_t keptAttributes(const std::string& path) {
    const uint32_t old = getFileAttributes(path);
    return old == kInvalidAttributes ? 0 : old & (ATTR_HIDDEN | ATTR_SYSTEM);
}

}  // namespace

std::string unusedPath(const std::string& path) {
    const std::size_t at = extensionAt(path);
    std::string candidate = path;
    for (unsigned n = 1; getFileAttributes(candidate) != kInvalidAttributes; ++n)
        candidate = path.substr(0, at) + "~" + std::to_string(n) + path.substr(at);
    return candidate;
}

bool replaceWholeFile(const std::string& path, const std::string& content) {
    // Beside the file a link names: a fresh file beside the link may sit on
    // another file system, where no rename could replace the file.
    const std::string file = finalPathName(path);
    const std::string fresh = unusedPath(file.substr(0, extensionAt(file)) + ".$$$");
    const uint32_t kept = keptAttributes(file);
    if (writeWholeFile(fresh, content) && (!kept || setFileAttributes(fresh, kept | ATTR_ARCHIVE)) &&
        replaceFile(fresh, file))
        return true;
    const uint32_t error = lastError();
    deleteFile(fresh);
    setLastError(error);
    return false;
}

}  // namespace win
