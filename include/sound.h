// sound.h -- the three calls the show makes to start its music.
// Our own small layer over SDL2_mixer; the music streams and plays on the
// sound library's threads with no further call.
#pragma once

typedef struct FSOUND_STREAM FSOUND_STREAM;

enum { FSOUND_2D = 0x2000 };

// Starts the sound system; returns non-zero on success.
signed char FSOUND_Init(int mixrate, int maxsoftwarechannels, unsigned int flags);
// Opens a music file as a stream; null when it cannot be opened.
FSOUND_STREAM *FSOUND_Stream_Open(const char *name, unsigned int mode, int offset, int length);
// Starts a stream from its beginning; returns the channel, or -1. A null stream does nothing.
int FSOUND_Stream_Play(int channel, FSOUND_STREAM *stream);
