// The licence page and the confirmation page.
#include "pages_fixture.h"

#include <gtest/gtest.h>

namespace pagestest {
namespace {

class LicencePage : public PagesTest {
protected:
    void SetUp() override {
        PagesTest::SetUp();
        frmInstall->m_sSetupDir = "C:\\SETUP\\";
    }
    void writeLicence(const std::string& text) const {
        testsupport::writeHostFile(driveC() + "/SETUP/LICENCE.TXT", text);
    }
    // Copies the memo's lines in order; the assertions compare whole lines, so the CR LF line ends
    // of the file must not appear in them.
    static std::vector<std::string> memoLines() {
        std::vector<std::string> lines;
        for (int i = 0; i < frmLicence->memLicence->Lines->Count(); ++i)
            lines.push_back(frmLicence->memLicence->Lines->Strings(i));
        return lines;
    }
};

// The first cmdNext is ignored because Next starts disabled; after cmdJa it ends the page. The
// second show needs no cmdJa and leaves it disabled, while the memo shows the rewritten file, so
// the text is reloaded on every show but the agreement holds for the run.
TEST_F(LicencePage, NextNeedsJaOnceForTheWholeRun) {
    writeLicence("Lizenzbedingungen\r\nZeile 2\r\n");

    EXPECT_EQ(show(*frmLicence, "page frmLicence\nclick cmdNext\nclick cmdJa\nclick cmdNext\n"), prNext);
    EXPECT_TRUE(transcriptHas("ignored click cmdNext (disabled)"));
    EXPECT_EQ(memoLines(), (std::vector<std::string>{"Lizenzbedingungen", "Zeile 2"}));

    // Shown again (Back from the setup type page): Next at once, the text
    // read afresh.
    writeLicence("Neue Fassung\r\n");
    EXPECT_EQ(show(*frmLicence, "page frmLicence\nclick cmdNext\n"), prNext);
    EXPECT_FALSE(frmLicence->cmdJa->Enabled);
    EXPECT_EQ(memoLines(), (std::vector<std::string>{"Neue Fassung"}));
}

// The first show loads "Alt" and has text typed into the memo; the second, with an empty file,
// must clear those lines. Since cmdJa is never clicked in either show, cmdNext stays disabled and
// F4 ends both.
TEST_F(LicencePage, EmptyLicenceShowsAnEmptyMemoAndStillNeedsJa) {
    writeLicence("Alt\r\n");
    EXPECT_EQ(show(*frmLicence, "page frmLicence\ntext memLicence Getippt\nkey F4\n"), prCancel);

    writeLicence("");
    EXPECT_EQ(show(*frmLicence, "page frmLicence\nclick cmdNext\nkey F4\n"), prCancel);
    EXPECT_TRUE(memoLines().empty()) << "the memo's earlier lines are replaced";
    EXPECT_FALSE(frmLicence->cmdNext->Enabled);
}

// With the file absent the memo gets a single message line, and no transcript line starts with
// "box", so no message box appears; cmdJa and cmdNext still work as usual.
TEST_F(LicencePage, UnreadableLicenceSaysSoAndThePageGoesOn) {
    // No LICENCE.TXT in the setup directory any more.
    EXPECT_EQ(show(*frmLicence, "page frmLicence\nclick cmdJa\nclick cmdNext\n"), prNext);
    EXPECT_EQ(memoLines(), (std::vector<std::string>{"Der Lizenztext (LICENCE.TXT) konnte nicht gelesen werden."}));
    for (const std::string& line : transcript()) EXPECT_FALSE(line.starts_with("box")) << line;
}

using ConfirmPage = PagesTest;

struct ConfirmCase {
    const char* typeName;
    const char* programDir;
    const char* networkDir;
};

// The memo is rebuilt on each show: every value line follows a blank line, giving eight lines.
// Empty type name and data directory still produce their labelled lines, with nothing after the
// colon.
TEST_F(ConfirmPage, ShowsItsEightLinesOnEveryShow) {
    const ConfirmCase cases[] = {
        {"Standard", "C:\\Brimlund\\", "D:\\Daten\\"},
        {"", "C:\\Programme\\Demo\\", ""},  // no type name, the data step skipped
    };
    for (const ConfirmCase& c : cases) {
        frmInstall->m_sSelectedTypeName = c.typeName;
        frmInstall->m_sProgramDir = c.programDir;
        frmInstall->m_sNetworkDir = c.networkDir;

        EXPECT_EQ(show(*frmConfirm, "page frmConfirm\nclick cmdNext\n"), prNext);

        const std::vector<std::string> expected = {"", "",
                                                   "", std::string("Installationstyp   : ") + c.typeName,
                                                   "", std::string("Programmverzeichnis: ") + c.programDir,
                                                   "", std::string("Datenverzeichnis: ") + c.networkDir};
        std::vector<std::string> lines;
        for (int i = 0; i < frmConfirm->memConfirm->Lines->Count(); ++i)
            lines.push_back(frmConfirm->memConfirm->Lines->Strings(i));
        EXPECT_EQ(lines, expected);
    }
}

}  // namespace
}  // namespace pagestest
