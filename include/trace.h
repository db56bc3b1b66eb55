// trace.h -- the trace on standard output: the world update's line, written for the
// rules, and the way out, through a buffer that a thread of its own empties, so a slow
// or stalled reader never holds up the show.
#pragma once
#include <cstddef>
#include <cstdint>

// The world update's line: "SPRITE ME: " then per actor its kind, and per walker its
// counts while walking and its position. It reaches printf at the end of the pass, or
// earlier in large runs when it fills (trace_line.h has the line itself).
inline void trace_update_begin();
inline void trace_kind(int32_t kind);
inline void trace_walk_counts(int32_t steps, int32_t step_timer);
inline void trace_position(int32_t x, int32_t y);
inline void trace_update_end();
// Hands what the line holds to printf; trace_update_end does it for the pass.
void trace_flush();

enum { TRACE_RING_SIZE = 4 << 20 };  // bytes of trace held for a reader that lags (~10 s late in the show)
enum { TRACE_DRAIN_PATIENCE_MS = 1000 };  // at exit, how long a reader may take nothing before the rest is given up

// Called first thing in main. Gives closed standard streams /dev/null, so no
// file or connection the program opens later can take their place; ignores
// SIGPIPE (a reader that goes away ends the trace, not the show); and points
// stdout at the buffer. Text that finds the buffer full is dropped, and one line
// on standard error names the ticks of the gap; an output that fails for good
// (a full disk, an I/O error) gets one line naming the tick from which text is lost.
void init_trace();

#include "trace_line.h"
