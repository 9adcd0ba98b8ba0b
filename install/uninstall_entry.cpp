/*
 * Builds the texts of the Programs and Features entry: the quoted path of the installer copy, the
 * quiet-removal command, the payload size in KiB and the copy's file name. The path builders fold
 * each append's result into one flag, so they return 1 only when every piece fit.
 */
#include "install/uninstall_entry.h"

#include "editions/edition.h"
#include "ground/paths.h"
#include "install/payload_core.h"

int BuildQuotedPath(char* out, size_t capacity, const char* path) {
  int fit = CopyText(out, capacity, "\"");
  fit &= AppendText(out, capacity, path);
  fit &= AppendText(out, capacity, "\"");
  return fit;
}

int BuildQuietUninstallString(char* out, size_t capacity, const char* path) {
  int fit = BuildQuotedPath(out, capacity, path);
  fit &= AppendText(out, capacity, " -h -u");
  return fit;
}

uint32_t EstimatedSizeKiB(const uint8_t* catalogue, int entryCount) {
  uint64_t bytes = 0;
  for (int i = 0; i < entryCount; ++i) {
    CatalogueEntry entry;
    ReadCatalogueEntry(catalogue, i, entry);
    bytes += entry.size;
  }
  // Rounded up, so 1025 bytes give (1025 + 1023) / 1024 = 2 KiB. A total past the DWORD range is
  // held at 0xFFFFFFFF.
  uint64_t kib = (bytes + 1023) / 1024;
  return kib > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(kib);
}

namespace {

// 1 when `name` is a name that the program folder holds or makes for something else.
int TakenInProgramFolder(const char* name, const EditionConfig& edition) {
  for (const char* c = name; *c; ++c)
    if (*c == '~') return 1;
  // The ".del" names are the leftovers that every later run deletes.
  size_t length = 0;
  while (name[length]) ++length;
  // Only the last four characters are compared, so "old.DEL" also counts.
  if (length >= 4 && EqualIgnoringAsciiCase(name + length - 4, ".del")) return 1;
  for (int i = 0; i < edition.payloadEntryCount; ++i) {
    const char* entry = edition.payloadNames[i];
    if (EqualIgnoringAsciiCase(entry, name)) return 1;
    // The entry's first folder ("mp3lame" of "mp3lame\lame_enc.dll").
    char first[CATALOGUE_NAME_SIZE];
    if (!CopyText(first, sizeof first, entry)) continue;
    char* cut = first;
    while (*cut && *cut != '\\') ++cut;
    // Only an entry with a folder part has a first folder; a plain name was already compared
    // whole.
    if (*cut == '\\') {
      *cut = '\0';
      if (EqualIgnoringAsciiCase(first, name)) return 1;
    }
  }
  return 0;
}

}  // namespace

int UninstallerCopyName(char* out, size_t capacity, const char* setupPath, int setupPathReach,
                        const EditionConfig& edition) {
  if (!out || capacity == 0) return 0;
  if (setupPathReach == PATH_REACH_WHOLE && setupPath && setupPath[0]) {
    if (!CopyText(out, capacity, setupPath)) return 0;
    KeepFileName(out);
    if (out[0] && !TakenInProgramFolder(out, edition)) return 1;
  }
  // The single & runs both calls, so the built-in name is written whole before the result is
  // judged.
  return CopyText(out, capacity, edition.setupBaseName) & AppendText(out, capacity, ".exe");
}
