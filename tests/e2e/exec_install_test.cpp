// The executor of the built installer: packed members installed into their
// group directories with dates and attributes, the overwrite rules, backups,
// the in-use question, boot-time replacement, the fatal paths and the
// uninstall record.
#include "wizard_fixture.h"

#include "LzwPacker.h"
#include "Win.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string_view>

#include <gmock/gmock.h>

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Not;

namespace setuptest {
namespace {

// kOld, kMember and kNew are in rising order, so a test can make an installed file older than,
// equal to or newer than a member. Each value holds the DOS date in its high 16 bits and the DOS
// time in its low 16 bits, which is the split that putInstalled and dosDateTimeOf undo.
const uint32_t kOld = LzwDosDateTime(2020, 1, 1, 10, 0, 0);
// The default date of every PakMember, and the date the overwrite cases compare installed files
// against.
const uint32_t kMember = LzwDosDateTime(2024, 3, 1, 12, 0, 0);
// Later than kMember, so a file with this date is kept under the date rule (flag 1 = 2). A member
// with this date also shows that a newer member replaces an older target.
const uint32_t kNew = LzwDosDateTime(2025, 6, 1, 8, 0, 0);
// From 2044 on the year sets the high bit of a DOS date and time.
const uint32_t k2045 = LzwDosDateTime(2045, 2, 1, 9, 0, 0);

// One member of a packed group. Its stored name, size, date and attributes go into the pack
// header, and its data becomes the packed code stream. The flags string becomes the value of the
// member's line in its group section.
struct PakMember {
    std::string storedName;
    std::string data;
    // Six characters, one per flag. The tests set them by position: the first is the overwrite
    // rule, the second chooses a backup, and the sixth makes the file an OLE server.
    std::string flags = "000000";
    // The first test reads this date back from the installed file through dosDateTimeOf.
    uint32_t dosDateTime = kMember;
    // The attributes the run gives the installed file, as the first test checks with a read-only
    // member.
    uint32_t attributes = win::ATTR_ARCHIVE;
};

// A file group. An empty varPath installs into the program directory itself, while "Daten"
// installs into C:\Prg\Daten\, as the first test's log shows.
struct PakGroup {
    std::string varPath;
    std::vector<PakMember> members;
};

// The uninstall record in the folder named by UninstallKey=Demo. The tests look for its #FILE#,
// #LINK#, #OLE# and #MENUEDIR# lines, each ended by CR LF.
const char* const kRecord = "C:\\WINNT\\Uninstal\\Demo\\uninstall.dat";
// Created before the first test's run, so that the run can add a use count for the shared library
// below it.
const char* const kSharedDlls = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDlls";

// The shell's folders of all users: the machine's below its Windows
// directory, Wine's where Wine keeps them.
std::string CommonPrograms() {
    // Each folder ends in a backslash, so callers can append a file or folder name directly.
    return OnWine() ? "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\"
                    : "C:\\WINNT\\Profiles\\All Users\\Startmenü\\Programme\\";
}
// The autostart folder sits inside the programs folder, under a name that differs between Wine and
// the machine.
std::string CommonStartup() { return CommonPrograms() + (OnWine() ? "StartUp\\" : "Autostart\\"); }
// The desktop of all users, where a shortcut is placed when its flag asks for one.
std::string CommonDesktop() {
    return OnWine() ? "C:\\users\\Public\\Desktop\\" : "C:\\WINNT\\Profiles\\All Users\\Desktop\\";
}

// Builds a medium from PakGroups and takes the built installer through its wizard to the executor.
// The helpers read back what the run left: file contents, DOS dates, shortcuts, the record and the
// log.
class Exec : public WizardTest {
protected:
    // One setup type, every group below the program directory C:\Prg\.
    void putInstall(const std::vector<PakGroup>& groups, const std::string& moreSections = "") {
        // The group list: Count is the number of groups, and GroupN=GruppeN names the section that
        // lists group N's members.
        std::string list = "[FileGroups]\nCount=" + std::to_string(groups.size()) + "\n";
        // Each section is collected in its own string and joined at the end. This keeps every
        // section in one piece while the groups are walked once.
        std::string sections, fix = "[FileGroupsFixPath]\n", var = "[FileGroupsVarPath]\n",
                              masks = "[FileGroupsTypeSelect]\n";
        // Counts members across all groups, so every pack name on the medium is unique. With
        // groups of 2 and 1 members the names are LZ000001, LZ000002 and LZ000003, and the first
        // test's log expects E:\LZ000001.PAK.
        int n = 0;
        // Groups are numbered from 1, to match the GroupN and GruppeN keys. Index g - 1 picks the
        // vector element.
        for (std::size_t g = 1; g <= groups.size(); ++g) {
            const std::string key = "Group" + std::to_string(g);
            list += key + "=Gruppe" + std::to_string(g) + "\n";
            sections += "[Gruppe" + std::to_string(g) + "]\n";
            for (const PakMember& m : groups[g - 1].members) {
                // "LZ" plus at least six digits plus the terminator fits in 16 bytes for any int
                // value of n.
                char name[16];
                std::snprintf(name, sizeof name, "LZ%06d", ++n);
                // The member's line in its group section: the pack name without extension, then
                // the six flags.
                sections += std::string(name) + "=" + m.flags + "\n";
                // The pack file carries the stored name, which is the name the file gets in its
                // target directory, together with the unpacked size, date and attributes in its
                // header.
                putOnMedium(std::string(name) + ".PAK",
                            LzwPackMember(LzwMakeHeader(m.storedName, static_cast<uint32_t>(m.data.size()),
                                                        m.dosDateTime, m.attributes),
                                          m.data));
            }
            // Every group's fixed part is the program directory chosen in the wizard. The var path
            // below adds the group's subfolder.
            fix += key + "=<PROGRAM_DIR>\n";
            var += key + "=" + groups[g - 1].varPath + "\n";
            // Each group is selected for the one setup type that [Types] declares.
            masks += key + "=1\n";
        }
        // The run copies these medium programs onto the machine: the uninstaller as unins0.exe and
        // TREMLIN.EXE into C:\WINNT, as later tests check.
        putOnMedium("uninstall.exe", "#machine-program\n");
        putOnMedium("TREMLIN.EXE", "#machine-program\n");
        // UninstallKey=Demo names the record's folder and the Uninstall registry key, and UnFile1
        // comes back in the record as #UNFILE#Demo.log. moreSections comes last so a test can add
        // [IconText] and similar sections.
        putSetupDescription(
            "[Text]\nHeadTitleText=Demo\nStartMenuText=Demo-Gruppe\n[Options]\n"
            "[Uninstall]\nUninstallKey=Demo\nCount=1\nUnFile1=Demo.log\n" +
            list + sections + fix + var + masks +
            "[Types]\nCount=1\nActiveTypes=1\nName1=Standard\n"
            "[TypeHelpRtf]\nRtfText1=Alles\n" +
            moreSections);
    }

    // Through the wizard to the executor; answers follow for its boxes.
    SetupResult install(const std::string& answers = "", const std::string& programDir = "C:\\Prg\\") {
        // An existing program directory is confirmed as an update.
        const std::string update = exists(programDir) ? "box Yes aktualisiert\n" : "";
        // The script follows the wizard's order: the first setup type, the directory page, the
        // update box when the directory exists, the confirmation, and then the executor's boxes in
        // the order they appear.
        return runSetup(std::string(kFirstType) + BrowseTo("frmDirSelect", programDir) + update + kConfirmAndInstall +
                        answers);
    }

    // An installed file with its date and time.
    void putInstalled(const std::string& path, const std::string& content, uint32_t dosDateTime) {
        // The file is written first, then its write time is set from the DOS value. A failed
        // ASSERT only leaves this helper, but gtest still marks the test as failed.
        putFile(path, content);
        // A DOS date and time are local time, so they are converted to a local FILETIME first and
        // then to UTC before the write time is set.
        win::FileTime local = 0;
        // The high 16 bits are passed as the date and the low 16 bits as the time.
        ASSERT_TRUE(win::dosDateTimeToFileTime(dosDateTime >> 16, dosDateTime & 0xFFFF, local));
        ASSERT_TRUE(win::setLastWriteTime(path, win::localToFileTime(local)));
    }

    // The reverse of putInstalled: UTC write time, then local time, then DOS date and time. It
    // returns 0 when the file is missing or the conversion fails, and 0 differs from every date
    // the tests expect.
    static uint32_t dosDateTimeOf(const std::string& path) {
        win::FileTime utc = 0;
        uint16_t date = 0, time = 0;
        if (!win::getLastWriteTime(path, utc) || !win::fileTimeToDosDateTime(win::fileTimeToLocal(utc), date, time))
            return 0;
        // The date is widened before the shift, so a date with bit 15 set becomes bit 31 without a
        // sign problem. For example, 2045 gives year field 65, and 65 << 9 = 33280, which is at
        // least 32768 and so sets bit 15.
        return (uint32_t{date} << 16) | time;
    }

    // Reads through the host path of the Windows path, byte for byte, so contents compare as
    // Windows-1252.
    std::string content(const std::string& path) const { return testsupport::readHostFile(host(path)); }

    // A shortcut file as the shell reads it.  Wine counts the terminating
    // zero of the texts it writes into one; Windows does not.
    std::optional<win::ShellLink> shortcut(const std::string& path) const {
        // Only the two text fields Wine is known to end with a zero are trimmed, and each loses at
        // most one trailing zero.
        std::optional<win::ShellLink> link = win::loadShellLink(path);
        if (link && OnWine()) {
            for (std::string* text : {&link->description, &link->workingDirectory})
                if (text->ends_with('\0')) text->pop_back();
        }
        return link;
    }

    // The whole record as raw bytes, CR LF included, so substring checks spell out the "\r\n".
    std::string recordText() const { return testsupport::readHostFile(host(kRecord)); }
    // A finished run keeps its log beside the record; an ended one leaves it
    // in the work directory.
    std::vector<std::string> log() const {
        // kWorkLog exists only when the run ended early. Otherwise the log that was moved beside
        // the record is read.
        return exists(kWorkLog) ? logTexts(kWorkLog) : logTexts("C:\\WINNT\\Uninstal\\Demo\\INSTALL.LOG");
    }
    // The lines are joined with "\n", so one HasSubstr can match several consecutive log lines in
    // order.
    std::string logText() const {
        std::string all;
        for (const std::string& line : log()) all += line + "\n";
        return all;
    }
};

// The full path of a normal install: two groups, dates and attributes taken from the headers, the
// log sequence, the record, the shared-library count and the uninstall entry.
TEST_F(Exec, InstallsMembersWithDateAttributesLogRecordAndRegistry) {
    // The SharedDlls key must exist before the run for the count below to be checked.
    addRegistryKey(win::RegRoot::LocalMachine, kSharedDlls);
    // Group 1 has APP.EXE (read-only) and LIB.DLL, and goes into the program directory. Group 2
    // holds LIESMICH.TXT and goes into Daten.
    putInstall({{"",
                 {{"APP.EXE", "programm", "100000", kMember, win::ATTR_READONLY | win::ATTR_ARCHIVE},
                  {"LIB.DLL", "bibliothek", "100000"}}},
                {"Daten", {{"LIESMICH.TXT", "text"}}}});
    // C:\Prg does not exist yet, so install() adds no update box.
    const SetupResult r = install();
    // On failure the stderr output and the run's transcript are printed, and they show which box
    // or page went wrong.
    ASSERT_EQ(r.exitCode, 0) << r.err << r.transcript;

    EXPECT_EQ(content("C:\\Prg\\APP.EXE"), "programm");
    // The installed file keeps the date from the pack header, not the time the file was written.
    EXPECT_EQ(dosDateTimeOf("C:\\Prg\\APP.EXE"), kMember);
    // The installed file keeps the attributes from the header, with read-only set as well as
    // archive.
    EXPECT_EQ(attributes("C:\\Prg\\APP.EXE"), win::ATTR_READONLY | win::ATTR_ARCHIVE);
    EXPECT_EQ(content("C:\\Prg\\Daten\\LIESMICH.TXT"), "text");

    const std::string text = logText();
    // The log shows the group's start, the removal of the work file, the unpacking from the CD in
    // E: and the copy onto a missing target, in that order.
    EXPECT_THAT(text, HasSubstr("Dateigruppe: Gruppe1\nDateigruppe wird installiert\nZielverzeichnis: C:\\Prg\\\n"
                                "Lösche Datei: C:\\TEMP\\INSTFILE.TMP\nEntpacke Datei: E:\\LZ000001.PAK\n"
                                "Neue Datei: C:\\Prg\\APP.EXE\nDatei wird kopiert, Zieldatei nicht vorhanden\n"));
    EXPECT_THAT(text, HasSubstr("Zielverzeichnis: C:\\Prg\\Daten\\\n"));

    const std::string rec = recordText();
    // Every installed file, the uninstall key and the extra file from UnFile1 are recorded, each
    // ending in CR LF.
    for (const char* line :
         {"#FILE#C:\\Prg\\APP.EXE\r\n", "#FILE#C:\\Prg\\LIB.DLL\r\n", "#FILE#C:\\Prg\\Daten\\LIESMICH.TXT\r\n",
          "#UninstallKey#Demo\r\n", "#UNFILE#Demo.log\r\n"})
        EXPECT_THAT(rec, HasSubstr(line));
    // Only the header text of the timestamp is checked, because its date changes with every run.
    EXPECT_THAT(rec, HasSubstr("### Setup Zeitpunkt: "));

    // Both members have the same flags, yet only the library gets a use count of 1. The program
    // gets no value at all.
    EXPECT_EQ(registryDword(win::RegRoot::LocalMachine, kSharedDlls, "C:\\Prg\\LIB.DLL"), 1u);
    EXPECT_EQ(registryDword(win::RegRoot::LocalMachine, kSharedDlls, "C:\\Prg\\APP.EXE"), std::nullopt);
    // The registered uninstaller is the copy in the record's folder, called with -u. The next line
    // checks that this copy exists.
    EXPECT_EQ(registryString(win::RegRoot::LocalMachine,
                             "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo", "UninstallString"),
              "C:\\WINNT\\Uninstal\\Demo\\unins0.exe -u");
    EXPECT_TRUE(exists("C:\\WINNT\\Uninstal\\Demo\\unins0.exe"));
}

// The rule in flag 1 decides over an installed file dated kMember-relative.
struct OverwriteCase {
    // Used as the instance name through the generator below.
    const char* name;
    // The member's flags, whose first character is the rule under test.
    std::string flags;
    // The date the existing target is given before the run.
    uint32_t installedDate;
    // Box answers appended after the wizard script, or empty when the rule asks nothing.
    std::string answers;
    // Whether the target must hold the member's data afterwards. The record lists the file only in
    // that case.
    bool replaced;
    // A log line that must appear exactly as given.
    std::string logLine;
    // Most cases keep kMember, and the member-after-2043 case overrides it.
    uint32_t memberDate = kMember;
};

// One instance per OverwriteCase below. The helpers and the fixture come from Exec.
class ExecOverwrite : public Exec, public ::testing::WithParamInterface<OverwriteCase> {};

TEST_P(ExecOverwrite, AppliesTheRuleToAnExistingTarget) {
    // Each case starts from a C:\Prg\DATEN.DAT holding "alt" at the case's date, so C:\Prg exists
    // and install() answers the update box.
    const OverwriteCase& c = GetParam();
    putInstalled("C:\\Prg\\DATEN.DAT", "alt", c.installedDate);
    putInstall({{"", {{"DATEN.DAT", "neu", c.flags, c.memberDate}}}});
    const SetupResult r = install(c.answers);
    ASSERT_EQ(r.exitCode, 0) << r.err << r.transcript;
    EXPECT_EQ(content("C:\\Prg\\DATEN.DAT"), c.replaced ? "neu" : "alt");
    EXPECT_THAT(log(), Contains(c.logLine));
    // A kept target must not appear as #FILE# in the record, and a replaced one must.
    EXPECT_EQ(recordText().find("#FILE#C:\\Prg\\DATEN.DAT") != std::string::npos, c.replaced);
}

// The line shared by every case where the target is as new as the member or newer.
const std::string kKeptByDate =
    "Datei wird NICHT kopiert, Datum und Uhrzeit der Zieldatei <C:\\Prg\\DATEN.DAT> sind neuer oder gleich der "
    "Installationsdatei !";

// Rule 2 compares dates, 4 never overwrites, 3 asks, 5 overwrites even a newer target, and a
// non-digit overwrites. The two after-2043 cases show that a date with its high bit set counts as
// later than 2024 and 2025, not as an earlier one.
INSTANTIATE_TEST_SUITE_P(
    Rules, ExecOverwrite,
    ::testing::Values(
        OverwriteCase{"DateOlderTarget", "200000", kOld, "", true, "Datei wird kopiert"},
        OverwriteCase{"DateSameTarget", "200000", kMember, "", false, kKeptByDate},
        OverwriteCase{"DateNewerTarget", "200000", kNew, "", false, kKeptByDate},
        OverwriteCase{"DateTargetAfter2043", "200000", k2045, "", false, kKeptByDate},
        OverwriteCase{"DateMemberAfter2043", "200000", kNew, "", true, "Datei wird kopiert", k2045},
        OverwriteCase{"Never", "400000", kOld, "", false,
                      "Datei NICHT kopiert, Zieldatei darf nicht überschrieben werden"},
        OverwriteCase{"AskYes", "300000", kOld, "box Yes existiert schon\n", true,
                      "Datei wird kopiert, der Anwender hat das Überschreiben der vorhandenen Datei erlaubt"},
        OverwriteCase{"AskNo", "300000", kOld, "box No existiert schon\n", false,
                      "Datei NICHT kopiert, der Anwender hat das Überschreiben der vorhandenen Datei abgelehnt"},
        OverwriteCase{"OnlyExistingOverwrites", "500000", kNew, "", true, "Datei wird kopiert"},
        OverwriteCase{"NonDigitAlwaysOverwrites", "x00000", kNew, "", true, "Datei wird kopiert"}),
    [](const auto& test) { return std::string(test.param.name); });

// Rule 5 replaces only existing targets. With no target the member is logged as new, but nothing
// is copied and nothing is recorded.
TEST_F(Exec, OnlyExistingRuleSkipsAMissingTargetSilently) {
    putInstall({{"", {{"NEU.DAT", "neu", "500000"}}}});
    const SetupResult r = install();
    ASSERT_EQ(r.exitCode, 0) << r.err << r.transcript;
    EXPECT_FALSE(exists("C:\\Prg\\NEU.DAT"));
    const std::vector<std::string> lines = log();
    // The checks cover only the lines after the member's "Neue Datei" line, so earlier lines
    // cannot hide a copy.
    const auto at = std::find(lines.begin(), lines.end(), "Neue Datei: C:\\Prg\\NEU.DAT");
    ASSERT_NE(at, lines.end());
    EXPECT_THAT(std::vector<std::string>(at + 1, lines.end()), Not(Contains(HasSubstr("Datei wird kopiert"))));
    EXPECT_THAT(recordText(), Not(HasSubstr("#FILE#C:\\Prg\\NEU.DAT")));
}

TEST_F(Exec, BackupGoesToTheNewestNumberedDirectoryUntilANameRepeats) {
    // Directories 0 to 3 with notes, and A.DAT already saved in number 3.
    for (int n = 0; n <= 3; ++n) putFile("C:\\Prg\\INSTOLDF." + std::to_string(n) + "\\readme.txt", "x\r\n");
    // This copy in number 3 is what forces A.DAT's backup into number 4.
    putFile("C:\\Prg\\INSTOLDF.3\\A.DAT", "früher");
    putInstalled("C:\\Prg\\A.DAT", "alt a", kOld);
    putInstalled("C:\\Prg\\B.DAT", "alt b", kOld);
    // A.DAT has rule 4 with backup flag 1, and B.DAT has no rule digit but the same backup flag.
    putInstall({{"", {{"A.DAT", "neu a", "410000"}, {"B.DAT", "neu b", "010000"}}}});
    const SetupResult r = install();
    ASSERT_EQ(r.exitCode, 0) << r.err << r.transcript;
    // Rule 4 keeps the target, but the backup is made first.
    EXPECT_EQ(content("C:\\Prg\\A.DAT"), "alt a");
    EXPECT_EQ(content("C:\\Prg\\INSTOLDF.4\\A.DAT"), "alt a");
    // The fresh note begins with a fixed text followed by a timestamp, so only the start is
    // checked.
    EXPECT_THAT(content("C:\\Prg\\INSTOLDF.4\\readme.txt"), ::testing::StartsWith("Quandrel Sicherheitskopie vom: "));
    // B.DAT is new in number 4's run directory: the newest with a note.
    EXPECT_EQ(content("C:\\Prg\\INSTOLDF.4\\B.DAT"), "alt b");
    EXPECT_EQ(content("C:\\Prg\\B.DAT"), "neu b");
    // The backup directory is logged with its trailing backslash.
    EXPECT_THAT(log(), Contains("Die Datei <C:\\Prg\\A.DAT> wird nach <C:\\Prg\\INSTOLDF.4\\> gesichert"));
    // The backup copy is recorded as an installed file, so it is removed on uninstall.
    EXPECT_THAT(recordText(), HasSubstr("#FILE#C:\\Prg\\INSTOLDF.4\\A.DAT\r\n"));
}

// Backup flag 2 uses the INSTNEWF directories, and with none present the first one is number 0.
TEST_F(Exec, FirstBackupGoesToDirectoryZero) {
    putInstalled("C:\\Prg\\A.DAT", "alt", kOld);
    putInstall({{"", {{"A.DAT", "neu", "020000"}}}});
    const SetupResult r = install();
    ASSERT_EQ(r.exitCode, 0) << r.err << r.transcript;
    EXPECT_EQ(content("C:\\Prg\\INSTNEWF.0\\A.DAT"), "alt");
    EXPECT_TRUE(exists("C:\\Prg\\INSTNEWF.0\\readme.txt"));
}

// The machine reports APP.EXE as in use. Cancel on the module box leads to the partial-install
// box; Retry there returns to the module question. The script then clears the in-use entry and
// retries, and the file can be replaced.
TEST_F(Exec, InUseProgramIsAskedForUntilItCanBeDeleted) {
    SKIP_ON_WINE("a file in use");
    putInstalled("C:\\Prg\\APP.EXE", "alt", kOld);
    setMachineIni(iniWith("", "[InUse]\nC:\\Prg\\APP.EXE=1\n"));
    putInstall({{"", {{"APP.EXE", "neu"}}}});
    // The "machine" line changes the emulated machine's [InUse] entry while the run waits. The box
    // texts are matched by their leading words.
    const SetupResult r = install(
        "box Cancel Folgendes Modul ist betroffen:\\nC:\\Prg\\APP.EXE\n"
        "box Retry Teilinstallation\n"
        "machine [InUse]C:\\Prg\\APP.EXE 0\n"
        "box Retry Folgendes Modul\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.transcript;
    EXPECT_EQ(content("C:\\Prg\\APP.EXE"), "neu");
    // The module box carries the setup's own caption.
    EXPECT_THAT(r.transcript, HasSubstr("caption=\"Brimlund Setup\""));
}

// A file in use, and one that could be deleted but not written: neither is
// touched before its replacement is secured.
class ExecInUseCancelled : public Exec, public ::testing::WithParamInterface<std::string> {};

// Cancelling the module box and then the partial-install box ends the run with exit code 1. The
// target keeps its content and date, and the record lists no file.
TEST_P(ExecInUseCancelled, TwiceEndsWithExitCodeOneAndTheOldFileInPlace) {
    SKIP_ON_WINE("a file in use or refusing writes");
    putInstalled("C:\\Prg\\APP.EXE", "alt", kOld);
    setMachineIni(iniWith("", GetParam()));
    putInstall({{"", {{"APP.EXE", "neu"}}}});
    const SetupResult r = install("box Cancel Folgendes Modul\nbox Cancel Teilinstallation\n");
    EXPECT_EQ(r.exitCode, 1) << r.err << r.transcript;
    EXPECT_EQ(content("C:\\Prg\\APP.EXE"), "alt");
    // The date check also shows that the old file was not rewritten with the same bytes.
    EXPECT_EQ(dosDateTimeOf("C:\\Prg\\APP.EXE"), kOld);
    EXPECT_THAT(recordText(), Not(HasSubstr("#FILE#")));
}

// The two machine states that both lead to the module box: a file in use, and a file that can be
// deleted but not written.
INSTANTIATE_TEST_SUITE_P(Candidates, ExecInUseCancelled,
                         ::testing::Values("[InUse]\nC:\\Prg\\APP.EXE=1\n",
                                           "[Faults]\nC:\\Prg\\APP.EXE=refuse-write\n"));

// A full disk while the new file is written: the old one stays whole, and
// boot-time replacement is tried with it in place.
TEST_F(Exec, FullDiskDuringAnOverwriteKeepsTheOldFile) {
    // Full disks are a feature of the emulated machine only.
    SKIP_ON_WINE("a full disk");
    // The D: drive is marked full by adding Full=1 right after its Folder line. 16 is the length
    // of "Folder=drives/D\n", so that text is replaced by itself plus the new key. If find
    // returned npos, replace would throw std::out_of_range.
    std::string ini = iniWith("");
    ini.replace(ini.find("Folder=drives/D\n"), 16, "Folder=drives/D\nFull=1\n");
    setMachineIni(ini);
    // The target must be on D: for the full disk to apply, so the program directory below is
    // D:\Prg\.
    putInstalled("D:\\Prg\\A.DAT", "alter Inhalt", kOld);
    putInstall({{"", {{"A.DAT", "ein viel längerer neuer Inhalt"}}}});
    // The box that reports the failed replacement is answered with OK.
    const SetupResult r = install("box OK konnte nicht ersetzt werden\n", "D:\\Prg\\");
    EXPECT_EQ(r.exitCode, 1) << r.err << r.transcript;
    EXPECT_EQ(content("D:\\Prg\\A.DAT"), "alter Inhalt");
    EXPECT_EQ(dosDateTimeOf("D:\\Prg\\A.DAT"), kOld);
    std::vector<std::string> left;
    // Only A.DAT may remain in the folder. No partial new copy and no numbered file for the boot
    // move is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(host("D:\\Prg")))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"A.DAT"});
    const std::vector<std::string> lines = log();
    // The run must have logged at least the four closing lines compared next.
    ASSERT_GE(lines.size(), 4u);
    // The copy is tried, handed to the boot mechanism, the boot copy fails, and the run ends.
    // These are the last four lines, in that order.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
              (std::vector<std::string>{"Datei wird kopiert",
                                        "Kopiervorgang verweigert, Aufgabe wird Boot-Mechanismus übergeben",
                                        "ReplaceOnReboot: Datei konnte nicht kopiert werden",
                                        "Boot-Mechanismus verweigert Dateiersetzung, Abbruch !"}));
}

// The write of the new file fails half way: the old file stays until the
// boot-time replacement takes over.
TEST_F(Exec, FailedOverwriteIsReplacedAtBootWithTheOldFileInPlace) {
    // The fresh copy is written under the target's base name with .$$$, and here its write fails
    // with a full disk. The FaultLimits value is given for that file as well.
    SKIP_ON_WINE("a full disk");
    // With this fault on the fresh copy, the test expects the run to finish with exit code 0 and
    // the old file still in place.
    setMachineIni(iniWith("", "[Faults]\nC:\\Prg\\A.$$$=disk-full\n[FaultLimits]\nC:\\Prg\\A.$$$=3\n"));
    putInstalled("C:\\Prg\\A.DAT", "alter Inhalt", kOld);
    putInstall({{"", {{"A.DAT", "neuer Inhalt"}}}});
    const SetupResult r = install();
    ASSERT_EQ(r.exitCode, 0) << r.err << r.transcript;
    // The old file stays in place, and A.$$$ is gone.
    EXPECT_EQ(content("C:\\Prg\\A.DAT"), "alter Inhalt");
    EXPECT_FALSE(exists("C:\\Prg\\A.$$$"));
    // The new content is in A.1, the base name with the first free number, waiting for the boot
    // move.
    EXPECT_EQ(content("C:\\Prg\\A.1"), "neuer Inhalt");
    // Exactly one move is registered, and its target is the old file's name.
    const std::vector<win::PendingMove> moves = win::pendingBootMoves();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].to, "C:\\Prg\\A.DAT");
    EXPECT_THAT(log(), Contains("Kopiervorgang verweigert, Aufgabe wird Boot-Mechanismus übergeben"));
    // The target is recorded under its final name, not under A.1.
    EXPECT_THAT(recordText(), HasSubstr("#FILE#C:\\Prg\\A.DAT\r\n"));
}

// With flag 6 set, the locked file goes straight to the boot mechanism without asking about the
// module. The new data lands in DATEN.1, and one move from DATEN.1 to DATEN.DAT is registered.
TEST_F(Exec, LockedFileOutsideTheInUseListIsReplacedAtBoot) {
    SKIP_ON_WINE("a file in use");
    putInstalled("C:\\Prg\\DATEN.DAT", "alt", kOld);
    setMachineIni(iniWith("", "[InUse]\nC:\\Prg\\DATEN.DAT=1\n"));
    putInstall({{"", {{"DATEN.DAT", "neu", "000001"}}}});
    const SetupResult r = install();
    ASSERT_EQ(r.exitCode, 0) << r.err << r.transcript;
    // No module box appears in the transcript.
    EXPECT_THAT(r.transcript, Not(HasSubstr("Folgendes Modul")));
    EXPECT_EQ(content("C:\\Prg\\DATEN.DAT"), "alt");
    EXPECT_EQ(content("C:\\Prg\\DATEN.1"), "neu");
    const std::vector<win::PendingMove> moves = win::pendingBootMoves();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].from, "C:\\Prg\\DATEN.1");
    EXPECT_EQ(moves[0].to, "C:\\Prg\\DATEN.DAT");
    // The flags value the test expects on the registered move.
    EXPECT_EQ(moves[0].flags, 5u);
    EXPECT_THAT(log(), Contains("Kopiervorgang verweigert, Aufgabe wird Boot-Mechanismus übergeben"));
    EXPECT_THAT(recordText(), HasSubstr("#FILE#C:\\Prg\\DATEN.DAT\r\n"));
    // Flag 6 makes it an OLE server for the next logon.
    EXPECT_THAT(log(), Contains(HasSubstr("OLE-Server: C:\\Prg\\DATEN.DAT kann erst nach dem REBOOT")));
}

// Fatal paths: the stop box, the log lines, exit code 1 and no record.
struct FatalCase {
    // The instance name.
    const char* name;
    // Empty for the corrupt pack. Otherwise these are the machine's [Faults] or [InUse] lines,
    // which are available only on the emulated machine.
    std::string machineSections;
    // When true, the pack is cut to its header plus one byte after putInstall.
    bool corruptMember;
    std::string storedName;
    // The start of the stop box's text, answered with OK.
    std::string box;
    // The last lines of the log, in order.
    std::vector<std::string> logLines;
};

class ExecFatal : public Exec, public ::testing::WithParamInterface<FatalCase> {};

TEST_P(ExecFatal, EndsTheProcessWithItsBoxAndLogLines) {
    const FatalCase& c = GetParam();
    // Only the cases with machine sections depend on the emulated machine, so the corrupt-pack
    // case also runs under Wine.
    if (!c.machineSections.empty()) {
        SKIP_ON_WINE("a file in use or refusing writes");
    }
    // The boot-move case needs an existing target that is in use. The other cases start with a
    // missing target.
    if (c.machineSections.find("InUse") != std::string::npos) putInstalled("C:\\Prg\\A.DAT", "alt", kOld);
    // Cases with machine sections also set HklmFullAccess=0 among the machine keys.
    setMachineIni(iniWith(c.machineSections.empty() ? "" : "HklmFullAccess=0\n", c.machineSections));
    putInstall({{"", {{c.storedName, "neu"}}}});
    // A sound header with its code stream cut off: only the expansion fails.
    if (c.corruptMember)
        putOnMedium("LZ000001.PAK",
                    testsupport::readHostFile(medium() + "/LZ000001.PAK").substr(0, kLzwHeaderSize + 1));
    // The stop box is the only box expected after the wizard.
    const SetupResult r = install("box OK " + c.box + "\n");
    EXPECT_EQ(r.exitCode, 1) << r.err << r.transcript;
    // Style 16 and this caption mark the fatal box. The text was already matched by the answer.
    EXPECT_THAT(r.transcript, HasSubstr("box style=16 caption=\"Nicht behebbarer Fehler !\""));
    const std::vector<std::string> lines = log();
    // The log must hold at least as many lines as the case expects at its end.
    ASSERT_GE(lines.size(), c.logLines.size());
    // The case's lines must be the log's very last lines.
    EXPECT_EQ(std::vector<std::string>(lines.end() - c.logLines.size(), lines.end()), c.logLines);
    // A fatal end leaves no file in the record.
    EXPECT_THAT(recordText(), Not(HasSubstr("#FILE#")));
}

// Three fatal paths: a broken pack, a missing target that refuses writes, and an in-use target
// whose boot move fails.
INSTANTIATE_TEST_SUITE_P(Errors, ExecFatal,
                         ::testing::Values(FatalCase{"CorruptMember",
                                                     "",
                                                     true,
                                                     "A.DAT",
                                                     "Fehler beim Entpacken der Datei <E:\\LZ000001.PAK>",
                                                     {"Fehler beim Entpacken der Datei, Abbruch !"}},
                                           FatalCase{"MissingTargetRefused",
                                                     "[Faults]\nC:\\Prg\\A.DAT=refuse-write\n",
                                                     false,
                                                     "A.DAT",
                                                     "Fehler beim Kopieren der Datei <C:\\Prg\\A.DAT>",
                                                     {"Fehler beim Kopieren der Datei, Abbruch !"}},
                                           FatalCase{"BootMoveRefused",
                                                     "[InUse]\nC:\\Prg\\A.DAT=1\n",
                                                     false,
                                                     "A.DAT",
                                                     "Datei <C:\\Prg\\A.DAT> konnte nicht ersetzt werden",
                                                     {"ReplaceOnReboot: Datei konnte nicht kopiert werden",
                                                      "Boot-Mechanismus verweigert Dateiersetzung, Abbruch !"}}),
                         [](const auto& test) { return std::string(test.param.name); });

// A member whose stored name climbs out of the group directory, or names a
// drive, must not be written anywhere.
class ExecHostileName : public Exec, public ::testing::WithParamInterface<std::string> {};

// Each name is stored in group "Sub". The run must stop at unpacking with exit code 1, and none of
// the four places a climbing or drive-relative name could reach may hold the file.
TEST_P(ExecHostileName, IsRefusedAndNothingIsWrittenOutside) {
    putInstall({{"Sub", {{GetParam(), "böse"}}}});
    const SetupResult r = install("box OK Fehler beim Entpacken\n");
    EXPECT_EQ(r.exitCode, 1) << r.err << r.transcript;
    for (const char* path : {"C:\\Prg\\EVIL.EXE", "C:\\EVIL.EXE", "D:\\EVIL.EXE", "C:\\WINNT\\EVIL.EXE"})
        EXPECT_FALSE(exists(path)) << path;
}

// Parent steps with backslashes at one and two levels, another drive, the root, a forward slash,
// and a drive-relative name with parent steps.
INSTANTIATE_TEST_SUITE_P(Names, ExecHostileName,
                         ::testing::Values("..\\EVIL.EXE", "..\\..\\EVIL.EXE", "D:\\EVIL.EXE", "\\EVIL.EXE",
                                           "../EVIL.EXE", "C:..\\..\\WINNT\\EVIL.EXE"));

// The startup and desktop folders are made before the run, and a shortcut is expected in each of
// them and in the new program group. The icon text in [IconText] is matched to VIEW.EXE although
// its case differs.
TEST_F(Exec, ShortcutsAreNamedFromIconTextAndRecorded) {
    makeDir(CommonStartup());
    makeDir(CommonDesktop());
    putInstall({{"", {{"VIEW.EXE", "programm", "101110"}}}}, "[IconText]\nview.exe=Betrachter 2.5\n");
    const SetupResult r = install();
    ASSERT_EQ(r.exitCode, 0) << r.err << r.transcript;
    // The text from the last dot on counts as an extension and is cut.
    for (const std::string& dir : {CommonStartup(), CommonPrograms() + "Demo-Gruppe\\", CommonDesktop()}) {
        const auto link = shortcut(dir + "Betrachter 2.lnk");
        ASSERT_TRUE(link) << dir;
        // Each shortcut points at the installed program and starts in the program directory, with
        // its trailing backslash.
        EXPECT_EQ(link->target, "C:\\Prg\\VIEW.EXE");
        EXPECT_EQ(link->workingDirectory, "C:\\Prg\\");
        // The shortcut is first written as VIEW.tmp, and no such file may remain.
        EXPECT_FALSE(exists(dir + "VIEW.tmp"));
    }
    const std::string rec = recordText();
    EXPECT_THAT(rec, HasSubstr("#MENUEDIR#"));
    int links = 0;
    // at moves one past each hit before the next search, so every #LINK# line is counted once.
    // Three lines are expected, one per folder.
    for (std::size_t at = 0; (at = rec.find("#LINK#", at)) != std::string::npos; ++at) ++links;
    EXPECT_EQ(links, 3);
    EXPECT_THAT(rec, HasSubstr("Betrachter 2.lnk\r\n"));
    EXPECT_THAT(log(), Contains("STARTMENUE-Gruppe Demo-Gruppe anlegen"));
}

// An autostart shortcut under a fault or an odd caption: what the folder
// holds afterwards (relative names, "" content for a link to the program),
// and whether the shortcut was made and recorded.
struct ShortcutCase {
    // The instance name.
    const char* name;
    // The [IconText] value. Backslashes in it name subfolders of the startup folder.
    std::string caption;
    std::vector<std::pair<std::string, std::string>> before;  // relative name, content ("/" = a folder)
    std::string machineSections;                              // with "@" for the folder
    std::vector<std::pair<std::string, std::string>> after;
    // Compared with a content of "" in folderFiles, since a readable shortcut is listed that way.
    std::string link;  // relative name of the made shortcut, "" when it fails
};

class ExecShortcut : public Exec, public ::testing::WithParamInterface<ShortcutCase> {
protected:
    // Each '@' is replaced with the startup folder's Windows path. The search starts from the
    // beginning each time, which ends because the inserted text contains no '@'.
    static std::string withFolder(std::string text) {
        for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, CommonStartup());
        return text;
    }

    // Every file below the folder, by its relative host name.
    std::vector<std::pair<std::string, std::string>> folderFiles() const {
        // Pairs of (relative name, content), with the names in Windows-1252 so they compare with
        // the cases' literals.
        std::vector<std::pair<std::string, std::string>> files;
        const std::filesystem::path root = host(CommonStartup());
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            // The host names are read in the host's encoding and converted to Windows-1252.
            const std::string name = ToAnsi(std::filesystem::relative(entry.path(), root).string());
            const std::string data = testsupport::readHostFile(entry.path().string());
            // A file that loads as a shell link is listed with an empty content, so a shortcut
            // matches the case's "" whatever its bytes are. Any other file keeps its bytes.
            files.emplace_back(name, win::loadShellLink(CommonStartup() + name) ? "" : data);
        }
        // Sorted so the comparison does not depend on the order of the directory listing.
        std::sort(files.begin(), files.end());
        return files;
    }
};

TEST_P(ExecShortcut, NeverLosesTheUsersFilesAndSaysWhatHappened) {
    const ShortcutCase& c = GetParam();
    // Faults and in-use files exist only on the emulated machine.
    if (!c.machineSections.empty()) {
        SKIP_ON_WINE("a file in use or a full disk");
    }
    // The startup folder must exist before the run. Each case's files and folders are then made
    // inside it.
    makeDir(CommonStartup());
    for (const auto& [name, data] : c.before) {
        if (data == "/")
            makeDir(CommonStartup() + name);
        else
            putFile(CommonStartup() + name, data);
    }
    // '@' in the case's sections becomes the startup folder, so the faults hit the shortcut's own
    // paths.
    setMachineIni(iniWith("", withFolder(c.machineSections)));
    // Flag 3 set alone asks for an autostart shortcut only. The check below confirms that none
    // appears in the programs folder.
    putInstall({{"", {{"VIEW.EXE", "programm", "001000"}}}}, "[IconText]\nVIEW.EXE=" + c.caption + "\n");
    const SetupResult r = install();
    ASSERT_EQ(r.exitCode, 0) << r.err << r.transcript;

    // The expected listing is the case's remaining files plus the made shortcut, whose content
    // compares as "".
    std::vector<std::pair<std::string, std::string>> expected = c.after;
    if (!c.link.empty()) expected.emplace_back(c.link, "");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderFiles(), expected);
    EXPECT_FALSE(exists(CommonPrograms() + "Viewer.lnk"));
    const bool failed = c.link.empty();
    const std::vector<std::string> lines = log();
    // A failed shortcut is logged exactly once, and a made one not at all.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "FEHLER! AUTOSTART-Eintrag konnte NICHT angelegt werden !"),
              failed ? 1 : 0);
    const std::string rec = recordText();
    if (failed) {
        EXPECT_THAT(rec, Not(HasSubstr("#LINK#")));
    } else {
        std::string recorded = c.link;
        // The relative name uses '/' like the host listing, but the record holds it with
        // backslashes.
        std::replace(recorded.begin(), recorded.end(), '/', '\\');
        EXPECT_THAT(rec, HasSubstr("#LINK#" + CommonStartup() + recorded + "\r\n"));
    }
}

// A user's file at the temporary name survives, and the shortcut is still made. An in-use target
// and a full disk keep the old shortcut. Subfolders must already exist. Parent and dot pieces and
// a colon are refused. In the last case the startup folder plus the 'V's plus ".lnk" reach exactly
// 260 characters, and the shortcut is refused.
INSTANTIATE_TEST_SUITE_P(
    Faults, ExecShortcut,
    ::testing::Values(ShortcutCase{"UsersFileAtTheTemporaryName",
                                   "Viewer",
                                   {{"VIEW.tmp", "meine Datei"}},
                                   "",
                                   {{"VIEW.tmp", "meine Datei"}},
                                   "Viewer.lnk"},
                      ShortcutCase{"FinalNameInUse",
                                   "Viewer",
                                   {{"Viewer.lnk", "alte Verknüpfung"}},
                                   "[InUse]\n@Viewer.lnk=1\n",
                                   {{"Viewer.lnk", "alte Verknüpfung"}},
                                   ""},
                      ShortcutCase{"FullDiskDuringTheSave",
                                   "Viewer",
                                   {{"Viewer.lnk", "alte Verknüpfung"}},
                                   "[Faults]\n@VIEW.tmp=disk-full\n[FaultLimits]\n@VIEW.tmp=10\n",
                                   {{"Viewer.lnk", "alte Verknüpfung"}},
                                   ""},
                      ShortcutCase{"ExistingSubFolder", "Tools\\Viewer", {{"Tools", "/"}}, "", {}, "Tools/Viewer.lnk"},
                      ShortcutCase{"MissingSubFolder", "Tools\\Viewer", {}, "", {}, ""},
                      ShortcutCase{"ParentPiece", "..\\Viewer", {}, "", {}, ""},
                      ShortcutCase{"DotPiece", "Tools\\.\\Viewer", {{"Tools", "/"}}, "", {}, ""},
                      ShortcutCase{"Colon", "C:Viewer", {}, "", {}, ""},
                      ShortcutCase{
                          "PathOf260Characters", std::string(260 - CommonStartup().size() - 4, 'V'), {}, "", {}, ""}),
    [](const auto& test) { return std::string(test.param.name); });

// The files other programs rely on, rewritten whole, under a full disk
// half way through the new copy or when the old one cannot be read: the
// old file stays byte for byte and the log says what happened.
struct PersistentFileCase {
    // The instance name.
    const char* name;
    std::string family;   // machine keys
    std::string file;     // the persistent file
    std::string fault;    // "disk-full" on the fresh copy, "unreadable" on the file
    std::string trigger;  // what makes the run rewrite it: "boot", "ole", "env" or "ini"
    // The answers for the executor's boxes, or kParameters for the page of parameter files.
    std::string answers;
    // The exit code the run must end with.
    int exitCode;
    // A line the log must contain.
    std::string logLine;
};

class ExecPersistentFile : public Exec, public ::testing::WithParamInterface<PersistentFileCase> {};

TEST_P(ExecPersistentFile, KeepsTheOldFileWhole) {
    // These faults and the 9x family exist only on the emulated machine.
    SKIP_ON_WINE("a full disk or an unreadable file, and the 9x family's WinInit.Ini and AUTOEXEC.BAT");
    const PersistentFileCase& c = GetParam();
    // Content that is not the run's own: a rename entry and a foreign line. It must come back byte
    // for byte.
    const std::string old = "[Rename]\r\nC:\\ANDERE.DLL=C:\\ANDERE.7\r\n\r\nREM fremde Zeile\r\n";
    putFile(c.file, old);
    // The fresh copy keeps the name up to the last dot and gets ".$$$". For example,
    // C:\WINNT\WinInit.Ini gives C:\WINNT\WinInit.$$$.
    const std::string fresh = c.file.substr(0, c.file.rfind('.')) + ".$$$";
    // "unreadable" puts the fault on the existing file. Otherwise the fresh copy runs into a full
    // disk, with a FaultLimits value of 10.
    const std::string fault = c.fault == "unreadable"
                                  ? "[Faults]\n" + c.file + "=unreadable\n"
                                  : "[Faults]\n" + fresh + "=disk-full\n[FaultLimits]\n" + fresh + "=10\n";
    // The boot and OLE triggers need an in-use target, so that the run has to write a boot entry
    // or register the file for the next logon.
    const bool locked = c.trigger == "boot" || c.trigger == "ole";
    if (locked) putInstalled("C:\\Prg\\A.DAT", "alt", kOld);
    setMachineIni(iniWith(c.family, fault + (locked ? "[InUse]\nC:\\Prg\\A.DAT=1\n" : "")));
    if (locked) {
        // Flag 6 turns the boot move into an OLE registration, which writes INSTALL.OLE.
        putInstall({{"", {{"A.DAT", "neu", c.trigger == "ole" ? "000001" : "000000"}}}});
    } else if (c.trigger == "env") {
        // An ENV member makes the run set FOO=bar. On the 9x family this rewrites AUTOEXEC.BAT.
        putInstall({{"", {{"DEMO.ENV", "[Setup]\r\nIsEnvFile=1\r\n[Environment]\r\nFOO=bar\r\n"}}}});
    } else {
        // An IPA member is merged into DEMO.INI in the program directory.
        putInstall({{"", {{"DEMO.IPA", "[Setup]\r\nIsIpaFile=1\r\n[Net]\r\nServer=alpha\r\n"}}}});
    }
    const SetupResult r = install(c.answers);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err << r.transcript;
    // Whatever failed, the file holds exactly its old bytes.
    EXPECT_EQ(content(c.file), old);
    // The fresh copy is removed after the failure.
    EXPECT_FALSE(exists(fresh));
    EXPECT_THAT(log(), Contains(c.logLine));
}

// The OK answer to the box about a replacement that failed at boot.
const std::string kBootRefused = "box OK konnte nicht ersetzt werden\n";
// Runs with ENV or IPA members pass the frmSetVar page by clicking Next.
const std::string kParameters = "page frmSetVar\nclick cmdNext\n";

// WinInit.Ini failures stop the run with exit code 1. A failed INSTALL.OLE shows a box, and
// environment and INI failures are only logged; each of these runs ends with exit code 0.
INSTANTIATE_TEST_SUITE_P(
    Files, ExecPersistentFile,
    ::testing::Values(PersistentFileCase{"WinInitFullDisk", "Family=9x\n", "C:\\WINNT\\WinInit.Ini", "disk-full",
                                         "boot", kBootRefused, 1,
                                         "Boot-Mechanismus verweigert Dateiersetzung, Abbruch !"},
                      PersistentFileCase{"WinInitUnreadable", "Family=9x\n", "C:\\WINNT\\WinInit.Ini", "unreadable",
                                         "boot", kBootRefused, 1,
                                         "Boot-Mechanismus verweigert Dateiersetzung, Abbruch !"},
                      PersistentFileCase{"OleListFullDisk", "", "C:\\WINNT\\INSTALL.OLE", "disk-full", "ole",
                                         "box OK INSTALL.OLE konnte nicht geschrieben werden\n", 0,
                                         "FEHLER, INSTALL.OLE konnte nicht geschrieben werden"},
                      PersistentFileCase{"OleListUnreadable", "", "C:\\WINNT\\INSTALL.OLE", "unreadable", "ole",
                                         "box OK INSTALL.OLE konnte nicht gelesen werden\n", 0,
                                         "FEHLER, INSTALL.OLE konnte nicht gelesen werden"},
                      PersistentFileCase{"AutoexecFullDisk", "Family=9x\n", "C:\\AUTOEXEC.BAT", "disk-full", "env",
                                         kParameters, 0, "Fehlgeschlagene Umgebungsvariable: FOO"},
                      PersistentFileCase{"AutoexecUnreadable", "Family=9x\n", "C:\\AUTOEXEC.BAT", "unreadable", "env",
                                         kParameters, 0, "Fehlgeschlagene Umgebungsvariable: FOO"},
                      PersistentFileCase{"IniFileFullDisk", "", "C:\\Prg\\DEMO.INI", "disk-full", "ini", kParameters, 0,
                                         "Fehlgeschlagener INI-Eintrag: C:\\Prg\\DEMO.INI [Net] Server"}),
    [](const auto& test) { return std::string(test.param.name); });

// An unreadable list of deferred registrations is left alone with a box;
// the rest of the step (the program for the next logon) still runs.
TEST_F(Exec, UnreadableOleListIsReportedAndTheRegistrationProgramStillGoesIn) {
    // Both an unreadable file and a file in use need the emulated machine.
    SKIP_ON_WINE("an unreadable file and a file in use");
    // An earlier entry in the list, which must neither be lost nor be the reason the step stops.
    putFile("C:\\WINNT\\INSTALL.OLE", "C:\\Frueher\\A.DLL\r\n");
    putInstalled("C:\\Prg\\A.DAT", "alt", kOld);
    setMachineIni(iniWith("", "[Faults]\nC:\\WINNT\\INSTALL.OLE=unreadable\n[InUse]\nC:\\Prg\\A.DAT=1\n"));
    putInstall({{"", {{"A.DAT", "neu", "000001"}}}});
    const SetupResult r = install("box OK INSTALL.OLE konnte nicht gelesen werden\n");
    ASSERT_EQ(r.exitCode, 0) << r.err << r.transcript;
    // Style 48 with the fatal caption, but the run still ends with exit code 0.
    EXPECT_THAT(r.transcript, HasSubstr("box style=48 caption=\"Nicht behebbarer Fehler !\" text=\"INSTALL.OLE konnte "
                                        "nicht gelesen werden, OLE-Registrierung unvollständig !\""));
    // The registration program is copied to the Windows directory and registered to run with
    // NOTEST, even though the list could not be read.
    EXPECT_TRUE(exists("C:\\WINNT\\TREMLIN.EXE"));
    EXPECT_THAT(registry(), HasSubstr("tremlin.exe NOTEST"));
    // The deferred registration is still recorded.
    EXPECT_THAT(recordText(), HasSubstr("#OLE#C:\\Prg\\A.DAT\r\n"));
}

// Refused environment and INI writes are logged, and the run goes on.
class ExecRefusedWrites : public Exec, public ::testing::WithParamInterface<std::string> {};

// On NT both environment keys in the registry refuse writes. On 9x, AUTOEXEC.BAT is read-only.
// DEMO.INI refuses writes on both. The run logs each failure and finishes.
TEST_P(ExecRefusedWrites, AreLoggedOnBothFamilies) {
    SKIP_ON_WINE("registry keys and files that refuse writes, and the 9x family");
    const bool nt = GetParam() == "NT";
    const std::string refusals =
        nt ? "[RegistryDeny]\nHKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Environment=1\n"
             "HKCU\\Environment=1\n"
           : "";
    // On 9x there are no registry refusals, and only the family key and the INI fault are set.
    setMachineIni(iniWith(nt ? "" : "Family=9x\n", refusals + "[Faults]\nC:\\Prg\\DEMO.INI=refuse-write\n"));
    if (!nt) {
        putFile("C:\\AUTOEXEC.BAT", "PATH C:\\DOS\r\n");
        ASSERT_TRUE(win::setFileAttributes("C:\\AUTOEXEC.BAT", win::ATTR_READONLY));
    }
    putInstall({{"",
                 {{"DEMO.ENV", "[Setup]\r\nIsEnvFile=1\r\n[Environment]\r\nFOO=bar\r\n"},
                  {"DEMO.IPA", "[Setup]\r\nIsIpaFile=1\r\n[Net]\r\nServer=alpha\r\n"}}}});
    const SetupResult r = install(kParameters);
    ASSERT_EQ(r.exitCode, 0) << r.err << r.transcript;
    EXPECT_THAT(log(), Contains("Fehlgeschlagene Umgebungsvariable: FOO"));
    EXPECT_THAT(log(), Contains("Fehlgeschlagener INI-Eintrag: C:\\Prg\\DEMO.INI [Net] Server"));
    // The run's closing line shows it ran to the end.
    EXPECT_EQ(log().back(), "Installation abgeschossen");
    if (!nt) {
        // The read-only AUTOEXEC.BAT keeps its content.
        EXPECT_EQ(content("C:\\AUTOEXEC.BAT"), "PATH C:\\DOS\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Families, ExecRefusedWrites, ::testing::Values("NT", "9x"));

// A scalable font resource left by an earlier run does not fail the font.
TEST_F(Exec, LeftOverFontResourceDoesNotFailTheFont) {
    // A .FOT resource from an earlier run, which the run removes when it installs the font.
    putFile("C:\\WINNT\\FONTS\\SCHRIFT.FOT", "von frueher");
    // Wine loads the font: a real one there.
    const std::string font = OnWine() ? testsupport::readHostFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")
                                      : std::string("\x00\x01\x00\x00glyphs", 10);
    putInstall({{"", {{"SCHRIFT.TTF", font}}}});
    const SetupResult r = install();
    ASSERT_EQ(r.exitCode, 0) << r.err << r.transcript;
    EXPECT_THAT(log(), Contains("Font-Installation: C:\\Prg\\SCHRIFT.TTF"));
    // The font is registered under its base name and points to the copy in the Fonts folder.
    EXPECT_EQ(
        registryString(win::RegRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts", "SCHRIFT"),
        "C:\\WINNT\\FONTS\\SCHRIFT.TTF");
    EXPECT_FALSE(exists("C:\\WINNT\\FONTS\\SCHRIFT.FOT"));
}

// A file replaced whole keeps what Windows keeps of the old one: its hidden
// and system state, and a link stays a link, the file it names replaced.
const char* const kIpaMember = "[Setup]\r\nIsIpaFile=1\r\n[Net]\r\nServer=alpha\r\n";

// The INI file is rewritten whole. The result keeps the old key as well as the merged one, and the
// hidden and system bits survive the replacement.
TEST_F(Exec, MergedIniFileKeepsItsHiddenAndSystemState) {
    SKIP_ON_WINE("hidden and system bits kept by the machine");
    putFile("C:\\Prg\\DEMO.INI", "[Other]\r\nPort=7\r\n");
    ASSERT_TRUE(win::setFileAttributes("C:\\Prg\\DEMO.INI", win::ATTR_HIDDEN | win::ATTR_SYSTEM));
    putInstall({{"", {{"DEMO.IPA", kIpaMember}}}});
    const SetupResult r = install(kParameters);
    ASSERT_EQ(r.exitCode, 0) << r.err << r.transcript;
    EXPECT_THAT(content("C:\\Prg\\DEMO.INI"), HasSubstr("Server=alpha"));
    EXPECT_THAT(content("C:\\Prg\\DEMO.INI"), HasSubstr("Port=7"));
    EXPECT_EQ(attributes("C:\\Prg\\DEMO.INI") & (win::ATTR_HIDDEN | win::ATTR_SYSTEM),
              win::ATTR_HIDDEN | win::ATTR_SYSTEM);
}

// The parameter chooses where the link points: true for a file on drive C:, false for a file
// outside every drive folder.
class ExecLinkedIni : public Exec, public ::testing::WithParamInterface<bool> {};

// DEMO.INI is a host symlink. After the run it is still a link, the file it names holds the merged
// key, and no fresh copy is left beside it.
TEST_P(ExecLinkedIni, IsWrittenThroughItsLink) {
    SKIP_ON_WINE("a link made on the host");
    const bool onDrive = GetParam();
    // The "elsewhere" folder is inside the machine folder but outside all drives, so the run can
    // reach it only through the link.
    const std::string linked = onDrive ? host("C:\\Andere\\ECHT.INI") : machineDir + "/elsewhere/ECHT.INI";
    testsupport::writeHostFile(linked, "[Other]\r\nPort=7\r\n");
    makeDir("C:\\Prg");
    const std::filesystem::path link = host("C:\\Prg") + "/DEMO.INI";
    // The link is made on the host, where the machine sees DEMO.INI.
    std::filesystem::create_symlink(linked, link);
    putInstall({{"", {{"DEMO.IPA", kIpaMember}}}});
    const SetupResult r = install(kParameters);
    ASSERT_EQ(r.exitCode, 0) << r.err << r.transcript;
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_THAT(testsupport::readHostFile(linked), HasSubstr("Server=alpha"));
    EXPECT_FALSE(exists("C:\\Prg\\DEMO.$$$"));
}

// The instance names follow the parameter, OnTheDrive or OutsideTheDrives.
INSTANTIATE_TEST_SUITE_P(Files, ExecLinkedIni, ::testing::Values(true, false),
                         [](const auto& test) { return test.param ? "OnTheDrive" : "OutsideTheDrives"; });

// What strace shows of a run: the files it renamed over existing ones, each
// with whether its new content and the directory were flushed around it.
struct Replacement {
    // The file that was renamed, and the existing path it replaced.
    std::string from, to;
    // True when the source was flushed after it was last opened for writing and before the rename.
    bool contentFlushed = false;
    // True when the target's directory was flushed after the rename.
    bool directoryFlushedAfter = false;
};

// A quoted text of a strace line, its escapes undone.
std::string StraceText(const std::string& line, std::size_t& at) {
    std::string text;
    at = line.find('"', at) + 1;
    for (; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] != '\\') {
            text += line[at];
        } else if (std::isdigit(static_cast<unsigned char>(line[at + 1]))) {
            // at ends on the last of the three digits, and the loop's ++at steps past it.
            text += static_cast<char>(std::stoi(line.substr(at + 1, 3), nullptr, 8));
            at += 3;
        } else {
            // ++at skips the backslash, and the character after it is taken.
            text += line[++at] == 'n' ? '\n' : line[at];
        }
    }
    ++at;
    return text;
}

// The path strace -y gives a descriptor ("fsync(3</a/b>)": /a/b).
std::string DescriptorPath(const std::string& line) {
    const std::size_t open = line.find('<'), close = line.rfind('>');
    return open == std::string::npos || close <= open ? "" : line.substr(open + 1, close - open - 1);
}

std::string ParentOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

// The renames onto files that existed (before the run, or made in it), from
// a trace of openat, rename*, unlink*, fsync and fdatasync with -f -y.
std::vector<Replacement> ReplacementsIn(const std::string& trace, std::set<std::string> existing) {
    std::vector<Replacement> replacements;
    // A path is added by an fsync or fdatasync on it and removed by the next write-open. A rename
    // checks its source against this set.
    std::set<std::string> flushed;  // files whose content reached the disk since last opened for writing
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) {
        // Failed calls change nothing, and the resumed halves of interrupted calls are skipped;
        // for those calls the path is read from the unfinished half, which strace prints first.
        if (line.find("= -1") != std::string::npos || line.find("resumed>") != std::string::npos) continue;
        std::size_t at = 0;
        // A write-open makes the content unflushed again, and O_CREAT makes the path existing, so
        // that a later rename onto it counts.
        if (line.find("openat(") != std::string::npos && line.find("O_WRONLY") != std::string::npos) {
            const std::string path = StraceText(line, at);
            flushed.erase(path);
            if (line.find("O_CREAT") != std::string::npos) existing.insert(path);
        } else if (line.find("rename") != std::string::npos) {
            // The first two quoted texts are the old and the new name. Only a rename onto an
            // existing path is a replacement. Afterwards the new name exists and the old one does
            // not.
            const std::string from = StraceText(line, at), to = StraceText(line, at);
            if (existing.count(to)) replacements.push_back({from, to, flushed.count(from) > 0});
            existing.erase(from);
            existing.insert(to);
        } else if (line.find("unlink") != std::string::npos) {
            // A removed path no longer exists, so a rename onto it later would not count.
            existing.erase(StraceText(line, at));
        } else if (line.find("fdatasync(") != std::string::npos || line.find("fsync(") != std::string::npos) {
            const std::string path = DescriptorPath(line);
            // The descriptor may be a file or a directory. A directory flush marks every
            // replacement made so far inside it. For example, a rename onto .../Prg/A.DAT followed
            // by fsync(4<.../Prg>) sets directoryFlushedAfter.
            flushed.insert(path);
            for (Replacement& done : replacements)
                if (ParentOf(done.to) == path) done.directoryFlushedAfter = true;
        }
    }
    return replacements;
}

// A first run installs the files. A second run over it is traced, and every rename it makes onto a
// file that already existed must have its content flushed before the rename and its directory
// flushed after it.
TEST_F(Exec, EveryFileReplacedOverAnEarlierInstallationIsFlushedFirst) {
    // The trace follows the emulated machine's host processes, which is not possible under Wine.
    SKIP_ON_WINE("strace on the host back end");
    const char* const strace = "/usr/bin/strace";
    if (!std::filesystem::exists(strace)) GTEST_SKIP() << "strace is not installed";
    // An existing list, so the run has a file it must rewrite whole.
    putFile("C:\\WINNT\\INSTALL.OLE", "C:\\Frueher\\A.DLL\r\n");
    putInstall({{"", {{"APP.EXE", "programm", "200000"}, {"DEMO.IPA", kIpaMember}, {"A.DAT", "daten", "000000"}}}});
    ASSERT_EQ(install(kParameters).exitCode, 0);
    // The second medium has newer dates for the two date-rule members and a changed IPA, so every
    // one of these files is replaced.
    putInstall({{"",
                 {{"APP.EXE", "programm 2", "200000", kNew},
                  {"DEMO.IPA", "[Setup]\r\nIsIpaFile=1\r\n[Net]\r\nPort=8\r\n"},
                  {"A.DAT", "daten 2", "000000", kNew}}}});
    // The host paths of every file after the first run. The trace's renames onto these count as
    // replacements.
    std::set<std::string> before;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(machineDir))
        if (entry.is_regular_file()) before.insert(entry.path().string());
    const std::string trace = machineDir + "/strace.txt";
    // The leak checker cannot run under a tracer.
    const char* const asan = std::getenv("ASAN_OPTIONS");
    // env sets the leak checker's options, then strace follows child processes (-f), names
    // descriptors by path (-y), keeps strings up to 4096 bytes so no path is cut, and traces only
    // the calls that ReplacementsIn reads.
    runUnder = {"/usr/bin/env",
                "ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":detect_leaks=0",
                strace,
                "-f",
                "-y",
                "-s",
                "4096",
                "-o",
                trace,
                "-e",
                "trace=openat,rename,renameat,renameat2,unlink,unlinkat,fsync,fdatasync"};
    const SetupResult r = install(kParameters);
    ASSERT_EQ(r.exitCode, 0) << r.err << r.transcript;
    // Confirms that the traced run replaced the file before the trace is checked.
    ASSERT_EQ(content("C:\\Prg\\A.DAT"), "daten 2");
    const std::vector<Replacement> replaced = ReplacementsIn(testsupport::readHostFile(trace), before);
    std::set<std::string> names;
    for (const Replacement& each : replaced) {
        names.insert(std::filesystem::path(each.to).filename().string());
        EXPECT_TRUE(each.contentFlushed) << each.from << " -> " << each.to;
        EXPECT_TRUE(each.directoryFlushedAfter) << each.to;
    }
    // Each of these names must have been replaced by a rename, not rewritten in place.
    for (const char* name : {"A.DAT", "DEMO.INI", "uninstall.dat", "registry.reg"})
        EXPECT_TRUE(names.count(name)) << name << " was not replaced whole";
}
// An installation over an earlier one, killed at each of its file changes
// in turn: every file is left absent, old or whole, the machine's records
// still parse, and a run afterwards completes with the whole result.  Case
// k takes the change points k + 1, k + 1 + kKillShares, ... until a run is
// not killed.
constexpr int kKillShares = 8;

// Repeats text until the size is reached, then cuts it to that size. For example,
// Repeated("neu\n", 10) gives "neu\nneu\nne".
std::string Repeated(const std::string& text, std::size_t size) {
    std::string out;
    while (out.size() < size) out += text;
    out.resize(size);
    return out;
}

// Each instance kills the second run at a share of its change points and checks what remains. Then
// it runs once more and expects the whole result.
class ExecKilled : public Exec, public ::testing::WithParamInterface<int> {
protected:
    using Files = std::map<std::string, std::optional<std::string>>;

    // ALT.DAT is in use: each run hands it to the next boot, and the
    // registration program is copied over the earlier run's copy.
    const std::string kInUse = "[InUse]\nC:\\Prg\\ALT.DAT=1\n";

    // Version 1 or 2 of the medium; version 2 adds a key to DEMO.INI and has
    // NEU.TXT, under the date rule, in addition.
    void putVersion(int version) {
        // The two versions differ in each replaced file's content, so files() can tell old from
        // whole.
        const std::string v = std::to_string(version);
        const std::string ini = "[Setup]\r\nIsIpaFile=1\r\n[Net]\r\nServer=alpha\r\n";
        // APP.EXE is large and sets flag 4. DATEN.DAT is backed up under backup flag 1. ALT.DAT is
        // in use with flag 6, so it goes through the boot move and the OLE list.
        std::vector<PakMember> members = {
            {"APP.EXE", Repeated("programm " + v + "\n", 150000), "100100"},
            {"DATEN.DAT", "daten " + v, "110000"},
            {"ALT.DAT", "alt " + v, "000001"},
            {"DEMO.IPA", version == 2 ? ini + "Port=2\r\n" : ini},
        };
        // NEU.TXT uses the date rule. After the rerun, its date must be kMember.
        if (version == 2) members.push_back({"NEU.TXT", Repeated("neu\n", 100000), "200000"});
        putInstall({{"", members}});
        // TREMLIN.EXE changes with the version, so its replacement shows in the comparison.
        putOnMedium("TREMLIN.EXE", "#machine-program\nVersion " + v + "\n");
    }

    // The in-use entry is set again on every run, together with any keys such as KillAtChange.
    SetupResult installWith(const std::string& machineKeys) {
        setMachineIni(iniWith(machineKeys, kInUse));
        return install(kParameters);
    }

    // The files a run replaces, and the lists that each run lengthens.
    std::vector<std::string> replaced() const {
        // Every file the second run replaces must afterwards be absent, old or whole.
        return {"C:\\Prg\\APP.EXE",
                "C:\\Prg\\DATEN.DAT",
                "C:\\Prg\\ALT.DAT",
                "C:\\Prg\\NEU.TXT",
                "C:\\Prg\\DEMO.INI",
                "C:\\WINNT\\TREMLIN.EXE",
                CommonPrograms() + "Demo-Gruppe\\APP.lnk"};
    }
    // These two files grow with each run, so after a kill and a rerun they are not compared with
    // the single second run.
    std::vector<std::string> lengthened() const { return {"C:\\WINNT\\INSTALL.OLE", kRecord}; }

    // Absent files map to nullopt, so "absent" compares as a state of its own.
    Files files(const std::vector<std::string>& paths) const {
        Files found;
        for (const std::string& path : paths) found[path] = exists(path) ? std::optional(content(path)) : std::nullopt;
        return found;
    }
    // The two lists share no path, so merge moves every entry.
    Files files() const {
        Files all = files(replaced());
        all.merge(files(lengthened()));
        return all;
    }

    // The machine folder as the first run left it, kept inside it.
    void keepFirstRun() const {
        // Copies everything but the medium and this folder, so the medium can be changed to
        // version 2 and still be kept by later restores.
        std::filesystem::create_directory(firstRun());
        for (const auto& entry : std::filesystem::directory_iterator(machineDir))
            if (entry.path().filename() != "medium" && entry.path() != firstRun())
                std::filesystem::copy(entry.path(), firstRun() / entry.path().filename(),
                                      std::filesystem::copy_options::recursive);
    }
    // Removes the state left by the last run, except the medium and the saved copy, and copies the
    // first run's state back. Every kill then starts from the same machine.
    void backToFirstRun() const {
        for (const auto& entry : std::filesystem::directory_iterator(machineDir))
            if (entry.path().filename() != "medium" && entry.path() != firstRun())
                std::filesystem::remove_all(entry.path());
        for (const auto& entry : std::filesystem::directory_iterator(firstRun()))
            std::filesystem::copy(entry.path(), machineDir / entry.path().filename(),
                                  std::filesystem::copy_options::recursive);
    }
    std::filesystem::path firstRun() const { return std::filesystem::path(machineDir) / "first-run"; }

    // Checks that what the machine keeps after a kill can still be read: the uninstall string, the
    // next-logon program, the attributes file and the closing line of the kept log.
    void expectRecordsParse() const {
        // Each run brings an uninstaller of its own.
        EXPECT_THAT(registryString(win::RegRoot::LocalMachine,
                                   "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo", "UninstallString"),
                    ::testing::Optional(::testing::StartsWith("C:\\WINNT\\Uninstal\\Demo\\unins")));
        EXPECT_THAT(registry(), HasSubstr("tremlin.exe NOTEST"));
        // Every line must end with a newline. Each line has two characters, either "--" or
        // starting with a hex digit, then a tab, then at least one more character.
        const std::string attributes = testsupport::readHostFile(machineDir + "/attributes.txt");
        EXPECT_TRUE(attributes.empty() || attributes.back() == '\n');
        for (const std::string_view line : Lines(attributes))
            EXPECT_TRUE(line.size() > 3 && line[2] == '\t' &&
                        (line.substr(0, 2) == "--" || std::isxdigit(static_cast<unsigned char>(line[0]))))
                << line;
        EXPECT_EQ(lastLogLine(kKeptLog), "Installation abgeschossen");
    }

    // Only complete lines are returned. The check above requires a trailing newline, so nothing
    // after the last newline is lost.
    static std::vector<std::string_view> Lines(std::string_view text) {
        std::vector<std::string_view> lines;
        for (std::size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1))
            lines.push_back(text.substr(0, end));
        return lines;
    }
};

// A clean first run and a clean second run give the old and the whole states. Each loop pass
// restores the first run, kills the second at change n, checks every file and record, and reruns.
// When n is past the last change, the run is not killed; it must then equal the whole state, and
// the loop ends.
TEST_P(ExecKilled, LeavesEveryFileOldOrWholeAndASecondRunCompletes) {
    SKIP_ON_WINE("the emulated machine's kill at a file change");
    makeDir(CommonPrograms());
    putInstalled("C:\\Prg\\ALT.DAT", "alt", kOld);
    putVersion(1);
    ASSERT_EQ(installWith("").exitCode, 0);
    const Files old = files();
    keepFirstRun();
    putVersion(2);
    ASSERT_EQ(installWith("").exitCode, 0);
    const Files whole = files();
    // Only version 2 has NEU.TXT, so this shows the second run was complete.
    ASSERT_TRUE(whole.at("C:\\Prg\\NEU.TXT") == Repeated("neu\n", 100000));
    ASSERT_THAT(whole.at("C:\\Prg\\DEMO.INI"), ::testing::Optional(HasSubstr("Port=2")));

    // With kKillShares 8 and parameter 2, the kills are at changes 3, 11, 19 and so on, and
    // together the instances cover every change from 1.
    for (int n = GetParam() + 1;; n += kKillShares) {
        SCOPED_TRACE("killed at change " + std::to_string(n));
        backToFirstRun();
        const SetupResult killed = installWith("KillAtChange=" + std::to_string(n) + "\n");
        // A killed run keeps the exit code -1. Any other code means n was past the last change.
        if (killed.exitCode != -1) {
            ASSERT_EQ(killed.exitCode, 0) << killed.err << killed.transcript;
            EXPECT_TRUE(files() == whole);
            break;
        }
        // Drops KillAtChange, so the probe run and the rerun finish.
        setMachineIni(iniWith("", kInUse));
        for (const auto& [path, now] : files())
            EXPECT_TRUE(now == std::nullopt || now == old.at(path) || now == whole.at(path)) << path;
        for (const auto& entry : std::filesystem::directory_iterator(host("C:\\Prg"))) {
            const std::string saved = "C:\\Prg\\" + entry.path().filename().string() + "\\DATEN.DAT";
            // Any backup of DATEN.DAT must hold the first run's data, never a partial or newer
            // copy.
            if (entry.path().filename().string().starts_with("INSTOLDF.") && exists(saved)) {
                EXPECT_EQ(content(saved), "daten 1");
            }
        }
        expectRecordsParse();

        // A kill between the creation and the removal of the start's probe
        // directory leaves it; the next start then stops at once, clearing it.
        if (exists("C:\\TEMP\\TESTDIR")) {
            // The start's check stops at once and removes the probe directory, so the rerun is not
            // stopped by it.
            EXPECT_EQ(runSetup("box OK Festplattenspeicher\n").exitCode, 1);
        }
        const SetupResult again = installWith("");
        ASSERT_EQ(again.exitCode, 0) << again.err << again.transcript;
        // Only the replaced files are compared, since the rerun lengthens the two lists once more.
        for (const auto& [path, now] : files(replaced())) EXPECT_TRUE(now == whole.at(path)) << path;
        // The date rule still leaves NEU.TXT with its member's date after a killed run and the
        // rerun.
        EXPECT_EQ(dosDateTimeOf("C:\\Prg\\NEU.TXT"), kMember);
        expectRecordsParse();
    }
}

// Eight instances, with parameters 0 to 7, one for each share of the change points.
INSTANTIATE_TEST_SUITE_P(Shares, ExecKilled, ::testing::Range(0, kKillShares));

}  // namespace
}  // namespace setuptest
