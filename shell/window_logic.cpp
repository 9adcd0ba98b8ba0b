/*
 * Decides what the main window does from the context's flags or from plain numbers, without
 * calling the system. Each function returns an enum or 0/1 that the window procedure acts on. The
 * size helpers work out outer window sizes, either from frame metrics or from the measured gap
 * between the outer and client sizes.
 */
#include "shell/window_logic.h"

#include "ground/paths.h"
#include "shell/layout.h"
#include "shell/window.h"

int MouseX(uint32_t lParam) {
  // The cast to int16_t makes a position left of the client area negative: a low word of 0xFFF6
  // gives -10.
  return static_cast<int16_t>(lParam & 0xFFFF);
}

int MouseY(uint32_t lParam) {
  return static_cast<int16_t>((lParam >> 16) & 0xFFFF);
}

int IsInsideButton(const ButtonRect& rect, int x, int y) {
  return rect.left < x && x < rect.right && rect.top < y && y < rect.bottom;
}

ClickAction DecideClick(const InstallerContext& context, int x, int y) {
  // While the worker runs, neither the button nor the picture reacts. The button is tested first,
  // so a click inside it never opens the link.
  if (context.workerRunning) return CLICK_NOTHING;
  if (IsInsideButton(context.buttonRect, x, y)) return CLICK_PRESS_BUTTON;
  if (y < context.backgroundHeight) return CLICK_OPEN_PICTURE_LINK;
  return CLICK_NOTHING;
}

KeyAction DecideKey(const InstallerContext& context, int virtualKey) {
  // Escape only asks to close; the close request itself is refused while the worker runs.
  if (virtualKey == VK_CODE_ESCAPE) return KEY_POST_CLOSE;
  // Space presses the button as it presses a standard one.
  if ((virtualKey == VK_CODE_ENTER || virtualKey == VK_CODE_SPACE) && !context.workerRunning)
    return KEY_PRESS_BUTTON;
  return KEY_NOTHING;
}

int AcceptsClose(const InstallerContext& context) {
  return context.workerRunning || context.procedureRunning ? 0 : 1;
}

int ShowsHandCursor(const InstallerContext& context, int y) {
  return y < context.backgroundHeight ? 1 : 0;
}

CommandAction DecideCommand(uintptr_t wParam, intptr_t lParam, int hidden) {
  const unsigned id = static_cast<unsigned>(wParam & 0xFFFF);
  if (id == CMD_WORKER_NOTICE) {
    if (hidden) return COMMAND_NOTHING;
    if (lParam == NOTICE_ERROR) return COMMAND_ERROR_BOX;
    if (lParam == NOTICE_DONE) return COMMAND_DONE_BOX;
    return COMMAND_NOTHING;
  }
  // Only the tag posted at creation starts a switch run; any other lParam is ignored.
  if (id == CMD_SWITCH_RUN) return lParam == SWITCH_RUN_TAG ? COMMAND_SWITCH_RUN : COMMAND_NOTHING;
  if (id == CMD_FOREIGN_SETUP) return COMMAND_FOREIGN_SETUP_BOX;
  return COMMAND_NOTHING;
}

SwitchRunAction DecideSwitchRun(int productPresent, int installSwitchSet, int sameSetupProgram) {
  // Presence wins over the install switch: with the product present, -i leads to removal or
  // refusal, never to a second install.
  if (productPresent) return sameSetupProgram ? SWITCH_RUN_UNINSTALL : SWITCH_RUN_REFUSE_FOREIGN;
  if (installSwitchSet) return SWITCH_RUN_INSTALL;
  return SWITCH_RUN_NOTHING;
}

CreationPost DecideCreationPost(int installSwitchSet, int uninstallSwitchSet, int productPresent) {
  if (installSwitchSet || uninstallSwitchSet) return CREATION_POST_SWITCH_RUN;
  if (productPresent) return CREATION_CHECK_SETUP;
  return CREATION_POST_NOTHING;
}

int DrawsBlinkTick(const InstallerContext& context, uintptr_t timerId) {
  return context.workerRunning && timerId == BLINK_TIMER_ID ? 1 : 0;
}

int BlinkPhase(int blinkCount) {
  // The low bit alternates with each tick: counts 1, 2 and 3 give phases 1, 0 and 1.
  return blinkCount & 1;
}

void StripEnclosingQuotes(char* text) {
  size_t length = 0;
  while (text[length]) ++length;
  // For "ab" (length 4), the 2 inner bytes move to the front and a zero goes at index 2. A lone
  // quote, or a quote at only one end, leaves the text as it is.
  if (length < 2 || text[0] != '"' || text[length - 1] != '"') return;
  CopyBytes(text, text + 1, length - 2);
  text[length - 2] = '\0';
}

int NamesSameSetupProgram(const char* setupPath, const char* storedValue) {
  char own[PATH_CAPACITY];
  char stored[PATH_CAPACITY];
  CopyText(own, sizeof own, setupPath);
  CopyText(stored, sizeof stored, storedValue);
  StripEnclosingQuotes(stored);
  if (!stored[0]) return 1;
  KeepFileName(own);
  KeepFileName(stored);
  return EqualIgnoringAsciiCase(own, stored);
}

// For a 400x300 picture with frame 4 and caption 23, the outer size is 408 wide and 300 + band +
// 31 high.
void FormulaWindowSize(int width, int height, int frameWidth, int captionHeight, int* windowWidth,
                       int* windowHeight) {
  *windowWidth = width + 2 * frameWidth;
  *windowHeight = height + STATUS_BAND_HEIGHT + 2 * frameWidth + captionHeight;
}

// For an outer size of 300x200, a client of 284x161 and a wanted client of 300x180, the result is
// 316x219.
void CorrectedWindowSize(int windowWidth, int windowHeight, int clientWidth, int clientHeight,
                         int wantedClientWidth, int wantedClientHeight, int* newWidth,
                         int* newHeight) {
  *newWidth = windowWidth + (wantedClientWidth - clientWidth);
  *newHeight = windowHeight + (wantedClientHeight - clientHeight);
}
