// The profile files: parsed by the profile rules, kept as KeptCopy keeps
// files, read through the layer.
#include "KeptCopy.h"
#include "Profile.h"
#include "Win.h"

namespace win {
namespace {

// A name without directory means the Windows directory, as on Windows.
std::string profilePath(const std::string& file) {
    // Any backslash, slash or colon counts as a directory, so "C:X.INI" is used as given. Without
    // a Windows directory the path becomes "\" plus the name.
    if (file.find_first_of("\\/:") != std::string::npos) return file;
    return windowsDirectory().value_or("") + "\\" + file;
}

// A file that is missing reads as empty, and so does one that cannot be read.
struct ProfileFiles {
    // No stamp counts as a missing file, and read then yields empty text.
    static std::optional<FileStamp> stamp(const std::string& path) {
        FileStamp stamp;
        if (!fileStamp(path, stamp)) return std::nullopt;
        return stamp;
    }
    static std::optional<FileTime> lastWrite(const std::optional<FileStamp>& stamp) {
        if (!stamp) return std::nullopt;
        return stamp->lastWrite;
    }
    static std::optional<std::string> read(const std::string& path, const std::optional<FileStamp>& stamp) {
        std::string text;
        // nullopt only for a file that has a stamp but whose read fails.
        if (stamp && !readWholeFile(path, text)) return std::nullopt;
        return text;
    }
};

// The Document gets its own copy of the text, which its lines point into.
std::unique_ptr<profile::Document> parse(const std::string& text) { return std::make_unique<profile::Document>(text); }

}  // namespace

struct ProfileFile::Kept : KeptCopy<ProfileFiles, std::unique_ptr<profile::Document>> {
    Kept() : KeptCopy(parse) {}
};

ProfileFile::ProfileFile(const std::string& file) : m_path(profilePath(file)), m_kept(std::make_unique<Kept>()) {}

ProfileFile::~ProfileFile() = default;

// Each call may give a newer copy, so readStrings takes one reference and reads every key from the
// same version.
const profile::Document& ProfileFile::current() const { return *m_kept->current(m_path); }

std::optional<std::string> ProfileFile::readString(const std::string& section, const std::string& key) const {
    return current().readString(section, key);
}

std::vector<std::optional<std::string>> ProfileFile::readStrings(const std::string& section,
                                                                 const std::vector<std::string>& keys) const {
    const profile::Document& document = current();
    std::vector<std::optional<std::string>> values;
    values.reserve(keys.size());
    for (const std::string& key : keys) values.push_back(document.readString(section, key));
    return values;
}

std::vector<std::string> ProfileFile::keys(const std::string& section) const { return current().keyNames(section); }

std::vector<std::string> ProfileFile::sections() const { return current().sectionNames(); }

// The new text is built from the current copy; whole() must hold before anything is written. The
// kept copy changes only after replaceWholeFile succeeds, so a failed write leaves it as it was.
bool ProfileFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
    std::string text = current().writeString(section, key, value);
    if (!m_kept->whole() || !replaceWholeFile(m_path, text)) return false;
    m_kept->held() = parse(text);
    return m_kept->wrote(true, std::move(text));
}

}  // namespace win
