// How long a file step is tried again while another program holds the file for a moment (a
// virus scanner opens each new or changed file, an indexer reads it): which errors mean "held
// for now", and the growing pause before each further try. Portable, so that its sums are
// checked apart from the system.
#pragma once

// The most tries a step gets while its file is held.
constexpr int HELD_FILE_TRIES = 6;

// 1 for the errors of a file that another program holds open: access denied (5), sharing
// violation (32), lock violation (33).
int IsHeldError(unsigned long error);

// The pause in ms before the next try, after `triesMade` tries that failed with a held
// error; 0 when no further try is to be made.
unsigned long RetryPauseMs(int triesMade);
