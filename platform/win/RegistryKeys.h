// The registry: keys and their string and DWORD values, under
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER.  (Not Registry.h: that name is
// the class library's registry object.)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win {

enum class RegRoot { LocalMachine, CurrentUser };
enum class RegType { None, String, Dword, Other };
// Opens (or creates) a key.  fullAccess asks for KEY_ALL_ACCESS, which
// Windows refuses on HKEY_LOCAL_MACHINE for an NT user who is no
// administrator; refused keys fail either way.  0 or an error code.
uint32_t regOpenKey(RegRoot root, const std::string& key, bool create, bool fullAccess);
bool regKeyExists(RegRoot root, const std::string& key);
RegType regValueType(RegRoot root, const std::string& key, const std::string& name);
bool regReadString(RegRoot root, const std::string& key, const std::string& name, std::string& value);
bool regReadDword(RegRoot root, const std::string& key, const std::string& name, uint32_t& value);
uint32_t regWriteString(RegRoot root, const std::string& key, const std::string& name, const std::string& value);
uint32_t regWriteDword(RegRoot root, const std::string& key, const std::string& name, uint32_t value);
uint32_t regDeleteValue(RegRoot root, const std::string& key, const std::string& name);
uint32_t regDeleteKey(RegRoot root, const std::string& key);  // with its sub-keys
std::vector<std::string> regValueNames(RegRoot root, const std::string& key);

}  // namespace win
