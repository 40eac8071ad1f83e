// Services: the service control manager, its services' states, stopping
// and deleting them.
//
// Service names are key names, matched ignoring case and otherwise exactly
// (a trailing blank counts).  On 9x there is no manager: opening it fails
// with ERR_CALL_NOT_IMPLEMENTED.  For an NT user who is no administrator,
// all-access opens of the manager and of a service fail with
// ERR_ACCESS_DENIED; connecting and querying the status are allowed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace win {

enum class ScHandle : uint32_t { None = 0 };

constexpr uint32_t SC_MANAGER_CONNECT = 0x0001;
constexpr uint32_t SC_MANAGER_ALL_ACCESS = 0xF003F;
constexpr uint32_t SERVICE_QUERY_STATUS = 0x0004;
constexpr uint32_t SERVICE_ALL_ACCESS = 0xF01FF;
constexpr uint32_t SERVICE_CONTROL_STOP = 1;

enum ServiceState : uint32_t {
    SERVICE_STOPPED = 1,
    SERVICE_START_PENDING = 2,
    SERVICE_STOP_PENDING = 3,
    SERVICE_RUNNING = 4,
    SERVICE_CONTINUE_PENDING = 5,
    SERVICE_PAUSE_PENDING = 6,
    SERVICE_PAUSED = 7,
};

// The local machine's manager; database "" is the default ("ServicesActive").
ScHandle openServiceManager(const std::string& database, uint32_t access);
// A service by its key name; ERR_SERVICE_DOES_NOT_EXIST when there is none.
ScHandle openService(ScHandle manager, const std::string& name, uint32_t access);
// The key name of the service with this display name (ignoring case), as
// GetServiceKeyNameA with a buffer of bufferSize characters answers it
// (ERR_INSUFFICIENT_BUFFER when the name and its zero do not fit).
bool serviceKeyName(ScHandle manager, const std::string& displayName, std::size_t bufferSize, std::string& keyName);
// The service's current state (ServiceState) now.
bool queryServiceStatus(ScHandle service, uint32_t& currentState);
// Sends a control.  Only SERVICE_CONTROL_STOP is known (others:
// ERR_INVALID_SERVICE_CONTROL).  Refused for a stopped service
// (ERR_SERVICE_NOT_ACTIVE) and one that does not accept a stop
// (ERR_SERVICE_CANNOT_ACCEPT_CTRL).  An accepted stop sets the service on its
// way to stopped; currentState is the state right after the request.
bool controlService(ScHandle service, uint32_t control, uint32_t& currentState);
// Removes the service from the manager's database, and from nothing else
// (its registry key stays).  It may be refused (ERR_ACCESS_DENIED,
// ERR_SERVICE_MARKED_FOR_DELETE, ...).
bool deleteService(ScHandle service);
bool closeServiceHandle(ScHandle handle);

}  // namespace win
