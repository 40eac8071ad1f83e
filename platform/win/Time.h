// Time: file times and their conversions, the clock, and sleeping.
#pragma once

#include <cstdint>

namespace win {

// File times are UTC in 100 ns units since 1601-01-01, as on Windows.
using FileTime = uint64_t;
struct SystemTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, milliseconds = 0;
};
// Between UTC and local time by the system's time zone.
FileTime fileTimeToLocal(FileTime utc);
FileTime localToFileTime(FileTime local);
// DOS date/time (2 s steps).  An invalid DOS date makes the conversion fail.
bool fileTimeToDosDateTime(FileTime local, uint16_t& date, uint16_t& time);
bool dosDateTimeToFileTime(uint16_t date, uint16_t time, FileTime& local);
bool fileTimeToSystemTime(FileTime t, SystemTime& st);
bool systemTimeToFileTime(const SystemTime& st, FileTime& t);

void sleep(uint32_t milliseconds);
uint32_t tickCount();    // milliseconds since the system started
SystemTime localTime();  // now

}  // namespace win
