// Unit fExec: ".ENV" and ".IPA" members, and the executor's last steps.
#include "fExecMerge.h"

#include "FatalEnd.h"
#include "IniFiles.h"
#include "SysUtils.h"
#include "Tools.h"
#include "fExec.h"
#include "fInstall.h"
#include "fSetVar.h"

#include <algorithm>
#include <cstring>

namespace {

// Size of the text fields of a PendingIniEntry: CopyField keeps at most this many characters and
// adds the terminating zero.
constexpr std::size_t kPendingIniField = 260;

// The member being evaluated is expected in this work file; EvaluateEnvFile and EvaluateIpaFile
// both read it as an INI description.
std::string WorkFile() { return frmInstall->m_sTempDir + "INSTFILE.TMP"; }

// A description member's [Setup] marker must be exactly "1"; otherwise the
// member is reported and ignored.
bool HasMarker(const TIniFile& description, const std::string& key, const std::string& complaint) {
    // A missing key reads as the empty default, so it counts as no marker and the member is
    // rejected like any other value.
    if (description.ReadString("Setup", key, "") == "1") return true;
    frmInstall->Log(complaint);
    ShowMessage(complaint);
    return false;
}

// Used where the run goes on after a failed OLE step: beep, a modal exclamation box for the user,
// then a separate log line.
void Warn(const std::string& text, const std::string& logLine) {
    MessageBeep(0);
    Application->MessageBox(text, kFatalCaption, MB_OK | MB_ICONEXCLAMATION);
    frmInstall->Log(logLine);
}

// Only .EXE and .COM count as programs, compared after UpperCase; RegisterOleServersNow sends
// every other file down the DLL route.
bool IsOleProgram(const std::string& path) {
    const std::string extension = UpperCase(ExtractFileExt(path));
    return extension == ".EXE" || extension == ".COM";
}

// Every key of the section goes to a merge section named after the target with its extension
// changed to .INI, then "#" and the section. For example, target C:\P\APP.EXE and section Options
// give "C:\P\APP.INI#Options", which ReadBackMergeSection later splits at ".INI#". A later member
// writing the same key replaces the earlier default.
void MergeIpaSection(const TIniFile& description, const std::string& section, const std::string& target) {
    TIniFile merge(IniMergeFileName());
    const std::string mergeSection = ChangeFileExt(target, ".INI") + "#" + section;
    TStringList keys;
    description.ReadSection(section, &keys);
    for (int i = 0; i < keys.Count(); ++i) {
        const std::string value = description.ReadString(section, keys[i], "");
        frmInstall->Log("Gruppe: [" + section + "]   Name: " + keys[i] + "   Vorgabe: " + value);
        merge.WriteString(mergeSection, keys[i], value);
    }
}

// A program's result is not checked and always leaves an uninstall line; a DLL leaves one only
// when RegisterOleDll reports success.
void RegisterOleServersNow(const TStringList& paths) {
    for (int i = 0; i < paths.Count(); ++i) {
        const std::string path = paths[i];
        frmInstall->Log("Registriere OLE-Server: " + path);
        if (IsOleProgram(path)) {
            RegisterOleExe(path);
            AddUninstallLine("#OLE#" + path);
        } else if (RegisterOleDll(path)) {
            AddUninstallLine("#OLE#" + path);
        } else {
            frmInstall->Log("Die Datei enthaelt keinen OLE-Server");
        }
    }
}

// The boot-time registration program takes the list at the next logon.
void LeaveOleServersForReboot(const TStringList& paths) {
    const std::string listFile = frmInstall->m_sWindowsDir + "INSTALL.OLE";
    TStringList list;
    // A list that cannot be read holds the registrations of earlier runs:
    // it is kept as it is rather than replaced by this run's alone.
    const bool readable = LoadListIfReadable(list, listFile);
    if (!readable)
        Warn("INSTALL.OLE konnte nicht gelesen werden, OLE-Registrierung unvollständig !",
             "FEHLER, INSTALL.OLE konnte nicht gelesen werden");
    // Paths are still added and logged when the list was unreadable; only the uninstall lines then
    // record them, because the save below is skipped.
    for (int i = 0; i < paths.Count(); ++i) {
        frmInstall->Log("OLE-Server: " + paths[i] + " kann erst nach dem REBOOT installiert werden");
        list.Add(paths[i]);
        AddUninstallLine("#OLE#" + paths[i]);
    }
    if (readable && !SaveListReplacing(list, listFile))
        Warn("INSTALL.OLE konnte nicht geschrieben werden, OLE-Registrierung unvollständig !",
             "FEHLER, INSTALL.OLE konnte nicht geschrieben werden");

    // The run-once entry is attempted only after the program was copied, and both steps run even
    // when the list could not be written.
    const std::string program = NormalizePath(GetWindowsDir(), false) + "TREMLIN.EXE";
    if (!CopyFileReplacing(frmInstall->m_sSetupDir + "TREMLIN.EXE", program)) {
        Warn("TREMLIN.EXE konnte nicht in das WINDOWS-Verzeichnis kopiert werden, OLE-Registrierung unvollständig !",
             "FEHLER, TREMLIN.EXE nicht in WINDOWS-Verzeichnis kopiert");
    } else if (!AddRunOnce("tremlin.exe", "NOTEST")) {
        Warn("TREMLIN.EXE-Aufruf konnte nicht in REGISTRY geschrieben werden, OLE-Registrierung unvollständig !",
             "FEHLER, TREMLIN.EXE-Aufruf konnte nicht in REGISTRY geschrieben werden");
    }
}

// Each font is tried on its own; a failure is only logged and the next one follows.
void InstallFonts(const TStringList& paths) {
    for (int i = 0; i < paths.Count(); ++i) {
        if (InstallFont(paths[i]))
            frmInstall->Log("Font-Installation: " + paths[i]);
        else
            frmInstall->Log("Fehlgeschlagene Font-Installation: " + paths[i]);
    }
}

// A 300-character text keeps its first 260 characters followed by a zero; shorter text is copied
// whole.
void CopyField(char (&field)[kPendingIniField + 1], const std::string& text) {
    const std::size_t length = std::min(text.size(), kPendingIniField);
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

// One section of the merge file: the defaults of one INI file's section.
// A setting that already has a value there is never offered.
void ReadBackMergeSection(const TIniFile& merge, const std::string& mergeSection, TStringList& pending) {
    // Splits the name built by MergeIpaSection. For "C:\P\APP.INI#Options" the marker is at index
    // 8, the path is the first 12 characters "C:\P\APP.INI", and the section starts at index 13. A
    // name without ".INI#" is skipped.
    const std::size_t marker = mergeSection.find(".INI#");
    if (marker == std::string::npos) return;
    const std::string iniPath = mergeSection.substr(0, marker + 4);
    const std::string section = mergeSection.substr(marker + 5, kPendingIniField);
    // A cut path would name another file.
    if (iniPath.size() > kPendingIniField) return;
    const TIniFile target(iniPath);
    TStringList keys;
    merge.ReadSection(mergeSection, &keys);
    for (int i = 0; i < keys.Count(); ++i) {
        // Only keys that are absent or empty in the target file become pending.
        if (!target.ReadString(section, keys[i], "").empty()) continue;
        // The entry carries the target file and section as the line's object; the line itself is
        // "key=default" for the parameter page.
        auto* entry = new PendingIniEntry;
        CopyField(entry->m_sIniFile, iniPath);
        CopyField(entry->m_sSection, section);
        pending.AddObject(keys[i] + "=" + merge.ReadString(mergeSection, keys[i], ""), entry);
    }
}

// A run that merged no IPA member has no merge file, so nothing is offered.
void ReadBackIniDefaults(TStringList& pending) {
    if (!FileExists(IniMergeFileName())) return;
    const TIniFile merge(IniMergeFileName());
    TStringList sections;
    merge.ReadSections(&sections);
    for (int i = 0; i < sections.Count(); ++i) ReadBackMergeSection(merge, sections[i], pending);
}

// Each "name=value" line is set separately; a failure is logged and the remaining lines are still
// set.
void WriteEnvironment(const TStringList& environment) {
    for (int i = 0; i < environment.Count(); ++i) {
        const std::string name = NameOfLine(environment[i]);
        if (!SetEnvVariable(name, ValueOfLine(environment[i])))
            frmInstall->Log("Fehlgeschlagene Umgebungsvariable: " + name);
    }
}

// A line the user emptied (or left without a key) is not written.
void WritePendingIni(const TStringList& pending) {
    for (int i = 0; i < pending.Count(); ++i) {
        const std::string key = NameOfLine(pending[i]);
        const std::string value = ValueOfLine(pending[i]);
        if (key.empty() || value.empty()) continue;
        // The target file and section come from the entry attached by ReadBackMergeSection; key
        // and value come from the line text as it stands after the page.
        const auto* entry = static_cast<const PendingIniEntry*>(pending.Objects(i));
        if (!WriteIniValue(entry->m_sSection, key, value, entry->m_sIniFile))
            frmInstall->Log("Fehlgeschlagener INI-Eintrag: " + std::string(entry->m_sIniFile) + " [" +
                            entry->m_sSection + "] " + key);
    }
}

// Both lists go to the page before it is shown modally; whatever they hold once it closes is then
// written.
void EditAndWriteParameters(TStringList& environment, TStringList& pending) {
    FillEnvironmentMemo(frmSetVar, &environment);
    FillIniEdits(frmSetVar, &pending);
    frmSetVar->ShowModal();
    WriteEnvironment(environment);
    WritePendingIni(pending);
}

// Runs after the merge file was read back and the parameters written.
void DeleteWorkFiles() {
    DeleteWorkFile(WorkFile());
    DeleteWorkFile(IniMergeFileName());
    // Only joined split volumes leave an INST.ALL of ours in the work
    // directory; otherwise it may be the medium's own.
    if (frmInstall->m_bSplitJoined) DeleteWorkFile(frmInstall->m_sTempDir + "INST.ALL");
}

}  // namespace

std::string IniMergeFileName() { return frmInstall->m_sTempDir + "INIFILE.ALL"; }

// A name already in pclEnvironment keeps its first value: if two members both set the same name,
// the earlier member wins.
void EvaluateEnvFile(const std::string& storedName, TStringList& pclEnvironment) {
    TIniFile description(WorkFile());
    description.UpdateFile();
    if (!HasMarker(description, "IsEnvFile", "Fehlerhafte ENVIRONMENT-Datei:" + storedName)) return;
    TStringList names;
    description.ReadSection("Environment", &names);
    // The log line appears only when the Environment section has names.
    if (names.Count() > 0) frmInstall->Log("Environment-Datei: " + storedName);
    for (int i = 0; i < names.Count(); ++i) {
        if (pclEnvironment.IndexOfName(names[i]) >= 0) continue;
        pclEnvironment.Add(names[i] + "=" + description.ReadString("Environment", names[i], ""));
    }
}

// Every section except SETUP, compared with SameText, is merged for this target.
void EvaluateIpaFile(const std::string& target, const std::string& storedName) {
    frmInstall->Log("Auswertung IPA-Datei:" + storedName);
    TIniFile description(WorkFile());
    description.UpdateFile();
    if (!HasMarker(description, "IsIpaFile", "Fehlerhafte IPA-Datei:" + storedName)) return;
    TStringList sections;
    description.ReadSections(&sections);
    // A merge file that refuses a write loses that default, not the run.
    try {
        for (int i = 0; i < sections.Count(); ++i)
            if (!SameText(sections[i], "SETUP")) MergeIpaSection(description, sections[i], target);
    } catch (const Exception& e) {
        frmInstall->Log(e.Message());
    }
}

// OLE servers are registered now, then handed to the reboot list only when there are any, then
// fonts are installed. After that the defaults are read back and the parameter page appears only
// when there is something to show. Work files are deleted last, and the result is always true.
bool FinishInstallation(TForm& page, const TStringList& pclOleNow, const TStringList& pclOleReboot,
                        const TStringList& pclFonts, TStringList& pclEnvironment) {
    RegisterOleServersNow(pclOleNow);
    if (pclOleReboot.Count() > 0) LeaveOleServersForReboot(pclOleReboot);
    InstallFonts(pclFonts);

    // Off the screen, while it stays the modal page under the parameter page.
    page.Height = 0;
    page.Width = 0;
    page.Top = -50;

    // Read back only after every IPA member of the run was merged.
    TStringList pclPendingIni(true);
    ReadBackIniDefaults(pclPendingIni);
    if (pclEnvironment.Count() > 0 || pclPendingIni.Count() > 0) EditAndWriteParameters(pclEnvironment, pclPendingIni);
    DeleteWorkFiles();
    return true;
}
