// Network: the machine's host name and addresses.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace win {

std::optional<std::string> hostName();
std::vector<std::string> hostAddresses();  // dotted quads, first is primary

}  // namespace win
