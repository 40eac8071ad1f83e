/*
 * TRegistry holds no open handle: it keeps the root, the path of the open key and whether that key
 * was opened with the right to set values, and each value call hands root and path to the layer's
 * registry functions again. OpenKey resolves the name against the current path, asks the layer to
 * open or create the key, and records the result only on success. Read calls need a key marked
 * open and write calls need one marked writable. CloseKey and SetRootKey clear that state.
 */
#include "Registry.h"

#include "SysUtils.h"

namespace {

// Drops every trailing backslash, so "Software\App\\" becomes "Software\App".
std::string withoutTrailingBackslash(std::string key) {
    while (!key.empty() && key.back() == '\\') key.pop_back();
    return key;
}

}  // namespace

void TRegistry::SetRootKey(HKEY rootKey) {
    CloseKey();
    m_rootKey = rootKey;
}

// With "Software\App" open, "Sub\" resolves to "Software\App\Sub", "" to "Software\App", and
// "\Other\" to "Other" from the root. With no key open, a relative name is also taken from the
// root.
std::string TRegistry::ResolveKey(const std::string& key) const {
    if (!key.empty() && key.front() == '\\') return withoutTrailingBackslash(key.substr(1));
    const std::string relative = withoutTrailingBackslash(key);
    if (!m_open || m_currentPath.empty()) return relative;
    return relative.empty() ? m_currentPath : m_currentPath + "\\" + relative;
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate) {
    const std::string path = ResolveKey(key);
    // The right to write is fixed from m_access when the key is opened, so a later SetAccess takes
    // effect only at the next OpenKey.
    const bool writable = (m_access & KEY_SET_VALUE) != 0;
    // Closing before the layer call means a failed open does not leave the old key recorded as
    // open.
    CloseKey();  // a key that cannot be opened leaves none open
    if (win::regOpenKey(m_rootKey, path, canCreate, writable) != 0) return false;
    m_open = true;
    m_writable = writable;
    m_currentPath = path;
    return true;
}

void TRegistry::CloseKey() {
    m_open = false;
    m_writable = false;
    m_currentPath.clear();
}

std::string TRegistry::ReadString(const std::string& name) const {
    if (!m_open) return "";
    // A missing value reads as "", but a present value of another type raises instead.
    switch (win::regValueType(m_rootKey, m_currentPath, name)) {
        case win::RegType::None: return "";
        case win::RegType::String: {
            std::string value;
            if (!win::regReadString(m_rootKey, m_currentPath, name, value))
                throw ERegistryException("Failed to get data for '" + name + "'");
            return value;
        }
        default: throw ERegistryException("Invalid data type for '" + name + "'");
    }
}

int TRegistry::ReadInteger(const std::string& name) const {
    if (!m_open) throw ERegistryException("Failed to get data for '" + name + "'");
    switch (win::regValueType(m_rootKey, m_currentPath, name)) {
        case win::RegType::None: throw ERegistryException("Failed to get data for '" + name + "'");
        case win::RegType::Dword: {
            uint32_t value = 0;
            if (!win::regReadDword(m_rootKey, m_currentPath, name, value))
                throw ERegistryException("Failed to get data for '" + name + "'");
            // A stored DWORD above 0x7FFFFFFF comes back negative, for example 0xFFFFFFFF as -1.
            return static_cast<int>(value);
        }
        default: throw ERegistryException("Invalid data type for '" + name + "'");
    }
}

// CloseKey also clears m_writable, so this check covers the case where no key is open.
void TRegistry::CheckWritable(const std::string& name) const {
    if (!m_writable) throw ERegistryException("Failed to set data for '" + name + "'");
}

void TRegistry::WriteString(const std::string& name, const std::string& value) {
    CheckWritable(name);
    if (win::regWriteString(m_rootKey, m_currentPath, name, value) != 0)
        throw ERegistryException("Failed to set data for '" + name + "'");
}

void TRegistry::WriteInteger(const std::string& name, int value) {
    CheckWritable(name);
    if (win::regWriteDword(m_rootKey, m_currentPath, name, static_cast<uint32_t>(value)) != 0)
        throw ERegistryException("Failed to set data for '" + name + "'");
}

// Returns false rather than raising when the key is not writable or the layer reports an error.
bool TRegistry::DeleteValue(const std::string& name) {
    return m_writable && win::regDeleteValue(m_rootKey, m_currentPath, name) == 0;
}

bool TRegistry::ValueExists(const std::string& name) const {
    return m_open && win::regValueType(m_rootKey, m_currentPath, name) != win::RegType::None;
}

// Neither call looks at m_writable. Only the name resolution depends on the open key.
bool TRegistry::DeleteKey(const std::string& key) { return win::regDeleteKey(m_rootKey, ResolveKey(key)) == 0; }

bool TRegistry::KeyExists(const std::string& key) const { return win::regKeyExists(m_rootKey, ResolveKey(key)); }
