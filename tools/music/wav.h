// wav.h -- 16-bit PCM sound in WAV files and raw captures: one reader and writer for the tool and tests.
#pragma once

#include <cstdint>
#include <vector>

struct Pcm {
  int rate = 0;                  // frames a second
  int channels = 0;              // 1 mono, 2 stereo
  std::vector<int16_t> samples;  // interleaved, `channels` to a frame
};

// A 16-bit PCM WAV, as this tool and lame --decode write it; false if it is not one.
// lame writes a chunk size of 0 or too large when it cannot seek back: what is there is taken.
bool read_wav(const char *path, Pcm &out);
// Raw signed 16-bit native-endian interleaved samples (SDL's disk driver writes them).
bool read_raw(const char *path, int rate, int channels, Pcm &out);
// The whole of `pcm` as a 16-bit PCM WAV; false if the file cannot be written whole.
bool write_wav(const char *path, const Pcm &pcm);
