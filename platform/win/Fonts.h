// Fonts: scalable font resources, adding fonts, and the broadcasts that tell
// all windows of a change.
#pragma once

#include <cstdint>
#include <string>

namespace win {

// A font file is a TrueType file (scalable) or a bitmap font file (".FON",
// an "MZ" program).
// Writes the scalable font resource fontResource (".FOT") for a TrueType
// file; fails with ERR_FILE_EXISTS when fontResource exists and with
// ERR_INVALID_DATA for a file that is no TrueType font.  currentPath is
// where the resource names the font file to be (a directory).
bool createScalableFontResource(uint32_t hidden, const std::string& fontResource, const std::string& fontFile,
                                const std::string& currentPath);
// The number of fonts added from the file (0 when it is no font file).
int addFontResource(const std::string& fontFile);

// Broadcasts to all top-level windows.
constexpr uint32_t WM_WININICHANGE = 0x001A;
constexpr uint32_t WM_FONTCHANGE = 0x001D;
constexpr uint32_t SMTO_ABORTIFHUNG = 0x0002;
// Posted without waiting (SendNotifyMessage to HWND_BROADCAST, no text).
bool broadcastNotify(uint32_t message);
// Sent and waited for, each window at most timeoutMs (SendMessageTimeout to
// HWND_BROADCAST with a text as lParam).
bool broadcastWithTimeout(uint32_t message, const std::string& text, uint32_t flags, uint32_t timeoutMs);

}  // namespace win
