/*
 * Makes a temporary folder holding a 16 MB ext4 image with 128-byte inodes, loop-mounted at
 * folder(). Only a mkdtemp failure throws. A failed image build or a failed mount is recorded as
 * the text that why() returns, which leaves mounted() false. The destructor unmounts and deletes
 * the folder.
 */
#include "WholeSecondVolume.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace testsupport {
namespace {

std::string quoted(const std::string& path) { return "'" + path + "'"; }

// Output is discarded; the call counts as successful only when the shell command exits with status
// 0.
bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

}  // namespace

WholeSecondVolume::WholeSecondVolume() {
    fs::create_directories(TEST_TMP_DIR);
    std::string templ = std::string(TEST_TMP_DIR) + "/volume-XXXXXX";
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    m_base = templ;
    const std::string image = m_base + "/image";
    fs::create_directory(folder());
    // The second step runs only if the first succeeds, and each failure leaves its own reason in
    // m_why.
    if (!run("truncate -s 16M " + quoted(image) + " && mkfs.ext4 -q -F -I 128 " + quoted(image)))
        m_why = "no ext4 image with 128-byte inodes could be made (mkfs.ext4 -I 128)";
    else if (!run("mount -o loop " + quoted(image) + " " + quoted(folder())))
        m_why = "the ext4 image cannot be loop-mounted here (needs root and a loop device)";
}

WholeSecondVolume::~WholeSecondVolume() {
    // A lazy unmount is the fallback when the normal one fails. The error_code overload keeps the
    // destructor from throwing.
    if (mounted() && !run("umount " + quoted(folder()))) run("umount -l " + quoted(folder()));
    std::error_code ec;
    fs::remove_all(m_base, ec);
}

}  // namespace testsupport
