// trace_line.h -- the world update's trace line behind the calls in trace.h, inline
// because a pass with the crowd of the last minutes makes thousands of them.
// Only trace.h includes this; update_line.cpp owns the line.
#pragma once
#include <cstdint>
#include <cstring>

enum {
  TRACE_SIZE = 16384,
  TRACE_PIECE_MAX = 64  // room enough for any one piece of the trace
};
extern char trace_text[TRACE_SIZE];  // the line so far; written only by the calls below
extern int trace_length;             // characters in trace_text

// Makes room for the next piece.
inline void trace_room()
{
  if (trace_length > TRACE_SIZE - TRACE_PIECE_MAX)
    trace_flush();
}

template <int N> inline void trace_piece(const char (&text)[N])
{
  memcpy(trace_text + trace_length, text, N - 1);
  trace_length += N - 1;
}

// As "%d" prints it.
inline void trace_int(int32_t value)
{
  char *out = trace_text + trace_length;
  // Kinds, positions and counters: nearly every number has one or two digits.
  if (value >= 0 && value < 100) {
    if (value >= 10)
      *out++ = (char)('0' + value / 10);
    *out++ = (char)('0' + value % 10);
    trace_length = (int)(out - trace_text);
    return;
  }
  uint32_t magnitude = (uint32_t)value;
  if (value < 0) {
    *out++ = '-';
    magnitude = 0u - magnitude;
  }
  char digits[10];
  int count = 0;
  do {
    digits[count++] = (char)('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0)
    *out++ = digits[--count];
  trace_length = (int)(out - trace_text);
}

inline void trace_update_begin()
{
  trace_piece("SPRITE ME: ");
}

inline void trace_kind(int32_t kind)
{
  trace_room();
  trace_int(kind);
  trace_piece(" ");
}

inline void trace_walk_counts(int32_t steps, int32_t step_timer)
{
  trace_room();
  trace_piece("count1 ");
  trace_int(steps);
  trace_piece(" , count2 ");
  trace_int(step_timer);
  trace_piece(" \n");
}

inline void trace_position(int32_t x, int32_t y)
{
  trace_room();
  trace_piece("(");
  trace_int(x);
  trace_piece(", ");
  trace_int(y);
  trace_piece(") ");
}

inline void trace_update_end()
{
  trace_piece("\n");
  trace_flush();
}
