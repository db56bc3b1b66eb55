// alloc_count.cpp -- counts every allocation of the benchmark process, the libraries' included:
// the executable's malloc, calloc and realloc take the place of the C library's and hand on.
#include <cstddef>

#include "world.h"

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *old, size_t size);

void *malloc(size_t size)
{
  allocations++;
  return __libc_malloc(size);
}

void *calloc(size_t count, size_t size)
{
  allocations++;
  return __libc_calloc(count, size);
}

void *realloc(void *old, size_t size)
{
  allocations++;
  return __libc_realloc(old, size);
}
}
