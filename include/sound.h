// sound.h -- the three calls the show makes to start its music.
// Our own small layer over SDL2_mixer (audio subsystem only); the music streams
// from its file and plays on SDL's audio thread with no further call. When the
// music cannot play, the show runs on silently: one line on standard error
// ("island: no music: ..."), never anything on standard output.
#pragma once

typedef struct FSOUND_STREAM FSOUND_STREAM;

enum { FSOUND_2D = 0x2000 };

// Starts the sound system at `mixrate` Hz, 16-bit stereo; returns non-zero on
// success. The channel count and flags are accepted and not needed.
signed char FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned int flags);
// Opens a music file as a stream; null when it cannot be opened (or the sound
// system did not start). The show always asks for the whole file: mode, offset
// and length are accepted and not needed.
FSOUND_STREAM *FSOUND_Stream_Open(const char *name, unsigned int mode, int offset, int length);
// Plays a stream once from its beginning; returns the channel, or -1. A null
// stream does nothing.
int FSOUND_Stream_Play(int channel, FSOUND_STREAM *stream);
