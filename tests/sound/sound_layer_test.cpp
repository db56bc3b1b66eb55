// sound_layer_test.cpp -- the three sound calls in child processes: music plays, failures stay quiet, exit is clean.
#include "audio_match.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

struct Child {
  bool exited = false;  // ended by exit or a return from main
  int status = -1;      // its exit status
  int signal = 0;       // or the signal that ended it
  bool timed_out = false;
  std::string out, err;
};

static std::string slurp(const fs::path &p)
{
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs the probe in `cwd` with only the given SDL variables set; its two
// streams go to files in `logs`. A child still running after `limit` seconds
// is killed and reported as timed out.
static Child run_probe(const fs::path &cwd, const fs::path &logs,
                const std::vector<std::pair<std::string, std::string>> &env, const std::string &file,
                double seconds, const char *how, double limit)
{
  const fs::path out = logs / "stdout", err = logs / "stderr";
  pid_t pid = fork();
  if (pid == 0) {
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    unsetenv("AUDIODEV");
    for (auto &kv : env)
      setenv(kv.first.c_str(), kv.second.c_str(), 1);
    int fo = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int fe = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fo < 0 || fe < 0 || chdir(cwd.c_str()) != 0)
      _exit(127);
    dup2(fo, 1);
    dup2(fe, 2);
    std::string secs = std::to_string(seconds);
    execl(SOUND_PROBE, SOUND_PROBE, file.c_str(), secs.c_str(), how, (char *)nullptr);
    _exit(127);
  }
  Child c;
  int st = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
  while (waitpid(pid, &st, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &st, 0);
      c.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!c.timed_out) {
    c.exited = WIFEXITED(st);
    c.status = c.exited ? WEXITSTATUS(st) : -1;
    c.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
  }
  c.out = slurp(out);
  c.err = slurp(err);
  return c;
}

static int sh(const std::string &cmd)
{
  return std::system(cmd.c_str());
}

class SoundLayer : public ::testing::Test
{
protected:
  // One short fixture for the suite: a four-second tune of changing notes,
  // so that playing from anywhere but the start cannot correlate.
  static void SetUpTestSuite()
  {
    char tmpl[] = "/tmp/island-sound-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    const int rate = 44100;
    const double notes[] = {261.6, 392.0, 329.6, 440.0, 293.7, 523.3, 349.2, 493.9,
                            311.1, 415.3, 277.2, 370.0, 466.2, 233.1, 554.4, 207.7};
    std::vector<int16_t> pcm;
    for (int i = 0; i < rate * 4; i++) {
      double t = double(i) / rate;
      int k = (int)(t / 0.25);
      double u = t - k * 0.25;
      double env = std::sin(M_PI * u / 0.25);
      double f = notes[k % 16];
      pcm.push_back((int16_t)(9000 * env * std::sin(2 * M_PI * f * t)));
      pcm.push_back((int16_t)(9000 * env * std::sin(2 * M_PI * f * 1.5 * t)));
    }
    ASSERT_TRUE(write_wav((dir_ / "tune.wav").c_str(), Pcm{rate, 2, pcm}));
    ASSERT_EQ(0, sh("lame --quiet -b 128 '" + (dir_ / "tune.wav").string() + "' '" +
                    (dir_ / "tune.mp3").string() + "'"));
    ASSERT_EQ(0, sh("lame --quiet --decode '" + (dir_ / "tune.mp3").string() + "' '" +
                    (dir_ / "ref.wav").string() + "'"));
  }
  static void TearDownTestSuite()
  {
    fs::remove_all(dir_);
  }

  void SetUp() override
  {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    work_ = dir_ / info->name();
    fs::create_directories(work_ / "logs");
  }

  static fs::path dir_;
  fs::path work_;
};
fs::path SoundLayer::dir_;

TEST_F(SoundLayer, PlaysTheFileFromItsStartAndKeepsPlayingWithNoFurtherCall)
{
  fs::copy_file(dir_ / "tune.mp3", work_ / "animation.mp3");
  const fs::path raw = work_ / "capture.raw";
  Child c =
      run_probe(work_, work_ / "logs", {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw.string()}},
                "animation.mp3", 3.0, "exit", 30);
  ASSERT_FALSE(c.timed_out);
  ASSERT_TRUE(c.exited) << "signal " << c.signal;
  EXPECT_EQ(0, c.status);
  EXPECT_EQ("", c.out);
  EXPECT_EQ(std::string::npos, c.err.find("island:")) << c.err;

  Pcm ref, cap;
  ASSERT_TRUE(read_wav((dir_ / "ref.wav").c_str(), ref));
  ASSERT_TRUE(read_raw(raw.c_str(), ref.rate, ref.channels, cap));
  const double captured = double(cap.samples.size()) / cap.channels / cap.rate;
  ASSERT_GT(captured, 2.5) << "the device wrote " << captured << " s";
  StartMatch m = match_start(cap, ref, 1.0);
  EXPECT_GT(m.correlation, 0.98) << "lag " << m.lag;
  EXPECT_LT(std::labs(m.lag), 44100 / 2) << "the music started " << m.lag << " frames late";
  EXPECT_GT(m.capture_dbfs, -30);
  // Still the tune two seconds on: the stream went on by itself.
  const double later = 2.0 + double(m.lag) / cap.rate;
  EXPECT_GT(rms_dbfs(cap, later, later + 0.4), -30);
}

TEST_F(SoundLayer, WithoutMusicRunsOnWithOneWarningAndNothingOnStandardOutput)
{
  struct Case {
    const char *what;
    const char *driver;
    const char *device;  // AUDIODEV, or "" to leave it unset
    const char *file;    // "mp3", "text", "empty" or "none"
    const char *mentions;
  };
  // ALSA, asked for a device it does not have, also speaks for itself.
  const Case cases[] = {
      {"no such audio driver", "no-such-driver", "", "mp3", "sound system"},
      {"an ALSA device that is not there", "alsa", "no-such-pcm", "mp3", "sound device"},
      {"no animation.mp3 here", "dummy", "", "none", "animation.mp3"},
      {"a file that is not music", "dummy", "", "text", "animation.mp3"},
      {"an empty file", "dummy", "", "empty", "animation.mp3"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    fs::path d = work_ / std::to_string(&k - cases);
    fs::create_directories(d);
    std::string file = k.file;
    if (file == "mp3")
      fs::copy_file(dir_ / "tune.mp3", d / "animation.mp3");
    else if (file == "text")
      std::ofstream(d / "animation.mp3") << "this is not music\n";
    else if (file == "empty")
      std::ofstream(d / "animation.mp3").flush();
    std::vector<std::pair<std::string, std::string>> env = {{"SDL_AUDIODRIVER", k.driver}};
    if (*k.device)
      env.push_back({"AUDIODEV", k.device});
    Child c = run_probe(d, d, env, "animation.mp3", 0.3, "exit", 20);
    ASSERT_FALSE(c.timed_out);
    ASSERT_TRUE(c.exited) << "signal " << c.signal;
    EXPECT_EQ(0, c.status) << "10 means Play did not refuse the null stream";
    EXPECT_EQ("", c.out);
    EXPECT_TRUE(std::regex_match(c.err, std::regex("island: no music: [^\n]+\n")))
        << "stderr: [" << c.err << "]";
    EXPECT_NE(std::string::npos, c.err.find(k.mentions)) << c.err;
  }
}

// The decoder stays quiet about damaged frames for the whole run; music that
// stops well before its end because of them gets one line, a complete track none.
TEST_F(SoundLayer, ADamagedTrackGetsOneLineAndNoWordFromTheDecoder)
{
  std::ifstream in(dir_ / "tune.mp3", std::ios::binary);
  const std::string tune((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(tune.size(), 40000u);
  std::string noise;
  for (int i = 0; i < 20000; i++)
    noise += (char)(i * 7919 % 251);
  std::string overwritten = tune;
  for (size_t i = 0; i < 5120; i++)
    overwritten[16000 + i] = (char)i;  // about 1 s in
  struct Case {
    const char *what;
    std::string bytes;
    const char *err;  // a regular expression for the whole of standard error
  };
  const Case cases[] = {
    {"the whole tune", tune, ""},
    {"garbage after the audio", tune + noise, ""},
    {"5 KB overwritten 1 s in", overwritten,
     "island: animation\\.mp3: music stopped: the file is damaged at 0:0[012]\n"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.what);
    fs::path d = work_ / std::to_string(&k - cases);
    fs::create_directories(d);
    std::ofstream(d / "animation.mp3", std::ios::binary) << k.bytes;
    Child c = run_probe(d, d, {{"SDL_AUDIODRIVER", "dummy"}}, "animation.mp3", 5.0, "exit", 20);
    ASSERT_FALSE(c.timed_out);
    ASSERT_TRUE(c.exited) << "signal " << c.signal;
    EXPECT_EQ(0, c.status);
    EXPECT_EQ("", c.out);
    EXPECT_TRUE(std::regex_match(c.err, std::regex(k.err))) << "stderr: [" << c.err << "]";
  }
}

// The show leaves by exit() or by returning from main, with no shutdown call,
// at any moment after the music starts: it must end promptly and cleanly.
TEST_F(SoundLayer, LeavingWhileMusicPlaysEndsCleanly)
{
  fs::copy_file(dir_ / "tune.mp3", work_ / "animation.mp3");
  const char *drivers[] = {"dummy", "disk"};
  const char *hows[] = {"exit", "return"};
  const double waits[] = {0.0, 0.05, 0.7};
  for (const char *driver : drivers)
    for (const char *how : hows)
      for (double wait : waits) {
        SCOPED_TRACE(std::string(driver) + " " + how + " after " + std::to_string(wait) + " s");
        auto t0 = std::chrono::steady_clock::now();
        Child c = run_probe(work_, work_ / "logs",
                            {{"SDL_AUDIODRIVER", driver}, {"SDL_DISKAUDIOFILE", (work_ / "x.raw").string()}},
                            "animation.mp3", wait, how, 15);
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ASSERT_FALSE(c.timed_out) << "hung at exit";
        ASSERT_TRUE(c.exited) << "killed by signal " << c.signal;
        EXPECT_EQ(0, c.status);
        EXPECT_EQ("", c.out);
        EXPECT_EQ(std::string::npos, c.err.find("island:")) << c.err;
        EXPECT_LT(took, wait + 5.0);
      }
}

// The committed track, played by the layer, starts as its decoded file does.
TEST_F(SoundLayer, TheShowsOwnTrackPlaysFromItsStart)
{
  const fs::path data = ISLAND_DATA_DIR;
  ASSERT_TRUE(fs::exists(data / "animation.mp3"));
  ASSERT_EQ(0, sh("lame --quiet --decode '" + (data / "animation.mp3").string() + "' '" +
                  (work_ / "track.wav").string() + "'"));
  const fs::path raw = work_ / "capture.raw";
  Child c =
      run_probe(data, work_ / "logs", {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", raw.string()}},
                "animation.mp3", 2.5, "return", 30);
  ASSERT_TRUE(c.exited && c.status == 0) << c.err;
  Pcm ref, cap;
  ASSERT_TRUE(read_wav((work_ / "track.wav").c_str(), ref));
  ASSERT_TRUE(read_raw(raw.c_str(), ref.rate, ref.channels, cap));
  StartMatch m = match_start(cap, ref, 1.5);
  EXPECT_GT(m.correlation, 0.98) << "lag " << m.lag;
  EXPECT_GT(m.capture_dbfs, -35);
}

