// The main window in this test process: MainWindowProc on a window of its own, with the
// picture taken from the built Indigo program. Message boxes of this process are closed
// the moment they appear (tests/win/main.cpp), like a user who dismisses them at once.
#include "shell/window.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ground/context.h"
#include "install/registry.h"
#include "shell/layout.h"
#include "shell/paint.h"
#include "shell/startup.h"
#include "shell/window_actions.h"
#include "shell/worker.h"
#include "tests/win/helpers.h"

namespace {

constexpr char TEST_CLASS[] = "MixarroWindowUnderTest";

struct Pumped {
  bool quit;
  WPARAM exitCode;
};

// Handles this thread's messages until WM_QUIT or until `ms` have passed.
Pumped PumpMessages(DWORD ms) {
  const DWORD start = GetTickCount();
  MSG message;
  while (GetTickCount() - start < ms) {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) return {true, message.wParam};
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
  return {false, 0};
}

// Creates the main window as the program does, shown, with the program's picture; the
// context's module is then switched to this test program, which carries no payload, so that
// an install started here fails at its first step instead of installing.
HWND CreateWindowUnderTest() {
  HMODULE program = LoadLibraryExA(SetupProgram().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!program) return nullptr;
  InstallerContext& context = TheContext();
  InitInstallerContext(context, program);
  hiddenMode = installSwitch = uninstallSwitch = 0;
  WNDCLASSA windowClass;
  ZeroMemory(&windowClass, sizeof windowClass);
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
  windowClass.lpszClassName = TEST_CLASS;
  RegisterClassA(&windowClass);
  HWND window =
      CreateWindowExA(0, TEST_CLASS, "window under test", 0x02CB0000, CW_USEDEFAULT, CW_USEDEFAULT,
                      900, 300, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!window) return nullptr;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
  context.hInstance = GetModuleHandleA(nullptr);
  return window;
}

LPARAM At(int x, int y) {
  return MAKELPARAM(x, y);
}

// A stand-in worker: keeps workerRunning for a while after the notice, as the real one
// does between posting its last notice and returning.
DWORD WINAPI LateWorker(LPVOID) {
  Sleep(800);
  TheContext().workerRunning = 0;
  return 0;
}

// The window's client area as PaintMainWindow draws it after the picture, in a 32-bit DIB.
struct Drawing {
  HDC dc;
  HBITMAP bitmap;
  const uint32_t* bits;
};

Drawing DrawWindowUnderTest(HWND window) {
  InstallerContext& context = TheContext();
  BITMAPINFO info;
  ZeroMemory(&info, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 900;
  info.bmiHeader.biHeight = -524;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  Drawing d = {CreateCompatibleDC(nullptr), nullptr, nullptr};
  d.bitmap = CreateDIBSection(d.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  d.bits = static_cast<const uint32_t*>(bits);
  SelectObject(d.dc, d.bitmap);
  DrawBackground(d.dc, 0, 0, context.backgroundBitmap);
  PaintMainWindow(context, window, d.dc);
  GdiFlush();
  return d;
}

void FreeDrawing(const Drawing& d) {
  DeleteDC(d.dc);
  DeleteObject(d.bitmap);
}

// A pixel as a COLORREF (0x00BBGGRR).
COLORREF PixelAt(const Drawing& d, int x, int y) {
  const uint32_t p = d.bits[y * 900 + x];
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// How many pixels of the rectangle have the colour.
int CountColour(const Drawing& d, int left, int top, int right, int bottom, COLORREF colour) {
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) n += PixelAt(d, x, y) == colour;
  return n;
}

// Saves the drawing as a BMP file, to look at.
void SaveDrawing(const Drawing& d, const char* path) {
  BITMAPFILEHEADER file;
  BITMAPINFOHEADER header;
  ZeroMemory(&file, sizeof file);
  ZeroMemory(&header, sizeof header);
  header.biSize = sizeof header;
  header.biWidth = 900;
  header.biHeight = -524;
  header.biPlanes = 1;
  header.biBitCount = 32;
  const DWORD size = 900 * 524 * 4;
  file.bfType = 0x4D42;
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + size;
  HANDLE out = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(out, &file, sizeof file, &written, nullptr);
  WriteFile(out, &header, sizeof header, &written, nullptr);
  WriteFile(out, d.bits, size, &written, nullptr);
  CloseHandle(out);
}

}  // namespace

TEST(MainWindow, ClientAreaIsExactlyThePictureAndTheBand) {
  HWND window = CreateWindowUnderTest();
  ASSERT_NE(window, nullptr) << "error " << GetLastError();
  const InstallerContext& context = TheContext();
  EXPECT_EQ(context.backgroundWidth, 900);
  EXPECT_EQ(context.backgroundHeight, 424);
  RECT client;
  ASSERT_TRUE(GetClientRect(window, &client));
  EXPECT_EQ(client.right - client.left, 900);
  EXPECT_EQ(client.bottom - client.top, 524);
  EXPECT_EQ(context.hwnd, window);
  EXPECT_NE(context.blinkTimerId, 0u);
  EXPECT_EQ(context.productPresent, 0);
  PumpMessages(300);
  // The first painting placed the button where clicks are tested.
  EXPECT_EQ(context.buttonRect.left, 580);
  EXPECT_EQ(context.buttonRect.top, 444);
  EXPECT_EQ(context.buttonRect.right, 880);
  EXPECT_EQ(context.buttonRect.bottom, 504);
  PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
  const Pumped end = PumpMessages(10000);
  EXPECT_TRUE(end.quit) << "Escape must close the window";
  EXPECT_EQ(end.exitCode, 0u);
}

TEST(MainWindow, ClickOnTheButtonBorderIsNoPress) {
  HWND window = CreateWindowUnderTest();
  ASSERT_NE(window, nullptr);
  PumpMessages(300);
  InstallerContext& context = TheContext();
  const POINT border[] = {{580, 470}, {880, 470}, {700, 444}, {700, 504}, {580, 444}};
  for (const POINT& p : border) {
    SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, At(p.x, p.y));
    EXPECT_EQ(context.workerThread, nullptr) << "(" << p.x << ", " << p.y << ") started a worker";
    EXPECT_EQ(context.workerRunning, 0);
  }
  // Just inside is a press: the worker starts (and fails at once here, without a payload).
  context.workerResult = 12345;
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, At(581, 445));
  EXPECT_NE(context.workerThread, nullptr);
  ASSERT_EQ(WaitForSingleObject(context.workerThread, 30000), WAIT_OBJECT_0);
  EXPECT_NE(context.workerResult, 12345);
  EXPECT_EQ(context.workerRunning, 0);
  DestroyWindow(window);
}

TEST(MainWindow, EnterEscapeAndCloseIgnoredWhileTheWorkerRuns) {
  HWND window = CreateWindowUnderTest();
  ASSERT_NE(window, nullptr);
  PumpMessages(300);
  InstallerContext& context = TheContext();
  lstrcpyA(context.statusLine, "Extracting files...");
  context.workerRunning = 1;
  SendMessageA(window, WM_KEYDOWN, VK_RETURN, 0);
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, At(700, 470));
  EXPECT_EQ(context.workerThread, nullptr) << "a press while the worker runs";
  PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
  PostMessageA(window, WM_CLOSE, 0, 0);
  PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  // The blink ticks draw the busy look meanwhile.
  EXPECT_FALSE(PumpMessages(1500).quit) << "closed while the worker runs";
  EXPECT_GE(context.blinkCount, 2);
  EXPECT_TRUE(IsWindow(window));
  context.workerRunning = 0;
  PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(PumpMessages(10000).quit) << "the close box must work again";
}

TEST(MainWindow, NoticeBoxDismissedAtOnceStillClosesTheWindow) {
  // The error notice: the done notice takes the same path but also opens a web page.
  HWND window = CreateWindowUnderTest();
  ASSERT_NE(window, nullptr);
  PumpMessages(300);
  InstallerContext& context = TheContext();
  lstrcpyA(context.errorCaption, "Mixarro Installation Error");
  lstrcpyA(context.errorText, "test failure");
  context.workerRunning = 1;
  DWORD id = 0;
  context.workerThread = CreateThread(nullptr, 0, LateWorker, nullptr, 0, &id);
  ASSERT_NE(context.workerThread, nullptr);
  PostWorkerNotice(context, NOTICE_ERROR);
  const Pumped end = PumpMessages(20000);
  EXPECT_TRUE(end.quit) << "the WM_CLOSE after the box was refused: the window stays open";
  EXPECT_EQ(context.workerRunning, 0);
}

TEST(MainWindow, NoticesInHiddenModeShowNothingAndKeepTheWindow) {
  HWND window = CreateWindowUnderTest();
  ASSERT_NE(window, nullptr);
  hiddenMode = 1;
  PostWorkerNotice(TheContext(), NOTICE_ERROR);
  PostWorkerNotice(TheContext(), NOTICE_DONE);
  EXPECT_FALSE(PumpMessages(800).quit);
  EXPECT_TRUE(IsWindow(window));
  DestroyWindow(window);
}

TEST(MainWindow, SecondInstallAfterAnInstallWithoutNotice) {
  InstallerContext& context = TheContext();
  InitInstallerContext(context, GetModuleHandleA(nullptr));  // no payload: fails at once
  for (int run = 0; run < 2; ++run) {
    context.workerResult = 12345;
    ASSERT_EQ(StartWorker(context, 0), 0) << "run " << run;
    ASSERT_NE(context.workerThread, nullptr);
    HANDLE thread = context.workerThread;
    ASSERT_EQ(WaitForSingleObject(thread, 30000), WAIT_OBJECT_0) << "run " << run;
    EXPECT_EQ(context.workerRunning, 0) << "run " << run;
    EXPECT_NE(context.workerResult, 12345) << "run " << run;
  }
  // A waited-for run returns the result and leaves no handle behind.
  const int result = StartWorker(context, 1);
  EXPECT_EQ(result, context.workerResult);
  EXPECT_EQ(context.workerThread, nullptr);
  EXPECT_EQ(context.workerRunning, 0);
}

TEST(MainWindow, ReleasingResourcesTwiceIsHarmless) {
  InstallerContext& context = TheContext();
  HMODULE program = LoadLibraryExA(SetupProgram().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(program, nullptr);
  InitInstallerContext(context, program);
  PrepareWindowResources(context);
  EXPECT_NE(context.backgroundBitmap, nullptr);
  EXPECT_NE(context.statusFont, nullptr);
  EXPECT_EQ(ReleaseWindowResources(context), 0);
  EXPECT_EQ(context.backgroundBitmap, nullptr);
  EXPECT_EQ(context.buttonFont, nullptr);
  EXPECT_EQ(ReleaseWindowResources(context), 0);
}

TEST(MainWindow, HighContrastDrawsInTheSystemColours) {
  HWND window = CreateWindowUnderTest();
  ASSERT_NE(window, nullptr);
  PumpMessages(300);
  // A high-contrast scheme of light text on black, as Windows' "High Contrast Black" has it.
  const int elements[] = {COLOR_WINDOW,  COLOR_WINDOWTEXT, COLOR_BTNFACE,
                          COLOR_BTNTEXT, COLOR_HIGHLIGHT,  COLOR_HIGHLIGHTTEXT};
  const COLORREF scheme[] = {RGB(0, 0, 0),     RGB(255, 255, 255), RGB(0, 0, 0),
                             RGB(255, 255, 0), RGB(26, 235, 255),  RGB(0, 0, 0)};
  COLORREF saved[6];
  for (int i = 0; i < 6; ++i) saved[i] = GetSysColor(elements[i]);
  ASSERT_TRUE(SetSysColors(6, elements, scheme));
  PumpMessages(200);
  SetFocus(window);
  SetHighContrast(1);
  const Drawing hc = DrawWindowUnderTest(window);
  if (const char* shot = getenv("MIXARRO_HIGH_CONTRAST_SHOT")) SaveDrawing(hc, shot);
  struct Case {
    const char* what;
    int x, y, element;
  };
  const Case cases[] = {
      {"band", 5, 430, COLOR_WINDOW},
      {"band", 899, 523, COLOR_WINDOW},
      {"button face", 590, 450, COLOR_BTNFACE},
      {"button outline", 580, 470, COLOR_BTNTEXT},
      {"button outline", 700, 444, COLOR_BTNTEXT},
      // The focus outline, 2 pixels wide, 4 inside the button's shape.
      {"focus outline", 584, 474, COLOR_BTNTEXT},
      {"focus outline", 700, 448, COLOR_BTNTEXT},
      {"inside the focus outline", 588, 474, COLOR_BTNFACE},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PixelAt(hc, c.x, c.y), GetSysColor(c.element))
        << c.what << " at (" << c.x << ", " << c.y << ")";
  // Both sentences in the window's text colour, none in the artwork's grey; the caption in
  // the button's text colour.
  EXPECT_GT(CountColour(hc, 20, 454, 420, 470, GetSysColor(COLOR_WINDOWTEXT)), 200);
  EXPECT_GT(CountColour(hc, 20, 474, 420, 490, GetSysColor(COLOR_WINDOWTEXT)), 200);
  EXPECT_EQ(CountColour(hc, 0, 424, 900, 524, RGB(100, 100, 100)), 0);
  EXPECT_GT(CountColour(hc, 590, 450, 870, 498, GetSysColor(COLOR_BTNTEXT)), 100);
  // The pressed and the busy look in the highlight colours, the focus outline in its text's.
  InstallerContext& context = TheContext();
  DrawBusyButton(context, hc.dc, 1);
  GdiFlush();
  if (const char* shot = getenv("MIXARRO_HIGH_CONTRAST_BUSY_SHOT")) SaveDrawing(hc, shot);
  EXPECT_EQ(PixelAt(hc, 590, 450), GetSysColor(COLOR_HIGHLIGHT)) << "busy face";
  EXPECT_EQ(PixelAt(hc, 580, 470), GetSysColor(COLOR_BTNTEXT)) << "busy outline";
  EXPECT_EQ(PixelAt(hc, 584, 474), GetSysColor(COLOR_HIGHLIGHTTEXT)) << "busy focus outline";
  EXPECT_GT(CountColour(hc, 590, 450, 870, 490, GetSysColor(COLOR_HIGHLIGHTTEXT)), 100)
      << "busy word";
  // The picture stays as it is.
  for (int i = 0; i < 6; ++i) SetSysColors(1, &elements[i], &saved[i]);
  PumpMessages(200);
  SetHighContrast(0);
  const Drawing normal = DrawWindowUnderTest(window);
  EXPECT_EQ(memcmp(hc.bits, normal.bits, 900 * 424 * 4), 0) << "the picture changed";
  EXPECT_EQ(PixelAt(normal, 590, 450), RGB(255, 255, 255)) << "normal button face";
  EXPECT_EQ(PixelAt(normal, 584, 474), RGB(255, 255, 255)) << "a focus outline in the normal look";
  EXPECT_GT(CountColour(normal, 20, 474, 420, 490, RGB(100, 100, 100)), 100) << "the grey sentence";
  // A change of the setting is followed: the system's own setting (off here) replaces the
  // high-contrast look that the window had, and the window is drawn again.
  SetHighContrast(1);
  ValidateRect(window, nullptr);
  SendMessageA(window, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0);
  EXPECT_TRUE(GetUpdateRect(window, nullptr, FALSE)) << "no redrawing after the setting changed";
  const Drawing followed = DrawWindowUnderTest(window);
  EXPECT_EQ(memcmp(followed.bits, normal.bits, 900 * 524 * 4), 0)
      << "the window does not follow the system's setting";
  FreeDrawing(hc);
  FreeDrawing(normal);
  FreeDrawing(followed);
  DestroyWindow(window);
  PumpMessages(100);
}

TEST(SetupProgramCheck, UninstallEntryNamesThisProgram) {
  struct Case {
    const char* stored;
    int same;
  };
  const Case cases[] = {
      {"\"C:\\Program Files\\QX\\Mixarro\\MixarroSetup-Indigo.exe\"", 1},
      {"C:\\Program Files\\QX\\Mixarro\\mixarrosetup-indigo.EXE", 1},  // earlier, unquoted
      {"\"C:\\Other\\MixarroSetup-Indigo.exe\"", 1},  // another folder, same program
      {"\"C:\\Program Files\\QX\\Mixarro\\OtherSetup.exe\"", 0},
      {"", 1},
  };
  InstallerContext& context = TheContext();
  InitInstallerContext(context, GetModuleHandleA(nullptr));
  lstrcpyA(context.setupPath, "C:\\Downloads\\MixarroSetup-Indigo.exe");
  EXPECT_EQ(IsSameSetupProgram(context), 1) << "no uninstall entry";
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  for (const Case& c : cases) {
    RegSetValueExA(key, "UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.stored),
                   lstrlenA(c.stored) + 1);
    EXPECT_EQ(IsSameSetupProgram(context), c.same) << "stored [" << c.stored << "]";
  }
  const DWORD number = 7;
  RegSetValueExA(key, "UninstallString", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                 sizeof number);
  EXPECT_EQ(IsSameSetupProgram(context), 1) << "not a string";
  RegCloseKey(key);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, UNINSTALL_KEY);
}
