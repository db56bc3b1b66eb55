// trace.h -- where printf's trace goes: standard output, through a buffer that a
// thread of its own empties, so a slow or stalled reader never holds up the show.
#pragma once
#include <cstddef>

enum { TRACE_RING_SIZE = 4 << 20 };  // bytes of trace held for a reader that lags (~10 s late in the show)
enum { TRACE_DRAIN_PATIENCE_MS = 1000 };  // at exit, how long a reader may take nothing before the rest is given up

// Called first thing in main. Gives closed standard streams /dev/null, so no
// file or connection the program opens later can take their place; ignores
// SIGPIPE (a reader that goes away ends the trace, not the show); and points
// stdout at the buffer. Text that finds the buffer full is dropped, and one line
// on standard error names the ticks of the gap; an output that fails for good
// (a full disk, an I/O error) gets one line naming the tick from which text is lost.
void init_trace();
