/*
 * Sets up and inspects the folder of an emulated machine for a test. freshMachine makes a unique
 * folder, writes its machine.ini, points SETUP_MACHINE at it and reloads the layer, in that order,
 * so the layer reads the new folder; MachineTest keeps that folder for each test and removes it
 * afterwards.
 */
#include "MachineFixture.h"

#include "Machine.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace testsupport {

std::string freshMachine(const std::string& machineIni, const std::string& under) {
    fs::create_directories(under);
    // mkdtemp replaces the six X's with a unique suffix, so tests running in parallel each get
    // their own folder.
    std::string templ = under + "/machine-XXXXXX";
    if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed");
    writeHostFile(templ + "/machine.ini", machineIni);
    // The variable must be set before reload(), because the reload is what makes the layer use
    // this folder.
    setenv("SETUP_MACHINE", templ.c_str(), 1);
    win::machine::reload();
    return templ;
}

void writeHostFile(const std::string& hostPath, const std::string& content) {
    fs::path p(hostPath);
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out << content;
}

// A file that cannot be opened reads as an empty string.
std::string readHostFile(const std::string& hostPath) {
    std::ifstream in(hostPath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void MachineTest::TearDown() {
    if (!HasFailure()) fs::remove_all(machineDir);  // kept for inspection otherwise
}

void MachineTest::setMachineIni(const std::string& text) {
    writeHostFile(machineDir + "/machine.ini", text);
    // Without the reload the layer would keep using the machine.ini it read before.
    win::machine::reload();
}

}  // namespace testsupport
