// Memory: large buffers straight from the system.
#pragma once

#include <cstddef>

namespace win {

// A large buffer of `size` bytes (VirtualAlloc), not cleared; nullptr when
// there is no room.
void* allocateLarge(std::size_t size);
void freeLarge(void* buffer, std::size_t size);

}  // namespace win
