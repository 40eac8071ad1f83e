// Libraries and self-registration: loading a library and calling an export
// such as DllRegisterServer.
#pragma once

#include <cstdint>
#include <string>

namespace win {

enum class LibraryHandle : uintptr_t { None = 0 };
// None with ERR_MOD_NOT_FOUND (no such file) or ERR_BAD_EXE_FORMAT (no
// library); a failed load with bit 0 of the error mode clear (Drives.h) also
// shows the system's critical-error box.
LibraryHandle loadLibrary(const std::string& path);
// Calls the export as a function without arguments returning a 32-bit
// result code (an HRESULT); false with ERR_INVALID_PARAMETER (no such
// export, nothing called).
bool callLibraryExport(LibraryHandle library, const std::string& name, int32_t& result);
bool freeLibrary(LibraryHandle library);

}  // namespace win
