// Holds product files the way the product's users do while a removal runs: a host
// application with an ASIO module loaded, a program running from its image. Modules and
// programs are mapped as images (they can then be renamed, not deleted); any other file is
// kept open without sharing its deletion (it can be neither). Writes the ready file once
// everything is held, then waits until it is ended, or with MIXARRO_HOLD_MS lets go after
// that many ms, as a virus scanner lets go of a file it has scanned. With MIXARRO_HOLD_AFTER_GONE
// (a path) those ms count from the moment that file is gone: a removal that deletes it has
// then reached its files.
//   holder.exe READY_FILE PATH...
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

bool IsImage(const char* path) {
  const size_t n = strlen(path);
  return n > 4 && (lstrcmpiA(path + n - 4, ".dll") == 0 || lstrcmpiA(path + n - 4, ".exe") == 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  for (int i = 2; i < argc; ++i) {
    const bool held = IsImage(argv[i])
                          ? LoadLibraryExA(argv[i], nullptr, DONT_RESOLVE_DLL_REFERENCES) != nullptr
                          : CreateFileA(argv[i], GENERIC_READ, FILE_SHARE_READ, nullptr,
                                        OPEN_EXISTING, 0, nullptr) != INVALID_HANDLE_VALUE;
    if (!held) return 3;
  }
  HANDLE ready = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (ready == INVALID_HANDLE_VALUE) return 4;
  CloseHandle(ready);
  char gone[MAX_PATH];
  const DWORD goneLength = GetEnvironmentVariableA("MIXARRO_HOLD_AFTER_GONE", gone, sizeof gone);
  if (goneLength > 0 && goneLength < sizeof gone)
    while (GetFileAttributesA(gone) != INVALID_FILE_ATTRIBUTES) Sleep(5);
  char holdMs[32];
  const DWORD n = GetEnvironmentVariableA("MIXARRO_HOLD_MS", holdMs, sizeof holdMs);
  Sleep(n > 0 && n < sizeof holdMs ? static_cast<DWORD>(strtoul(holdMs, nullptr, 10)) : INFINITE);
  return 0;
}
