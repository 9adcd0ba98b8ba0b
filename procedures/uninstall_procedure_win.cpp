#include <windows.h>

#include "drivers/asio.h"
#include "drivers/subsetup.h"
#include "drivers/usbgpi.h"
#include "ground/context.h"
#include "ground/paths.h"
#include "ground/results.h"
#include "ground/run_log.h"
#include "install/payload.h"
#include "install/registry.h"
#include "install/shortcuts.h"
#include "procedures/texts.h"
#include "procedures/uninstall_procedure.h"
#include "system/folders.h"
#include "system/key_queue.h"
#include "system/own_file.h"
#include "system/places.h"
#include "uninstall/removal.h"

namespace {

// Deletes the edition's shortcuts from "<programs>\QX Audio\Mixarro" and then that folder.
// The group's levels are the user's to change: a group that is a link is removed itself at
// most, and nothing behind a link is touched.
void RemoveShortcuts(const InstallerContext& context, const char* programsFolder) {
  char folder[PATH_CAPACITY];
  if (!JoinPath(folder, sizeof folder, programsFolder, START_MENU_SUBFOLDER)) return;
  HeldChain chain;
  const int held = HoldFolderChain(programsFolder, START_MENU_SUBFOLDER, 0, &chain);
  const int groupLevel = 2;  // the base, "QX Audio", "Mixarro"
  if (held == CHAIN_LINK && chain.stopLevel == groupLevel) {
    RemoveOwnFolderTree(folder);
  } else if (held == CHAIN_LINK) {
    char where[PATH_CAPACITY];
    DescribeWidePath(chain.path, where, sizeof where);
    LogAction("left as it is, the Start-menu folder lies behind a link at", where, 0,
              ERROR_CANT_ACCESS_FILE);
  } else if (held == CHAIN_HELD) {
    const EditionConfig& edition = ThisEdition();
    for (int i = 0; i < edition.removalTitleCount; ++i) {
      const RemovalTitle& t = edition.removalTitles[i];
      if (t.onlyOnWindows64 && context.isWindows64 != 1) continue;
      int deleted = DeleteShortcut(folder, t.title);
      LogFormatted(FormatShortcutLine, "delete shortcut", folder, t.title, deleted,
                   deleted ? 0 : GetLastError());
      if (deleted) TallyRemoved(TALLY_SHORTCUT);
    }
    // The group itself is opened again, and checked again, to be removed; the levels above it
    // stay held.
    ClosePlace(chain.levels[--chain.count]);
    RemoveOwnFolderTree(folder);
  }
  ReleaseChain(&chain);
}

// Deletes the mixer's autostart shortcut from the user's Startup folder, unless that folder is
// a link.
void RemoveAutostartShortcut() {
  const char* startup = GetStartupFolder();
  // Without a Startup folder the autostart shortcut has no place to be.
  if (startup[0] == '\0') return;
  HeldChain chain;
  const int held = HoldFolderChain(startup, "", 0, &chain);
  if (held == CHAIN_HELD) {
    // Made by the mixer itself when its user asks for it, so mostly not there (error 2).
    int deleted = DeleteShortcut(startup, AUTOSTART_TITLE);
    LogFormatted(FormatShortcutLine, "delete shortcut", startup, AUTOSTART_TITLE, deleted,
                 deleted ? 0 : GetLastError());
  } else if (held == CHAIN_LINK) {
    LogAction("left as it is, the Startup folder is a link:", startup, 0, ERROR_CANT_ACCESS_FILE);
  }
  ReleaseChain(&chain);
}

int UninstallSteps(InstallerContext& context) {
  const EditionConfig& edition = ThisEdition();
  CopyText(context.errorCaption, sizeof context.errorCaption, UNINSTALL_ERROR_CAPTION);

  if (LoadCatalogue(context) != 0) {
    CopyText(context.errorText, sizeof context.errorText, edition.uninstallPackageText);
    AppendText(context.errorText, sizeof context.errorText, VENDOR_ADDRESS);
    AppendText(context.errorText, sizeof context.errorText, ".");
    LogFormatted(FormatFailureLine, "load the payload catalogue",
                 "the payload is missing or holds no files");
    PostNotice(context, NOTICE_ERROR);
    return RESULT_REFUSED;
  }
  ComputeTargetFolder(context, PROGRAM_SUBFOLDER);
  LogFormatted(FormatContextLine, context.targetFolder);

  // The drivers go first: while a package is still installed nothing else is touched.
  for (int i = 0; i < edition.driverPackageCount; ++i) {
    int result = UninstallDriverPackage(context, edition.driverPackages[i].stem);
    if (result != 0) {
      LogFormatted(FormatFailureLine, edition.driverPackages[i].stem,
                   result == RESULT_SUBSETUP_FAILED ? "the sub-setup failed to remove its driver"
                                                    : "the sub-setup cannot be started");
      return result;
    }
  }

  SetAsioRegistration(context, 0);
  if (edition.usbGpiFiles) SetUsbGpiDriverInfo(context, 0);
  if (edition.lockedFileHandling) DeleteLeftoverFiles(context.targetFolder);
  DeleteInstalledFiles(context);

  char programs[PATH_CAPACITY];
  if (ReadUserProgramsFolder(programs, sizeof programs)) RemoveShortcuts(context, programs);
  const char* common = GetCommonProgramsFolder();
  if (common[0] != '\0') RemoveShortcuts(context, common);

  RemoveAutostartShortcut();
  for (const char* value : REMOVAL_USER_VALUES) {
    int ok = SetUserDword(PRODUCT_USER_KEY, value, 0);
    LogFormatted(FormatRegistryLine, "set value", "HKCU", PRODUCT_USER_KEY, value, ok,
                 ok ? 0 : GetLastError());
  }

  const int entryValues = CountMachineValues(UNINSTALL_KEY);
  int removed = RemoveRegistryTree(HKEY_LOCAL_MACHINE, UNINSTALL_KEY);
  LogFormatted(FormatRegistryLine, "remove key", "HKLM", UNINSTALL_KEY, nullptr, removed,
               removed ? 0 : GetLastError());
  for (int i = 0; removed && i < entryValues; ++i) TallyRemoved(TALLY_ENTRY_VALUE);

  ComputeTargetFolder(context, PROGRAM_SUBFOLDER);
  RemoveFolderTree(context.targetFolder);
  // What is still in use goes at the restart that the final box asks for.
  ScheduleTreeDeletionAtRestart(context.targetFolder);
  context.targetFolder[0] = '\0';

  // The removal's work is done: the session may end (the restart that the box asks for)
  // while the box waits.
  context.procedureRunning = 0;
  if (!hiddenMode) {
    DropTypedAheadKeys();
    MessageBoxA(context.hwnd, edition.uninstallRebootText, REBOOT_CAPTION,
                MB_SYSTEMMODAL | MB_ICONWARNING);
  }
  return 0;
}

}  // namespace

int UninstallProduct(InstallerContext& context) {
  ReleaseOwnProgramFile();
  int result = UninstallSteps(context);
  LogProcedureResult("removal", result);
  return result;
}

int EntryIsThisEdition() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, 0, KEY_READ, &key) != ERROR_SUCCESS &&
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, 0, KEY_READ | KEY_WOW64_32KEY, &key) !=
          ERROR_SUCCESS)
    return 0;
  char value[64];
  ZeroBytes(value, sizeof value);
  DWORD type = 0;
  DWORD size = sizeof value - 1;
  const LONG read = RegQueryValueExA(key, "DisplayVersion", nullptr, &type,
                                     reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(key);
  return read == ERROR_SUCCESS && type == REG_SZ &&
         EqualIgnoringAsciiCase(value, ThisEdition().versionText);
}

int ProductLeftBehind(InstallerContext& context) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, 0, KEY_READ, &key) == ERROR_SUCCESS ||
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, 0, KEY_READ | KEY_WOW64_32KEY, &key) ==
          ERROR_SUCCESS) {
    RegCloseKey(key);
    return 1;
  }
  ComputeTargetFolder(context, PROGRAM_SUBFOLDER);
  const EditionConfig& edition = ThisEdition();
  for (int i = 0; i < edition.payloadEntryCount; ++i) {
    char path[PATH_CAPACITY];
    if (JoinPath(path, sizeof path, context.targetFolder, edition.payloadNames[i]) &&
        FileExists(path))
      return 1;
  }
  return 0;
}
