#include <windows.h>

#include <cstring>
#include <cwchar>

#include "editions/edition.h"
#include "ground/context.h"
#include "ground/paths.h"
#include "ground/run_log.h"
#include "install/payload.h"
#include "system/places.h"
#include "system/syscalls.h"
#include "uninstall/removal.h"

namespace {

// 1 when a folder of the catalogue name (the "mp3lame" of "mp3lame\lame_enc.dll") is a link
// or junction below `folder`: what lies behind it is the user's, wherever it is.
int GoesThroughLink(const char* folder, const char* name) {
  char path[PATH_CAPACITY];
  if (!JoinPath(path, sizeof path, folder, "")) return 1;
  const size_t start = strlen(path);
  if (!AppendText(path, sizeof path, name)) return 1;
  for (size_t i = start; path[i] != '\0'; ++i) {
    if (path[i] != '\\') continue;
    path[i] = '\0';
    DWORD attributes = GetFileAttributesA(path);
    path[i] = '\\';
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      return 1;
  }
  return 0;
}

}  // namespace

int ForEachLeftoverFile(const char* folder, int (*act)(const char* path)) {
  // An empty folder would make the pattern relative to whatever the current folder is.
  if (!folder || folder[0] == '\0') return 0;
  char pattern[PATH_CAPACITY];
  if (!JoinPath(pattern, sizeof pattern, folder, "*.del")) return 0;
  struct Walk {
    const char* folder;
    int (*act)(const char* path);
    int count;
  } walk = {folder, act, 0};
  WalkFolder(
      pattern,
      [](void* user, const FolderEntry& entry) {
        Walk& w = *static_cast<Walk*>(user);
        // The pattern also matches through short names ("x.delta" is "X~1.DEL"); only real
        // ".del" names are leftovers.
        char path[PATH_CAPACITY];
        if (!entry.isFolder && HasDelExtension(entry.name) &&
            JoinPath(path, sizeof path, w.folder, entry.name))
          w.count += w.act(path);
        return 1;
      },
      &walk);
  return walk.count;
}

int DeleteLeftoverFiles(const char* folder) {
  // Every leftover counts, whether or not it could be deleted.
  return ForEachLeftoverFile(folder, [](const char* path) {
    SysResult deleted = DeletePathChecked(path);
    LogAction("delete leftover", path, deleted.ok, deleted.error);
    if (deleted.ok) TallyRemoved(TALLY_FILE);
    return 1;
  });
}

int DeleteInstalledFiles(InstallerContext& context) {
  const EditionConfig& edition = ThisEdition();
  if (context.targetFolder[0] == '\0') return 0;
  int count = edition.payloadEntryCount;
  if (count > MAX_PAYLOAD_ENTRY_COUNT) count = MAX_PAYLOAD_ENTRY_COUNT;
  for (int i = 0; i < count; ++i) {
    char name[CATALOGUE_NAME_SIZE];
    char path[PATH_CAPACITY];
    if (!CatalogueEntryName(context.catalogue, i, name, sizeof name)) continue;
    if (!JoinPath(path, sizeof path, context.targetFolder, name)) continue;
    if (GoesThroughLink(context.targetFolder, name)) {
      // The link itself goes with the folder tree.
      LogAction("not deleted, a linked folder on its way:", path, 1, 0);
      continue;
    }
    SysResult deleted = DeletePathChecked(path);
    LogAction("delete", path, deleted.ok, deleted.error);
    if (deleted.ok) {
      TallyRemoved(TALLY_FILE);
      continue;
    }
    if (!edition.lockedFileHandling) continue;
    // A file in use cannot be deleted but can be renamed; the next run deletes the ".del"
    // file. A name without extension has no ".del" name and stays as it is.
    char moved[PATH_CAPACITY];
    CopyText(moved, sizeof moved, path);
    if (!ReplaceExtension(moved, ".del", sizeof moved)) continue;
    SysResult renamed = MoveOneFile(path, moved);
    LogAction("move aside to", moved, renamed.ok, renamed.error);
  }
  return 0;
}

namespace {

// How deep a tree the walk enters; a folder deeper still is passed over, with a log line.
constexpr int MAX_TREE_DEPTH = 96;
// Listings of one folder before its walk gives up. Each listing removes an entry or passes
// one over for good, so a folder of n entries needs n + 1; only names that others add while
// the walk runs could make it need more.
constexpr int MAX_FOLDER_LISTINGS = 20000;

// A folder being emptied: its "\\?\" path and where it really lies. One pair of buffers serves
// the whole walk, each level adding its name and taking it off again.
struct TreeWalk {
  wchar_t path[WIDE_PATH_CAPACITY];
  wchar_t truePath[WIDE_PATH_CAPACITY];
  wchar_t scratch[WIDE_PATH_CAPACITY];  // a final path, read and used at once
};

void LogWide(const char* action, const wchar_t* path, int ok, unsigned long error) {
  char text[PATH_CAPACITY];
  DescribeWidePath(path, text, sizeof text);
  LogAction(action, text, ok, error);
}

// Adds "\<name>" to `path`; 0 when it does not fit (the path is then as it was).
int PushName(wchar_t* path, const wchar_t* name) {
  const size_t n = wcslen(path), k = wcslen(name);
  const size_t slash = (n > 0 && path[n - 1] != L'\\') ? 1 : 0;
  if (n + slash + k + 1 > WIDE_PATH_CAPACITY) return 0;
  if (slash) path[n] = L'\\';
  wmemcpy(path + n + slash, name, k + 1);
  return 1;
}

// Adds the name of the opened folder as the system names it at the end of walk.truePath (Wine
// names "dot." as "dot"), or the listing's name where the system cannot tell.
int PushTrueName(TreeWalk& walk, const Place& place, const wchar_t* name) {
  if (TruePathOf(place, walk.path, walk.scratch, WIDE_PATH_CAPACITY)) {
    const wchar_t* last = wcsrchr(walk.scratch, L'\\');
    if (last && last[1]) return PushName(walk.truePath, last + 1);
  }
  return PushName(walk.truePath, name);
}

void EmptyFolder(TreeWalk& walk, int depth);

// Removes the entry `name` of the folder at walk.path: a file, a link (itself, never what it
// points at), or a folder with everything in it. 1 when it is gone.
int RemoveEntry(TreeWalk& walk, const wchar_t* name, int isFolder, int depth) {
  const size_t pathLength = wcslen(walk.path), trueLength = wcslen(walk.truePath);
  if (!PushName(walk.path, name)) {
    LogWide("passed over, too long a path below", walk.path, 0, ERROR_FILENAME_EXCED_RANGE);
    return 0;
  }
  // A folder is held without DELETE access while it is listed (a listing is refused beside a
  // handle that may delete), then opened again, and checked again, to be removed.
  Place place = OpenPlace(walk.path, isFolder, !isFolder, walk.truePath, name);
  int gone = 0;
  if (place.kind == PLACE_MISSING) {
    gone = 1;
  } else if (place.kind == PLACE_ELSEWHERE) {
    // Wine and some file systems follow a link even when asked not to: what was opened is not
    // the link, so nothing is removed at all.
    LogWide("not removed, a link to elsewhere:", walk.path, 0, ERROR_CANT_ACCESS_FILE);
  } else if (place.kind == PLACE_UNREADABLE) {
    LogWide(isFolder ? "remove folder" : "delete", walk.path, 0, place.error);
  } else if (place.kind == PLACE_LINK) {
    char faultName[PATH_CAPACITY];
    DescribeWidePath(walk.path, faultName, sizeof faultName);
    SysResult removed = DeleteOpenedPlace(place, walk.path, isFolder, faultName);
    LogWide("remove the link", walk.path, removed.ok, removed.error);
    gone = removed.ok;
  } else if (isFolder && depth >= MAX_TREE_DEPTH) {
    LogWide("passed over, too deep a folder:", walk.path, 0, ERROR_FILENAME_EXCED_RANGE);
  } else {
    char faultName[PATH_CAPACITY];
    DescribeWidePath(walk.path, faultName, sizeof faultName);
    if (isFolder) {
      // Held while it is emptied, so that nobody can put a link in its place meanwhile.
      if (PushTrueName(walk, place, name)) EmptyFolder(walk, depth + 1);
      walk.truePath[trueLength] = L'\0';
      ClosePlace(place);
      place = OpenPlace(walk.path, 1, 1, walk.truePath, name);
      SysResult removed = {0, ERROR_CANT_ACCESS_FILE};
      if (place.kind == PLACE_MISSING)
        removed = {1, 0};
      else if (place.kind == PLACE_REAL)
        removed = DeleteOpenedPlace(place, walk.path, 1, faultName);
      else if (place.kind == PLACE_UNREADABLE)
        removed.error = place.error;
      if (!removed.ok) LogWide("remove folder", walk.path, 0, removed.error);
      gone = removed.ok;
    } else {
      SysResult deleted = DeleteOpenedPlace(place, walk.path, 0, faultName);
      if (deleted.ok)
        TallyRemoved(TALLY_FILE);
      else
        LogWide("delete", walk.path, 0, deleted.error);
      gone = deleted.ok;
    }
  }
  ClosePlace(place);
  walk.path[pathLength] = L'\0';
  walk.truePath[trueLength] = L'\0';
  return gone;
}

// Removes every entry of the folder at walk.path that it can. The folder is listed afresh for
// each entry, and the listing is closed before anything is removed. An entry that stays is
// passed over from then on: the listings keep their order, so the first `passedOver` entries
// of each listing are the ones that stayed, and every listing gets one step further.
void EmptyFolder(TreeWalk& walk, int depth) {
  wchar_t pattern[WIDE_PATH_CAPACITY];
  if (wcslen(walk.path) + 3 > WIDE_PATH_CAPACITY) return;
  wcscpy(pattern, walk.path);
  if (!PushName(pattern, L"*")) return;
  int passedOver = 0;
  for (int listing = 0; listing < MAX_FOLDER_LISTINGS; ++listing) {
    struct Pick {
      int skip;
      int found;
      int isFolder;
      wchar_t name[MAX_PATH + 1];
    } pick = {passedOver, 0, 0, {}};
    WalkFolderWide(
        pattern,
        [](void* user, const WideEntry& entry) {
          Pick& p = *static_cast<Pick*>(user);
          // A folder whose name starts with "." is the user's own (".user"), never entered.
          if (entry.isFolder && entry.name[0] == L'.') return 1;
          if (p.skip > 0) {
            --p.skip;
            return 1;
          }
          if (wcslen(entry.name) > MAX_PATH) return 1;
          wcscpy(p.name, entry.name);
          p.isFolder = entry.isFolder;
          p.found = 1;
          return 0;
        },
        &pick);
    if (!pick.found) return;
    if (!RemoveEntry(walk, pick.name, pick.isFolder, depth)) ++passedOver;
  }
  LogWide("stopped emptying, too many entries in", walk.path, 0, ERROR_TOO_MANY_OPEN_FILES);
}

}  // namespace

int RemoveFolderTree(const char* folder) {
  if (!folder || folder[0] == '\0') return 1;
  TreeWalk walk;
  if (!ToWidePlacePath(folder, walk.path, WIDE_PATH_CAPACITY)) {
    LogAction("remove folder, a path that does not convert:", folder, 0, ERROR_INVALID_NAME);
    return 1;
  }
  // The program folder's own levels are the administrators': a link there (the program moved
  // to another drive) is followed. Inside it nothing is.
  Place root = OpenFollowed(walk.path);
  if (root.kind == PLACE_REAL && TruePathOf(root, walk.path, walk.truePath, WIDE_PATH_CAPACITY))
    EmptyFolder(walk, 0);
  ClosePlace(root);
  SysResult removed = RemoveFolder(folder);
  LogAction("remove folder", folder, removed.ok, removed.error);
  return 1;
}

int RemoveOwnFolderTree(const char* folder) {
  if (!folder || folder[0] == '\0') return 1;
  TreeWalk walk;
  wchar_t parent[WIDE_PATH_CAPACITY], name[MAX_PATH + 1];
  if (!ToWidePlacePath(folder, walk.path, WIDE_PATH_CAPACITY) ||
      !CopyWideText(parent, WIDE_PATH_CAPACITY, walk.path) ||
      !SplitWidePath(parent, name, MAX_PATH + 1)) {
    LogAction("remove folder, a path that does not convert:", folder, 0, ERROR_INVALID_NAME);
    return 1;
  }
  // Where the folder really lies is asked of the folder that holds it, so that a link in its
  // place is found as a link.
  Place above = OpenFollowed(parent);
  int ready =
      above.kind == PLACE_REAL && TruePathOf(above, parent, walk.truePath, WIDE_PATH_CAPACITY);
  ClosePlace(above);
  if (!ready) return 1;
  Place root = OpenPlace(walk.path, 1, 1, walk.truePath, name);
  if (root.kind == PLACE_MISSING) return 1;
  if (root.kind == PLACE_REAL) {
    // Held without DELETE access while it is emptied, as every folder of the walk.
    ClosePlace(root);
    root = OpenPlace(walk.path, 1, 0, walk.truePath, name);
  }
  if (root.kind == PLACE_LINK) {
    SysResult removed = DeleteOpenedPlace(root, walk.path, 1, folder);
    LogAction("remove the link", folder, removed.ok, removed.error);
    return 1;
  }
  if (root.kind != PLACE_REAL) {
    LogAction(root.kind == PLACE_ELSEWHERE ? "not removed, a link to elsewhere:" : "remove folder",
              folder, 0, root.kind == PLACE_ELSEWHERE ? ERROR_CANT_ACCESS_FILE : root.error);
    ClosePlace(root);
    return 1;
  }
  wchar_t parentTrue[WIDE_PATH_CAPACITY];
  CopyWideText(parentTrue, WIDE_PATH_CAPACITY, walk.truePath);
  if (PushName(walk.truePath, name)) EmptyFolder(walk, 0);
  ClosePlace(root);
  root = OpenPlace(walk.path, 1, 1, parentTrue, name);
  SysResult removed = {0, root.kind == PLACE_UNREADABLE ? root.error : ERROR_CANT_ACCESS_FILE};
  if (root.kind == PLACE_REAL) removed = DeleteOpenedPlace(root, walk.path, 1, folder);
  ClosePlace(root);
  LogAction("remove folder", folder, removed.ok, removed.error);
  return 1;
}

int RemoveRegistryTree(HKEY root, const char* path) {
  if (!path) return 0;
  HKEY key = nullptr;
  LONG opened = RegOpenKeyExA(root, path, 0, DELETE | KEY_ENUMERATE_SUB_KEYS, &key);
  if (opened != ERROR_SUCCESS) {
    SetLastError(static_cast<DWORD>(opened));
    return 0;
  }
  int result = 1;
  DWORD error = ERROR_SUCCESS;
  for (;;) {
    char name[1024];
    DWORD size = sizeof name - 1;
    LONG status = RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) {
      LONG deleted = DeleteRegistryKey(root, path);
      if (deleted != ERROR_SUCCESS) {
        result = 0;
        error = static_cast<DWORD>(deleted);
      }
      break;
    }
    if (status != ERROR_SUCCESS) break;
    // Index 0 again on every pass, since a removed subkey moves the next one to the front;
    // a subkey that stays would come back at the front for ever, so it ends the walk.
    result = RemoveRegistryTree(key, name);
    if (!result) {
      error = GetLastError();
      break;
    }
  }
  RegCloseKey(key);
  SetLastError(error);
  return result;
}
