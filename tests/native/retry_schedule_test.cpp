#include "system/retry_schedule.h"

#include <gtest/gtest.h>

// A held file gets at least 2 s in all, the pauses grow, and the tries end.
TEST(RetrySchedule, AtLeastTwoSecondsInGrowingPauses) {
  unsigned long total = 0, previous = 0;
  int tries = 1;
  for (; RetryPauseMs(tries) != 0; ++tries) {
    EXPECT_GT(RetryPauseMs(tries), previous) << "pause after try " << tries;
    previous = RetryPauseMs(tries);
    total += previous;
  }
  EXPECT_EQ(tries, HELD_FILE_TRIES);
  EXPECT_GE(total, 2000u);
  EXPECT_LE(total, 5000u) << "a file held for good must still fail soon";
  EXPECT_EQ(RetryPauseMs(0), 0u);
  EXPECT_EQ(RetryPauseMs(HELD_FILE_TRIES + 1), 0u);
}

TEST(RetrySchedule, HeldErrors) {
  struct Case {
    unsigned long error;
    int held;
  };
  const Case cases[] = {
      {5, 1},     // access denied
      {32, 1},    // sharing violation
      {33, 1},    // lock violation
      {0, 0},     // success
      {2, 0},     // file not found
      {3, 0},     // path not found
      {112, 0},   // disk full
      {183, 0},   // already exists (a ".del" name taken)
      {1359, 0},  // internal error
  };
  for (const Case& c : cases) EXPECT_EQ(IsHeldError(c.error), c.held) << "error " << c.error;
}
