// Security: the running program's access tokens, their groups and
// privileges, and asking Windows to restart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace win {

// On 9x every token call fails with ERR_CALL_NOT_IMPLEMENTED.
enum class TokenHandle : uint32_t { None = 0 };
constexpr uint32_t TOKEN_QUERY = 0x0008;
constexpr uint32_t TOKEN_ADJUST_PRIVILEGES = 0x0020;
// Fails with ERR_NO_TOKEN when the thread does not impersonate.
bool openThreadToken(uint32_t access, TokenHandle& token);
bool openProcessToken(uint32_t access, TokenHandle& token);
bool closeToken(TokenHandle token);

struct Sid {
    uint64_t authority = 0;
    std::vector<uint32_t> subAuthorities;
    bool operator==(const Sid&) const = default;
};
constexpr uint32_t SE_GROUP_MANDATORY = 0x01;
constexpr uint32_t SE_GROUP_ENABLED_BY_DEFAULT = 0x02;
constexpr uint32_t SE_GROUP_ENABLED = 0x04;
constexpr uint32_t SE_GROUP_USE_FOR_DENY_ONLY = 0x10;
struct TokenGroup {
    Sid sid;
    uint32_t attributes = 0;
};
// The token's groups in order, read into a buffer of bufferSize bytes laid
// out as a 32-bit program receives them (a 4-byte count, 8 bytes per group,
// each SID 8 bytes plus 4 per sub-authority); ERR_INSUFFICIENT_BUFFER when
// they need more.  Needs TOKEN_QUERY.
bool tokenGroups(TokenHandle token, std::size_t bufferSize, std::vector<TokenGroup>& groups);
// The bytes the groups take in that layout.
inline std::size_t tokenGroupsSize(const std::vector<TokenGroup>& groups) {
    std::size_t bytes = 4;
    for (const TokenGroup& g : groups) bytes += 8 + 8 + 4 * g.sid.subAuthorities.size();
    return bytes;
}
// Enables a privilege the token holds ("SeShutdownPrivilege"); fails with
// ERR_PRIVILEGE_NOT_HELD for one it does not hold.  Needs
// TOKEN_ADJUST_PRIVILEGES.
bool enablePrivilege(TokenHandle token, const std::string& privilege);

constexpr uint32_t EWX_SHUTDOWN = 0x01;
constexpr uint32_t EWX_REBOOT = 0x02;
constexpr uint32_t EWX_FORCE = 0x04;
// Asks Windows to restart or shut down; the program goes on running until
// Windows ends it.  On NT refused (ERR_PRIVILEGE_NOT_HELD) unless the
// shutdown privilege was enabled.
bool exitWindows(uint32_t flags);

}  // namespace win
