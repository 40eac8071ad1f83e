// Linked into the console tools only: the program kind is known when the
// program is linked, so the tool itself needs no call for it.
#include "../Host.h"

namespace {

[[maybe_unused]] const bool g_started = (win::host::startAsConsoleTool(), true);

}  // namespace
