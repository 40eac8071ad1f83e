// A small file system whose file times have whole seconds (ext4 with 128-byte
// inodes), loop-mounted for the life of the object, so that tests can put a
// machine where a rewrite within the second keeps the file's time.  Mounting
// needs root and a loop device; where that fails, mounted() is false and why()
// says so.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace testsupport {

class WholeSecondVolume {
public:
    WholeSecondVolume();
    ~WholeSecondVolume();  // unmounts and removes the image
    WholeSecondVolume(const WholeSecondVolume&) = delete;
    WholeSecondVolume& operator=(const WholeSecondVolume&) = delete;

    bool mounted() const { return m_why.empty(); }
    const std::string& why() const { return m_why; }
    // The mounted file system's root.
    std::string folder() const { return m_base + "/mounted"; }

private:
    std::string m_base;
    std::string m_why;
};

// A machine test whose machine folder is on a WholeSecondVolume, skipped
// where none can be mounted.
template <class MachineFixture>
class OnWholeSeconds : public MachineFixture {
protected:
    void SetUp() override {
        m_volume.emplace();
        if (!m_volume->mounted()) GTEST_SKIP() << m_volume->why();
        MachineFixture::SetUp();
    }
    std::string machinesFolder() const override { return m_volume->folder(); }

private:
    std::optional<WholeSecondVolume> m_volume;
};

}  // namespace testsupport
