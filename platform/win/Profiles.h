// Profile (INI) files, read and written by the Windows profile rules (the
// rules themselves are in Profile.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win {

namespace profile {
class Document;
}
// One profile file by the Windows profile rules: sections and keys without
// case, blanks around a value dropped, one pair of surrounding quotes
// removed, values cut at 2047 characters; a name without directory is in the
// Windows directory.  The object keeps the file parsed and reads it again
// when its stamp changed or is too recent to vouch for the copy (KeptCopy.h);
// its own writes go to disk at once and into the copy it keeps.
class ProfileFile {
public:
    explicit ProfileFile(const std::string& file);
    ~ProfileFile();
    ProfileFile(const ProfileFile&) = delete;
    ProfileFile& operator=(const ProfileFile&) = delete;

    std::optional<std::string> readString(const std::string& section, const std::string& key) const;
    // readString of each key, from one look at the file.
    std::vector<std::optional<std::string>> readStrings(const std::string& section,
                                                        const std::vector<std::string>& keys) const;
    std::vector<std::string> keys(const std::string& section) const;
    std::vector<std::string> sections() const;
    // False when the file exists but cannot be read, or cannot be written.
    bool writeString(const std::string& section, const std::string& key, const std::string& value);

private:
    struct Kept;
    const profile::Document& current() const;

    std::string m_path;
    std::unique_ptr<Kept> m_kept;
};

}  // namespace win
