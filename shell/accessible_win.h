// The main window for screen readers: the Active Accessibility object that answers
// WM_GETOBJECT for the client area, and the WinEvents that announce the button's changes.
#pragma once

#include "ground/context.h"

#ifdef _WIN32
// Posted by a screen reader's press of the button (its default action); the window handles
// it as a click on the button.
constexpr UINT ACCESSIBLE_PRESS_MESSAGE = WM_APP + 1;

// Answers WM_GETOBJECT: 1 with the result in `answer` for the client area, 0 for any other
// object (which the default handling then answers).
int AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, LRESULT* answer);
// 1 when a posted press of the button does what a click does now (the worker is not running
// and the button is not busy).
int AcceptsPostedPress(const InstallerContext& context);
// The button turns busy ("Installing") or back to its word: its name and state change, and
// a screen reader is told. Nothing when it already was so.
void AnnounceButtonBusy(HWND window, int busy);
// The step under the busy button: a screen reader is told when it differs from the one last
// told. Called on each blink tick.
void AnnounceStep(const InstallerContext& context, HWND window);
// The window took the keyboard focus, which rests on its button.
void AnnounceButtonFocus(HWND window);
#endif
