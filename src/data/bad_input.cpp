// bad_input.cpp -- one clear line on standard error for a broken data file, then status 2.
#include "data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void bad_input(const char *file, const char *format, ...)
{
  va_list args;
  va_start(args, format);
  fprintf(stderr, "island: %s: ", file);
  vfprintf(stderr, format, args);
  fputc('\n', stderr);
  va_end(args);
  // The trace written so far is kept; Allegro's exit handler restores the display.
  fflush(stdout);
  exit(EXIT_BAD_INPUT);
}

static const char *kind_fault(const struct stat &info)
{
  return S_ISDIR(info.st_mode) ? "is a directory" : "is not a regular file";
}

FILE *open_data_file(const char *name, const char **fault)
{
  static char text[96];
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  int fd = open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    struct stat info;
    // A socket cannot be opened at all (ENXIO); say what it is rather than why.
    if (stat(name, &info) == 0 && !S_ISREG(info.st_mode)) {
      *fault = kind_fault(info);
    } else {
      snprintf(text, sizeof text, "cannot be read: %s", strerror(error));
      *fault = text;
    }
    return NULL;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) {
    snprintf(text, sizeof text, "cannot be read: %s", strerror(errno));
    *fault = text;
    close(fd);
    return NULL;
  }
  if (!S_ISREG(info.st_mode)) {
    *fault = kind_fault(info);
    close(fd);
    return NULL;
  }
  FILE *file = fdopen(fd, "rb");
  if (file == NULL) {
    snprintf(text, sizeof text, "cannot be read: %s", strerror(errno));
    *fault = text;
    close(fd);
  }
  return file;
}
