// Start-up of the real program: the single-instance mutex, the passes over the product's
// running windows, the system folders and the architecture flag.
#include "shell/startup.h"

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <string>

#include "ground/context.h"
#include "system/folders.h"
#include "system/os_version.h"
#include "tests/win/helpers.h"

// Also run by the 32-bit build under WoW64 (names with "Deliverable").
// The first installer is this test, holding the installer's mutex as a running one does (a
// hidden run never idles: with nothing to do it ends at once): the session's own name, or the
// global one that an installer of another session (a deployment as SYSTEM) holds.
TEST(StartupDeliverable, SecondInstanceEndsAtOnceWithMinusOne) {
  for (const char* name : {INSTALLER_MUTEX_NAME, INSTALLER_GLOBAL_MUTEX_NAME}) {
    SetLastError(0xdeadbeef);
    HANDLE first = CreateMutexA(nullptr, TRUE, name);
    ASSERT_NE(first, nullptr) << name << ": error " << GetLastError();
    ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "another installer runs";

    DWORD before = GetTickCount();
    EXPECT_EQ(RunProgram(SetupProgram(), "-h -i"), -1) << name;
    EXPECT_LT(GetTickCount() - before, 15000u) << name;

    EXPECT_EQ(WaitForSingleObject(first, 0), static_cast<DWORD>(WAIT_OBJECT_0))
        << name << ": the first installer's mutex must stay its own";
    ReleaseMutex(first);
    ReleaseMutex(first);
    CloseHandle(first);
  }
}

// Both names taken by one run never refuse that run, where the system has one namespace for
// both (one session, as Wine has) as where it has two: a removal on a clean machine gives 0.
TEST(StartupDeliverable, BothMutexNamesNeverRefuseTheirOwnRun) {
  EXPECT_EQ(RunProgram(SetupProgram(), "-h -u"), 0);
  SetLastError(0xdeadbeef);
  HANDLE after = CreateMutexA(nullptr, TRUE, INSTALLER_GLOBAL_MUTEX_NAME);
  ASSERT_NE(after, nullptr) << "error " << GetLastError();
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "the run left it behind";
  ReleaseMutex(after);
  CloseHandle(after);
}

TEST(StartupDeliverable, ArchitectureFlagOnWow64) {
  // Both test builds run on 64-bit Wine: the 64-bit one knows it, the 32-bit one asks
  // IsWow64Process.
  EXPECT_EQ(IsWindows64(), 1);
  InstallerContext& context = TheContext();
  context.isWindows64 = 7;
  InitInstallerContext(context, GetModuleHandleA(nullptr));
  EXPECT_EQ(context.isWindows64, 1);
  EXPECT_EQ(context.hwnd, nullptr);
  EXPECT_EQ(context.targetFolder[0], '\0');
}

namespace {

struct TestWindow {
  const char* className;
  const wchar_t* title;
  bool owned;
  bool expectDestroyed;
};

int destroyedCount[8];

LRESULT CALLBACK RecordDestroy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) {
    int index = static_cast<int>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (index >= 0 && index < 8) ++destroyedCount[index];
    return 0;  // recorded only; the window stays
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

TEST(Startup, TellsTheProductWindowsToEnd) {
  const TestWindow windows[] = {
      // class                            title                           owned  destroyed
      {"QXLINK0Mixarro0MainWindow0", L"MixArro Indigo 3.0", false, true},
      {"QXLINK0Mixarro0MainWindow0", L"Mixarro Indigo", false, false},
      {"OtherClass", L"MixArro Indigo", false, false},
      {"OtherClass", L"QX-Audio Matrix 8 (outputs)", false, true},
      {"OtherClass", L"MX-Stream Scope", false, true},
      {"OtherClass", L"Mixarro.Remote", true, false},
      {"OtherClass", L"QX-Audio Graphic EQ", false, false},
  };
  HINSTANCE instance = GetModuleHandleA(nullptr);
  for (const wchar_t* name : {L"QXLINK0Mixarro0MainWindow0", L"OtherClass"}) {
    WNDCLASSW wc = {};
    wc.lpfnWndProc = RecordDestroy;
    wc.hInstance = instance;
    wc.lpszClassName = name;
    RegisterClassW(&wc);
  }
  HWND owner = CreateWindowExW(0, L"OtherClass", L"owner", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                               nullptr, instance, nullptr);
  SetWindowLongPtrA(owner, GWLP_USERDATA, -1);
  HWND made[8] = {};
  int count = static_cast<int>(sizeof windows / sizeof windows[0]);
  for (int i = 0; i < count; ++i) {
    std::wstring wclass(windows[i].className, windows[i].className + strlen(windows[i].className));
    made[i] = CreateWindowExW(0, wclass.c_str(), windows[i].title, WS_OVERLAPPED, 0, 0, 10, 10,
                              windows[i].owned ? owner : nullptr, nullptr, instance, nullptr);
    ASSERT_NE(made[i], nullptr);
    SetWindowLongPtrA(made[i], GWLP_USERDATA, i);
  }

  // Shown, so that it stays until it is closed (a hidden run without -i or -u ends at once).
  Started setup = StartProgram(SetupProgram(), "");
  ASSERT_NE(setup.process, nullptr);
  // The passes run before the main window exists; pump our queue while we wait for it.
  HWND main = nullptr;
  for (int i = 0; i < 400 && !main; ++i) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    main = FindWindowA(MAIN_WINDOW_CLASS, nullptr);
    Sleep(50);
  }
  ASSERT_NE(main, nullptr);
  for (int i = 0; i < 10; ++i) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    Sleep(20);
  }
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitExit(setup.process, 20000), 0);

  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(destroyedCount[i], windows[i].expectDestroyed ? 1 : 0)
        << "window " << i << " class " << windows[i].className;
    DestroyWindow(made[i]);
  }
  DestroyWindow(owner);
}

TEST(Startup, SystemFoldersAreThePrefixFolders) {
  QuerySystemFolders();
  char expected[MAX_PATH] = "";
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, expected, CSIDL_COMMON_PROGRAMS, FALSE));
  EXPECT_STREQ(GetCommonProgramsFolder(), expected);
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, expected, CSIDL_STARTUP, FALSE));
  EXPECT_STREQ(GetStartupFolder(), expected);

  InstallerContext& context = TheContext();
  ASSERT_EQ(ComputeTargetFolder(context, "QX\\Mixarro"), 0);
  ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, expected, CSIDL_PROGRAM_FILES, FALSE));
  EXPECT_EQ(std::string(context.targetFolder), std::string(expected) + "\\QX\\Mixarro");
#ifdef _WIN64
  EXPECT_STREQ(context.targetFolder, "C:\\Program Files\\QX\\Mixarro");
#else
  EXPECT_STREQ(context.targetFolder, "C:\\Program Files (x86)\\QX\\Mixarro");
#endif
}
