#include "ground/platform.h"
#include "system/key_queue.h"

int DropTypedAheadKeys() {
  // Looking at the queue also takes in the input that the system holds for the thread, so
  // that keys typed a moment ago are dropped too, not only those already queued.
  MSG message;
  int dropped = 0;
  while (PeekMessageA(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) ++dropped;
  return dropped;
}
