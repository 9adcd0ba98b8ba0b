#include "system/retry_schedule.h"

namespace {

// Short at first (most scanners let go within a tenth of a second), longer later; 2.1 s in
// all, about what other installers give a held file.
constexpr unsigned long PAUSES_MS[HELD_FILE_TRIES - 1] = {100, 200, 300, 500, 1000};

}  // namespace

int IsHeldError(unsigned long error) {
  return error == 5 || error == 32 || error == 33;
}

unsigned long RetryPauseMs(int triesMade) {
  if (triesMade < 1 || triesMade >= HELD_FILE_TRIES) return 0;
  return PAUSES_MS[triesMade - 1];
}
