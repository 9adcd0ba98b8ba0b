/*
 * Holds the running program's own file open so that later copies and comparisons use the bytes
 * held, not whatever stands under its name by then. HoldOwnProgramFile sets the file-scope handle.
 * CopyHeldProgram and SameAsHeldProgram read that handle at explicit offsets through ReadAt, and
 * ReleaseOwnProgramFile closes it. Without a held handle, both fall back to path-based copying and
 * comparing.
 */
#include <windows.h>

#include "ground/capacities.h"
#include "ground/paths.h"
#include "ground/run_log.h"
#include "system/ansi_paths.h"
#include "system/faults.h"
#include "system/own_file.h"

namespace {

// The held file; INVALID_HANDLE_VALUE until held, or when it could not be.
HANDLE ownFile = INVALID_HANDLE_VALUE;

// Reads up to `capacity` bytes from `offset` of the file; the count, or -1 on a read error.
long ReadAt(HANDLE file, unsigned long long offset, uint8_t* buffer, DWORD capacity) {
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  // Seeking before every read makes each offset absolute, so both handles in SameAsHeldProgram
  // stay in step whatever position an earlier call left.
  if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) return -1;
  return ReadUpTo(file, buffer, capacity);
}

}  // namespace

int HoldOwnProgramFile() {
  // A repeated call keeps the handle already held instead of opening a second one.
  if (ownFile != INVALID_HANDLE_VALUE) return 1;
  wchar_t own[PATH_CAPACITY];
  const DWORD n = GetModuleFileNameW(nullptr, own, PATH_CAPACITY);
  // A return equal to the capacity means the path was cut short, so nothing is opened under a
  // truncated name.
  if (n == 0 || n >= PATH_CAPACITY) return 0;
  // Read sharing only: no one may write, rename or delete it while it is held.
  ownFile = CreateFileW(own, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
  return ownFile != INVALID_HANDLE_VALUE;
}

void ReleaseOwnProgramFile() {
  if (ownFile != INVALID_HANDLE_VALUE) CloseHandle(ownFile);
  ownFile = INVALID_HANDLE_VALUE;
}

SysResult CopyHeldProgram(const char* to, const char* setupPath) {
  if (ownFile == INVALID_HANDLE_VALUE)
    return setupPath && setupPath[0] ? CopyOneFile(setupPath, to, 0) : CopyOwnProgram(to, 0);
  // The fault is asked before the target is created, so an injected failure leaves `to` as it was.
  if (InjectedFault fault = FaultFor(FAULT_FILE_COPY, to); fault.error) {
    SetLastError(fault.error);
    return {0, fault.error};
  }
  wchar_t wideTo[PATH_CAPACITY];
  if (!AnsiToWide(to, wideTo, PATH_CAPACITY)) {
    SetLastError(ERROR_INVALID_NAME);
    return {0, ERROR_INVALID_NAME};
  }
  HANDLE copy =
      CreateFileW(wideTo, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (copy == INVALID_HANDLE_VALUE) return {0, GetLastError()};
  SysResult result = {1, 0};
  uint8_t chunk[32 * 1024];
  // Ends on a zero-byte read: a 70 KiB file reads 32, 32, 6, then 0 KiB.
  for (unsigned long long offset = 0;;) {
    const long n = ReadAt(ownFile, offset, chunk, sizeof chunk);
    if (n < 0) {
      result = {0, GetLastError()};
      break;
    }
    if (n == 0) break;
    DWORD written = 0;
    if (!WriteFile(copy, chunk, static_cast<DWORD>(n), &written, nullptr)) {
      result = {0, GetLastError()};
      break;
    }
    if (written != static_cast<DWORD>(n)) {
      result = {0, ERROR_WRITE_FAULT};
      break;
    }
    offset += static_cast<unsigned long long>(n);
  }
  CloseHandle(copy);
  // A copy cut short is never left as the uninstaller.
  if (!result.ok) DeleteFileW(wideTo);
  // Set last so callers see the copy's outcome, not an error from CloseHandle or DeleteFileW.
  SetLastError(result.error);
  return result;
}

int SameAsHeldProgram(const char* path, const char* setupPath) {
  if (ownFile == INVALID_HANDLE_VALUE) return SameFileContents(setupPath ? setupPath : "", path);
  HANDLE other =
      CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (other == INVALID_HANDLE_VALUE) return 0;
  LARGE_INTEGER ownSize, otherSize;
  // Files of different sizes skip the byte loop and count as different.
  int same = GetFileSizeEx(ownFile, &ownSize) && GetFileSizeEx(other, &otherSize) &&
             ownSize.QuadPart == otherSize.QuadPart;
  uint8_t a[16 * 1024], b[16 * 1024];
  for (unsigned long long offset = 0; same;) {
    const long n = ReadAt(ownFile, offset, a, sizeof a);
    const long m = ReadAt(other, offset, b, sizeof b);
    // A read that returns fewer bytes from one file than the other counts as a difference.
    if (n < 0 || m != n || !BytesEqual(a, b, static_cast<size_t>(n)))
      same = 0;
    else if (n == 0)
      break;
    offset += static_cast<unsigned long long>(n);
  }
  CloseHandle(other);
  return same;
}
