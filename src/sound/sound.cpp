// sound.cpp -- the show's music: one file streamed by SDL2_mixer on SDL's own audio thread.
#include "sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <mpg123.h>
#include <poll.h>
#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "data.h"

// The show opens one stream and keeps no handle; this is that stream.
struct FSOUND_STREAM {
  Mix_Music *music;
};

static bool audio_open = false;   // Mix_OpenAudio succeeded
static bool init_failed = false;  // FSOUND_Init already said why there is no music
static std::atomic<bool> warned{false};  // the one warning line has been written (from either thread)
static FSOUND_STREAM stream_slot = {NULL};

// What the audio thread needs to tell a damaged file from a track that ended.
enum { EARLY_STOP_MS = 2000 };  // a stop this long before the end is no ending
static char playing_name[256];
static double playing_length;  // seconds, or 0 when the decoder cannot tell
static std::atomic<uint32_t> playing_since{0};  // SDL ticks at the start, 0 when not playing
static std::atomic<bool> halting{false};         // we stop it ourselves: no warning

// The show's standard output is its trace, so every word from here goes to
// standard error, and at most one line in the whole run.
static void warn(const char *what, const char *why)
{
  if (warned.exchange(true))
    return;
  fprintf(stderr, "island: no music: %s: %s\n", what, why && *why ? why : "unknown error");
  fflush(stderr);
}

// SDL2_mixer decodes MP3 with libmpg123, which reports every damaged frame on
// standard error for as long as the music plays, and SDL2_mixer gives no way
// to quiet it. Every decoder handle made in this program is made quiet here;
// the music stopping early gets our own line instead.
extern "C" mpg123_handle *mpg123_new(const char *decoder, int *error)
{
  typedef mpg123_handle *(*NEW_HANDLE)(const char *, int *);
  static NEW_HANDLE real_new = (NEW_HANDLE)dlsym(RTLD_NEXT, "mpg123_new");
  if (real_new == NULL) {
    if (error != NULL)
      *error = MPG123_ERR;
    return NULL;
  }
  mpg123_handle *handle = real_new(decoder, error);
  if (handle != NULL)
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
  return handle;
}

// The libraries under SDL (ALSA above all, and the MP3 decoder) write their
// own diagnostics to standard error while a device or a file is opened. Our
// one line says what failed, so their words go to /dev/null for the length
// of those calls, on this thread, before the music starts. Returns the saved
// standard error for unhush, or -1.
static int hush()
{
  fflush(stderr);
  int saved = fcntl(2, F_DUPFD_CLOEXEC, 3);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && null >= 0)
    dup2(null, 2);
  if (null >= 0)
    close(null);
  return saved;
}

static void unhush(int saved)
{
  if (saved < 0)
    return;
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
}

// SDL_mixer picks the MP3 decoder by a ".mp3" name whatever the bytes are, and
// that decoder chatters on standard error about what it cannot read. A real
// MP3 opens with an ID3 tag or a frame sync; anything else gets our one line.
static bool usable(const char *name, const char **why)
{
  // Never waits: a FIFO of that name would otherwise hold up the show for ever.
  FILE *f = open_data_file(name, why);
  if (!f)
    return false;
  unsigned char b[3] = {0, 0, 0};
  size_t n = fread(b, 1, 3, f);
  fclose(f);
  size_t len = strlen(name);
  if (len < 4 || strcasecmp(name + len - 4, ".mp3") != 0)
    return true;  // other kinds: SDL_mixer knows them by their bytes
  bool id3 = n == 3 && memcmp(b, "ID3", 3) == 0;
  bool sync = n >= 2 && b[0] == 0xff && (b[1] & 0xe0) == 0xe0 && (b[1] & 0x06) != 0;
  if (id3 || sync)
    return true;
  *why = n == 0 ? "empty file" : "not an MP3 file";
  return false;
}

// The show leaves by exit() or a return from main. Stopping the audio thread
// here, before the C++ runtime tears down, keeps that thread from running
// into freed state; closing joins a thread that never waits on us, so it
// cannot deadlock.
static void close_at_exit()
{
  if (!audio_open)
    return;
  audio_open = false;
  halting = true;
  Mix_HaltMusic();
  if (stream_slot.music) {
    Mix_FreeMusic(stream_slot.music);
    stream_slot.music = NULL;
  }
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// On the audio thread, when the music stops by itself. The decoder gives up on a
// damaged stretch and the music ends there, well before the track's end; the show
// goes on in silence after one line. No mixer call may be made from here, and
// standard error is written only when it takes the line at once, so a stalled
// reader cannot hold the audio thread (and the exit that waits for it).
static void SDLCALL music_finished()
{
  uint32_t since = playing_since.exchange(0);
  if (since == 0 || halting || playing_length <= 0)
    return;
  uint32_t played_ms = SDL_GetTicks() - since;
  if (played_ms + EARLY_STOP_MS >= playing_length * 1000 || warned.exchange(true))
    return;
  char line[320];
  int length = snprintf(line, sizeof line, "island: %s: music stopped: the file is damaged at %u:%02u\n",
                        playing_name, (unsigned)(played_ms / 60000), (unsigned)(played_ms / 1000 % 60));
  pollfd ready = {2, POLLOUT, 0};
  if (length > 0 && poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT))
    (void)!write(2, line, (size_t)length < sizeof line ? (size_t)length : sizeof line - 1);
}

signed char FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned int flags)
{
  (void)maxsoftwarechannels;  // only one stream ever plays
  (void)flags;
  if (audio_open)
    return 1;

  // Allegro owns the window, the keyboard and the signals: audio only, and
  // no SDL handlers for SIGINT/SIGTERM.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  int saved = hush();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    unhush(saved);
    init_failed = true;
    warn("sound system", SDL_GetError());
    return 0;
  }
  // The decoders load on demand too; asking now only saves a stall at Open.
  Mix_Init(MIX_INIT_MP3);
  if (Mix_OpenAudio(mixrate > 0 ? mixrate : 44100, AUDIO_S16SYS, 2, 2048) != 0) {
    // Kept before the shutdown calls below, which may set an error of their own.
    char why[256];
    snprintf(why, sizeof why, "%s", Mix_GetError());
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    unhush(saved);
    init_failed = true;
    warn("sound device", why);
    return 0;
  }
  unhush(saved);
  audio_open = true;
  atexit(close_at_exit);
  return 1;
}

FSOUND_STREAM *FSOUND_Stream_Open(const char *name, unsigned int mode, int offset, int length)
{
  // Mode, offset and length: the show always asks for the whole file in 2D.
  (void)mode;
  (void)offset;
  (void)length;
  if (!audio_open) {
    if (!init_failed)
      warn(name ? name : "(null)", "sound system not started");
    return NULL;
  }
  if (!name) {
    warn("(null)", "no file name");
    return NULL;
  }
  if (stream_slot.music) {
    halting = true;
    Mix_HaltMusic();
    halting = false;
    Mix_FreeMusic(stream_slot.music);
    stream_slot.music = NULL;
  }
  const char *why = NULL;
  if (!usable(name, &why)) {
    warn(name, why);
    return NULL;
  }
  // Mix_LoadMUS decodes as it plays, so the file streams from disk.
  int saved = hush();
  stream_slot.music = Mix_LoadMUS(name);
  unhush(saved);
  if (!stream_slot.music) {
    warn(name, Mix_GetError());
    return NULL;
  }
  snprintf(playing_name, sizeof playing_name, "%s", name);
  playing_length = Mix_MusicDuration(stream_slot.music);
  return &stream_slot;
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM *stream)
{
  (void)channel;
  if (!stream || !stream->music || !audio_open)
    return -1;
  // Once, from the beginning; the mixer thread carries it from here.
  Mix_HookMusicFinished(music_finished);
  playing_since = SDL_GetTicks() | 1;  // never 0, which means not playing
  if (Mix_PlayMusic(stream->music, 0) != 0) {
    playing_since = 0;
    warn("play", Mix_GetError());
    return -1;
  }
  return 0;
}
