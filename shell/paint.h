// The main window's look and the resources that it needs: fonts, picture, hand cursor,
// and the context facts gathered while the window is created (operating system, own path,
// product presence).
#pragma once

#include "ground/context.h"

#ifdef _WIN32
// Creates fonts, loads picture and cursor, fills osCode, setupPath and productPresent;
// returns productPresent.
int PrepareWindowResources(InstallerContext& context);
// Deletes the picture and the fonts that exist and forgets them; harmless twice; 0.
int ReleaseWindowResources(InstallerContext& context);
// Copies the whole bitmap to (x, y) of the DC.
void DrawBackground(HDC dc, int x, int y, HBITMAP bitmap);
// The action button in its normal (pressed 0) or pressed (1) look; stores buttonRect.
void DrawActionButton(InstallerContext& context, HWND window, HDC dc, int pressed);
// The black busy button; phase 1 shows "Installing", both phases the current step.
void DrawBusyButton(InstallerContext& context, HDC dc, int phase);
// The white band under the picture with the two status sentences.
void DrawStatusBand(InstallerContext& context, HWND window, HDC dc);
// Everything WM_PAINT draws over the picture: the label, the band, the normal button.
void PaintMainWindow(InstallerContext& context, HWND window, HDC dc);
// 1 when the system's high-contrast setting is on.
int ReadHighContrast();
// Draws the band, its texts and the button in the system's colours with a focus outline
// (on 1), or in the picture's black, white and grey (0). Read at the window's creation.
void SetHighContrast(int on);
// The high-contrast setting or the system's colours changed: takes the setting and redraws
// the window when either look uses the system's colours.
void FollowContrastSetting(HWND window);
// The window took or lost the keyboard focus: redraws the button in high contrast, where
// the focus outline shows it.
void FollowFocus(const InstallerContext& context, HWND window);
#endif
