// The running program's own file. The installer runs from a folder that its user can write
// (Downloads), and it copies itself into the program folder as the uninstaller that
// administrators later start elevated: so the file is opened at the start and held, readable by
// others but neither writable, renamable nor deletable, and the copy is made from what is held,
// never from whatever stands under its name by then.
#pragma once

#include "system/syscalls.h"

#ifdef _WIN32
// Opens and holds the running program's file (GetModuleFileNameW) for the rest of the run; 1
// when held. Called first thing at start.
int HoldOwnProgramFile();
// Lets the file go: a removal makes no copy, and a copy running from the program folder must be
// free to move itself aside to a ".del" name when it cannot delete itself.
void ReleaseOwnProgramFile();
// Writes the held file's bytes as the file `to` (replacing one there); a short copy is deleted
// again. Without a held file (a test that runs the procedures in its own process), a copy of
// `setupPath`, or of the running program where that is empty. The fault point is that of
// copying a file.
SysResult CopyHeldProgram(const char* to, const char* setupPath);
// 1 when the file at `path` holds the same bytes as the held file (also when it is that file);
// without a held file, as SameFileContents with `setupPath`.
int SameAsHeldProgram(const char* path, const char* setupPath);
#endif
