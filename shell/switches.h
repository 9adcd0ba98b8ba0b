// Command-line switches: -h/-H hidden, -i install, -u/-U uninstall.
#pragma once

struct Switches {
  int hidden;
  int install;
  int uninstall;
};

// Scans the argument text: only the first letter after each "-" counts, wherever the "-"
// stands (inside a word or a quoted path too). Sets flags, never clears them.
void ScanSwitches(const char* text, Switches& out);

// Sets the process-wide hiddenMode, installSwitch and uninstallSwitch.
void ParseSwitches(const char* text);

// 1 for a hidden run with neither -i nor -u: it has no procedure to do and no window that a
// person could close, so it ends at once instead of waiting for ever.
int HasNothingToDo(const Switches& switches);
