// The Windows operations the programs need, as a small interface of our own:
// one header per concern, all of them included here.
//
// Every operation takes and returns Windows-1252 strings and plain values and
// reports failures the way the programs expect them: a false/empty/0 result
// and an error code readable with lastError().  Paths are Windows paths
// ("C:\DIR\FILE", "C:FILE", "\FILE", "FILE").
//
// The headers describe what Windows does.  What the host back end's emulated
// machine adds (host paths, its clock, its faults, its journal) is described
// in Machine.h.
#pragma once

#include "Files.h"
#include "Directories.h"
#include "Drives.h"
#include "Search.h"
#include "RegistryKeys.h"
#include "Profiles.h"
#include "Services.h"
#include "Processes.h"
#include "Libraries.h"
#include "ShellLinks.h"
#include "Fonts.h"
#include "BootMoves.h"
#include "Security.h"
#include "System.h"
#include "Memory.h"
#include "Network.h"
#include "Time.h"
#include "Console.h"
#include "Errors.h"
