// update_line.cpp -- the trace line of a world update, written piece by piece without printf.
#include <cstdio>

#include "trace.h"

// The line of a pass is some 20 KB with the crowd of the last minutes, in pieces of two
// to twenty characters. A printf per piece cost more than all the behaviour, so the
// pieces are written here as printf's "%d" would write them and the text goes to printf
// in large runs. Nothing else prints while a pass runs, so the trace is the same, byte
// for byte and in the same order. It goes through printf rather than straight into the
// way out's ring, so that it keeps its place among the rest of printf's text.
char trace_text[TRACE_SIZE];
int trace_length;

void trace_flush()
{
  if (trace_length > 0)
    printf("%.*s", trace_length, trace_text);
  trace_length = 0;
}
