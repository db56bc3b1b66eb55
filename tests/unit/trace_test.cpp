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
  EXPECT_EQ(err, "island: standard output is not keeping up; trace text dropped from tick 4321 on\n");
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
