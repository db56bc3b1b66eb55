// trace.cpp -- the trace's way to standard output: printf fills a ring in memory
// and a writer thread empties it, so the clock never waits on the reader.
#include "trace.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "show.h"

static char *ring;
static size_t ring_start;     // oldest byte not yet written out
static size_t ring_used;      // bytes waiting in the ring
static uint64_t written_total;  // bytes handed to the reader so far
static bool writer_gone;      // the reader went away or writing failed: nothing more is kept
static int failed_at_tick = -1;   // writing failed for good; the text from this tick on is lost
static int failed_errno;          // 0: the reader took nothing for the drain's whole patience at exit
static bool failure_reported;
// A stretch of ticks whose text found the ring full. Later text that fits is
// kept again, so the loss is a gap, reported once it closes (or at exit).
static int gap_first = -1;
static int gap_last = -1;
static bool gap_closed;           // text was kept again after the gap
static bool exiting;              // the drain at exit reports a gap still open
static int out_fd = -1;
// Never destroyed: the writer may still be waiting on them while the program exits.
static std::mutex &ring_lock = *new std::mutex;
static std::condition_variable &ring_changed = *new std::condition_variable;

// Where each tick's text starts in the stream, oldest first, for naming the
// tick from which text is lost when writing fails. Should the ring hold more
// ticks than there are marks, later ticks go unmarked and the tick named is an
// earlier one: never later than the first byte lost.
struct TICK_MARK {
  uint64_t at;  // stream position of the tick's first kept byte
  int tick;
};
enum { TICK_MARKS = 32768 };
static TICK_MARK *marks;
static size_t mark_first;
static size_t mark_count;

static void mark_tick(uint64_t at, int tick)
{
  if (mark_count != 0 && marks[(mark_first + mark_count - 1) % TICK_MARKS].tick == tick)
    return;
  if (mark_count == TICK_MARKS)
    return;
  marks[(mark_first + mark_count) % TICK_MARKS] = {at, tick};
  mark_count++;
}

// The tick of the first byte not yet written out.
static int unwritten_tick()
{
  while (mark_count > 1 && marks[(mark_first + 1) % TICK_MARKS].at <= written_total) {
    mark_first = (mark_first + 1) % TICK_MARKS;
    mark_count--;
  }
  return mark_count != 0 ? marks[mark_first].tick : show_tick;
}

// Only the main thread calls this, through stdio; it never waits for the reader.
static ssize_t ring_write(void *, const char *text, size_t size)
{
  {
    std::lock_guard<std::mutex> hold(ring_lock);
    if (writer_gone)
      return (ssize_t)size;
    if (size > TRACE_RING_SIZE - ring_used) {
      // Whole pieces or nothing, so that what is kept never breaks off mid-line.
      if (gap_first < 0 || gap_closed) {
        if (gap_first < 0)
          gap_first = show_tick;  // a gap still unreported just grows
        gap_closed = false;
      }
      gap_last = show_tick;
    } else {
      if (gap_first >= 0)
        gap_closed = true;
      mark_tick(written_total + ring_used, show_tick);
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

static bool gap_to_report()
{
  return gap_first >= 0 && (gap_closed || exiting);
}

static bool failure_to_report()
{
  return failed_at_tick >= 0 && !failure_reported;
}

// The one line that tells of lost text, and takes the report off the books.
static void take_report(char *line, size_t size)
{
  if (failure_to_report()) {
    failure_reported = true;
    const char *why = failed_errno != 0 ? strerror(failed_errno) : "nothing taken for a second at exit";
    snprintf(line, size, "island: standard output: %s; trace text lost from tick %d on\n", why, failed_at_tick);
    return;
  }
  const char *lag = "island: standard output is not keeping up; trace text dropped";
  if (gap_first == gap_last)
    snprintf(line, size, "%s in tick %d\n", lag, gap_first);
  else
    snprintf(line, size, "%s between tick %d and tick %d\n", lag, gap_first, gap_last);
  gap_first = -1;
  gap_closed = false;
}

// From the writer's thread, so that a stalled standard error cannot stop the show either.
static void report(std::unique_lock<std::mutex> &hold)
{
  char line[160];
  take_report(line, sizeof line);
  hold.unlock();
  fputs(line, stderr);
  hold.lock();
  ring_changed.notify_all();
}

static void writer()
{
  std::unique_lock<std::mutex> hold(ring_lock);
  for (;;) {
    ring_changed.wait(hold, [] {
      return (ring_used != 0 && !writer_gone) || gap_to_report() || failure_to_report();
    });
    if (gap_to_report() || failure_to_report()) {
      report(hold);
      continue;
    }
    size_t chunk = TRACE_RING_SIZE - ring_start < ring_used ? TRACE_RING_SIZE - ring_start : ring_used;
    const char *from = ring + ring_start;
    hold.unlock();
    ssize_t done = write(out_fd, from, chunk);
    int error = done < 0 ? errno : 0;
    if (done < 0 && (error == EAGAIN || error == EWOULDBLOCK)) {
      // A non-blocking output that is full: the reader is slow, not gone. The
      // text stays in the ring until the output takes more.
      pollfd ready = {out_fd, POLLOUT, 0};
      poll(&ready, 1, -1);
      hold.lock();
      continue;
    }
    hold.lock();
    if (done < 0 && error == EINTR)
      continue;
    if (done <= 0) {
      // A reader that went away ends the trace quietly; any other failure (a
      // full disk, an I/O error, a file size limit) loses text, and says so.
      if (error != EPIPE && error != EBADF) {
        failed_at_tick = unwritten_tick();
        failed_errno = error != 0 ? error : EIO;  // a write of nothing, which no output should do
      }
      writer_gone = true;
      ring_used = 0;
    } else {
      ring_start = (ring_start + (size_t)done) % TRACE_RING_SIZE;
      ring_used -= (size_t)done;
      written_total += (size_t)done;
      unwritten_tick();  // lets go of the marks of text written out
    }
    ring_changed.notify_all();
  }
}

// Runs last at exit, after the window has gone: what is still in the ring goes
// out while the reader keeps taking it, and a loss not yet told is told.
static void drain_at_exit()
{
  fflush(stdout);
  std::unique_lock<std::mutex> hold(ring_lock);
  exiting = true;
  ring_changed.notify_all();
  uint64_t seen = written_total;
  auto pending = [] { return (ring_used != 0 && !writer_gone) || gap_to_report() || failure_to_report(); };
  while (pending()) {
    bool moved = ring_changed.wait_for(hold, std::chrono::milliseconds(TRACE_DRAIN_PATIENCE_MS),
                                       [&] { return !pending() || written_total != seen; });
    if (!moved) {
      if (ring_used != 0 && !writer_gone && failed_at_tick < 0) {
        failed_at_tick = unwritten_tick();
        failed_errno = 0;
      }
      break;
    }
    seen = written_total;
  }
  // The writer is stuck on a reader that takes nothing: the line goes from here,
  // unless standard error is stalled too.
  pollfd ready = {2, POLLOUT, 0};
  if ((gap_to_report() || failure_to_report()) && poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT)) {
    char line[160];
    take_report(line, sizeof line);
    fputs(line, stderr);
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
  marks = (TICK_MARK *)malloc(sizeof(TICK_MARK) * TICK_MARKS);
  if (ring == NULL || marks == NULL)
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
