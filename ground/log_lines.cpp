/*
 * Builds each line of the run log as text in a caller's bounded buffer, and calls the system only
 * through the describer that SetErrorWords installs. Every format ends in Print, which returns 1
 * only when the whole line fit and leaves a cut line terminated. Texts from outside the program
 * first go through Outside into a stack copy, so a control character shows as \xNN instead of
 * breaking the line. Failure texts come from FormatWindowsError, which adds words only once a
 * describer is set, and the summary formats take a result's words from ResultWords.
 */
#include "ground/log_lines.h"

#include <cstdio>

#include "ground/results.h"

namespace {

// snprintf into a bounded buffer: 1 when the whole text fit (a cut text is terminated).
template <typename... Args>
int Print(char* out, size_t capacity, const char* format, Args... args) {
  // A null or empty buffer gets nothing written, not even a terminator, and counts as not fitting.
  if (!out || capacity == 0) return 0;
  int n = snprintf(out, capacity, format, args...);
  // snprintf returns the length it wanted, not what it wrote: with capacity 10, a 12-character
  // text returns 12 and fails this test, though 9 characters and the terminator were written; a
  // negative return also gives 0.
  return n >= 0 && static_cast<size_t>(n) < capacity;
}

const char* Or(const char* text, const char* instead) {
  return text ? text : instead;
}

// Text from outside the program (a path, a registry value, the command line) as a piece of a
// line: every control character is written as "\xNN", so that such a text never starts a line
// of its own in the log or hides the rest of one. Gives `out`; a null text stays null.
const char* Outside(const char* text, char* out, size_t capacity) {
  if (!text) return nullptr;
  size_t used = 0;
  // Bytes are read unsigned, so UTF-8 bytes of 0x80 and above pass through unchanged and only 0x00
  // to 0x1F and 0x7F are escaped.
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
    if (*c >= 0x20 && *c != 0x7F) {
      // Keeps room for the terminator; a text longer than the buffer is cut short, which callers
      // do not treat as an error.
      if (used + 1 >= capacity) break;
      out[used++] = static_cast<char>(*c);
    } else {
      // An escape is written whole or not at all, four characters plus its terminator, so the text
      // never ends in half an escape; a tab, for example, becomes \x09.
      if (used + 4 >= capacity) break;
      snprintf(out + used, 5, "\\x%02X", *c);
      used += 4;
    }
  }
  // Reached both at the end of the text and at a cut; it assumes a capacity above zero, which
  // every caller's 1024-byte buffer gives.
  out[used] = '\0';
  return out;
}

// Room for one outside text in a line.
constexpr size_t OUTSIDE_SIZE = 1024;

// Null until SetErrorWords is called; from then on every failure line asks it for words.
ErrorWordsFn errorWords = nullptr;

// Room for "error N: " and the words.
constexpr size_t ERROR_TEXT_SIZE = 320;

}  // namespace

void SetErrorWords(ErrorWordsFn describe) {
  errorWords = describe;
}

int FormatWindowsError(char* out, size_t capacity, unsigned long error) {
  char words[256];
  // Error 0 never gets words, and an empty answer counts as none, so the line falls back to the
  // bare number; 256 bytes of words still fit in the 320-byte failure buffers after the "error N:
  // " prefix.
  if (error != 0 && errorWords && errorWords(error, words, sizeof words) && words[0])
    return Print(out, capacity, "error %lu: %s", error, words);
  return Print(out, capacity, "error %lu", error);
}

int FormatSummaryLine(char* out, size_t capacity, int exitCode, unsigned long long milliseconds,
                      const RunTally& t) {
  // The counts always come in the order file, module, shortcut, entry value, first for written and
  // then for removed.
  return Print(out, capacity,
               "summary: exit code %d (%s) after %llu ms; written: %d files, %d modules, "
               "%d shortcuts, %d entry values; removed: %d files, %d modules, %d shortcuts, "
               "%d entry values",
               exitCode, ResultWords(exitCode), milliseconds, t.written[TALLY_FILE],
               t.written[TALLY_MODULE], t.written[TALLY_SHORTCUT], t.written[TALLY_ENTRY_VALUE],
               t.removed[TALLY_FILE], t.removed[TALLY_MODULE], t.removed[TALLY_SHORTCUT],
               t.removed[TALLY_ENTRY_VALUE]);
}

int FormatProcedureSummaryLine(char* out, size_t capacity, int exitCode, const char* procedure,
                               int result, unsigned long long milliseconds, const RunTally& t) {
  // A switch run whose install returned -20 and exited with -20 gets the plain summary, while a
  // window run that exits 0 after the same install gets both numbers with the install's words.
  if (!procedure || result == exitCode)
    return FormatSummaryLine(out, capacity, exitCode, milliseconds, t);
  return Print(out, capacity,
               "summary: exit code %d (a run with the window ends with 0), %s result %d (%s) "
               "after %llu ms; written: %d files, %d modules, %d shortcuts, %d entry values; "
               "removed: %d files, %d modules, %d shortcuts, %d entry values",
               exitCode, procedure, result, ResultWords(result), milliseconds,
               t.written[TALLY_FILE], t.written[TALLY_MODULE], t.written[TALLY_SHORTCUT],
               t.written[TALLY_ENTRY_VALUE], t.removed[TALLY_FILE], t.removed[TALLY_MODULE],
               t.removed[TALLY_SHORTCUT], t.removed[TALLY_ENTRY_VALUE]);
}

int FormatHeaderLines(char* out, size_t capacity, const char* edition, const char* version,
                      const char* commandLine, int osCode, const char* osLabel, int isWindows64,
                      const char* targetFolder) {
  char line[OUTSIDE_SIZE], folder[OUTSIDE_SIZE];
  // Only the command line and the folder are escaped; edition, version and system label are
  // printed as given.
  commandLine = Outside(commandLine, line, sizeof line);
  targetFolder = Outside(targetFolder, folder, sizeof folder);
  // The \r\n inside the format make this four lines in one buffer, which WriteLine splits and
  // prefixes one by one; a null or empty folder shows "(not yet known)".
  return Print(out, capacity,
               "MixarroSetup %s %s\r\ncommand line: %s\r\nsystem: %s (code %d), "
               "64-bit Windows: %d\r\nprogram folder: %s",
               Or(edition, "?"), Or(version, "?"), Or(commandLine, ""), Or(osLabel, "?"), osCode,
               isWindows64, (targetFolder && targetFolder[0]) ? targetFolder : "(not yet known)");
}

int FormatPayloadEntryLine(char* out, size_t capacity, const char* name, unsigned size,
                           int verified, int written, unsigned long error) {
  // A file that failed verification shows no error number; only a verified file that could not be
  // written shows one.
  if (!verified)
    return Print(out, capacity, "file %s (%u bytes): FAILED verification, not written",
                 Or(name, "?"), size);
  if (written)
    return Print(out, capacity, "file %s (%u bytes): verified, written", Or(name, "?"), size);
  char why[ERROR_TEXT_SIZE];
  // A cut error text is still terminated, so the line is printed even when this returns 0.
  FormatWindowsError(why, sizeof why, error);
  return Print(out, capacity, "file %s (%u bytes): verified, NOT written (%s)", Or(name, "?"), size,
               why);
}

int FormatProgramRunLine(char* out, size_t capacity, const char* what, const char* program,
                         const char* commandLine, const char* folder, int started, long exitCode,
                         unsigned long error) {
  char programText[OUTSIDE_SIZE], lineText[OUTSIDE_SIZE], folderText[OUTSIDE_SIZE];
  program = Outside(program, programText, sizeof programText);
  commandLine = Outside(commandLine, lineText, sizeof lineText);
  folder = Outside(folder, folderText, sizeof folderText);
  // A program that never started shows the Windows error instead of an exit code, and exitCode is
  // not used.
  if (!started) {
    char why[ERROR_TEXT_SIZE];
    FormatWindowsError(why, sizeof why, error);
    return Print(out, capacity, "%s: %s \"%s\" in %s: could NOT be started (%s)",
                 Or(what, "program"), Or(program, "?"), Or(commandLine, ""),
                 Or(folder, "(inherited folder)"), why);
  }
  return Print(out, capacity, "%s: %s \"%s\" in %s: exit code %ld", Or(what, "program"),
               Or(program, "?"), Or(commandLine, ""), Or(folder, "(inherited folder)"), exitCode);
}

int FormatModuleLine(char* out, size_t capacity, const char* entryPoint, const char* module,
                     int result, long hresult) {
  char moduleText[OUTSIDE_SIZE];
  module = Outside(module, moduleText, sizeof moduleText);
  // The mask keeps the result to 32 bits where long is wider, so -2147467259 prints as 0x80004005
  // rather than with sixteen digits.
  return Print(out, capacity, "module %s %s: %s (0x%08lx)", Or(module, "?"), Or(entryPoint, "?"),
               result ? "ok" : "FAILED", static_cast<unsigned long>(hresult) & 0xFFFFFFFFul);
}

int FormatActionLine(char* out, size_t capacity, const char* action, const char* target, int ok,
                     unsigned long error) {
  char targetText[OUTSIDE_SIZE];
  target = Outside(target, targetText, sizeof targetText);
  if (ok) return Print(out, capacity, "%s %s: ok", Or(action, "?"), Or(target, "?"));
  char why[ERROR_TEXT_SIZE];
  FormatWindowsError(why, sizeof why, error);
  return Print(out, capacity, "%s %s: FAILED (%s)", Or(action, "?"), Or(target, "?"), why);
}

int FormatRegistryLine(char* out, size_t capacity, const char* action, const char* root,
                       const char* key, const char* value, int ok, unsigned long error) {
  char keyText[OUTSIDE_SIZE], valueText[OUTSIDE_SIZE];
  key = Outside(key, keyText, sizeof keyText);
  value = Outside(value, valueText, sizeof valueText);
  // The backslash before the value appears only when there is a value, so a step on a key alone
  // ends at the key's name.
  const char* separator = value ? "\\" : "";
  if (ok)
    return Print(out, capacity, "%s %s\\%s%s%s: ok", Or(action, "?"), Or(root, "?"), Or(key, "?"),
                 separator, Or(value, ""));
  char why[ERROR_TEXT_SIZE];
  FormatWindowsError(why, sizeof why, error);
  return Print(out, capacity, "%s %s\\%s%s%s: FAILED (%s)", Or(action, "?"), Or(root, "?"),
               Or(key, "?"), separator, Or(value, ""), why);
}

int FormatShortcutLine(char* out, size_t capacity, const char* action, const char* folder,
                       const char* title, int ok, unsigned long error) {
  char folderCopy[OUTSIDE_SIZE];
  const char* folderText = Or(Outside(folder, folderCopy, sizeof folderCopy), "");
  size_t n = 0;
  while (folderText[n]) ++n;
  // A folder that already ends in a backslash gets no second one; an empty or null folder gets
  // one, so its line shows "\<title>.LNK".
  const char* separator = (n > 0 && folderText[n - 1] == '\\') ? "" : "\\";
  if (ok)
    return Print(out, capacity, "%s %s%s%s.LNK: ok", Or(action, "?"), folderText, separator,
                 Or(title, "?"));
  // The error goes out in hex and not through FormatWindowsError, because it may be a COM result
  // as well as a Windows error.
  return Print(out, capacity, "%s %s%s%s.LNK: FAILED (0x%08lx)", Or(action, "?"), folderText,
               separator, Or(title, "?"), error & 0xFFFFFFFFul);
}

int FormatResultLine(char* out, size_t capacity, const char* procedure, int result) {
  // A null procedure is named "run".
  return Print(out, capacity, "%s result: %d", Or(procedure, "run"), result);
}

int FormatExitCodeLine(char* out, size_t capacity, int exitCode) {
  return Print(out, capacity, "exit code: %d", exitCode);
}

int FormatFailureLine(char* out, size_t capacity, const char* step, const char* why) {
  return Print(out, capacity, "ERROR at step \"%s\": %s", Or(step, "?"), Or(why, ""));
}

int FormatContextLine(char* out, size_t capacity, const char* targetFolder) {
  char folder[OUTSIDE_SIZE];
  targetFolder = Outside(targetFolder, folder, sizeof folder);
  // A null folder prints as empty here, unlike the header's "(not yet known)".
  return Print(out, capacity, "program folder: %s", Or(targetFolder, ""));
}

int FormatTimePrefix(char* out, size_t capacity, unsigned long long milliseconds) {
  // Width 6 right-aligns times up to 999999 ms; a longer run only widens the prefix.
  return Print(out, capacity, "[%6llu ms] ", milliseconds);
}

int FormatLogFileName(char* out, size_t capacity, const char* edition, int year, int month, int day,
                      int hour, int minute, int second, int attempt) {
  // Attempt 0 gives the plain name; each later attempt adds its number, as in "-221530-1.log",
  // which OpenRunLog uses when the name is taken.
  if (attempt > 0)
    return Print(out, capacity, "MixarroSetup-%s-%04d%02d%02d-%02d%02d%02d-%d.log",
                 Or(edition, "?"), year, month, day, hour, minute, second, attempt);
  return Print(out, capacity, "MixarroSetup-%s-%04d%02d%02d-%02d%02d%02d.log", Or(edition, "?"),
               year, month, day, hour, minute, second);
}
