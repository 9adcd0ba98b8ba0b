// The main window's plain logic: layout for any picture size, texts by product presence,
// the label table, the hit test, the message decisions, the setup-program name check, the
// window sizing and the stored links.
#include "shell/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "install/payload.h"
#include "shell/layout.h"
#include "shell/links.h"
#include "shell/accessible.h"
#include "shell/window_logic.h"
#include "system/os_version.h"

namespace {

::testing::AssertionResult SameRect(const LayoutRect& got, const LayoutRect& want) {
  // Compares all four edges and, on a mismatch, prints both rectangles so the failing edge can be
  // seen.
  if (got.left == want.left && got.top == want.top && got.right == want.right &&
      got.bottom == want.bottom)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << got.left << ", " << got.top << ", " << got.right << ", " << got.bottom
         << "), expected (" << want.left << ", " << want.top << ", " << want.right << ", "
         << want.bottom << ")";
}

// Copies the button's four edges into a LayoutRect so the button can be checked with SameRect like
// the other rectangles.
LayoutRect AsLayout(const ButtonRect& b) {
  return {b.left, b.top, b.right, b.bottom};
}

// A context as after the first painting of a 900 x 424 picture.
std::unique_ptr<InstallerContext> PaintedContext(int workerRunning) {
  auto context = std::make_unique<InstallerContext>();
  // Zeroes the whole context so every field not set below starts at 0, procedureRunning and the
  // busy state included.
  std::memset(context.get(), 0, sizeof *context);
  context->backgroundWidth = 900;
  context->backgroundHeight = 424;
  // Stores the button rectangle as the first painting would, so the click tests hit the 900 x 424
  // button at 580,444 to 880,504.
  context->buttonRect = ComputeLayout(900, 424).button;
  context->workerRunning = workerRunning;
  return context;
}

uint32_t MouseParam(int x, int y) {
  // Packs x into the low 16 bits and y into the high 16 bits. Casting through uint16_t keeps a
  // negative coordinate as its 16-bit form, for example -7 becomes 0xFFF9, which MouseY must
  // sign-extend back.
  return (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) | static_cast<uint16_t>(x);
}

}  // namespace

TEST(WindowLayout, ThePictureOf900By424) {
  const WindowLayout l = ComputeLayout(900, 424);
  EXPECT_TRUE(SameRect(l.picture, {0, 0, 900, 424}));
  // The shadow sits one pixel right of and below the label. Both end at W - 160 = 740 across and
  // at the picture's bottom, 424.
  EXPECT_TRUE(SameRect(l.labelShadow, {21, 391, 740, 424}));
  EXPECT_TRUE(SameRect(l.label, {20, 390, 740, 424}));
  // The band starts at the picture's bottom, H, and reaches H + 101 and W + 1. That is one pixel
  // beyond the client area, which is H + 100 high.
  EXPECT_TRUE(SameRect(l.band, {0, 424, 901, 525}));
  EXPECT_TRUE(SameRect(l.firstSentence, {20, 454, 900, 524}));
  EXPECT_TRUE(SameRect(l.secondSentence, {20, 474, 900, 524}));
  // The button is 300 x 60: right = W - 20 = 880, left = 580, top = H + 20 = 444, bottom = 504.
  // Its drawn shape reaches one pixel further right and down.
  EXPECT_TRUE(SameRect(AsLayout(l.button), {580, 444, 880, 504}));
  EXPECT_TRUE(SameRect(l.buttonShape, {580, 444, 881, 505}));
  // The busy word takes the button's top 45 pixels (444 to 489) and the step text its bottom 20
  // (484 to 504). The two overlap by 5 pixels.
  EXPECT_TRUE(SameRect(l.busyWord, {580, 444, 880, 489}));
  EXPECT_TRUE(SameRect(l.stepText, {580, 484, 880, 504}));
  int w = 0, h = 0;
  // The client area is the picture's width, and its height plus 100 for the band: 424 + 100 = 524.
  ClientSizeFor(900, 424, &w, &h);
  EXPECT_EQ(w, 900);
  EXPECT_EQ(h, 524);
}

TEST(WindowLayout, FollowsAnotherPictureSize) {
  // The label keeps its fixed top-left corner; everything else moves with W and H.
  const WindowLayout l = ComputeLayout(640, 480);
  EXPECT_TRUE(SameRect(l.picture, {0, 0, 640, 480}));
  EXPECT_TRUE(SameRect(l.labelShadow, {21, 391, 480, 480}));
  EXPECT_TRUE(SameRect(l.label, {20, 390, 480, 480}));
  EXPECT_TRUE(SameRect(l.band, {0, 480, 641, 581}));
  EXPECT_TRUE(SameRect(l.firstSentence, {20, 510, 640, 580}));
  EXPECT_TRUE(SameRect(l.secondSentence, {20, 530, 640, 580}));
  EXPECT_TRUE(SameRect(AsLayout(l.button), {320, 500, 620, 560}));
  EXPECT_TRUE(SameRect(l.buttonShape, {320, 500, 621, 561}));
  EXPECT_TRUE(SameRect(l.busyWord, {320, 500, 620, 545}));
  EXPECT_TRUE(SameRect(l.stepText, {320, 540, 620, 560}));
  int w = 0, h = 0;
  ClientSizeFor(640, 480, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 580);
}

TEST(WindowTexts, ByProductPresence) {
  EXPECT_STREQ(ActionCaption(0), "Install");
  EXPECT_STREQ(ActionCaption(1), "Remove");
  EXPECT_STREQ(FirstSentence(0), "Ready to install ? Click the button right there...");
  EXPECT_STREQ(SecondSentence(0), "it will install QX-Audio Mixarro on your system...");
  EXPECT_STREQ(FirstSentence(1), "Mixarro is already installed...");
  EXPECT_STREQ(SecondSentence(1),
               "previous version has to be removed before installing new one...");
  EXPECT_STREQ(BUSY_WORD, "Installing");
}

TEST(WindowTexts, OperatingSystemLabels) {
  struct Case {
    int code;
    const char* label;
  };
  const Case cases[] = {
      {-2, "O/S: unknown"},    {-1, "O/S: unknown"}, {0, "O/S: < XP"},    {1, "O/S: WIN XP"},
      {2, "O/S: Server 2003"}, {3, "O/S: VISTA"},    {4, "O/S: WIN7"},    {5, "O/S: WIN8"},
      {6, "O/S: WIN8.1"},      {7, "O/S: WIN10"},    {8, "O/S: > WIN10"}, {9, "O/S: unknown"},
  };
  // Codes 0 to 8 map to labels in order. Any code below 0 or above 8 gives "unknown", checked here
  // at -2, -1 and 9.
  for (const Case& c : cases) EXPECT_STREQ(OsCodeLabel(c.code), c.label) << "code " << c.code;
}

TEST(WindowClicks, HitTestIsStrictlyInsideTheButton) {
  const ButtonRect b = ComputeLayout(900, 424).button;
  struct Case {
    int x, y, inside;
  };
  // Every edge is tested strictly, so points on the border are outside, corners 580,444 and
  // 880,504 included. The first pixels inside are 581 and 879 across and 445 and 503 down.
  const Case cases[] = {
      {580, 470, 0}, {880, 470, 0}, {700, 444, 0}, {700, 504, 0},  // on the border
      {581, 470, 1}, {879, 470, 1}, {700, 445, 1}, {700, 503, 1},  // just inside
      {581, 445, 1}, {879, 503, 1}, {580, 444, 0}, {880, 504, 0},  // corners
      {579, 470, 0}, {881, 470, 0}, {700, 443, 0}, {700, 505, 0},  // just outside
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsInsideButton(b, c.x, c.y), c.inside) << "(" << c.x << ", " << c.y << ")";
}

TEST(WindowClicks, ClickDecisions) {
  struct Case {
    int running, x, y;
    ClickAction action;
  };
  // While no worker runs, a point strictly inside the button presses it and any picture row 0 to
  // 423 opens the picture's link. The band outside the button does nothing. While the worker runs,
  // every point does nothing.
  const Case cases[] = {
      {0, 700, 470, CLICK_PRESS_BUTTON},      {1, 700, 470, CLICK_NOTHING},
      {0, 580, 470, CLICK_NOTHING},           {0, 100, 100, CLICK_OPEN_PICTURE_LINK},
      {0, 899, 423, CLICK_OPEN_PICTURE_LINK}, {0, 100, 424, CLICK_NOTHING},
      {1, 100, 100, CLICK_NOTHING},           {0, 100, 500, CLICK_NOTHING},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh context, so one case's worker flag never carries into the next.
    auto context = PaintedContext(c.running);
    EXPECT_EQ(DecideClick(*context, c.x, c.y), c.action)
        << "running " << c.running << " at (" << c.x << ", " << c.y << ")";
  }
}

TEST(WindowClicks, BeforeTheFirstDrawingNoButtonIsHit) {
  auto context = PaintedContext(0);
  // A zero rectangle stands for a button not yet drawn. Because the test is strict, it contains no
  // point, while the picture link still answers at 0,0.
  context->buttonRect = {0, 0, 0, 0};
  EXPECT_EQ(DecideClick(*context, 700, 470), CLICK_NOTHING);
  EXPECT_EQ(DecideClick(*context, 0, 0), CLICK_OPEN_PICTURE_LINK);
}

TEST(WindowClicks, SignedMouseCoordinates) {
  EXPECT_EQ(MouseX(MouseParam(700, 470)), 700);
  EXPECT_EQ(MouseY(MouseParam(700, 470)), 470);
  // Captured or multi-monitor positions left of or above the client area are negative.
  EXPECT_EQ(MouseX(MouseParam(-5, 3)), -5);
  EXPECT_EQ(MouseY(MouseParam(3, -7)), -7);
  auto context = PaintedContext(0);
  // A click at y = -7 is decided as on the picture. That holds only if MouseY returned -7; read as
  // 65529 it would be far below the picture and give nothing.
  EXPECT_EQ(DecideClick(*context, 10, MouseY(MouseParam(10, -7))), CLICK_OPEN_PICTURE_LINK);
}

TEST(WindowCursor, HandOverEveryPictureRow) {
  auto context = PaintedContext(0);
  // Only the row decides: rows 0 to 423 show the hand, and from row 424, where the band begins,
  // they do not.
  EXPECT_EQ(ShowsHandCursor(*context, 0), 1);
  EXPECT_EQ(ShowsHandCursor(*context, 423), 1);
  EXPECT_EQ(ShowsHandCursor(*context, 424), 0);
  EXPECT_EQ(ShowsHandCursor(*context, 470), 0);
}

TEST(WindowKeys, EnterEscapeAndCloseByWorkerState) {
  struct Case {
    int running, key;
    KeyAction action;
  };
  // Enter and Space press the button only while idle. Escape posts a close in both states, and
  // AcceptsClose decides it afterwards. Tab (9) and 'I' do nothing.
  const Case cases[] = {
      {0, VK_CODE_ENTER, KEY_PRESS_BUTTON},
      {1, VK_CODE_ENTER, KEY_NOTHING},
      {0, VK_CODE_ESCAPE, KEY_POST_CLOSE},
      {1, VK_CODE_ESCAPE, KEY_POST_CLOSE},
      {0, VK_CODE_SPACE, KEY_PRESS_BUTTON},
      {1, VK_CODE_SPACE, KEY_NOTHING},
      {0, 9, KEY_NOTHING},
      {0, 'I', KEY_NOTHING},
  };
  for (const Case& c : cases) {
    auto context = PaintedContext(c.running);
    EXPECT_EQ(DecideKey(*context, c.key), c.action) << "running " << c.running << " key " << c.key;
  }
  // The Escape's close request is what the running worker refuses.
  EXPECT_EQ(AcceptsClose(*PaintedContext(0)), 1);
  EXPECT_EQ(AcceptsClose(*PaintedContext(1)), 0);
}

// A close request, a WM_DESTROY from another program or the session's end arrives while the
// window thread runs a removal or waits for a switch run's install: refused, so that the run
// ends with its procedure's result and nothing ends halfway.
TEST(WindowClose, RefusedWhileAnyProcedureRuns) {
  struct Case {
    int workerRunning;
    int procedureRunning;
    int accepts;
  };
  // Close is accepted only when workerRunning and procedureRunning are both 0. Either flag alone
  // refuses it.
  const Case cases[] = {
      {0, 0, 1},
      {1, 0, 0},
      {0, 1, 0},
      {1, 1, 0},
  };
  for (const Case& c : cases) {
    auto context = PaintedContext(c.workerRunning);
    context->procedureRunning = c.procedureRunning;
    EXPECT_EQ(AcceptsClose(*context), c.accepts)
        << "worker " << c.workerRunning << " procedure " << c.procedureRunning;
  }
}

TEST(WindowCommands, NoticesSwitchRunAndForeignSetup) {
  struct Case {
    uintptr_t wParam;
    intptr_t lParam;
    int hidden;
    CommandAction action;
  };
  // Command 180 reads lParam whole: 127 gives the error box and 128 the done box, but neither
  // while hidden. 165 with 101 starts the switch run whether hidden or not. 1492 gives the
  // foreign-setup box. Only wParam's low word is compared.
  const Case cases[] = {
      {180, 127, 0, COMMAND_ERROR_BOX},
      {180, 128, 0, COMMAND_DONE_BOX},
      {180, 129, 0, COMMAND_NOTHING},
      {180, 127, 1, COMMAND_NOTHING},
      {180, 128, 1, COMMAND_NOTHING},
      {0x00010000 | 180, 127, 0, COMMAND_ERROR_BOX},  // high word of wParam not looked at
      {180, 0x10000 | 127, 0, COMMAND_NOTHING},       // lParam compared whole
      {165, 101, 0, COMMAND_SWITCH_RUN},
      {165, 101, 1, COMMAND_SWITCH_RUN},
      {165, 100, 0, COMMAND_NOTHING},
      {165, 0, 1, COMMAND_NOTHING},
      {1492, 0, 0, COMMAND_FOREIGN_SETUP_BOX},
      {181, 127, 0, COMMAND_NOTHING},
      {0, 0, 0, COMMAND_NOTHING},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecideCommand(c.wParam, c.lParam, c.hidden), c.action)
        << "wParam " << c.wParam << " lParam " << c.lParam << " hidden " << c.hidden;
}

TEST(WindowCommands, SwitchRunAndCreationChoices) {
  struct RunCase {
    int present, install, same;
    SwitchRunAction action;
  };
  // With the product present, the same setup program's entry means removal, whichever switch was
  // given. Without the product, only the install switch acts.
  const RunCase runs[] = {
      {1, 0, 1, SWITCH_RUN_UNINSTALL},
      {1, 1, 1, SWITCH_RUN_UNINSTALL},  // -i with the product present removes
      {0, 1, 1, SWITCH_RUN_INSTALL},
      {0, 0, 1, SWITCH_RUN_NOTHING},  // -u without the product: exit 0
      // Another setup program's product: refused whichever switch, as a click is.
      {1, 0, 0, SWITCH_RUN_REFUSE_FOREIGN},
      {1, 1, 0, SWITCH_RUN_REFUSE_FOREIGN},
      // Without the product the entry does not matter.
      {0, 1, 0, SWITCH_RUN_INSTALL},
      {0, 0, 0, SWITCH_RUN_NOTHING},
  };
  for (const RunCase& c : runs)
    EXPECT_EQ(DecideSwitchRun(c.present, c.install, c.same), c.action)
        << "present " << c.present << " install " << c.install << " same " << c.same;
  struct Case {
    int install, uninstall, present;
    CreationPost post;
  };
  // After creation, either switch posts the switch run whatever the presence. Without a switch, a
  // present product leads to the setup-program check and an absent one to nothing.
  const Case cases[] = {
      {0, 0, 0, CREATION_POST_NOTHING},    {0, 0, 1, CREATION_CHECK_SETUP},
      {1, 0, 0, CREATION_POST_SWITCH_RUN}, {0, 1, 0, CREATION_POST_SWITCH_RUN},
      {1, 0, 1, CREATION_POST_SWITCH_RUN}, {0, 1, 1, CREATION_POST_SWITCH_RUN},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecideCreationPost(c.install, c.uninstall, c.present), c.post)
        << "i " << c.install << " u " << c.uninstall << " present " << c.present;
}

TEST(WindowTimer, BlinksOnlyWhileTheWorkerRuns) {
  // Only ticks of BLINK_TIMER_ID draw, and only while the worker runs. BlinkPhase gives 1 on odd
  // ticks and 0 on even ones.
  EXPECT_EQ(DrawsBlinkTick(*PaintedContext(1), BLINK_TIMER_ID), 1);
  EXPECT_EQ(DrawsBlinkTick(*PaintedContext(0), BLINK_TIMER_ID), 0);
  EXPECT_EQ(DrawsBlinkTick(*PaintedContext(1), BLINK_TIMER_ID + 1), 0);
  EXPECT_EQ(BlinkPhase(1), 1);
  EXPECT_EQ(BlinkPhase(2), 0);
  EXPECT_EQ(BlinkPhase(3), 1);
}

TEST(SetupProgramCheck, ComparesFileNamesOnly) {
  struct Case {
    const char* own;
    const char* stored;
    int same;
  };
  // Only the file name after the last backslash is compared, ignoring ASCII case, once one
  // enclosing pair of quotes is removed. A lone leading quote lies in the folder part and is cut
  // away with it. A trailing one stays on the name, so the names differ.
  const Case cases[] = {
      {"C:\\Downloads\\MixarroSetup.exe", "C:\\Program Files\\QX\\Mixarro\\MixarroSetup.exe", 1},
      {"C:\\Downloads\\MixarroSetup.exe", "\"C:\\Program Files\\QX\\Mixarro\\MixarroSetup.exe\"",
       1},
      {"C:\\Downloads\\MixarroSetup.exe", "\"C:\\Program Files\\QX\\Mixarro\\MIXARROSETUP.EXE\"",
       1},
      {"C:\\Downloads\\MixarroSetup.exe", "C:\\Program Files\\QX\\Mixarro\\OtherSetup.exe", 0},
      {"C:\\Downloads\\MixarroSetup.exe", "\"C:\\Program Files\\QX\\Mixarro\\OtherSetup.exe\"", 0},
      {"C:\\Downloads\\MixarroSetup.exe", "MixarroSetup.exe", 1},
      {"MixarroSetup.exe", "\"MixarroSetup.exe\"", 1},
      {"C:\\a\\MixarroSetup.exe", "\"C:\\b\\MixarroSetup.exe", 1},  // lone quote: folder part
      {"C:\\a\\MixarroSetup.exe", "C:\\b\\MixarroSetup.exe\"", 0},
      {"C:\\a\\MixarroSetup.exe", "\"\"C:\\b\\MixarroSetup.exe\"\"", 0},  // one pair only
      {"C:\\a\\MixarroSetup.exe", "\"\"", 1},               // nothing named: not foreign
      {"C:\\a\\Setup\xC9.exe", "C:\\b\\Setup\xE9.exe", 0},  // ASCII case only
  };
  for (const Case& c : cases)
    EXPECT_EQ(NamesSameSetupProgram(c.own, c.stored), c.same)
        << "own [" << c.own << "] stored [" << c.stored << "]";
}

TEST(SetupProgramCheck, StripsOnePairOfEnclosingQuotes) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Quotes are removed in place, and only when the text starts and ends with one and holds at
  // least two characters. A single quote stays, and "\"\"x\"\"" loses only its outer pair.
  const Case cases[] = {
      {"\"a b\"", "a b"}, {"\"\"", ""},   {"\"", "\""},           {"", ""},
      {"a\"", "a\""},     {"\"a", "\"a"}, {"\"\"x\"\"", "\"x\""},
  };
  for (const Case& c : cases) {
    char text[32];
    std::strcpy(text, c.in);
    StripEnclosingQuotes(text);
    EXPECT_STREQ(text, c.out) << "in [" << c.in << "]";
  }
}

TEST(WindowSize, FormulaAndClientCorrection) {
  int w = 0, h = 0;
  // The results match width = 900 + 2 x 1 = 902 and height = 524 + 18 + 2 x 1 = 544.
  FormulaWindowSize(900, 424, 1, 18, &w, &h);
  EXPECT_EQ(w, 902);
  EXPECT_EQ(h, 544);
  // Under Wine the formula's window got a 896 x 519 client area (3-pixel frames, 22-pixel top).
  int nw = 0, nh = 0;
  // The window grows by what the client area lacked: 900 - 896 = 4 across gives 906, and 524 - 519
  // = 5 down gives 549.
  CorrectedWindowSize(902, 544, 896, 519, 900, 524, &nw, &nh);
  EXPECT_EQ(nw, 906);
  EXPECT_EQ(nh, 549);
  // Too large a window shrinks; an exact one stays.
  CorrectedWindowSize(920, 560, 910, 530, 900, 524, &nw, &nh);
  EXPECT_EQ(nw, 910);
  EXPECT_EQ(nh, 554);
  CorrectedWindowSize(906, 549, 900, 524, 900, 524, &nw, &nh);
  EXPECT_EQ(nw, 906);
  EXPECT_EQ(nh, 549);
}

TEST(StoredLinks, DecodeToTheVendorsPages) {
  struct Case {
    const uint8_t* stored;
    int length;
    const char* text;
  };
  const Case cases[] = {
      {PICTURE_LINK, PICTURE_LINK_SIZE, "https://qx-audio.com/mixer"},
      {COMPLETION_LINK, COMPLETION_LINK_SIZE, "https://www.qx-audio.com/mixarro/first-steps.html"},
  };
  for (const Case& c : cases) {
    // The stored length includes the terminating zero, so it must be the text's length plus one.
    ASSERT_EQ(std::strlen(c.text) + 1, static_cast<size_t>(c.length)) << c.text;
    char buffer[LINK_BUFFER_SIZE];
    // Filling with 'x' means only a zero written by DescrambleLink can end the string that
    // EXPECT_STREQ reads.
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(DescrambleLink(c.stored, c.length, buffer), 1);
    EXPECT_STREQ(buffer, c.text);
    // Stored scrambled: the plain address is not in the program's data.
    EXPECT_NE(std::memcmp(c.stored, c.text, 8), 0);
  }
}

TEST(StoredLinks, RefusesTooLongATextAndStaysTerminated) {
  static uint8_t big[LINK_BUFFER_SIZE + 1];
  char buffer[LINK_BUFFER_SIZE];
  std::memset(buffer, 'q', sizeof buffer);
  // A length one past LINK_BUFFER_SIZE is refused before any byte is written, so buffer[0] keeps
  // its 'q'.
  EXPECT_EQ(DescrambleLink(big, LINK_BUFFER_SIZE + 1, buffer), 0);
  EXPECT_EQ(buffer[0], 'q');
  std::memset(big, 0x5A, sizeof big);  // descrambles to no zero at all
  // With exactly LINK_BUFFER_SIZE bytes and no zero among the results, the call still succeeds and
  // writes a zero into the last byte.
  EXPECT_EQ(DescrambleLink(big, LINK_BUFFER_SIZE, buffer), 1);
  EXPECT_EQ(buffer[LINK_BUFFER_SIZE - 1], '\0');
}

TEST(WindowAccessible, ChildrenInEachState) {
  struct Case {
    int present, busy, running, focused, enabled, number;
    long role;
    const char* name;
    long state;
    const char* action;
    int hasValue;
  };
  // The button is unavailable, with no default action, whenever the busy look is on, the worker
  // runs or the window is disabled. It has a value only with the busy look on.
  constexpr long TEXT = ACCESSIBLE_ROLE_STATIC_TEXT, BUTTON = ACCESSIBLE_ROLE_PUSH_BUTTON;
  constexpr long READ_ONLY = ACCESSIBLE_STATE_READ_ONLY, FOCUSABLE = ACCESSIBLE_STATE_FOCUSABLE;
  constexpr long FOCUSED = ACCESSIBLE_STATE_FOCUSED, OFF = ACCESSIBLE_STATE_UNAVAILABLE;
  // clang-format off
  const Case cases[] = {
      // present busy run focus on child role    name                     state                      action   value
      {0,        0,   0,  1,    1,  1,    TEXT,   "O/S: WIN10",            READ_ONLY,                 nullptr, 0},
      {0,        0,   0,  1,    1,  2,    TEXT,   READY_FIRST_SENTENCE,    READ_ONLY,                 nullptr, 0},
      {0,        0,   0,  1,    1,  3,    TEXT,   READY_SECOND_SENTENCE,   READ_ONLY,                 nullptr, 0},
      {0,        0,   0,  1,    1,  4,    BUTTON, "Install",               FOCUSABLE | FOCUSED,       "Press", 0},
      {0,        0,   0,  0,    1,  4,    BUTTON, "Install",               FOCUSABLE,                 "Press", 0},
      {0,        1,   1,  1,    1,  4,    BUTTON, "Installing",            FOCUSABLE | FOCUSED | OFF, nullptr, 1},
      // The worker has ended; the busy look stays until the window closes.
      {0,        1,   0,  1,    1,  4,    BUTTON, "Installing",            FOCUSABLE | FOCUSED | OFF, nullptr, 1},
      // The worker has started; the first tick has not drawn the busy look yet.
      {0,        0,   1,  1,    1,  4,    BUTTON, "Install",               FOCUSABLE | FOCUSED | OFF, nullptr, 0},
      {1,        0,   0,  1,    1,  2,    TEXT,   PRESENT_FIRST_SENTENCE,  READ_ONLY,                 nullptr, 0},
      {1,        0,   0,  1,    1,  3,    TEXT,   PRESENT_SECOND_SENTENCE, READ_ONLY,                 nullptr, 0},
      {1,        0,   0,  1,    1,  4,    BUTTON, "Remove",                FOCUSABLE | FOCUSED,       "Press", 0},
      // A box disables the window (the foreign-setup box, say): no press reaches it.
      {1,        0,   0,  0,    0,  4,    BUTTON, "Remove",                FOCUSABLE | OFF,           nullptr, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The facts are the picture size, the operating-system code (7 shows as "O/S: WIN10"), then
    // presence, busy look, worker running, focus and enabled.
    const AccessibleFacts facts = {900, 424, 7, c.present, c.busy, c.running, c.focused, c.enabled};
    AccessibleChild child;
    SCOPED_TRACE(testing::Message() << "present " << c.present << " busy " << c.busy << " running "
                                    << c.running << " focused " << c.focused << " enabled " << c.enabled
                                    << " child " << c.number);
    ASSERT_EQ(DescribeChild(facts, c.number, &child), 1);
    EXPECT_EQ(child.role, c.role);
    EXPECT_STREQ(child.name, c.name);
    EXPECT_EQ(child.state, c.state);
    if (c.action) EXPECT_STREQ(child.defaultAction, c.action);
    else EXPECT_EQ(child.defaultAction, nullptr);
    EXPECT_EQ(child.hasValue, c.hasValue);
    // A press is accepted only when the busy look is off, no worker runs and the window is
    // enabled. Focus and presence do not matter.
    EXPECT_EQ(AcceptsAccessiblePress(facts), c.busy || c.running || !c.enabled ? 0 : 1);
  }
  const AccessibleFacts facts = {900, 424, 7, 0, 0, 0, 1, 1};
  AccessibleChild child;
  // Valid child numbers are 1 to 4. Both 0 and 5 are refused with 0.
  EXPECT_EQ(DescribeChild(facts, 0, &child), 0);
  EXPECT_EQ(DescribeChild(facts, 5, &child), 0);
}

TEST(WindowAccessible, PlacesAreThePaintedRectangles) {
  struct Case {
    int number;
    LayoutRect location;
  };
  // The text children are one line high: the label ends at 419, not 424, and the sentences at 470
  // and 490, not at the band's bottom.
  const Case cases[] = {
      {ACCESSIBLE_LABEL,           {20, 390, 740, 419}},
      {ACCESSIBLE_FIRST_SENTENCE,  {20, 454, 900, 470}},
      {ACCESSIBLE_SECOND_SENTENCE, {20, 474, 900, 490}},
      // The button's outline is drawn one pixel beyond its hit rectangle.
      {ACCESSIBLE_BUTTON,          {580, 444, 881, 505}},
  };
  const AccessibleFacts facts = {900, 424, 7, 0, 0, 0, 1, 1};
  for (const Case& c : cases) {
    AccessibleChild child;
    ASSERT_EQ(DescribeChild(facts, c.number, &child), 1) << c.number;
    EXPECT_EQ(child.location.left, c.location.left) << c.number;
    EXPECT_EQ(child.location.top, c.location.top) << c.number;
    EXPECT_EQ(child.location.right, c.location.right) << c.number;
    EXPECT_EQ(child.location.bottom, c.location.bottom) << c.number;
  }
  struct Point {
    int x, y, child;
  };
  // The button's outline counts its top-left 580,444 but not column 881, so its right edge is
  // exclusive. Picture points off the label, and band points off every child, give
  // ACCESSIBLE_SELF.
  const Point points[] = {
      {730, 474, ACCESSIBLE_BUTTON}, {580, 444, ACCESSIBLE_BUTTON}, {881, 500, ACCESSIBLE_SELF},
      {30, 460, ACCESSIBLE_FIRST_SENTENCE}, {30, 480, ACCESSIBLE_SECOND_SENTENCE},
      {30, 400, ACCESSIBLE_LABEL}, {450, 100, ACCESSIBLE_SELF}, {30, 500, ACCESSIBLE_SELF},
  };
  for (const Point& p : points)
    EXPECT_EQ(ChildAtPoint(facts, p.x, p.y), p.child) << "(" << p.x << ", " << p.y << ")";
}
