// Errors: the codes the operations leave as the last error, and their texts.
#pragma once

#include <cstdint>
#include <string>

namespace win {

enum ErrorCode : uint32_t {
    ERR_SUCCESS = 0,
    ERR_FILE_NOT_FOUND = 2,
    ERR_PATH_NOT_FOUND = 3,
    ERR_ACCESS_DENIED = 5,
    ERR_INVALID_HANDLE = 6,
    ERR_INVALID_DATA = 13,
    ERR_INVALID_DRIVE = 15,
    ERR_WRITE_PROTECT = 19,
    ERR_NOT_READY = 21,
    ERR_READ_FAULT = 30,
    ERR_SHARING_VIOLATION = 32,
    ERR_FILE_EXISTS = 80,
    ERR_INVALID_PARAMETER = 87,
    ERR_BUFFER_OVERFLOW = 111,
    ERR_DISK_FULL = 112,
    ERR_CALL_NOT_IMPLEMENTED = 120,
    ERR_INSUFFICIENT_BUFFER = 122,
    ERR_INVALID_NAME = 123,
    ERR_MOD_NOT_FOUND = 126,
    ERR_DIR_NOT_EMPTY = 145,
    ERR_ALREADY_EXISTS = 183,
    ERR_BAD_EXE_FORMAT = 193,
    ERR_FILENAME_EXCED_RANGE = 206,
    ERR_DIRECTORY = 267,
    ERR_NO_TOKEN = 1008,
    ERR_INVALID_SERVICE_CONTROL = 1052,
    ERR_SERVICE_DOES_NOT_EXIST = 1060,
    ERR_SERVICE_CANNOT_ACCEPT_CTRL = 1061,
    ERR_SERVICE_NOT_ACTIVE = 1062,
    ERR_SERVICE_MARKED_FOR_DELETE = 1072,
    ERR_PRIVILEGE_NOT_HELD = 1314,
};

uint32_t lastError();
void setLastError(uint32_t code);
// The system's message text for an error code, ending in CR LF.
std::string systemMessage(uint32_t code);

}  // namespace win
