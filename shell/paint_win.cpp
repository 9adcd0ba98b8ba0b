#include "drivers/presence.h"
#include "ground/paths.h"
#include "shell/layout.h"
#include "shell/paint.h"
#include "shell/texts.h"
#include "system/ansi_paths.h"
#include "system/os_version.h"

namespace {

constexpr COLORREF BLACK = RGB(0, 0, 0);
constexpr COLORREF WHITE = RGB(255, 255, 255);
constexpr COLORREF GREY = RGB(100, 100, 100);
constexpr int PICTURE_RESOURCE_ID = 101;
// The focus outline in high contrast: this far inside the button, this wide.
constexpr int FOCUS_INSET = 4;
constexpr int FOCUS_PEN_WIDTH = 2;

// 1 while the system's high-contrast setting is on: the band, its texts and the button are
// drawn in the system's colours, with a focus outline on the button. The picture and the
// label over it stay as they are.
int drawInSystemColours = 0;

// The colours of the button's face, caption and outline in one look.
struct ButtonColours {
  COLORREF face;
  COLORREF caption;
  COLORREF outline;
};

// The button's colours: black and white as the picture's artwork has them, or the system's
// button or highlight colours in high contrast. `dark` is the pressed and the busy look.
ButtonColours ButtonColoursFor(int dark) {
  if (!drawInSystemColours)
    return dark ? ButtonColours{BLACK, WHITE, BLACK} : ButtonColours{WHITE, BLACK, BLACK};
  if (dark)
    return {GetSysColor(COLOR_HIGHLIGHT), GetSysColor(COLOR_HIGHLIGHTTEXT),
            GetSysColor(COLOR_BTNTEXT)};
  return {GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNTEXT)};
}

// Selects the pen and brush of the button's shape; the stock black and white ones in the
// normal look, so that it draws as it always has.
void SelectButtonShape(HDC dc, int dark, const ButtonColours& colours) {
  if (!drawInSystemColours) {
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(dark ? BLACK_BRUSH : WHITE_BRUSH));
    return;
  }
  SelectObject(dc, GetStockObject(DC_PEN));
  SetDCPenColor(dc, colours.outline);
  SelectObject(dc, GetStockObject(DC_BRUSH));
  SetDCBrushColor(dc, colours.face);
}

// The focus outline inside the button, in the caption's colour, while the window has the
// keyboard focus; only in high contrast.
void DrawFocusOutline(HDC dc, HWND window, const LayoutRect& shape, COLORREF colour) {
  if (!drawInSystemColours || !window || GetFocus() != window) return;
  HPEN pen = CreatePen(PS_SOLID, FOCUS_PEN_WIDTH, colour);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, shape.left + FOCUS_INSET, shape.top + FOCUS_INSET, shape.right - FOCUS_INSET,
            shape.bottom - FOCUS_INSET);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

HFONT CreateArial(int height, int weight) {
  LOGFONTA font;
  ZeroBytes(&font, sizeof font);
  font.lfHeight = height;
  font.lfWeight = weight;
  CopyText(font.lfFaceName, sizeof font.lfFaceName, BAND_FONT);
  return CreateFontIndirectA(&font);
}

void DeleteIfAny(HGDIOBJ* object) {
  if (*object) DeleteObject(*object);
  *object = nullptr;
}

void DrawTextIn(HDC dc, const char* text, const LayoutRect& r, UINT format) {
  RECT rect = {r.left, r.top, r.right, r.bottom};
  DrawTextA(dc, text, -1, &rect, format);
}

WindowLayout LayoutOf(const InstallerContext& context) {
  return ComputeLayout(context.backgroundWidth, context.backgroundHeight);
}

}  // namespace

int PrepareWindowResources(InstallerContext& context) {
  context.statusFont = CreateArial(STATUS_FONT_HEIGHT, FW_EXTRABOLD);
  context.buttonFont = CreateArial(BUTTON_FONT_HEIGHT, FW_NORMAL);
  context.osLabelFont = CreateArial(LABEL_FONT_HEIGHT, FW_NORMAL);
  context.backgroundBitmap = LoadBitmapA(context.hInstance, MAKEINTRESOURCEA(PICTURE_RESOURCE_ID));
  BITMAP picture;
  ZeroBytes(&picture, sizeof picture);
  GetObjectA(context.backgroundBitmap, sizeof picture, &picture);
  context.backgroundWidth = picture.bmWidth;
  context.backgroundHeight = picture.bmHeight;
  context.handCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32649));  // IDC_HAND
  SetHighContrast(ReadHighContrast());
  context.osCode = DetectOsCode();
  context.setupPathReach = ReadOwnProgramPath(context.setupPath, sizeof context.setupPath);
  ProbeProductPresent(context);
  return context.productPresent;
}

int ReleaseWindowResources(InstallerContext& context) {
  DeleteIfAny(reinterpret_cast<HGDIOBJ*>(&context.backgroundBitmap));
  DeleteIfAny(reinterpret_cast<HGDIOBJ*>(&context.statusFont));
  DeleteIfAny(reinterpret_cast<HGDIOBJ*>(&context.buttonFont));
  DeleteIfAny(reinterpret_cast<HGDIOBJ*>(&context.osLabelFont));
  return 0;
}

void DrawBackground(HDC dc, int x, int y, HBITMAP bitmap) {
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ previous = SelectObject(memory, bitmap);
  BITMAP info;
  ZeroBytes(&info, sizeof info);
  GetObjectA(bitmap, sizeof info, &info);
  BitBlt(dc, x, y, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
  SelectObject(memory, previous);
  DeleteDC(memory);
}

void DrawActionButton(InstallerContext& context, HWND window, HDC dc, int pressed) {
  const WindowLayout layout = LayoutOf(context);
  context.buttonRect = layout.button;
  const ButtonColours colours = ButtonColoursFor(pressed);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(pressed ? BLACK_BRUSH : WHITE_BRUSH));
  SelectButtonShape(dc, pressed, colours);
  SetTextColor(dc, colours.caption);
  const LayoutRect& shape = layout.buttonShape;
  RoundRect(dc, shape.left, shape.top, shape.right, shape.bottom, BUTTON_CORNER, BUTTON_CORNER);
  DrawFocusOutline(dc, window, shape, colours.caption);
  HGDIOBJ oldFont = SelectObject(dc, context.buttonFont);
  SetBkMode(dc, TRANSPARENT);
  const ButtonRect& b = layout.button;
  DrawTextIn(dc, ActionCaption(context.productPresent), {b.left, b.top, b.right, b.bottom},
             DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

void DrawBusyButton(InstallerContext& context, HDC dc, int phase) {
  const WindowLayout layout = LayoutOf(context);
  context.buttonRect = layout.button;
  const ButtonColours colours = ButtonColoursFor(1);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  SelectButtonShape(dc, 1, colours);
  HGDIOBJ oldFont = SelectObject(dc, context.buttonFont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colours.caption);
  const LayoutRect& shape = layout.buttonShape;
  RoundRect(dc, shape.left, shape.top, shape.right, shape.bottom, BUTTON_CORNER, BUTTON_CORNER);
  DrawFocusOutline(dc, context.hwnd, shape, colours.caption);
  if (phase == 1)
    DrawTextIn(dc, BUSY_WORD, layout.busyWord, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  SelectObject(dc, context.statusFont);
  // The worker may be rewriting statusLine right now: take a bounded, terminated copy.
  char step[STEP_TEXT_CAPACITY];
  CopyBytes(step, context.statusLine, sizeof step);
  step[sizeof step - 1] = '\0';
  DrawTextIn(dc, step, layout.stepText, DT_SINGLELINE | DT_CENTER);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

void DrawStatusBand(InstallerContext& context, HWND, HDC dc) {
  const WindowLayout layout = LayoutOf(context);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  if (drawInSystemColours) {
    SelectObject(dc, GetStockObject(DC_BRUSH));
    SetDCBrushColor(dc, GetSysColor(COLOR_WINDOW));
  }
  Rectangle(dc, layout.band.left, layout.band.top, layout.band.right, layout.band.bottom);
  HGDIOBJ oldFont = SelectObject(dc, context.statusFont);
  // Grey on the window colour may fall below the contrast that the user asked for: both
  // sentences take the window's text colour then.
  const COLORREF text = drawInSystemColours ? GetSysColor(COLOR_WINDOWTEXT) : BLACK;
  SetTextColor(dc, text);
  SetBkMode(dc, TRANSPARENT);
  DrawTextIn(dc, FirstSentence(context.productPresent), layout.firstSentence, DT_SINGLELINE);
  SetTextColor(dc, drawInSystemColours ? text : GREY);
  DrawTextIn(dc, SecondSentence(context.productPresent), layout.secondSentence, DT_SINGLELINE);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

void PaintMainWindow(InstallerContext& context, HWND window, HDC dc) {
  const WindowLayout layout = LayoutOf(context);
  HGDIOBJ oldFont = SelectObject(dc, context.osLabelFont);
  SetBkMode(dc, TRANSPARENT);
  const char* label = OsCodeLabel(context.osCode);
  SetTextColor(dc, BLACK);
  DrawTextIn(dc, label, layout.labelShadow, DT_SINGLELINE);
  SetTextColor(dc, WHITE);
  DrawTextIn(dc, label, layout.label, DT_SINGLELINE);
  SelectObject(dc, oldFont);
  DrawStatusBand(context, window, dc);
  DrawActionButton(context, window, dc, 0);
}

int ReadHighContrast() {
  HIGHCONTRASTA setting;
  ZeroBytes(&setting, sizeof setting);
  setting.cbSize = sizeof setting;
  if (!SystemParametersInfoA(SPI_GETHIGHCONTRAST, sizeof setting, &setting, 0)) return 0;
  return setting.dwFlags & HCF_HIGHCONTRASTON ? 1 : 0;
}

void SetHighContrast(int on) {
  drawInSystemColours = on ? 1 : 0;
}

void FollowContrastSetting(HWND window) {
  const int was = drawInSystemColours;
  SetHighContrast(ReadHighContrast());
  // In the normal look nothing depends on the system's colours.
  if (was || drawInSystemColours) InvalidateRect(window, nullptr, TRUE);
}

void FollowFocus(const InstallerContext& context, HWND window) {
  if (!drawInSystemColours) return;
  const LayoutRect shape = LayoutOf(context).buttonShape;
  RECT button = {shape.left, shape.top, shape.right, shape.bottom};
  InvalidateRect(window, &button, FALSE);
}
