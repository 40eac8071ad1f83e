// The registry through advapi32: the real hives, with the rights the system
// grants the user.  A key path's empty parts (a leading or trailing
// backslash) are dropped, as the programs name keys both ways.
#include "Native.h"

#include <vector>

namespace win {
namespace {

// Any root other than LocalMachine selects HKEY_CURRENT_USER.
HKEY rootKey(RegRoot root) { return root == RegRoot::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// Splits at each backslash, keeps only non-empty parts and rejoins them with single backslashes,
// then widens the result: "\\Software\\\\X\\" becomes "Software\\X", and a key of only backslashes
// becomes the empty path.
std::wstring keyPath(const std::string& key) {
    std::string path;
    std::string_view rest = key;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('\\');
        const std::string_view part = rest.substr(0, slash);
        if (!part.empty()) path += (path.empty() ? "" : "\\") + std::string(part);
        // With no further backslash the whole rest was the last part, so the loop ends.
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
    return native::toWide(path);
}

// The registry's result as the layer's: 0, or the error, which is also the last error.
uint32_t result(LSTATUS status) {
    // Only a failure touches the last error; a success leaves whatever was there.
    if (status != ERROR_SUCCESS) SetLastError(static_cast<DWORD>(status));
    return static_cast<uint32_t>(status);
}

// One opened key, closed with the object.
class OpenKey {
public:
    // The open happens in the initializer list, and a failed open is stored and also set as the
    // last error through result.
    OpenKey(RegRoot root, const std::string& key, REGSAM access)
        : m_status(RegOpenKeyExW(rootKey(root), keyPath(key).c_str(), 0, access, &m_key)) {
        result(m_status);
    }
    ~OpenKey() {
        // The handle is only closed when the open succeeded, since m_key is not a valid key
        // otherwise.
        if (m_status == ERROR_SUCCESS) RegCloseKey(m_key);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;

    explicit operator bool() const { return m_status == ERROR_SUCCESS; }
    LSTATUS status() const { return m_status; }
    HKEY handle() const { return m_key; }

private:
    // m_key is declared before m_status, so its nullptr default runs first and the open in
    // m_status's initializer then fills it; the reverse order would wipe the opened handle.
    HKEY m_key = nullptr;
    LSTATUS m_status;
};

struct RawValue {
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// The size is queried with no buffer, then the data is read into a buffer of that size. Returns
// nullopt when the key cannot be opened or either query fails, with that code as the last error.
std::optional<RawValue> readValue(RegRoot root, const std::string& key, const std::string& name) {
    const OpenKey opened(root, key, KEY_QUERY_VALUE);
    if (!opened) return std::nullopt;
    const std::wstring wide = native::toWide(name);
    RawValue value;
    DWORD size = 0;
    LSTATUS status = RegQueryValueExW(opened.handle(), wide.c_str(), nullptr, &value.type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        value.data.resize(size);
        status = RegQueryValueExW(opened.handle(), wide.c_str(), nullptr, &value.type, value.data.data(), &size);
        // The second query reports the size actually written, which may be smaller than the first;
        // if the value grew in between, that query fails and nullopt is returned.
        value.data.resize(size);
    }
    if (result(status) != ERROR_SUCCESS) return std::nullopt;
    return value;
}

// REG_EXPAND_SZ counts as a string and is returned unexpanded; every type but these three is
// Other.
RegType typeOf(DWORD type) {
    switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ: return RegType::String;
        case REG_DWORD: return RegType::Dword;
        default: return RegType::Other;
    }
}

// The key is only opened, not created, so writing to a missing key returns the open's error,
// already set as the last error.
uint32_t writeValue(RegRoot root, const std::string& key, const std::string& name, DWORD type, const void* data,
                    std::size_t size) {
    const OpenKey opened(root, key, KEY_SET_VALUE);
    if (!opened) return static_cast<uint32_t>(opened.status());
    return result(RegSetValueExW(opened.handle(), native::toWide(name).c_str(), 0, type, static_cast<const BYTE*>(data),
                                 static_cast<DWORD>(size)));
}

}  // namespace

// Only tests that the key can be opened, or created when asked, with the requested rights; the
// handle is closed at once and just the status is returned.
uint32_t regOpenKey(RegRoot root, const std::string& key, bool create, bool fullAccess) {
    const REGSAM access = fullAccess ? KEY_ALL_ACCESS : KEY_READ;
    HKEY opened = nullptr;
    const std::wstring path = keyPath(key);
    const LSTATUS status =
        create ? RegCreateKeyExW(rootKey(root), path.c_str(), 0, nullptr, 0, access, nullptr, &opened, nullptr)
               : RegOpenKeyExW(rootKey(root), path.c_str(), 0, access, &opened);
    if (status == ERROR_SUCCESS) RegCloseKey(opened);
    return result(status);
}

// Any failure to open for reading, including denied access, reads as a missing key.
bool regKeyExists(RegRoot root, const std::string& key) { return static_cast<bool>(OpenKey(root, key, KEY_READ)); }

// None covers both a missing value and a key or value that could not be read.
RegType regValueType(RegRoot root, const std::string& key, const std::string& name) {
    const std::optional<RawValue> value = readValue(root, key, name);
    return value ? typeOf(value->type) : RegType::None;
}

bool regReadString(RegRoot root, const std::string& key, const std::string& name, std::string& value) {
    const std::optional<RawValue> raw = readValue(root, key, name);
    if (!raw) return false;
    if (typeOf(raw->type) != RegType::String) return native::fail(ERR_INVALID_DATA);
    // The bytes are taken as UTF-16 units; an odd trailing byte is dropped by the division, and
    // every trailing zero is stripped, whether the stored text had one terminator, several or
    // none.
    std::wstring text(reinterpret_cast<const wchar_t*>(raw->data.data()), raw->data.size() / sizeof(wchar_t));
    while (!text.empty() && text.back() == L'\0') text.pop_back();
    value = native::fromWide(text);
    return true;
}

bool regReadDword(RegRoot root, const std::string& key, const std::string& name, uint32_t& value) {
    const std::optional<RawValue> raw = readValue(root, key, name);
    if (!raw) return false;
    // Only REG_DWORD values of exactly four bytes are accepted; any other size or type fails as
    // invalid data.
    if (raw->type != REG_DWORD || raw->data.size() != sizeof(DWORD)) return native::fail(ERR_INVALID_DATA);
    value = *reinterpret_cast<const DWORD*>(raw->data.data());
    return true;
}

// The text with its terminating zero, as REG_SZ values are kept.
uint32_t regWriteString(RegRoot root, const std::string& key, const std::string& name, const std::string& value) {
    const std::wstring wide = native::toWide(value);
    // "ab" is written as three wide characters, 6 bytes, the last being the zero.
    return writeValue(root, key, name, REG_SZ, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
}

uint32_t regWriteDword(RegRoot root, const std::string& key, const std::string& name, uint32_t value) {
    // Copied into a DWORD so the bytes written are exactly the registry's four-byte type.
    const DWORD data = value;
    return writeValue(root, key, name, REG_DWORD, &data, sizeof data);
}

// Opened with set-value rights only; a failed open returns its code without a second SetLastError.
uint32_t regDeleteValue(RegRoot root, const std::string& key, const std::string& name) {
    const OpenKey opened(root, key, KEY_SET_VALUE);
    if (!opened) return static_cast<uint32_t>(opened.status());
    return result(RegDeleteValueW(opened.handle(), native::toWide(name).c_str()));
}

// RegDeleteTreeW removes the key together with all its subkeys and values.
uint32_t regDeleteKey(RegRoot root, const std::string& key) {
    return result(RegDeleteTreeW(rootKey(root), keyPath(key).c_str()));
}

}  // namespace win
