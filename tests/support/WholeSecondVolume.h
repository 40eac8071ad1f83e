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

    bool mounted() const { return why_.empty(); }
    const std::string& why() const { return why_; }
    // The mounted file system's root.
    std::string folder() const { return base_ + "/mounted"; }

private:
    std::string base_;
    std::string why_;
};

// A machine test whose machine folder is on a WholeSecondVolume, skipped
// where none can be mounted.
template <class MachineFixture>
class OnWholeSeconds : public MachineFixture {
protected:
    void SetUp() override {
        volume_.emplace();
        if (!volume_->mounted()) GTEST_SKIP() << volume_->why();
        MachineFixture::SetUp();
    }
    std::string machinesFolder() const override { return volume_->folder(); }

private:
    std::optional<WholeSecondVolume> volume_;
};

}  // namespace testsupport
