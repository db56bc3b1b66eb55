// trace_test.cpp -- the trace's way out, in child processes with their standard
// streams set by the test: a stalled reader, a reader that goes away, closed streams.
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fixture.h"
#include "show.h"
#include "trace.h"

// A child whose standard output and error are pipes to the test; `body` runs
// after init_trace, and "done" reaches the test through a third pipe.
struct Child {
  pid_t pid;
  int out, err, done;
};

template <typename F> static Child start_child(F &&body)
{
  int out[2], err[2], done[2];
  if (pipe(out) != 0 || pipe(err) != 0 || pipe(done) != 0)
    abort();
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    close(out[0]), close(out[1]), close(err[0]), close(err[1]), close(done[0]);
    init_trace();
    body();
    if (write(done[1], "d", 1) != 1)
      _exit(9);
    exit(0);
  }
  close(out[1]), close(err[1]), close(done[1]);
  return {pid, out[0], err[0], done[0]};
}

// True once the child says its body has run, within `seconds`.
static bool finished(const Child &child, int seconds)
{
  pollfd ready = {child.done, POLLIN, 0};
  return poll(&ready, 1, seconds * 1000) == 1;
}

static std::string read_all(int fd)
{
  std::string text;
  char chunk[65536];
  ssize_t n;
  while ((n = read(fd, chunk, sizeof chunk)) > 0)
    text.append(chunk, (size_t)n);
  close(fd);
  return text;
}

static int exit_status(const Child &child)
{
  int status = 0;
  waitpid(child.pid, &status, 0);
  close(child.done);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

static const int LINES = 500000;  // 7 MB of trace, more than the ring holds

static void print_lines()
{
  for (int i = 0; i < LINES; i++)
    printf("line %07d\n", i);
}

TEST(Trace, AStalledReaderNeitherStopsTheShowNorScramblesWhatIsKept)
{
  Child child = start_child([] {
    show_tick = 4321;
    print_lines();
  });
  // Nobody reads yet: printing must still finish.
  ASSERT_TRUE(finished(child, 30)) << "printing waited for the reader";
  std::string out = read_all(child.out);
  std::string err = read_all(child.err);
  EXPECT_EQ(exit_status(child), 0);

  // What came out is the start of the text, line for line, at least as many
  // whole lines as the ring holds.
  ASSERT_EQ(out.size() % 13, 0u);
  size_t lines = out.size() / 13;
  EXPECT_GE(lines, (size_t)TRACE_RING_SIZE / 13);
  EXPECT_LT(lines, (size_t)LINES);
  for (size_t i = 0; i < lines; i += 997) {
    char expected[32];
    snprintf(expected, sizeof expected, "line %07zu\n", i);
    ASSERT_EQ(out.compare(i * 13, 13, expected), 0) << "at line " << i;
  }
  EXPECT_EQ(err, "island: standard output is not keeping up; trace text dropped in tick 4321\n");
}

// True when `fd` has something to read within `ms` milliseconds.
static bool readable(int fd, int ms)
{
  pollfd ready = {fd, POLLIN, 0};
  return poll(&ready, 1, ms) == 1;
}

// Reads what comes until the writer has nothing more for half a second.
static void read_while_coming(int fd, std::string &text)
{
  char chunk[65536];
  while (readable(fd, 500)) {
    ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0)
      return;
    text.append(chunk, (size_t)n);
  }
}

// A non-blocking standard output whose reader pauses: the writer waits for it
// to take more, and nothing is lost while the ring holds the text.
TEST(Trace, ANonBlockingOutputThatFillsUpKeepsTheTextForTheReader)
{
  Child child = start_child([] {
    fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
    for (int i = 0; i < 200000; i++) {  // 2.6 MB, ten times what the pipe takes
      show_tick = i / 100;
      printf("line %07d\n", i);
    }
  });
  ASSERT_TRUE(finished(child, 30)) << "printing waited for the reader";
  std::string out = read_all(child.out);
  EXPECT_EQ(read_all(child.err), "");
  EXPECT_EQ(exit_status(child), 0);
  ASSERT_EQ(out.size(), 200000u * 13);
  for (size_t i = 0; i < 200000; i += 991) {
    char expected[32];
    snprintf(expected, sizeof expected, "line %07zu\n", i);
    ASSERT_EQ(out.compare(i * 13, 13, expected), 0) << "at line " << i;
  }
}

// After an overflow, text that fits is kept again: the line names the gap.
TEST(Trace, AnOverflowIsReportedAsTheGapBetweenTwoTicks)
{
  int go[2], printed[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(printed), 0);
  Child child = start_child([&] {
    show_tick = 10;
    print_lines();
    show_tick = 11;
    printf("dropped too\n");
    fflush(stdout);
    char byte = 'p';
    if (write(printed[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1)
      _exit(8);
    show_tick = 12;
    printf("kept again\n");
  });
  close(go[0]);
  close(printed[1]);
  // Nothing is read until the ring has overflowed; then everything it kept.
  char byte;
  ASSERT_EQ(read(printed[0], &byte, 1), 1);
  close(printed[0]);
  std::string out;
  while (out.size() < (size_t)TRACE_RING_SIZE && readable(child.out, 30000))
    read_while_coming(child.out, out);
  read_while_coming(child.out, out);
  ASSERT_EQ(write(go[1], "g", 1), 1);
  close(go[1]);
  out += read_all(child.out);
  EXPECT_TRUE(finished(child, 30));
  EXPECT_EQ(read_all(child.err),
            "island: standard output is not keeping up; trace text dropped between tick 10 and tick 11\n");
  EXPECT_EQ(exit_status(child), 0);
  ASSERT_GE(out.size(), 11u);
  EXPECT_LT(out.size(), (size_t)LINES * 13);
  EXPECT_EQ(out.substr(out.size() - 11), "kept again\n");
  EXPECT_EQ(out.find("dropped too"), std::string::npos);
}

// An output that fails for good (here /dev/full, as a full disk would) loses
// the rest of the trace, and one line says from which tick; the show runs on.
TEST(Trace, AFailingOutputIsReportedOnceWithTheTickFromWhichTextIsLost)
{
  Child child = start_child([] {
    int full = open("/dev/full", O_WRONLY);
    if (full < 0 || dup2(full, 1) != 1)
      _exit(7);
    for (int i = 0; i < 3000; i++) {
      show_tick = 77 + i / 1000;
      printf("line %07d\n", i);
    }
  });
  EXPECT_TRUE(finished(child, 30));
  EXPECT_EQ(read_all(child.out), "");
  EXPECT_EQ(read_all(child.err), "island: standard output: No space left on device; trace text lost from tick 77 on\n");
  EXPECT_EQ(exit_status(child), 0);
}

// More than the ring holds in all, at a pace any reader keeps up with, so the
// ring wraps round several times.
TEST(Trace, AReaderThatKeepsUpGetsEverything)
{
  Child child = start_child([] {
    for (int i = 0; i < LINES; i++) {
      printf("line %07d\n", i);
      if (i % 80000 == 79999)
        usleep(200000);
    }
  });
  std::string out = read_all(child.out);
  EXPECT_TRUE(finished(child, 30));
  EXPECT_EQ(read_all(child.err), "");
  EXPECT_EQ(exit_status(child), 0);
  ASSERT_EQ(out.size(), (size_t)LINES * 13);
  EXPECT_EQ(out.compare(out.size() - 13, 13, "line 0499999\n"), 0);
}

TEST(Trace, AReaderThatGoesAwayEndsTheTraceNotTheProgram)
{
  Child child = start_child(print_lines);
  close(child.out);
  EXPECT_TRUE(finished(child, 30));
  EXPECT_EQ(read_all(child.err), "");
  EXPECT_EQ(exit_status(child), 0) << "killed by SIGPIPE?";
}

// With the standard streams closed, the next file the program opens would take
// their number, and the trace would be written into it (or into the display's
// connection). They get /dev/null instead.
TEST(Trace, ClosedStandardStreamsAreNotTakenByFilesOpenedLater)
{
  pid_t pid = fork();
  if (pid == 0) {
    close(0), close(1), close(2);
    init_trace();
    int file = open("/dev/zero", O_RDONLY);
    printf("[EVENTTIMER 1]\n");
    fflush(stdout);
    _exit(file > 2 ? 0 : 3);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a file opened after start-up took a standard stream's place";
}
