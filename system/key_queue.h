// The keys that wait in the thread's queue.
#pragma once

#ifdef _WIN32
// Drops every keyboard message that waits in the calling thread's queue: keys typed while
// the thread was busy (a removal, a pause) must not answer a box that opens next, which the
// user has not seen yet. Returns how many were dropped.
int DropTypedAheadKeys();
#endif
