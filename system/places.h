// Places that other people and programs can write: the user's Start-menu group, the Startup
// folder, TEMP, and every entry of a folder that the program empties. A link there (a
// junction, a symbolic link, a mount point) or a name that the 8-bit code page cannot carry
// must never take a create, a write or a delete somewhere else. So every check is made on what
// was opened, through its handle, and the handle is held while the place is used: a folder held
// here can be neither renamed nor deleted by anyone else meanwhile.
//
// What the system tells: a handle opened with FILE_FLAG_OPEN_REPARSE_POINT is on the link
// itself and its attributes say so (every Windows); its final path (Vista and later) says
// where what was opened really lies. Wine follows a link even so, and shows it only through
// the final path and the name's attributes; all three are asked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/faults.h"
#include "system/syscalls.h"

#ifdef _WIN32
// A path in UTF-16, with room for trees deeper than MAX_PATH ("\\?\" paths).
constexpr size_t WIDE_PATH_CAPACITY = 8192;

enum PlaceKind {
  PLACE_MISSING,     // nothing of that name
  PLACE_REAL,        // the file or folder itself, where its folder says it is
  PLACE_LINK,        // a link, opened on itself: deleting it removes the link only
  PLACE_ELSEWHERE,   // a link that the system followed: what was opened lies somewhere else
  PLACE_UNREADABLE,  // there, but it could not be opened (in use, denied); `error` says why
};

struct Place {
  HANDLE handle;  // INVALID_HANDLE_VALUE unless opened
  int kind;
  unsigned long error;
};

// Opens `path` (UTF-16, "\\?\" form or not; a folder when `folder` is 1) on itself where the
// system allows it, with DELETE access when `forDelete`; others may read and write it but not
// rename or delete it while it is held. `parentTrue` (the true path of the folder that holds it,
// or null when not to be compared) and `name` (its name there) say where it must really lie.
Place OpenPlace(const wchar_t* path, int folder, int forDelete, const wchar_t* parentTrue,
                const wchar_t* name);
void ClosePlace(Place& place);

// The true path of an opened place (the system's final path, without "\\?\"); on a system
// without that call, `requested` as it stands. 1 when it fit.
int TruePathOf(const Place& place, const wchar_t* requested, wchar_t* out, size_t capacity);

// Deletes an opened file or empty folder (or a link opened on itself) through its handle, so
// that what goes is what was checked, and closes the handle. Where the system cannot delete
// through a handle (XP), by `path` right after closing it. `faultName` is what a test build's
// fault point sees.
SysResult DeleteOpenedPlace(Place& place, const wchar_t* path, int folder, const char* faultName);

// `path` (8-bit, as the program builds it) as a full UTF-16 path in "\\?\" form, so that names
// ending in a dot or a space, device names and paths longer than MAX_PATH name just themselves.
// 1 when it converted whole and fit.
int ToWidePlacePath(const char* path, wchar_t* out, size_t capacity);
// The same for a UTF-16 full path.
int ToLongFormPath(const wchar_t* path, wchar_t* out, size_t capacity);

// Folders held from a trusted folder down, each checked to be where its folder says.
constexpr int MAX_HELD_LEVELS = 8;
struct HeldChain {
  Place levels[MAX_HELD_LEVELS];
  int count;
  int stopLevel;  // the level found missing or a link (0 = the base), -1 when none
  wchar_t truePath[WIDE_PATH_CAPACITY];  // the true path of the deepest level held
  wchar_t path[WIDE_PATH_CAPACITY];      // the "\\?\" path of the deepest level reached
};

enum ChainResult {
  CHAIN_HELD,     // every level is there, real, and held
  CHAIN_MISSING,  // a level is missing (and was not to be made); for both, `stopLevel` says
                  // which and `path` names it
  CHAIN_LINK,     // a level is a link
  CHAIN_FAILED,   // a level could not be made or opened; the error is set
};

// Opens and holds the folder `base` itself (checked against its own folder; a missing base is
// CHAIN_MISSING at level 0, for the caller to make), then each level
// of `below` ("QX Audio\Mixarro", or "" for none) in turn, making a missing level when
// `create` (with the fault point of making a folder). Stops at the first level that is a link
// or lies elsewhere: nothing below it is opened, made or written. The levels stay held until
// ReleaseChain, also after a failure.
int HoldFolderChain(const char* base, const char* below, int create, HeldChain* chain);
void ReleaseChain(HeldChain* chain);

// Opens the folder `path` following a link there (the program folder, where a link is an
// administrator's choice), to learn where it really lies.
Place OpenFollowed(const wchar_t* path);

// Calls `visit` for every UTF-16 name that `pattern` matches, skipping "." and ".."; the name
// is the one to act on, never an 8-bit look-alike of it. Not ok when nothing could be listed.
struct WideEntry {
  const wchar_t* name;
  int isFolder;
  int isLink;
};
using WideVisitor = int (*)(void* user, const WideEntry& entry);
SysResult WalkFolderWide(const wchar_t* pattern, WideVisitor visit, void* user);

// Deletes `folder`\`name`, checked through its handle to lie in that folder: a link there is
// removed itself at most, one that the system would follow is left (ERROR_CANT_ACCESS_FILE),
// and a missing file gives ERROR_FILE_NOT_FOUND. The fault point is that of deleting a file.
SysResult DeleteFileChecked(const char* folder, const char* name);
// DeleteFileChecked of a full path, cut at its last backslash into folder and name.
SysResult DeletePathChecked(const char* path);
// 1 when the full path names a real file or folder in its folder: not a link, nor anything that
// a link leads to.
int IsRealPlace(const char* path);
// Puts `size` bytes as the file `folder`\`name`: what stood under that name is deleted first
// as DeleteFileChecked does, and the file is made only where nothing stands, so that no write
// passes through a link planted before or meanwhile. `point` is the fault point asked.
SysResult ReplaceFileChecked(const char* folder, const char* name, const void* data, uint32_t size,
                             FaultPoint point);

// Bounded UTF-16 copies: 1 when the whole text fit. SplitWidePath cuts `path` at its last
// backslash into its folder (a drive's root keeps its backslash) and `name`; 0 when there is
// no folder above it.
int CopyWideText(wchar_t* out, size_t capacity, const wchar_t* text);
int SplitWidePath(wchar_t* path, wchar_t* name, size_t capacity);

// Makes the new file `folder`\`name` for writing (others may read it), where every level of
// `folder` from its drive down is a real folder, not a link, each held while the file is made;
// CREATE_NEW never writes through a link of that name. The handle, or INVALID_HANDLE_VALUE
// with `error` (ERROR_CANT_ACCESS_FILE for a level that is a link, ERROR_FILE_EXISTS when the
// name is taken).
HANDLE MakeFileBelowRealFolders(const wchar_t* folder, const wchar_t* name, unsigned long* error);

// The 8-bit form of a UTF-16 path for a log line, with every letter that the code page lacks
// written as "\u{XXXX}" and never as a look-alike.
void DescribeWidePath(const wchar_t* path, char* out, size_t capacity);
#endif
