// trace.cpp -- the trace's way to standard output: printf fills a ring in memory
// and a writer thread empties it, so the clock never waits on the reader.
#include "trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "show.h"

static char *ring;
static size_t ring_start;     // oldest byte not yet written out
static size_t ring_used;      // bytes waiting in the ring
static size_t written_total;  // bytes handed to the reader so far
static bool writer_gone;      // the reader went away or writing failed: nothing more is kept
static int dropped_at_tick = -1;  // first tick whose text found the ring full
static bool drop_reported;
static int out_fd = -1;
// Never destroyed: the writer may still be waiting on them while the program exits.
static std::mutex &ring_lock = *new std::mutex;
static std::condition_variable &ring_changed = *new std::condition_variable;

// Only the main thread calls this, through stdio; it never waits for the reader.
static ssize_t ring_write(void *, const char *text, size_t size)
{
  {
    std::lock_guard<std::mutex> hold(ring_lock);
    if (writer_gone)
      return (ssize_t)size;
    if (size > TRACE_RING_SIZE - ring_used) {
      // Whole pieces or nothing, so that what is kept never breaks off mid-line.
      if (dropped_at_tick < 0)
        dropped_at_tick = show_tick;
    } else {
      size_t end = (ring_start + ring_used) % TRACE_RING_SIZE;
      size_t first = size < TRACE_RING_SIZE - end ? size : TRACE_RING_SIZE - end;
      memcpy(ring + end, text, first);
      memcpy(ring, text + first, size - first);
      ring_used += size;
    }
  }
  ring_changed.notify_all();
  // The whole text counts as written: stdio must not hold on to it and retry.
  return (ssize_t)size;
}

static void writer()
{
  std::unique_lock<std::mutex> hold(ring_lock);
  for (;;) {
    ring_changed.wait(hold, [] { return ring_used != 0 || (dropped_at_tick >= 0 && !drop_reported); });
    if (dropped_at_tick >= 0 && !drop_reported) {
      drop_reported = true;
      int tick = dropped_at_tick;
      hold.unlock();
      // From this thread, so that a stalled standard error cannot stop the show either.
      fprintf(stderr, "island: standard output is not keeping up; trace text dropped from tick %d on\n", tick);
      hold.lock();
      continue;
    }
    size_t chunk = TRACE_RING_SIZE - ring_start < ring_used ? TRACE_RING_SIZE - ring_start : ring_used;
    const char *from = ring + ring_start;
    hold.unlock();
    ssize_t done = write(out_fd, from, chunk);
    hold.lock();
    if (done < 0 && errno == EINTR)
      continue;
    if (done <= 0) {
      writer_gone = true;
      ring_used = 0;
    } else {
      ring_start = (ring_start + (size_t)done) % TRACE_RING_SIZE;
      ring_used -= (size_t)done;
      written_total += (size_t)done;
    }
    ring_changed.notify_all();
  }
}

// Runs last at exit, after the window has gone: what is still in the ring goes
// out while the reader keeps taking it.
static void drain_at_exit()
{
  fflush(stdout);
  std::unique_lock<std::mutex> hold(ring_lock);
  size_t seen = written_total;
  while (ring_used != 0 && !writer_gone) {
    bool moved = ring_changed.wait_for(hold, std::chrono::milliseconds(TRACE_DRAIN_PATIENCE_MS),
                                       [&] { return ring_used == 0 || writer_gone || written_total != seen; });
    if (!moved)
      break;
    seen = written_total;
  }
}

static void keep_open(int fd, int flags)
{
  if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
    return;
  int null = open("/dev/null", flags);
  if (null >= 0 && null != fd) {
    dup2(null, fd);
    close(null);
  }
}

void init_trace()
{
  keep_open(0, O_RDONLY);
  keep_open(1, O_WRONLY);
  keep_open(2, O_WRONLY);
  signal(SIGPIPE, SIG_IGN);
  out_fd = 1;
  ring = (char *)malloc(TRACE_RING_SIZE);
  if (ring == NULL)
    return;  // the trace goes straight to standard output, as stdio would have it
  // Touched now, so the ring's pages count from start-up and memory stays flat after it.
  for (size_t at = 0; at < TRACE_RING_SIZE; at += 4096)
    ((volatile char *)ring)[at] = 0;
  cookie_io_functions_t calls = {NULL, ring_write, NULL, NULL};
  FILE *stream = fopencookie(NULL, "w", calls);
  if (stream == NULL)
    return;
  // Line by line, as a reader following the clock in the trace expects.
  setvbuf(stream, NULL, _IOLBF, BUFSIZ);
  fflush(stdout);
  stdout = stream;
  std::thread(writer).detach();
  atexit(drain_at_exit);
}
