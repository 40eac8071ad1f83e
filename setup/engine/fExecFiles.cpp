// The installation executor: the selected file groups, member by member.
#include "fExec.h"

#include "Dialogs.h"
#include "FatalEnd.h"
#include "SysUtils.h"
#include "Tools.h"
#include "Ulzw.h"
#include "Win.h"
#include "fExecMerge.h"
#include "fInstall.h"
#include "fTypeSel.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace {

// The caption of the in-use and abort message boxes.
const char* const kSetupCaption = "Brimlund Setup";

// Files of earlier versions that must not survive in a program directory.
const std::array<const char*, 34> PrgDirDeleteList = {
    "bl_mail.exe",
    "wex_show.exe",
    "Blt_reo.exe",
    "palvenor.exe",
    "mingwm10.dll",
    "QtCore4.dll",
    "QtGui4.dll",
    "QtSvg4.dll",
    "QtXml4.dll",
    "QtCored4.dll",
    "QtGuid4.dll",
    "QtSvgd4.dll",
    "QtXmld4.dll",
    "Qt-Plugins\\IconEngines\\qsvgicon4.dll",
    "Qt-Plugins\\IconEngines\\qsvgicond4.dll",
    "Qt-Plugins\\ImageFormats\\qgif4.dll",
    "Qt-Plugins\\ImageFormats\\qico4.dll",
    "Qt-Plugins\\ImageFormats\\qjpeg4.dll",
    "Qt-Plugins\\ImageFormats\\qmng4.dll",
    "Qt-Plugins\\ImageFormats\\qsvg4.dll",
    "Qt-Plugins\\ImageFormats\\qtga4.dll",
    "Qt-Plugins\\ImageFormats\\qtiff4.dll",
    "Qt-Plugins\\ImageFormats\\qgifd4.dll",
    "Qt-Plugins\\ImageFormats\\qicod4.dll",
    "Qt-Plugins\\ImageFormats\\qjpegd4.dll",
    "Qt-Plugins\\ImageFormats\\qmngd4.dll",
    "Qt-Plugins\\ImageFormats\\qsvgd4.dll",
    "Qt-Plugins\\ImageFormats\\qtgad4.dll",
    "Qt-Plugins\\ImageFormats\\qtiffd4.dll",
    "D3DCompiler_43.dll",
    "icudt49.dll",
    "icuin49.dll",
    "icuuc49.dll",
    "libgcc_s_sjlj-1.dll",
};

// The six flag characters after a member's file name; a missing character
// reads as a blank.
struct PakFileFlags {
    // Fields for the characters at offsets 12 to 17 of the entry: the overwrite rule, the backup
    // rule, three link flags and the OLE flag. The link and OLE flags act only when they hold '1'.
    char m_cOverwrite = ' ';
    char m_cBackup = ' ';
    char m_cAutostartLink = ' ';
    char m_cStartMenuLink = ' ';
    char m_cDesktopLink = ' ';
    char m_cOleServer = ' ';

    static PakFileFlags FromEntry(const std::string& entry) {
        // Offsets past the end read as a blank, so a 12-character entry (only the packed file
        // name) yields all blanks: no rules, no links and no OLE flag.
        const auto at = [&entry](std::size_t i) { return i < entry.size() ? entry[i] : ' '; };
        return {at(12), at(13), at(14), at(15), at(16), at(17)};
    }
    // A non-digit counts as any other number: no special rule.
    static int Digit(char c) { return c >= '0' && c <= '9' ? c - '0' : -1; }
    int OverwriteRule() const { return Digit(m_cOverwrite); }
    int BackupRule() const { return Digit(m_cBackup); }
};

// The overwrite digits that have a meaning. For an existing target, 0, 1 and 6 to 9 behave like a
// blank and overwrite; for a missing target only 5 matters.
enum OverwriteRule { owDateRule = 2, owAsk = 3, owNever = 4, owOnlyExisting = 5 };

// One member of a group on its way to the target.
struct Member {
    // The packed file in the setup directory, named by the entry's first twelve characters.
    std::string source;
    // Taken from the member's header. InstallMember rejects it as corrupt unless it is a plain
    // file name.
    std::string storedName;
    std::string target;
    std::string extension;  // upper-cased, with its dot
    PakFileFlags flags;
    // Supplies the stored name, the attributes set on the copied file and the date-time value that
    // the date rule compares.
    LzwMemberHeader header;
};

// One fixed work file: each member is expanded into it and then copied or scheduled from it, so
// members must be handled one at a time. ReplaceOnReboot copies it to its own name first, so the
// next member can reuse it.
std::string WorkFile() { return frmInstall->m_sTempDir + "INSTFILE.TMP"; }

// Exact, case-sensitive comparison; callers pass upper-cased extensions.
bool OneOf(const std::string& text, std::initializer_list<const char*> values) {
    for (const char* value : values)
        if (text == value) return true;
    return false;
}

// Whether the path's text begins with the directory's, compared without
// regard to case as paths are.
bool PathStartsWith(const std::string& path, const std::string& dir) {
    // A plain text prefix with no separator required: a directory C:\Win would also match
    // C:\Windows\x.
    return path.size() >= dir.size() && SameText(path.substr(0, dir.size()), dir);
}

// The name without whatever counts as its extension: from its last dot on,
// when that dot stands after the last backslash or colon.
std::string WithoutExtension(const std::string& name) {
    // Examples: dir\x.txt gives dir\x; C:\a.b\file stays whole because its dot stands before the
    // last backslash; .profile gives the empty string.
    const std::size_t dot = name.rfind('.');
    const std::size_t delimiter = name.find_last_of("\\:");
    if (dot == std::string::npos || (delimiter != std::string::npos && dot < delimiter)) return name;
    return name.substr(0, dot);
}

// The [IconText] name of a stored file, else the stored name, without its
// extension.  The name may hold a sub-folder; CreateShellLink refuses one
// that would leave the shortcut folder.
std::string ShortcutName(const std::string& storedName) {
    std::string name = storedName;
    const TStringList* iconTexts = frmInstall->m_pclIconTexts.get();
    // A line matches when its text before the first '=' equals the stored name, ignoring case; a
    // line without '=' is compared whole. The first match decides, and an empty value there keeps
    // the stored name.
    for (int i = 0; iconTexts && i < iconTexts->Count(); ++i) {
        const std::string line = iconTexts->Strings(i);
        if (!SameText(line.substr(0, line.find('=')), storedName)) continue;
        const std::string text = ValueOfLine(line);
        if (!text.empty()) name = text;
        break;
    }
    return WithoutExtension(name);
}

bool IsInUseCandidate(const Member& member) {
    // Only these extensions get the wait for exclusive access; all other files are copied
    // directly, with replacement at reboot as the fallback.
    if (!OneOf(member.extension, {".EXE", ".DLL", ".CGI", ".HTM", ".JS", ".CSS"})) return false;
    // Case-sensitive: only these two spellings are caught here. C:\WINDOWS\x.dll passes this test
    // and is then excluded by the windir prefix check, which ignores case.
    if (member.target.find("Windows") != std::string::npos || member.target.find("windows") != std::string::npos)
        return false;
    // An unset or empty windir excludes nothing further.
    const std::string windir = win::environmentVariable("windir");
    return windir.empty() || !PathStartsWith(member.target, windir);
}

std::string InUseText(const std::string& target) {
    return std::string("Die Installation wurde an dieser Stelle gestoppt.\n\n") +
           "Der Grund: Module können nicht ersetzt werden,\n" + "wenn sie noch im Zugriff sind. Das kann z.B. eine\n" +
           "DLL sein oder ein Dienst, der nicht deinstalliert ist.\n\n" + "Folgendes Modul ist betroffen:\n" + target +
           "\n\n" + "Sie können jetzt das betroffene Modul entfernen\n" + "und anschließend mit fortfahren.\n";
}

const char* const kAbortWarning =
    "Sie können die Installation jetzt abbrechen,\n"
    "müssen aber danach das Setup wiederholen, da\n"
    "die momentane Teilinstallation nicht lauffähig ist.\n";

// Waits, asking Retry/Cancel, until an in-use candidate's old file could be
// replaced; it stays in place until its replacement is secured.  Cancel
// twice ends the process.
void WaitUntilReplaceable(const std::string& target) {
    for (;;) {
        // Attributes are cleared on every pass so that a read-only file does not count as locked.
        // A target that has disappeared counts as replaceable.
        if (FileExists(target)) ClearProtectingAttributes(target);
        if (!FileExists(target) || win::canOpenExclusive(target)) return;
        const int flags = MB_RETRYCANCEL | MB_ICONEXCLAMATION;
        // Retry on either box tests again. Only Cancel on the in-use box followed by Cancel on the
        // warning ends the process, with exit code 1.
        if (Application->MessageBox(InUseText(target), kSetupCaption, flags) == IDRETRY) continue;
        if (Application->MessageBox(kAbortWarning, kSetupCaption, flags) == IDRETRY) continue;
        win::exitProcess(1);
    }
}

// The backup directory for the stored name: the newest one with a note,
// the next one when the name is already saved there.
std::string ChooseBackupDir(const std::string& groupDir, const std::string& prefix, const std::string& storedName) {
    // Candidates are groupDir + prefix + n. With notes in INSTOLDF.1 and INSTOLDF.2 but none in
    // INSTOLDF.3, n settles on 2, and INSTOLDF.3 is used if INSTOLDF.2 already holds the name.
    // With no note anywhere, n becomes 0, so INSTOLDF.0 comes first.
    const auto candidate = [&](int n) { return NormalizePath(groupDir + prefix + IntToStr(n), false); };
    int n = 1;
    while (FileExists(candidate(n) + "readme.txt")) ++n;
    --n;
    if (FileExists(candidate(n) + storedName)) ++n;
    return candidate(n);
}

void WriteBackupNote(const std::string& backupDir) {
    TStringList note;
    // ChooseBackupDir counts only directories that hold this note, so writing it marks the
    // directory as used.
    note.Add("Quandrel Sicherheitskopie vom: " + DateTimeToStr(Now()));
    // Whole or not there, as the next run only asks whether it is there.  A
    // failure needs no word: the copy that follows fails the same way and
    // ends the run.
    SaveListReplacing(note, backupDir + "readme.txt");
}

// Runs the file groups of one executor run.
class FileGroupRun {
public:
    // Holds references only: the page and the lists must outlive the run.
    FileGroupRun(TfrmExecInstall& page, ExecRunLists& lists) : m_page(page), m_lists(lists) {}

    void Run() {
        m_page.pbAll->SetPosition(0);
        // Max becomes the sum of the member counts of the selected groups, so pbAll steps once per
        // member it installs; with nothing selected it stays 0.
        m_page.pbAll->SetMax(0);
        TStringList& groups = *frmInstall->m_pclFileGroups;
        for (int g = 0; g < groups.Count(); ++g) {
            if (IsSelected(g))
                m_page.pbAll->SetMax(m_page.pbAll->Max() + MembersOf(g).Count());
            else
                frmInstall->Log("Dateigruppe wird nicht installiert");
        }
        // Written once per run, before any group; each run adds its own time line to the record.
        AddUninstallLine("#UninstallKey#" + frmInstall->m_sUninstallKey);
        AddUninstallLine("### Setup Zeitpunkt: " + DateTimeToStr(Now()));
        // Every group goes to InstallGroup, which logs and skips the unselected ones itself.
        for (int g = 0; g < groups.Count(); ++g) InstallGroup(g);
    }

private:
    // Objects(g) must hold a TStrings with the group's member entries, kept parallel to the group
    // names.
    static TStrings& MembersOf(int g) { return *static_cast<TStrings*>(frmInstall->m_pclFileGroups->Objects(g)); }

    // Whether a checked setup type includes the group.
    static bool IsSelected(int g) {
        const TCheckListBox& types = *frmTypSelect->clbTypSelect;
        for (int i = 0; i < types.Items->Count(); ++i) {
            if (!types.Checked(i)) continue;
            // The same index i is used for the check list and m_pclShownTypes, so the two must
            // list the types in the same order.
            const int t = static_cast<TIntObject*>(frmTypSelect->m_pclShownTypes->Objects(i))->Value;
            if (GroupBelongsToType(*frmInstall, g, t)) return true;
        }
        return false;
    }

    void InstallGroup(int g) {
        frmInstall->Log("Dateigruppe: " + frmInstall->m_pclFileGroups->Strings(g));
        if (!IsSelected(g)) {
            frmInstall->Log("Dateigruppe wird nicht installiert");
            return;
        }
        TStrings& members = MembersOf(g);
        GroupUnpackedSize(*frmInstall, members);
        frmInstall->Log("Dateigruppe wird installiert");
        const std::string fixed = ResolveDirPlaceholder(*frmInstall, frmInstall->m_pclGroupFixPaths->Strings(g));
        // The fixed and variable path lists are indexed by g like the group names, so all three
        // must stay parallel.
        const std::string groupDir = NormalizePath(fixed + frmInstall->m_pclGroupVarPaths->Strings(g), false);
        MakeDirectory(groupDir, true);
        frmInstall->Log("Zielverzeichnis: " + groupDir);
        // Runs before the members are installed, so a new file with one of the listed names is not
        // deleted afterwards.
        DeleteOldProgramFiles(groupDir);
        for (int i = 0; i < members.Count(); ++i) InstallMember(groupDir, members, i);
    }

    // Once per run, in the first program directory.
    void DeleteOldProgramFiles(const std::string& groupDir) {
        if (!m_deleteListPending || groupDir.find("\\prg\\") == std::string::npos) return;
        m_deleteListPending = false;
        // Entries with sub-folders are joined to the group directory as well. The results are
        // ignored, so files that are absent cause no error.
        for (const char* name : PrgDirDeleteList) DeleteFile(groupDir + name);
    }

    void InstallMember(const std::string& groupDir, TStrings& members, int i) {
        // Stepped first, so a member that returns early (.ENV, .IPA or rule 5) still advances the
        // bar.
        m_page.pbAll->StepIt();
        m_page.pbAll->Repaint();
        frmInstall->Log("Lösche Datei: " + WorkFile());
        // The previous member left its own attributes on the work file: a
        // read-only one would block this member's expansion.
        DeleteWorkFile(WorkFile());

        const std::string entry = members.Strings(i);
        Member member;
        member.header = static_cast<TMemberHeaderObject*>(members.Objects(i))->Value;
        member.source = frmInstall->m_sSetupDir + Copy(entry, 1, 12);
        member.storedName = member.header.m_sFileName;
        member.target = groupDir + member.storedName;
        member.extension = UpperCase(ExtractFileExt(member.target));
        member.flags = PakFileFlags::FromEntry(entry);

        frmInstall->Log("Entpacke Datei: " + member.source);
        // A stored name with a directory or drive would write outside the
        // group directory: such a member counts as corrupt.
        if (!LzwIsPlainFileName(member.storedName) || !LzwExpandFile(WorkFile(), member.source, UnpackProgress))
            FatalEnd("Fehler beim Entpacken der Datei <" + member.source + ">, Abbruch !", frmInstall->LogFile(),
                     {"Fehler beim Entpacken der Datei, Abbruch !"});
        frmInstall->Log("Neue Datei: " + member.target);

        // .ENV and .IPA members are evaluated instead of installed: they get no shortcut, no
        // uninstall line and no copy to the target.
        if (member.extension == ".ENV") {
            EvaluateEnvFile(member.storedName, *m_lists.pclEnvironment);
            return;
        }
        if (member.extension == ".IPA") {
            EvaluateIpaFile(member.target, member.storedName);
            return;
        }
        // Listed before the overwrite rule is applied, so a font whose copy the rule keeps is
        // still handed to the final steps.
        if (OneOf(member.extension, {".TTF", ".FON"})) m_lists.pclFonts->Add(member.target);
        CreateShortcuts(member);
        // Shortcuts and the shared-DLL count come before the copy, whatever the overwrite rule
        // then decides.
        IncSharedDllCount(member.target);
        if (FileExists(member.target))
            InstallOverExisting(groupDir, member);
        else
            InstallMissing(member);
    }

    void CreateShortcuts(const Member& member) {
        const std::string name = ShortcutName(member.storedName);
        const std::string tmpName = ChangeFileExt(member.storedName, ".tmp");
        if (member.flags.m_cAutostartLink == '1') {
            frmInstall->Log("AUTOSTART-Eintrag fuer " + member.target);
            if (!CreateShellLink(member.target, frmInstall->m_sStartupDir + tmpName, name, pclUninstallList.get()))
                frmInstall->Log("FEHLER! AUTOSTART-Eintrag konnte NICHT angelegt werden !");
        }
        if (member.flags.m_cStartMenuLink == '1') {
            frmInstall->Log("STARTMENUE-Gruppe " + frmInstall->m_sStartMenuText + " anlegen");
            // Runs for every member with the flag, not once per run, so the #MENUEDIR# line is
            // offered once per such member.
            CreateDir(frmInstall->m_sStartMenuDir);
            AddUninstallLine("#MENUEDIR#" + frmInstall->m_sStartMenuDir);
            frmInstall->Log("STARTMENUE-Eintrag fuer " + member.target);
            if (!CreateShellLink(member.target, frmInstall->m_sStartMenuDir + tmpName, name, pclUninstallList.get()))
                frmInstall->Log("FEHLER! STARTMENUE-Eintrag konnte NICHT angelegt werden !");
        }
        if (member.flags.m_cDesktopLink == '1') {
            frmInstall->Log("DESKTOP-ICON fuer " + member.target);
            if (!CreateShellLink(member.target, frmInstall->m_sDesktopDir + tmpName, name, pclUninstallList.get()))
                frmInstall->Log("FEHLER! DESKTOP-ICON konnte NICHT angelegt werden !");
        }
    }

    void InstallMissing(const Member& member) {
        // Rule 5 installs only over an existing file. Every other rule copies a missing one,
        // including 4, which only forbids overwriting.
        if (member.flags.OverwriteRule() == owOnlyExisting) return;
        frmInstall->Log("Datei wird kopiert, Zieldatei nicht vorhanden");
        // On this path a failed copy is fatal; there is no fallback to replacement at reboot.
        if (!CopyFileReplacing(WorkFile(), member.target))
            FatalEnd("Fehler beim Kopieren der Datei <" + member.target + ">, Abbruch !", frmInstall->LogFile(),
                     {"Fehler beim Kopieren der Datei, Abbruch !"});
        AddUninstallLine("#FILE#" + member.target);
        win::setFileAttributes(member.target, member.header.m_nAttributes);
        // A fresh copy goes to the list for registration now.
        AddIfOleServer(member, *m_lists.pclOleNow);
    }

    void InstallOverExisting(const std::string& groupDir, const Member& member) {
        // Backup comes first, so a fatal backup failure stops the run before the old file is
        // touched.
        Backup(groupDir, member);
        if (!OverwriteAllowed(member)) return;
        // Cleared before the in-use wait and the copy, so a protecting attribute does not make the
        // copy fail.
        ClearProtectingAttributes(member.target);
        if (IsInUseCandidate(member)) WaitUntilReplaceable(member.target);
        frmInstall->Log("Datei wird kopiert");
        if (CopyFileReplacing(WorkFile(), member.target)) {
            win::setFileAttributes(member.target, member.header.m_nAttributes);
            AddIfOleServer(member, *m_lists.pclOleNow);
        } else {
            // The work file goes to ReplaceOnReboot, which copies it to a free name beside the
            // target. The header's attributes are not applied on this path, and OLE registration
            // waits in pclOleReboot.
            frmInstall->Log("Kopiervorgang verweigert, Aufgabe wird Boot-Mechanismus übergeben");
            if (!ReplaceOnReboot(WorkFile(), member.target))
                FatalEnd("Datei <" + member.target + "> konnte nicht ersetzt werden, Abbruch !", frmInstall->LogFile(),
                         {sLastErrorText, "Boot-Mechanismus verweigert Dateiersetzung, Abbruch !"});
            AddIfOleServer(member, *m_lists.pclOleReboot);
        }
        // Recorded in both branches, including when the file is only replaced at the next boot.
        AddUninstallLine("#FILE#" + member.target);
    }

    // Saves the file about to be replaced, also when the overwrite rule
    // then keeps it.
    static void Backup(const std::string& groupDir, const Member& member) {
        const int rule = member.flags.BackupRule();
        // Only rule 1 (into INSTOLDF.n) and rule 2 (into INSTNEWF.n) back up; any other character
        // skips the backup.
        if (rule != 1 && rule != 2) return;
        const std::string backupDir =
            ChooseBackupDir(groupDir, rule == 1 ? "INSTOLDF." : "INSTNEWF.", member.storedName);
        MakeDirectory(backupDir, true);
        if (!FileExists(backupDir + "readme.txt")) WriteBackupNote(backupDir);
        frmInstall->Log("Die Datei <" + member.target + "> wird nach <" + backupDir + "> gesichert");
        if (!CopyFileReplacing(member.target, backupDir + member.storedName))
            FatalEnd("Datei <" + member.target + "> konnte nicht gesichert werden, Abbruch !", frmInstall->LogFile(),
                     {"Fehler beim Sichern der Datei, Abbruch !"});
        // The backup is recorded as a #FILE# line, like an installed file.
        AddUninstallLine("#FILE#" + backupDir + member.storedName);
    }

    static bool OverwriteAllowed(const Member& member) {
        // Rule 4 keeps the file, 3 asks, and 2 compares dates; every other value, including a
        // blank and 5, overwrites.
        switch (member.flags.OverwriteRule()) {
            case owNever:
                frmInstall->Log("Datei NICHT kopiert, Zieldatei darf nicht überschrieben werden");
                return false;
            case owAsk: return UserAllowsOverwrite(member.target);
            case owDateRule: return MemberIsNewer(member);
            default: return true;
        }
    }

    static bool UserAllowsOverwrite(const std::string& target) {
        const std::string text =
            "Die Datei <" + target + "> existiert schon !\n\nSoll die vorhandene Datei überschrieben werden ?";
        // Only IDYES overwrites; any other answer keeps the existing file.
        if (Application->MessageBox(text, "Vorhandene Datei überschreiben ?", MB_YESNO | MB_ICONQUESTION) != IDYES) {
            frmInstall->Log("Datei NICHT kopiert, der Anwender hat das Überschreiben der vorhandenen Datei abgelehnt");
            return false;
        }
        frmInstall->Log("Datei wird kopiert, der Anwender hat das Überschreiben der vorhandenen Datei erlaubt");
        return true;
    }

    static bool MemberIsNewer(const Member& member) {
        LzwMemberHeader installed;
        // A target whose header cannot be read ends the run through FatalEnd with the logBox
        // steps; it is not treated as older.
        if (!LzwHeaderFromFile(member.target, installed)) {
            const std::string text =
                "Abbruch, Attribute der Zieldatei <" + member.target + "> konnten nicht ermittelt werden !";
            FatalEnd(text, frmInstall->LogFile(), {text}, FatalSteps::logBox);
        }
        // Unsigned: from 2044 on the year sets the high bit.
        if (member.header.m_nDateTime > installed.m_nDateTime) return true;
        frmInstall->Log("Datei wird NICHT kopiert, Datum und Uhrzeit der Zieldatei <" + member.target +
                        "> sind neuer oder gleich der Installationsdatei !");
        return false;
    }

    static void AddIfOleServer(const Member& member, TStringList& list) {
        // Either the extension or flag '1' makes the member an OLE server, so an .EXE with the
        // flag is registered too.
        if (OneOf(member.extension, {".DLL", ".OCX", ".VBX"}) || member.flags.m_cOleServer == '1')
            list.Add(member.target);
    }

    TfrmExecInstall& m_page;
    ExecRunLists& m_lists;
    // True until the first program directory is met; see DeleteOldProgramFiles.
    bool m_deleteListPending = true;
};

}  // namespace

bool TfrmExecInstall::ExecuteInstallation() {
    // The lists live for one call: FileGroupRun fills them and FinishInstallation consumes them,
    // so nothing carries over from one run to the next.
    ExecRunLists lists;
    FileGroupRun(*this, lists).Run();
    return FinishInstallation(*this, *lists.pclOleNow, *lists.pclOleReboot, *lists.pclFonts, *lists.pclEnvironment);
}
