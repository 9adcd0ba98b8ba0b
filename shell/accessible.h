// What the main window tells a screen reader: its painted parts as the children of its
// client object (the system label, the band's two sentences and the action button), each
// with its role, name, state and place, and which child a point falls on. Plain logic over
// the window's facts; the COM object that answers the screen reader is accessible_win.cpp.
#pragma once

#include "shell/layout.h"

// The children, in reading order: top to bottom, then left to right.
constexpr int ACCESSIBLE_SELF = 0;
constexpr int ACCESSIBLE_LABEL = 1;
constexpr int ACCESSIBLE_FIRST_SENTENCE = 2;
constexpr int ACCESSIBLE_SECOND_SENTENCE = 3;
constexpr int ACCESSIBLE_BUTTON = 4;
constexpr int ACCESSIBLE_CHILD_COUNT = 4;

// Active Accessibility's role and state values, as oleacc.h gives them.
constexpr long ACCESSIBLE_ROLE_CLIENT = 0x0A;
constexpr long ACCESSIBLE_ROLE_STATIC_TEXT = 0x29;
constexpr long ACCESSIBLE_ROLE_PUSH_BUTTON = 0x2B;
constexpr long ACCESSIBLE_STATE_UNAVAILABLE = 0x1;
constexpr long ACCESSIBLE_STATE_FOCUSED = 0x4;
constexpr long ACCESSIBLE_STATE_READ_ONLY = 0x40;
constexpr long ACCESSIBLE_STATE_FOCUSABLE = 0x100000;

// The button's default action, as a standard push button names it.
inline constexpr char PRESS_ACTION[] = "Press";

// What the window is showing, as far as a screen reader needs it.
struct AccessibleFacts {
  int width;           // the picture's width
  int height;          // the picture's height
  int osCode;          // the label's operating system
  int productPresent;  // Install or Remove, and the sentences
  int busy;            // the busy button ("Installing" with the step) is shown
  int workerRunning;   // the button takes no press
  int focused;         // the window has the keyboard focus
  int enabled;         // the window takes input (a box that it owns disables it)
};

// One child as a screen reader reads it. `location` is in client pixels, right and bottom
// exclusive; a text child's location is its text line, which the window narrows to the
// text's painted width. `hasValue` 1: the button's value is the current step.
struct AccessibleChild {
  long role;
  const char* name;
  long state;
  const char* defaultAction;  // nullptr: none
  int hasValue;
  LayoutRect location;
};

// Fills `child` for a child number (1 to ACCESSIBLE_CHILD_COUNT); 0 for any other number.
int DescribeChild(const AccessibleFacts& facts, int number, AccessibleChild* child);
// The child whose location holds the client point (x, y), ACCESSIBLE_SELF when none does.
int ChildAtPoint(const AccessibleFacts& facts, int x, int y);
// 1 when a press of the button (a screen reader's default action) does what a click does
// now; 0 while the button takes no press: while busy, and while a box disables the window,
// where no click reaches it.
int AcceptsAccessiblePress(const AccessibleFacts& facts);
