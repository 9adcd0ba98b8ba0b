// Writes, copies and moves of a file that another program holds open for a moment, as a virus
// scanner holds each new or changed file: tried again until the file is free, and failing as
// before, with the error of the held file, when it stays held.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "system/syscalls.h"
#include "tests/win/helpers.h"
#include "tests/win/scratch.h"

namespace {

enum Step { STEP_WRITE, STEP_COPY, STEP_MOVE };

struct Hold {
  HANDLE file;
  DWORD ms;
};

DWORD WINAPI LetGoAfter(LPVOID parameter) {
  Hold& hold = *static_cast<Hold*>(parameter);
  Sleep(hold.ms);
  CloseHandle(hold.file);
  return 0;
}

SysResult RunStep(Step step, const std::string& folder) {
  const std::string held = folder + "\\held.txt";
  switch (step) {
    case STEP_WRITE: return WriteWholeBuffer(held.c_str(), "new", 3);
    case STEP_COPY: return CopyOneFile((folder + "\\source.txt").c_str(), held.c_str(), 0);
    case STEP_MOVE: return MoveOneFile(held.c_str(), (folder + "\\held.del").c_str());
  }
  return {0, 0};
}

// What the step leaves when it succeeded.
std::string Effect(Step step, const std::string& folder) {
  if (step == STEP_MOVE)
    return GetFileAttributesA((folder + "\\held.txt").c_str()) == INVALID_FILE_ATTRIBUTES &&
                   ReadLines(folder + "\\held.del") == std::vector<std::string>{"old"}
               ? "moved"
               : "not moved";
  const std::vector<std::string> lines = ReadLines(folder + "\\held.txt");
  return lines.empty() ? "" : lines[0];
}

}  // namespace

TEST(HeldFiles, TriedAgainUntilFreeAndFailingWhenHeldForGood) {
  struct Case {
    Step step;
    const char* name;
    DWORD holdMs;  // INFINITE: held until the step has returned
    int ok;
    DWORD error;
    const char* effect;
  };
  // clang-format off
  const Case cases[] = {
      // step      name     held for  ok error                    effect
      {STEP_WRITE, "write", 1500,     1, 0,                       "new"},
      {STEP_COPY,  "copy",  1500,     1, 0,                       "new"},
      {STEP_MOVE,  "move",  1500,     1, 0,                       "moved"},
      {STEP_WRITE, "write", INFINITE, 0, ERROR_SHARING_VIOLATION, "old"},
      {STEP_COPY,  "copy",  INFINITE, 0, ERROR_SHARING_VIOLATION, "old"},
      {STEP_MOVE,  "move",  INFINITE, 0, ERROR_SHARING_VIOLATION, "not moved"},
  };
  // clang-format on
  for (const Case& c : cases) {
    const std::string folder = ScratchFolder("mixarro-held-files");
    ASSERT_TRUE(MakeScratchFile(folder + "\\held.txt", "old"));
    ASSERT_TRUE(MakeScratchFile(folder + "\\source.txt", "new"));
    Hold hold = {CreateFileA((folder + "\\held.txt").c_str(), GENERIC_READ, FILE_SHARE_READ,
                             nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
                 c.holdMs};
    ASSERT_NE(hold.file, INVALID_HANDLE_VALUE) << c.name;
    HANDLE letGo =
        c.holdMs == INFINITE ? nullptr : CreateThread(nullptr, 0, LetGoAfter, &hold, 0, nullptr);

    SetLastError(0xdeadbeef);
    const SysResult result = RunStep(c.step, folder);
    const DWORD lastError = GetLastError();

    if (letGo) {
      WaitForSingleObject(letGo, INFINITE);
      CloseHandle(letGo);
    } else {
      CloseHandle(hold.file);
    }
    const std::string what =
        std::string(c.name) + (c.holdMs == INFINITE ? ", held for good" : ", held 1.5 s");
    EXPECT_EQ(result.ok, c.ok) << what;
    EXPECT_EQ(result.error, c.error) << what;
    if (!c.ok) {
      EXPECT_EQ(lastError, c.error) << what << ": the error left for the caller";
    }
    EXPECT_EQ(Effect(c.step, folder), c.effect) << what;
    WipeScratchFolder(folder);
  }
}
