// sound.cpp -- the show's music: one file streamed by SDL2_mixer on SDL's own audio thread.
#include "sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The show opens one stream and keeps no handle; this is that stream.
struct FSOUND_STREAM {
  Mix_Music *music;
};

static bool audio_open = false;   // Mix_OpenAudio succeeded
static bool init_failed = false;  // FSOUND_Init already said why there is no music
static bool warned = false;       // the one warning line has been written
static FSOUND_STREAM stream_slot = {NULL};

// The show's standard output is its trace, so every word from here goes to
// standard error, and at most one line in the whole run.
static void warn(const char *what, const char *why)
{
  if (warned)
    return;
  warned = true;
  fprintf(stderr, "island: no music: %s: %s\n", what, why && *why ? why : "unknown error");
  fflush(stderr);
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
  FILE *f = fopen(name, "rb");
  if (!f) {
    *why = strerror(errno);
    return false;
  }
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
  Mix_HaltMusic();
  if (stream_slot.music) {
    Mix_FreeMusic(stream_slot.music);
    stream_slot.music = NULL;
  }
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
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
    Mix_HaltMusic();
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
  return &stream_slot;
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM *stream)
{
  (void)channel;
  if (!stream || !stream->music || !audio_open)
    return -1;
  // Once, from the beginning; the mixer thread carries it from here.
  if (Mix_PlayMusic(stream->music, 0) != 0) {
    warn("play", Mix_GetError());
    return -1;
  }
  return 0;
}
