#include "shell/accessible.h"

#include "shell/texts.h"
#include "system/os_version.h"

namespace {

// The text line of a single-line text drawn at the top of its rectangle in a font of this
// cell height, cut at the rectangle's bottom.
LayoutRect TextLine(const LayoutRect& r, int cellHeight) {
  const int bottom = r.top + cellHeight < r.bottom ? r.top + cellHeight : r.bottom;
  return {r.left, r.top, r.right, bottom};
}

int Holds(const LayoutRect& r, int x, int y) {
  return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

}  // namespace

int DescribeChild(const AccessibleFacts& facts, int number, AccessibleChild* child) {
  const WindowLayout layout = ComputeLayout(facts.width, facts.height);
  const LayoutRect none = {0, 0, 0, 0};
  switch (number) {
    case ACCESSIBLE_LABEL:
      // The label and its shadow, one pixel right and down.
      *child = {ACCESSIBLE_ROLE_STATIC_TEXT,
                OsCodeLabel(facts.osCode),
                ACCESSIBLE_STATE_READ_ONLY,
                nullptr,
                0,
                TextLine(layout.label, LABEL_FONT_HEIGHT + 1)};
      return 1;
    case ACCESSIBLE_FIRST_SENTENCE:
      *child = {ACCESSIBLE_ROLE_STATIC_TEXT,
                FirstSentence(facts.productPresent),
                ACCESSIBLE_STATE_READ_ONLY,
                nullptr,
                0,
                TextLine(layout.firstSentence, STATUS_FONT_HEIGHT)};
      return 1;
    case ACCESSIBLE_SECOND_SENTENCE:
      *child = {ACCESSIBLE_ROLE_STATIC_TEXT,
                SecondSentence(facts.productPresent),
                ACCESSIBLE_STATE_READ_ONLY,
                nullptr,
                0,
                TextLine(layout.secondSentence, STATUS_FONT_HEIGHT)};
      return 1;
    case ACCESSIBLE_BUTTON: {
      const int available = AcceptsAccessiblePress(facts);
      long state = ACCESSIBLE_STATE_FOCUSABLE;
      if (facts.focused) state |= ACCESSIBLE_STATE_FOCUSED;
      if (!available) state |= ACCESSIBLE_STATE_UNAVAILABLE;
      *child = {ACCESSIBLE_ROLE_PUSH_BUTTON,
                facts.busy ? BUSY_WORD : ActionCaption(facts.productPresent),
                state,
                available ? PRESS_ACTION : nullptr,
                facts.busy,
                layout.buttonShape};
      return 1;
    }
    default: *child = {0, nullptr, 0, nullptr, 0, none}; return 0;
  }
}

int ChildAtPoint(const AccessibleFacts& facts, int x, int y) {
  // The button first: it stands over the sentences' rectangles, which run to the right edge.
  for (int number = ACCESSIBLE_CHILD_COUNT; number >= 1; --number) {
    AccessibleChild child;
    if (DescribeChild(facts, number, &child) && Holds(child.location, x, y)) return number;
  }
  return ACCESSIBLE_SELF;
}

int AcceptsAccessiblePress(const AccessibleFacts& facts) {
  return facts.busy || facts.workerRunning || !facts.enabled ? 0 : 1;
}
