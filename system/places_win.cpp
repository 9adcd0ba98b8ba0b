#include <windows.h>

#include <cwchar>

#include "ground/capacities.h"
#include "ground/paths.h"
#include "system/ansi_paths.h"
#include "system/faults.h"
#include "system/places.h"

namespace {

typedef DWORD(WINAPI* FinalPathFn)(HANDLE, LPWSTR, DWORD, DWORD);
typedef BOOL(WINAPI* SetFileInfoFn)(HANDLE, FILE_INFO_BY_HANDLE_CLASS, LPVOID, DWORD);
typedef int(WINAPI* CompareOrdinalFn)(LPCWSTR, int, LPCWSTR, int, BOOL);

// Vista and later; looked up once, at the first use.
template <typename Fn>
Fn Kernel32Function(const char* name) {
  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  return kernel ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(kernel, name)))
                : nullptr;
}

FinalPathFn FinalPath() {
  static FinalPathFn fn = Kernel32Function<FinalPathFn>("GetFinalPathNameByHandleW");
  return fn;
}

SetFileInfoFn SetFileInfo() {
  static SetFileInfoFn fn = Kernel32Function<SetFileInfoFn>("SetFileInformationByHandle");
  return fn;
}

size_t WideLength(const wchar_t* text, size_t capacity) {
  size_t n = 0;
  while (n < capacity && text[n]) ++n;
  return n;
}

int CopyWide(wchar_t* out, size_t capacity, const wchar_t* text) {
  const size_t n = WideLength(text, capacity);
  if (n >= capacity) return 0;
  wmemcpy(out, text, n);
  out[n] = L'\0';
  return 1;
}

int AppendWide(wchar_t* out, size_t capacity, const wchar_t* text) {
  const size_t used = WideLength(out, capacity);
  return used < capacity && CopyWide(out + used, capacity - used, text);
}

// out = folder, a backslash unless it ends with one, name.
int JoinWide(wchar_t* out, size_t capacity, const wchar_t* folder, const wchar_t* name) {
  if (!CopyWide(out, capacity, folder)) return 0;
  const size_t n = WideLength(out, capacity);
  if (n > 0 && out[n - 1] != L'\\' && !AppendWide(out, capacity, L"\\")) return 0;
  return AppendWide(out, capacity, name);
}

// The path without its "\\?\" (or "\\?\UNC\") prefix, as a user would write it.
void DropLongPrefix(const wchar_t* path, wchar_t* out, size_t capacity) {
  if (wcsncmp(path, L"\\\\?\\UNC\\", 8) == 0) {
    CopyWide(out, capacity, L"\\");
    AppendWide(out, capacity, path + 7);
  } else if (wcsncmp(path, L"\\\\?\\", 4) == 0) {
    CopyWide(out, capacity, path + 4);
  } else {
    CopyWide(out, capacity, path);
  }
}

// The length of a path without the dots and spaces that end its last name: Wine gives the
// final path of "dot." as "dot", as the 8-bit calls name it.
int WithoutTrailingDots(const wchar_t* path) {
  int n = static_cast<int>(WideLength(path, WIDE_PATH_CAPACITY));
  while (n > 0 && (path[n - 1] == L'.' || path[n - 1] == L' ')) --n;
  return n;
}

// Names compare as the file system compares them: ordinal, without regard to case.
int SameWidePath(const wchar_t* a, const wchar_t* b) {
  static CompareOrdinalFn compare = Kernel32Function<CompareOrdinalFn>("CompareStringOrdinal");
  const int n = WithoutTrailingDots(a), m = WithoutTrailingDots(b);
  if (compare) return compare(a, n, b, m, TRUE) == CSTR_EQUAL;
  return n == m && CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, a, n, b, m) == CSTR_EQUAL;
}

// 1 when the true path of what was opened is the folder's true path followed by the name.
int LiesWhereExpected(HANDLE handle, const wchar_t* parentTrue, const wchar_t* name) {
  FinalPathFn finalPath = FinalPath();
  if (!finalPath) return 1;  // XP: the attributes through the handle are all there is
  wchar_t raw[WIDE_PATH_CAPACITY], actual[WIDE_PATH_CAPACITY], expected[WIDE_PATH_CAPACITY];
  const DWORD n = finalPath(handle, raw, WIDE_PATH_CAPACITY, 0);
  // Wine cannot give the final path of a path longer than MAX_PATH: there, as on XP, the
  // attributes decide.
  if (n == 0 || n >= WIDE_PATH_CAPACITY) return 1;
  DropLongPrefix(raw, actual, WIDE_PATH_CAPACITY);
  if (!JoinWide(expected, WIDE_PATH_CAPACITY, parentTrue, name)) return 0;
  return SameWidePath(actual, expected);
}

int IsLinkAttribute(DWORD attributes) {
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

int IsMissingError(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The 8-bit form of a UTF-16 path for a fault point's record.
void FaultName(const wchar_t* path, char* out, size_t capacity) {
  wchar_t plain[WIDE_PATH_CAPACITY];
  DropLongPrefix(path, plain, WIDE_PATH_CAPACITY);
  if (!WideToAnsiWhole(plain, out, capacity)) out[0] = '\0';
}

SysResult MakeFolderWide(const wchar_t* path) {
  char name[PATH_CAPACITY];
  FaultName(path, name, sizeof name);
  if (InjectedFault fault = FaultFor(FAULT_FOLDER_CREATE, name); fault.error) {
    SetLastError(fault.error);
    return {0, fault.error};
  }
  if (CreateDirectoryW(path, nullptr)) return {1, 0};
  return {0, GetLastError()};
}

// Cuts `path` at its last backslash into its folder (left in `path`) and its name; 0 when
// there is no folder above it (a drive's root, a share's root).
int SplitLastLevel(wchar_t* path, wchar_t* name, size_t capacity) {
  const size_t n = WideLength(path, WIDE_PATH_CAPACITY);
  size_t cut = n;
  while (cut > 0 && path[cut - 1] != L'\\') --cut;
  if (cut <= 1 || cut == n || !CopyWide(name, capacity, path + cut)) return 0;
  path[cut - 1] = L'\0';
  // A drive's root is named with its backslash ("\\?\C:\").
  if (path[cut - 2] == L':') AppendWide(path, WIDE_PATH_CAPACITY, L"\\");
  return wcscmp(path, L"\\\\?") != 0;
}

// Opens the base of a chain, checked against the folder that holds it.
Place OpenChainBase(const wchar_t* base) {
  wchar_t folder[WIDE_PATH_CAPACITY], name[MAX_PATH + 1];
  if (!CopyWide(folder, WIDE_PATH_CAPACITY, base) || !SplitLastLevel(folder, name, MAX_PATH + 1))
    return OpenPlace(base, 1, 0, nullptr, nullptr);
  Place parent = OpenPlace(folder, 1, 0, nullptr, nullptr);
  if (parent.kind != PLACE_REAL && parent.kind != PLACE_LINK) {
    ClosePlace(parent);
    return OpenPlace(base, 1, 0, nullptr, nullptr);
  }
  wchar_t parentTrue[WIDE_PATH_CAPACITY];
  // The folder above the base is the system's; only the base and what lies below it are
  // checked, so a profile moved by a junction above them still works.
  Place place = {INVALID_HANDLE_VALUE, PLACE_UNREADABLE, ERROR_INVALID_NAME};
  if (TruePathOf(parent, folder, parentTrue, WIDE_PATH_CAPACITY))
    place = OpenPlace(base, 1, 0, parentTrue, name);
  ClosePlace(parent);
  return place;
}

}  // namespace

Place OpenPlace(const wchar_t* path, int folder, int forDelete, const wchar_t* parentTrue,
                const wchar_t* name) {
  Place place = {INVALID_HANDLE_VALUE, PLACE_MISSING, 0};
  const DWORD named = GetFileAttributesW(path);
  if (named == INVALID_FILE_ATTRIBUTES && IsMissingError(GetLastError())) return place;
  const DWORD access = FILE_READ_ATTRIBUTES | SYNCHRONIZE | (forDelete ? DELETE : 0);
  place.handle =
      CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                  FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (place.handle == INVALID_HANDLE_VALUE) {
    place.error = GetLastError();
    place.kind = IsMissingError(place.error) ? PLACE_MISSING : PLACE_UNREADABLE;
    return place;
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(place.handle, &info)) {
    place.error = GetLastError();
    place.kind = PLACE_UNREADABLE;
    ClosePlace(place);
    return place;
  }
  if (IsLinkAttribute(info.dwFileAttributes)) {
    place.kind = PLACE_LINK;
    return place;
  }
  if (folder && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    place.error = ERROR_DIRECTORY;
    place.kind = PLACE_UNREADABLE;
    ClosePlace(place);
    return place;
  }
  // The name says link and the handle does not: the system followed it.
  if (IsLinkAttribute(named) ||
      (parentTrue && !LiesWhereExpected(place.handle, parentTrue, name))) {
    place.kind = PLACE_ELSEWHERE;
    ClosePlace(place);
    return place;
  }
  place.kind = PLACE_REAL;
  return place;
}

void ClosePlace(Place& place) {
  if (place.handle != INVALID_HANDLE_VALUE) CloseHandle(place.handle);
  place.handle = INVALID_HANDLE_VALUE;
}

int TruePathOf(const Place& place, const wchar_t* requested, wchar_t* out, size_t capacity) {
  FinalPathFn finalPath = FinalPath();
  if (!finalPath || place.handle == INVALID_HANDLE_VALUE) {
    DropLongPrefix(requested, out, capacity);
    return WideLength(out, capacity) < capacity;
  }
  wchar_t raw[WIDE_PATH_CAPACITY];
  const DWORD n = finalPath(place.handle, raw, WIDE_PATH_CAPACITY, 0);
  if (n == 0 || n >= WIDE_PATH_CAPACITY) return 0;
  DropLongPrefix(raw, out, capacity);
  return 1;
}

namespace {

// Deletes through the handle (Vista and later), else by the path right after closing it.
SysResult DeleteThroughHandle(Place& place, const wchar_t* path, int folder) {
  SetFileInfoFn setInfo = SetFileInfo();
  if (setInfo && place.handle != INVALID_HANDLE_VALUE) {
    FILE_DISPOSITION_INFO disposition = {TRUE};
    const BOOL ok = setInfo(place.handle, FileDispositionInfo, &disposition, sizeof disposition);
    const DWORD error = ok ? 0 : GetLastError();
    ClosePlace(place);
    SetLastError(error);
    return {ok ? 1 : 0, error};
  }
  ClosePlace(place);
  const BOOL ok = folder ? RemoveDirectoryW(path) : DeleteFileW(path);
  return {ok ? 1 : 0, ok ? 0 : GetLastError()};
}

}  // namespace

SysResult DeleteOpenedPlace(Place& place, const wchar_t* path, int folder, const char* faultName) {
  if (InjectedFault fault = FaultFor(folder ? FAULT_FOLDER_REMOVE : FAULT_FILE_DELETE, faultName);
      fault.error) {
    ClosePlace(place);
    SetLastError(fault.error);
    return {0, fault.error};
  }
  return DeleteThroughHandle(place, path, folder);
}

int ToLongFormPath(const wchar_t* path, wchar_t* out, size_t capacity) {
  if (wcsncmp(path, L"\\\\?\\", 4) == 0) return CopyWide(out, capacity, path);
  wchar_t full[WIDE_PATH_CAPACITY];
  const DWORD n = GetFullPathNameW(path, WIDE_PATH_CAPACITY, full, nullptr);
  if (n == 0 || n >= WIDE_PATH_CAPACITY) return 0;
  if (full[0] == L'\\' && full[1] == L'\\')
    return CopyWide(out, capacity, L"\\\\?\\UNC\\") && AppendWide(out, capacity, full + 2);
  if (full[0] != L'\0' && full[1] == L':')
    return CopyWide(out, capacity, L"\\\\?\\") && AppendWide(out, capacity, full);
  return 0;
}

int ToWidePlacePath(const char* path, wchar_t* out, size_t capacity) {
  wchar_t wide[PATH_CAPACITY];
  if (!path || path[0] == '\0' || !AnsiToWide(path, wide, PATH_CAPACITY)) return 0;
  return ToLongFormPath(wide, out, capacity);
}

int HoldFolderChain(const char* base, const char* below, int create, HeldChain* chain) {
  chain->count = 0;
  chain->stopLevel = -1;
  chain->truePath[0] = L'\0';
  if (!ToWidePlacePath(base, chain->path, WIDE_PATH_CAPACITY)) {
    SetLastError(ERROR_INVALID_NAME);
    return CHAIN_FAILED;
  }
  // The base as the file system names it, so that its true path can be compared: a path
  // handed over in its short (8.3) form names the same folder.
  wchar_t longForm[WIDE_PATH_CAPACITY];
  const DWORD n = GetLongPathNameW(chain->path, longForm, WIDE_PATH_CAPACITY);
  if (n > 0 && n < WIDE_PATH_CAPACITY) CopyWide(chain->path, WIDE_PATH_CAPACITY, longForm);
  Place place = OpenChainBase(chain->path);
  const char* rest = below ? below : "";
  for (int index = 0;; ++index) {
    if (place.kind == PLACE_MISSING) {
      chain->stopLevel = index;
      SetLastError(ERROR_PATH_NOT_FOUND);
      return CHAIN_MISSING;
    }
    if (place.kind == PLACE_LINK || place.kind == PLACE_ELSEWHERE) {
      ClosePlace(place);
      chain->stopLevel = index;
      SetLastError(ERROR_CANT_ACCESS_FILE);
      return CHAIN_LINK;
    }
    if (place.kind != PLACE_REAL || chain->count >= MAX_HELD_LEVELS) {
      SetLastError(place.error ? place.error : ERROR_TOO_MANY_OPEN_FILES);
      return CHAIN_FAILED;
    }
    chain->levels[chain->count++] = place;
    if (!TruePathOf(place, chain->path, chain->truePath, WIDE_PATH_CAPACITY)) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return CHAIN_FAILED;
    }
    if (rest[0] == '\0') return CHAIN_HELD;
    // The next level's name, up to the next backslash.
    char part[MAX_PATH + 1];
    size_t k = 0;
    while (rest[k] && rest[k] != '\\' && k < MAX_PATH) part[k] = rest[k], ++k;
    part[k] = '\0';
    rest += k;
    if (rest[0] == '\\') ++rest;
    wchar_t name[MAX_PATH + 1];
    if (!AnsiToWide(part, name, MAX_PATH + 1) ||
        !AppendWide(chain->path, WIDE_PATH_CAPACITY, L"\\") ||
        !AppendWide(chain->path, WIDE_PATH_CAPACITY, name)) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return CHAIN_FAILED;
    }
    // Made (or found there) inside the level above, which is checked and held; then checked
    // itself. Every level is asked for, there or not, so that a run makes the same calls
    // whatever an earlier run left.
    if (create) {
      SysResult made = MakeFolderWide(chain->path);
      if (!made.ok && made.error != ERROR_ALREADY_EXISTS) return CHAIN_FAILED;
    }
    place = OpenPlace(chain->path, 1, 0, chain->truePath, name);
  }
}

void ReleaseChain(HeldChain* chain) {
  for (int i = chain->count - 1; i >= 0; --i) ClosePlace(chain->levels[i]);
  chain->count = 0;
}

void DescribeWidePath(const wchar_t* path, char* out, size_t capacity) {
  if (capacity == 0) return;
  out[0] = '\0';
  wchar_t plain[WIDE_PATH_CAPACITY];
  DropLongPrefix(path, plain, WIDE_PATH_CAPACITY);
  size_t used = 0;
  for (size_t i = 0; plain[i] && used + 1 < capacity; ++i) {
    char piece[16];
    int n = 0;
    const wchar_t c = plain[i];
    if (c >= 0x20 && c < 0x7F) {
      piece[0] = static_cast<char>(c);
      n = 1;
    } else if (c >= 0x80) {
      BOOL lossy = FALSE;
      const UINT codePage = CP_ACP;
      // UTF-8 takes every letter whole; another code page only those it has, without
      // look-alikes.
      n = AnsiIsUtf8()
              ? WideCharToMultiByte(codePage, 0, &c, 1, piece, sizeof piece, nullptr, nullptr)
              : WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, &c, 1, piece, sizeof piece,
                                    nullptr, &lossy);
      if (lossy || (c >= 0xD800 && c <= 0xDFFF)) n = 0;
    }
    if (n <= 0) n = wsprintfA(piece, "\\u{%04X}", static_cast<unsigned>(c));
    if (used + static_cast<size_t>(n) >= capacity) break;
    for (int k = 0; k < n; ++k) out[used++] = piece[k];
    out[used] = '\0';
  }
}

Place OpenFollowed(const wchar_t* path) {
  Place place = {INVALID_HANDLE_VALUE, PLACE_MISSING, 0};
  place.handle = CreateFileW(path, FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (place.handle == INVALID_HANDLE_VALUE) {
    place.error = GetLastError();
    place.kind = IsMissingError(place.error) ? PLACE_MISSING : PLACE_UNREADABLE;
    return place;
  }
  place.kind = PLACE_REAL;
  return place;
}

SysResult WalkFolderWide(const wchar_t* pattern, WideVisitor visit, void* user) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return {0, GetLastError()};
  do {
    const wchar_t* name = found.cFileName;
    if (name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'))) continue;
    WideEntry entry = {name, (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                       IsLinkAttribute(found.dwFileAttributes)};
    if (!visit(user, entry)) break;
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return {1, 0};
}

namespace {

// The folder's "\\?\" path and true path, and the name's UTF-16 form and full 8-bit path.
struct CheckedName {
  wchar_t folder[WIDE_PATH_CAPACITY];
  wchar_t folderTrue[WIDE_PATH_CAPACITY];
  wchar_t name[MAX_PATH + 1];
  wchar_t path[WIDE_PATH_CAPACITY];
  char fullPath[PATH_CAPACITY];
};

// Fills `checked` for `folder`\`name`; 0 (with the error set) when a part does not convert or
// fit, or the folder cannot be opened.
int PrepareCheckedName(const char* folder, const char* name, CheckedName& checked) {
  if (!ToWidePlacePath(folder, checked.folder, WIDE_PATH_CAPACITY) ||
      !AnsiToWide(name, checked.name, MAX_PATH + 1) ||
      !JoinWide(checked.path, WIDE_PATH_CAPACITY, checked.folder, checked.name) ||
      !JoinPath(checked.fullPath, sizeof checked.fullPath, folder, name)) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  Place held = OpenPlace(checked.folder, 1, 0, nullptr, nullptr);
  if (held.kind == PLACE_MISSING) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  const int ok = (held.kind == PLACE_REAL || held.kind == PLACE_LINK) &&
                 TruePathOf(held, checked.folder, checked.folderTrue, WIDE_PATH_CAPACITY);
  const DWORD error = held.error ? held.error : ERROR_FILENAME_EXCED_RANGE;
  ClosePlace(held);
  if (!ok) SetLastError(error);
  return ok;
}

SysResult DeleteChecked(CheckedName& checked) {
  Place place = OpenPlace(checked.path, 0, 1, checked.folderTrue, checked.name);
  switch (place.kind) {
    case PLACE_MISSING: SetLastError(ERROR_FILE_NOT_FOUND); return {0, ERROR_FILE_NOT_FOUND};
    case PLACE_ELSEWHERE: SetLastError(ERROR_CANT_ACCESS_FILE); return {0, ERROR_CANT_ACCESS_FILE};
    case PLACE_UNREADABLE: SetLastError(place.error); return {0, place.error};
    default: return DeleteOpenedPlace(place, checked.path, 0, checked.fullPath);
  }
}

}  // namespace

SysResult DeleteFileChecked(const char* folder, const char* name) {
  CheckedName checked;
  if (!PrepareCheckedName(folder, name, checked)) return {0, GetLastError()};
  return DeleteChecked(checked);
}

namespace {

// Cuts a full 8-bit path into its folder and the name after its last backslash; null when
// there is no backslash.
const char* SplitPath(const char* path, char* folder, size_t capacity) {
  if (!CopyText(folder, capacity, path)) return nullptr;
  const char* name = path;
  for (const char* c = path; *c; ++c)
    if (*c == '\\') name = c + 1;
  if (name == path) return nullptr;
  folder[name - path - 1] = '\0';
  // A drive's root keeps its backslash.
  if (name - path == 3 && folder[1] == ':') CopyText(folder + 2, capacity - 2, "\\");
  return name;
}

}  // namespace

SysResult DeletePathChecked(const char* path) {
  char folder[PATH_CAPACITY];
  const char* name = SplitPath(path, folder, sizeof folder);
  if (!name) return {0, ERROR_INVALID_NAME};
  return DeleteFileChecked(folder, name);
}

int IsRealPlace(const char* path) {
  char folder[PATH_CAPACITY];
  const char* name = SplitPath(path, folder, sizeof folder);
  CheckedName checked;
  if (!name || !PrepareCheckedName(folder, name, checked)) return 0;
  Place place = OpenPlace(checked.path, 0, 0, checked.folderTrue, checked.name);
  const int real = place.kind == PLACE_REAL;
  ClosePlace(place);
  return real;
}

SysResult ReplaceFileChecked(const char* folder, const char* name, const void* data, uint32_t size,
                             FaultPoint point) {
  CheckedName checked;
  if (!PrepareCheckedName(folder, name, checked)) return {0, GetLastError()};
  if (InjectedFault fault = FaultFor(point, checked.fullPath); fault.error) {
    SetLastError(fault.error);
    return {0, fault.error};
  }
  SysResult cleared = DeleteChecked(checked);
  if (!cleared.ok && cleared.error != ERROR_FILE_NOT_FOUND) return cleared;
  // CREATE_NEW makes the file only where nothing stands, not even a link.
  HANDLE file = CreateFileW(checked.path, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {0, GetLastError()};
  DWORD written = 0;
  SysResult result = {1, 0};
  if (!WriteFile(file, data, size, &written, nullptr))
    result = {0, GetLastError()};
  else if (written != size)
    result = {0, ERROR_WRITE_FAULT};
  if (!result.ok) {
    // A file cut short is never left; it is ours, so it goes through the handle we made.
    Place made = {file, PLACE_REAL, 0};
    DeleteThroughHandle(made, checked.path, 0);
    SetLastError(result.error);
    return result;
  }
  CloseHandle(file);
  return result;
}

int CopyWideText(wchar_t* out, size_t capacity, const wchar_t* text) {
  return CopyWide(out, capacity, text);
}

int SplitWidePath(wchar_t* path, wchar_t* name, size_t capacity) {
  return SplitLastLevel(path, name, capacity);
}

HANDLE MakeFileBelowRealFolders(const wchar_t* folder, const wchar_t* name, unsigned long* error) {
  constexpr int MAX_LEVELS = 32;
  wchar_t path[WIDE_PATH_CAPACITY], longForm[WIDE_PATH_CAPACITY];
  *error = ERROR_FILENAME_EXCED_RANGE;
  if (!ToLongFormPath(folder, path, WIDE_PATH_CAPACITY)) return INVALID_HANDLE_VALUE;
  const DWORD n = GetLongPathNameW(path, longForm, WIDE_PATH_CAPACITY);
  if (n > 0 && n < WIDE_PATH_CAPACITY) CopyWide(path, WIDE_PATH_CAPACITY, longForm);
  // Drop a trailing backslash: GetTempPath ends with one.
  size_t length = WideLength(path, WIDE_PATH_CAPACITY);
  if (length > 7 && path[length - 1] == L'\\') path[--length] = L'\0';
  // The levels' names, each cut out of `path` in turn, the root first.
  wchar_t rest[WIDE_PATH_CAPACITY], levelNames[MAX_LEVELS][MAX_PATH + 1];
  int levels = 0;
  CopyWide(rest, WIDE_PATH_CAPACITY, path);
  while (levels < MAX_LEVELS) {
    wchar_t last[MAX_PATH + 1];
    if (!SplitLastLevel(rest, last, MAX_PATH + 1)) break;
    CopyWide(levelNames[levels++], MAX_PATH + 1, last);
  }
  if (levels >= MAX_LEVELS) return INVALID_HANDLE_VALUE;
  // `rest` is now the root: a drive or a share, never a link of anyone's.
  Place held[MAX_LEVELS + 1];
  int count = 0;
  wchar_t truePath[WIDE_PATH_CAPACITY];
  HANDLE file = INVALID_HANDLE_VALUE;
  held[count] = OpenFollowed(rest);
  int ok =
      held[count].kind == PLACE_REAL && TruePathOf(held[count], rest, truePath, WIDE_PATH_CAPACITY);
  ++count;
  *error = ok ? 0 : held[0].error;
  for (int i = levels - 1; ok && i >= 0; --i) {
    JoinWide(path, WIDE_PATH_CAPACITY, rest, levelNames[i]);
    CopyWide(rest, WIDE_PATH_CAPACITY, path);
    held[count] = OpenPlace(rest, 1, 0, truePath, levelNames[i]);
    const int kind = held[count].kind;
    ok = kind == PLACE_REAL && TruePathOf(held[count], rest, truePath, WIDE_PATH_CAPACITY);
    if (!ok)
      *error = (kind == PLACE_LINK || kind == PLACE_ELSEWHERE) ? ERROR_CANT_ACCESS_FILE
               : held[count].error                             ? held[count].error
                                                               : ERROR_PATH_NOT_FOUND;
    ++count;
  }
  if (ok && JoinWide(path, WIDE_PATH_CAPACITY, rest, name)) {
    file = CreateFileW(path, GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    *error = file == INVALID_HANDLE_VALUE ? GetLastError() : 0;
    if (file != INVALID_HANDLE_VALUE && !LiesWhereExpected(file, truePath, name)) {
      Place made = {file, PLACE_REAL, 0};
      DeleteThroughHandle(made, path, 0);
      file = INVALID_HANDLE_VALUE;
      *error = ERROR_CANT_ACCESS_FILE;
    }
  }
  for (int i = count - 1; i >= 0; --i) ClosePlace(held[i]);
  return file;
}
