// Boot-time moves: files replaced or deleted when Windows next starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win {

constexpr uint32_t MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr uint32_t MOVEFILE_DELAY_UNTIL_REBOOT = 0x4;
// MoveFileExA with MOVEFILE_DELAY_UNTIL_REBOOT: records a pending move and
// moves nothing now.  Refused on 9x (ERR_CALL_NOT_IMPLEMENTED) and for an NT
// user without full access to HKEY_LOCAL_MACHINE (ERR_ACCESS_DENIED); any
// other flags are ERR_INVALID_PARAMETER.
bool moveFileOnReboot(const std::string& from, const std::string& to, uint32_t flags);
struct PendingMove {
    std::string from;
    std::string to;
    uint32_t flags = 0;
};
// The pending moves in the order they were recorded.
std::vector<PendingMove> pendingBootMoves();

}  // namespace win
