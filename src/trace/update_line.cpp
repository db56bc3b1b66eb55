// update_line.cpp -- the trace line of a world update, written piece by piece without printf.
#include <cstdio>
#include <cstring>

#include "trace.h"

// The line of a pass is some 20 KB with the crowd of the last minutes, in pieces of two
// to twenty characters. A printf per piece cost more than all the behaviour, so the
// pieces are written here as printf's "%d" would write them and the text goes to printf
// in large runs. Nothing else prints while a pass runs, so the trace is the same, byte
// for byte and in the same order. It goes through printf rather than straight into the
// way out's ring, so that it keeps its place among the rest of printf's text.
enum {
  TRACE_SIZE = 16384,
  TRACE_PIECE_MAX = 64  // room enough for any one piece of the trace
};
static char trace_text[TRACE_SIZE];
static int trace_length;

void trace_flush()
{
  if (trace_length > 0)
    printf("%.*s", trace_length, trace_text);
  trace_length = 0;
}

// Makes room for the next piece.
static void trace_room()
{
  if (trace_length > TRACE_SIZE - TRACE_PIECE_MAX)
    trace_flush();
}

template <int N> static void trace_piece(const char (&text)[N])
{
  memcpy(trace_text + trace_length, text, N - 1);
  trace_length += N - 1;
}

// As "%d" prints it.
static void trace_int(int32_t value)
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

void trace_update_begin()
{
  trace_piece("SPRITE ME: ");
}

void trace_kind(int32_t kind)
{
  trace_room();
  trace_int(kind);
  trace_piece(" ");
}

void trace_walk_counts(int32_t steps, int32_t step_timer)
{
  trace_room();
  trace_piece("count1 ");
  trace_int(steps);
  trace_piece(" , count2 ");
  trace_int(step_timer);
  trace_piece(" \n");
}

void trace_position(int32_t x, int32_t y)
{
  trace_room();
  trace_piece("(");
  trace_int(x);
  trace_piece(", ");
  trace_int(y);
  trace_piece(") ");
}

void trace_update_end()
{
  trace_piece("\n");
  trace_flush();
}
