// Faults a test injects per path: unreadable, refused write, full disk,
// read error; the drive-wide full disk; the machine's own record files
// that cannot be rewritten; and the process killed at a file change.
#include "Machine.h"
#include "MachineFixture.h"
#include "Win.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace {

// Each test starts with a 5000-byte C:\DATA\SRC.BIN, which serves as a read or copy source.
class WinFaults : public testsupport::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        testsupport::writeHostFile(driveC() + "/DATA/SRC.BIN", std::string(5000, 's'));
    }
};

TEST_F(WinFaults, UnreadableAndRefusedWrite) {
    testsupport::writeHostFile(driveC() + "/DATA/A.BIN", "a");
    testsupport::writeHostFile(driveC() + "/DATA/B.BIN", "b");
    // A fault is keyed either by drive path or by host path. "unreadable" blocks only reading, so
    // A.BIN can still be written but cannot be a copy source; "refuse-write" blocks only writing.
    setMachineIni("[Faults]\nC:\\DATA\\A.BIN=unreadable\n" + driveC() + "/DATA/B.BIN=refuse-write\n");
    std::string content;
    EXPECT_FALSE(win::readWholeFile("C:\\DATA\\A.BIN", content));
    EXPECT_EQ(win::lastError(), win::ERR_ACCESS_DENIED);
    EXPECT_FALSE(win::copyFile("C:\\DATA\\A.BIN", "C:\\DATA\\COPY.BIN", false));
    EXPECT_TRUE(win::writeWholeFile("C:\\DATA\\A.BIN", "new")) << "writing it is allowed";

    // The lowercase drive path still reaches B.BIN, whose fault was given by host path, and
    // reading it is allowed.
    EXPECT_TRUE(win::readWholeFile("c:\\data\\b.bin", content)) << "a fault named by its host path";
    EXPECT_FALSE(win::writeWholeFile("C:\\DATA\\B.BIN", "x"));
    EXPECT_EQ(win::lastError(), win::ERR_ACCESS_DENIED);
    // A refused copy target keeps its old content "b".
    EXPECT_FALSE(win::copyFile("C:\\DATA\\SRC.BIN", "C:\\DATA\\B.BIN", false));
    EXPECT_EQ(testsupport::readHostFile(driveC() + "/DATA/B.BIN"), "b");
}

TEST_F(WinFaults, DiskFullStopsWritesAfterTheLimit) {
    // With a FaultLimits entry, disk-full lets writes through up to that many bytes; COPY.BIN has
    // no limit.
    setMachineIni(
        "[Faults]\nC:\\DATA\\OUT.BIN=disk-full\nC:\\DATA\\COPY.BIN=disk-full\n"
        "[FaultLimits]\nC:\\DATA\\OUT.BIN=1000\n");
    std::unique_ptr<win::File> f = win::openFile("C:\\DATA\\OUT.BIN", win::OpenMode::Create);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->write(std::string(600, 'x').data(), 600), 600u);
    EXPECT_FALSE(f->failed());
    // 600 bytes fit under the 1000-byte limit, but of the next 600 only 400 do. The file is then
    // marked failed, close reports false, and the host file holds exactly 1000 bytes.
    EXPECT_EQ(f->write(std::string(600, 'y').data(), 600), 400u) << "a short write";
    EXPECT_TRUE(f->failed());
    EXPECT_EQ(win::lastError(), win::ERR_DISK_FULL);
    EXPECT_FALSE(f->close());
    EXPECT_EQ(testsupport::readHostFile(driveC() + "/DATA/OUT.BIN").size(), 1000u);

    // Without a limit the first byte already fails, and copyFile removes the target it had
    // started.
    EXPECT_FALSE(win::copyFile("C:\\DATA\\SRC.BIN", "C:\\DATA\\COPY.BIN", false)) << "no limit: nothing fits";
    EXPECT_EQ(win::lastError(), win::ERR_DISK_FULL);
    EXPECT_FALSE(win::fileExists("C:\\DATA\\COPY.BIN")) << "the partial copy is removed";
}

TEST_F(WinFaults, ReadErrorAfterTheLimit) {
    // The limit is 4096 bytes: the first 3000-byte read passes, and the second stops at 4096,
    // returning 1096 and setting ERR_READ_FAULT.
    setMachineIni("[Faults]\nC:\\DATA\\SRC.BIN=read-error\n[FaultLimits]\nC:\\DATA\\SRC.BIN=4096\n");
    std::unique_ptr<win::File> f = win::openFile("C:\\DATA\\SRC.BIN", win::OpenMode::Read);
    ASSERT_TRUE(f);
    char buffer[3000];
    EXPECT_EQ(f->read(buffer, sizeof buffer), 3000u);
    EXPECT_FALSE(f->failed());
    EXPECT_EQ(f->read(buffer, sizeof buffer), 1096u);
    EXPECT_TRUE(f->failed());
    EXPECT_EQ(win::lastError(), win::ERR_READ_FAULT);
    std::string content;
    // Since 5000 bytes exceed the limit, reading the whole file and copying it fail as well.
    EXPECT_FALSE(win::readWholeFile("C:\\DATA\\SRC.BIN", content));
    EXPECT_FALSE(win::copyFile("C:\\DATA\\SRC.BIN", "C:\\DATA\\COPY.BIN", false));
    EXPECT_EQ(win::lastError(), win::ERR_READ_FAULT);
}

TEST_F(WinFaults, ReadErrorNeverStrikesAFileThatEndsAtTheLimit) {
    const std::string size = std::to_string(testsupport::readHostFile(driveC() + "/DATA/SRC.BIN").size());
    // Here the limit equals the file size of 5000, so reading ends exactly at the limit.
    setMachineIni("[Faults]\nC:\\DATA\\SRC.BIN=read-error\n[FaultLimits]\nC:\\DATA\\SRC.BIN=" + size + "\n");
    std::string content;
    EXPECT_TRUE(win::readWholeFile("C:\\DATA\\SRC.BIN", content));
    EXPECT_EQ(std::to_string(content.size()), size);
}

TEST_F(WinFaults, AFullDriveTakesNoBytes) {
    // A full drive still lets the file be created, but a write takes 0 bytes and close fails with
    // ERR_DISK_FULL.
    setMachineIni("[Drive C]\nFull=1\n");
    std::unique_ptr<win::File> log = win::openFile("C:\\DATA\\INSTALL.LOG", win::OpenMode::Append);
    ASSERT_TRUE(log) << "the file can be made";
    EXPECT_EQ(log->write("line\r\n", 6), 0u);
    EXPECT_FALSE(log->close());
    EXPECT_EQ(win::lastError(), win::ERR_DISK_FULL);
}

// A record file of the machine folder that cannot be rewritten fails the
// operation that changes it, and the record stays as it was.
// The process ends before the change machine.ini numbers: each change before
// it is made, none after.
TEST_F(WinFaults, KillAtChangeEndsTheProcessBeforeThatChange) {
    // The machine counts file changes in order: create 1, write 2, rename 3, attribute record 4,
    // delete 5. The rows show it: killAt 2 leaves an empty NEU.TMP, and 4 leaves NEU.BIN with only
    // ATTR_ARCHIVE.
    const auto changes = [] {
        win::writeWholeFile("C:\\DATA\\NEU.TMP", "neu");                // creation, write
        win::moveFile("C:\\DATA\\NEU.TMP", "C:\\DATA\\NEU.BIN");        // rename
        win::setFileAttributes("C:\\DATA\\NEU.BIN", win::ATTR_HIDDEN);  // attribute record
        win::deleteFile("C:\\DATA\\SRC.BIN");
        std::exit(0);
    };
    const struct {
        int killAt;
        bool killed;
        const char* temporary;  // nullptr: absent
        const char* moved;
        uint32_t attributes;  // of the moved file
        bool sourceStays;
    } cases[] = {
        {1, true, nullptr, nullptr, 0, true},
        {2, true, "", nullptr, 0, true},
        {3, true, "neu", nullptr, 0, true},
        {4, true, nullptr, "neu", win::ATTR_ARCHIVE, true},
        {5, true, nullptr, "neu", win::ATTR_HIDDEN, true},
        {6, false, nullptr, "neu", win::ATTR_HIDDEN, false},
        {0, false, nullptr, "neu", win::ATTR_HIDDEN, false},
    };
    const std::string data = driveC() + "/DATA/";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.killAt);
        // Each round starts the same: no NEU files, no attribute record, and a fresh SRC.BIN.
        for (const char* name : {"NEU.TMP", "NEU.BIN"}) std::filesystem::remove(data + name);
        std::filesystem::remove(machineDir + "/attributes.txt");
        testsupport::writeHostFile(data + "SRC.BIN", "s");
        setMachineIni("[Machine]\nKillAtChange=" + std::to_string(c.killAt) + "\n");
        // A killed run must end by SIGKILL; 6 (past the last change) and 0 must reach exit(0).
        if (c.killed)
            EXPECT_EXIT(changes(), ::testing::KilledBySignal(SIGKILL), "");
        else
            EXPECT_EXIT(changes(), ::testing::ExitedWithCode(0), "");
        // The changes ran in the EXPECT_EXIT child, so the parent reloads the machine state from
        // disk before checking.
        win::machine::reload();
        EXPECT_EQ(std::filesystem::exists(data + "NEU.TMP"), c.temporary != nullptr);
        if (c.temporary) {
            EXPECT_EQ(testsupport::readHostFile(data + "NEU.TMP"), c.temporary);
        }
        EXPECT_EQ(std::filesystem::exists(data + "NEU.BIN"), c.moved != nullptr);
        if (c.moved) {
            EXPECT_EQ(win::getFileAttributes("C:\\DATA\\NEU.BIN"), c.attributes);
        }
        EXPECT_EQ(std::filesystem::exists(data + "SRC.BIN"), c.sourceStays);
    }
}

// Each record file gets disk-full with a 3-byte limit, so rewriting it fails. The operation must
// return false with ERR_DISK_FULL, the record must stay byte-for-byte the same, and no .tmp file
// may be left in the machine folder.
TEST_F(WinFaults, RecordFilesThatCannotBeRewrittenFailTheirOperationAndStayWhole) {
    // The error from deleteService is saved before the handles are closed and set again
    // afterwards, so the caller sees that error.
    const auto deleteService = [](const char* name) {
        const win::ScHandle manager = win::openServiceManager("", win::SC_MANAGER_ALL_ACCESS);
        const win::ScHandle service = win::openService(manager, name, win::SERVICE_ALL_ACCESS);
        const bool deleted = win::deleteService(service);
        const uint32_t error = win::lastError();
        win::closeServiceHandle(service);
        win::closeServiceHandle(manager);
        win::setLastError(error);
        return deleted;
    };
    const struct {
        const char* record;
        std::function<void()> prepare;
        std::function<bool()> change;
    } cases[] = {
        {"attributes.txt", [] { win::setFileAttributes("C:\\DATA\\SRC.BIN", win::ATTR_READONLY); },
         [] { return win::setFileAttributes("C:\\DATA\\SRC.BIN", win::ATTR_HIDDEN); }},
        {"registry.reg",
         [] {
             win::regOpenKey(win::RegRoot::LocalMachine, "SOFTWARE\\Alt", true, true);
             win::regWriteString(win::RegRoot::LocalMachine, "SOFTWARE\\Alt", "a", "1");
         },
         [] {
             // regWriteString returns an error code, so it is stored as the last error for the
             // shared ERR_DISK_FULL check.
             win::setLastError(win::regWriteString(win::RegRoot::LocalMachine, "SOFTWARE\\Alt", "b", "2"));
             return win::lastError() == win::ERR_SUCCESS;
         }},
        {"services.ini", [this] { testsupport::writeHostFile(machineDir + "/services.ini", "[Lumbast]\n[Fremd]\n"); },
         [&] { return deleteService("Lumbast"); }},
        {"bootmoves.txt",
         [] { win::moveFileOnReboot("C:\\DATA\\SRC.BIN", "C:\\DATA\\A.BIN", win::MOVEFILE_DELAY_UNTIL_REBOOT); },
         [] {
             return win::moveFileOnReboot("C:\\DATA\\SRC.BIN", "C:\\DATA\\B.BIN", win::MOVEFILE_DELAY_UNTIL_REBOOT);
         }},
        {"machine.ini", [] {}, [] { return win::machine::setValue("InUse", "C:\\DATA\\SRC.BIN", "1"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        const std::string record = machineDir + "/" + c.record;
        // prepare runs before the fault is configured, so its own write succeeds and is part of
        // the snapshot taken as before.
        c.prepare();
        setMachineIni("[Faults]\n" + record + "=disk-full\n[FaultLimits]\n" + record + "=3\n");
        const std::string before = testsupport::readHostFile(record);
        EXPECT_FALSE(c.change());
        EXPECT_EQ(win::lastError(), win::ERR_DISK_FULL);
        EXPECT_EQ(testsupport::readHostFile(record), before);
        for (const auto& entry : std::filesystem::directory_iterator(machineDir))
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
    std::string value;
    // The failed write of "b" must not be readable from what the layer keeps in memory.
    EXPECT_FALSE(win::regReadString(win::RegRoot::LocalMachine, "SOFTWARE\\Alt", "b", value))
        << "the registry never reports a value its file does not hold";
}

}  // namespace
