// mixarro-winget: writes one edition's multi-file winget manifest (version, installer and
// default locale files, schema 1.12.0) for a released installer.
//   mixarro-winget EDITION INSTALLER SHA256 URL-BASE OUT-DIR
// Every value is read from where the program itself takes it: the version and the names from
// the edition table, the return codes from the results table, the entry's words and its key
// from the procedures' texts and the registry names, the switches' meaning from the switch
// scanner, and the elevation from the manifest inside the released file. Only what winget asks
// for and the program has no word of its own for (the package identifier, the licence, each
// code's response) is written here.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "editions/edition.h"
#include "ground/results.h"
#include "install/registry.h"
#include "procedures/texts.h"
#include "shell/switches.h"

namespace {

constexpr char SCHEMA_VERSION[] = "1.12.0";
constexpr char LOCALE[] = "en-US";
// The switches of a silent install: the window is never shown, no box waits for a click, and
// the result is the exit code. A run with the window shown ends with boxes that wait for a
// user, so progress without a prompt has no switches of its own: the same ones serve.
constexpr char SILENT_INSTALL_SWITCHES[] = "-h -i";

// What a winget user is told to do for each result. A result that the table gains later and
// this list lacks is written as contactSupport and named on the error stream.
struct Response {
  int code;
  const char* response;
};
const Response RESPONSES[] = {
    // Most often another installer of either edition is running: try again when it ends.
    {RESULT_REFUSED, "installInProgress"},
    {RESULT_NO_PROGRAM_FOLDER, "diskFull"},
    // Most often an application of the product holds one of its files.
    {RESULT_PAYLOAD_NOT_WRITTEN, "fileInUse"},
    {RESULT_SUBSETUP_FAILED, "rebootRequiredForInstall"},
    {RESULT_SUBSETUP_RESTART_NEEDED, "rebootRequiredForInstall"},
    {RESULT_SUBSETUP_NO_PROCESS, "blockedByPolicy"},
    {RESULT_SUBSETUP_NOT_STARTED, "blockedByPolicy"},
    // The other edition is installed; this one changes nothing.
    {RESULT_FOREIGN_SETUP, "alreadyInstalled"},
    // A hidden run without -i or -u: the command line lacks its procedure.
    {RESULT_NOTHING_TO_DO, "invalidParameter"},
};

// The response for a result code, or null when the list above lacks it.
const char* ResponseOf(int code) {
  for (const Response& r : RESPONSES)
    if (r.code == code) return r.response;
  return nullptr;
}

// The whole file, or an empty vector when it cannot be read.
std::vector<char> ReadWhole(const char* path) {
  std::vector<char> bytes;
  FILE* f = fopen(path, "rb");
  if (!f) return bytes;
  char chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, f)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  fclose(f);
  return bytes;
}

// The execution level that the manifest inside the installer asks for ("requireAdministrator",
// "asInvoker", ...), or "" when the file carries none.
std::string RequestedExecutionLevel(const std::vector<char>& file) {
  static const char marker[] = "requestedExecutionLevel level=\"";
  std::string text(file.begin(), file.end());
  size_t at = text.find(marker);
  if (at == std::string::npos) return "";
  at += strlen(marker);
  size_t end = text.find('"', at);
  if (end == std::string::npos || end - at > 40) return "";
  return text.substr(at, end - at);
}

// winget's elevation requirement for an execution level: a program that asks for
// administrators' rights in its manifest raises the elevation prompt itself when started
// without them. "" when the level asks for nothing.
const char* ElevationOf(const std::string& level) {
  if (level == "requireAdministrator" || level == "highestAvailable") return "elevatesSelf";
  return "";
}

// A YAML scalar in single quotes: safe for every text (colons, braces, a leading dash).
std::string Quoted(const char* text) {
  std::string s = "'";
  for (const char* p = text; *p; ++p) {
    if (*p == '\'') s += '\'';
    s += *p;
  }
  return s + "'";
}

// The text after the last backslash.
const char* AfterLastBackslash(const char* text) {
  const char* slash = strrchr(text, '\\');
  return slash ? slash + 1 : text;
}

// Opens `dir`/`name` for writing and puts the schema line first; null when it cannot.
FILE* StartFile(const std::string& dir, const std::string& name, const char* kind) {
  std::string path = dir + "/" + name;
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) {
    fprintf(stderr, "mixarro-winget: cannot write %s\n", path.c_str());
    return nullptr;
  }
  fprintf(f, "# yaml-language-server: $schema=https://aka.ms/winget-manifest.%s.%s.schema.json\n\n",
          kind, SCHEMA_VERSION);
  return f;
}

// Ends a file with its type and schema version; 1 when it was written whole.
int EndFile(FILE* f, const char* type) {
  fprintf(f, "ManifestType: %s\nManifestVersion: %s\n", type, SCHEMA_VERSION);
  return fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    fprintf(stderr, "usage: mixarro-winget EDITION INSTALLER SHA256 URL-BASE OUT-DIR\n");
    return 2;
  }
  const EditionConfig* edition = FindEdition(argv[1]);
  if (!edition) {
    fprintf(stderr, "mixarro-winget: unknown edition \"%s\"\n", argv[1]);
    return 2;
  }
  const char* installer = argv[2];
  std::string sha256 = argv[3];
  std::string urlBase = argv[4];
  std::string dir = argv[5];
  if (sha256.size() != 64 ||
      sha256.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    fprintf(stderr, "mixarro-winget: \"%s\" is not a SHA-256 digest\n", argv[3]);
    return 2;
  }
  for (char& c : sha256)
    if (c >= 'a' && c <= 'f') c = char(c - 32);
  while (!urlBase.empty() && urlBase.back() == '/') urlBase.pop_back();

  std::vector<char> file = ReadWhole(installer);
  if (file.empty()) {
    fprintf(stderr, "mixarro-winget: cannot read %s\n", installer);
    return 1;
  }
  std::string level = RequestedExecutionLevel(file);
  if (level.empty()) {
    fprintf(stderr, "mixarro-winget: %s carries no requested execution level\n", installer);
    return 1;
  }
  Switches meaning = {};
  ScanSwitches(SILENT_INSTALL_SWITCHES, meaning);
  if (!meaning.hidden || !meaning.install || meaning.uninstall) {
    fprintf(stderr, "mixarro-winget: \"%s\" is not a hidden install\n", SILENT_INSTALL_SWITCHES);
    return 1;
  }

  const std::string id = std::string("QX-Audio.Mixarro.") + edition->name;
  const std::string head =
      "PackageIdentifier: " + id + "\nPackageVersion: " + Quoted(edition->versionText) + "\n";
  const char* slash = strrchr(installer, '/');
  const std::string fileName = slash ? slash + 1 : installer;

  FILE* f = StartFile(dir, id + ".yaml", "version");
  if (!f) return 1;
  fprintf(f, "%sDefaultLocale: %s\n", head.c_str(), LOCALE);
  if (!EndFile(f, "version")) return 1;

  f = StartFile(dir, id + ".installer.yaml", "installer");
  if (!f) return 1;
  fprintf(f, "%s", head.c_str());
  fprintf(f, "InstallerType: exe\nScope: machine\n");
  fprintf(f, "InstallModes:\n- interactive\n- silent\n- silentWithProgress\n");
  fprintf(f, "InstallerSwitches:\n  Silent: %s\n  SilentWithProgress: %s\n",
          Quoted(SILENT_INSTALL_SWITCHES).c_str(), Quoted(SILENT_INSTALL_SWITCHES).c_str());
  const char* elevation = ElevationOf(level);
  if (elevation[0]) fprintf(f, "ElevationRequirement: %s\n", elevation);
  // A hidden install on a machine that has the product removes it instead: winget is to run
  // the entry's quiet uninstall first, and the new installer after it.
  fprintf(f, "UpgradeBehavior: uninstallPrevious\n");
  fprintf(f, "ExpectedReturnCodes:\n");
  for (int i = 0; i < RESULT_MEANING_COUNT; ++i) {
    const ResultMeaning& m = RESULT_MEANINGS[i];
    if (m.code == RESULT_SUCCESS) continue;
    const char* response = ResponseOf(m.code);
    if (!response) {
      fprintf(stderr, "mixarro-winget: result %d (%s) has no response of its own: contactSupport\n",
              m.code, m.words);
      response = "contactSupport";
    }
    fprintf(f, "- InstallerReturnCode: %d\n  ReturnResponse: %s\n", m.code, response);
  }
  fprintf(f, "AppsAndFeaturesEntries:\n");
  fprintf(f, "- DisplayName: %s\n", Quoted(ENTRY_DISPLAY_NAME).c_str());
  fprintf(f, "  Publisher: %s\n", Quoted(ENTRY_PUBLISHER).c_str());
  fprintf(f, "  DisplayVersion: %s\n", Quoted(edition->versionText).c_str());
  fprintf(f, "  ProductCode: %s\n", Quoted(AfterLastBackslash(UNINSTALL_KEY)).c_str());
  fprintf(f, "Installers:\n- Architecture: x86\n");
  fprintf(f, "  InstallerUrl: %s\n", Quoted((urlBase + "/" + fileName).c_str()).c_str());
  fprintf(f, "  InstallerSha256: %s\n", Quoted(sha256.c_str()).c_str());
  if (!EndFile(f, "installer")) return 1;

  f = StartFile(dir, id + ".locale." + LOCALE + ".yaml", "defaultLocale");
  if (!f) return 1;
  fprintf(f, "%sPackageLocale: %s\n", head.c_str(), LOCALE);
  fprintf(f, "Publisher: %s\n", Quoted(ENTRY_PUBLISHER).c_str());
  fprintf(f, "PublisherUrl: %s\n", Quoted(VENDOR_ADDRESS).c_str());
  fprintf(f, "PackageName: %s\n",
          Quoted((std::string("Mixarro ") + edition->name).c_str()).c_str());
  fprintf(f, "PackageUrl: %s\n", Quoted(VENDOR_ADDRESS).c_str());
  fprintf(f, "License: Proprietary\n");
  fprintf(f, "ShortDescription: %s\n", Quoted(ENTRY_DISPLAY_NAME).c_str());
  if (!EndFile(f, "defaultLocale")) return 1;
  return 0;
}
