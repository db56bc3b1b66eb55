// synth.h -- turns notes into 44.1 kHz stereo sound.
#pragma once

#include "score.h"

#include <cstdint>
#include <vector>

enum { SAMPLE_RATE = 44100 };

struct Stereo {
  std::vector<float> left, right;
};

struct MixOptions {
  double seconds = 0;     // at least this long
  double fade_from = -1;  // master fade to silence, seconds; -1 = none
  double fade_to = -1;
  double peak_dbfs = -3.0;  // the loudest sample after mixing, when no loudness is asked
  double loudness_lufs = 0; // integrated loudness to master to, below 0; 0 = level to peak_dbfs
  double ceiling_dbfs = -1; // with a loudness: the limiter holds every sample under this
  uint32_t seed = 1;        // noise voices
};

// One note alone, dry, into `out`, which must already hold the note's written
// length plus its voice's tail (note_frames). `seed` feeds the noise voices.
size_t note_frames(const Note &n);
void render_note(const Note &n, std::vector<float> &out, uint32_t seed);

// Renders every note, adds the room and the echo, then levels the whole to
// the asked peak, or masters it to the asked loudness under a limiter. The same notes and options give the same samples.
Stereo render(const std::vector<Note> &notes, const MixOptions &opt);

// 16-bit PCM, rounded, no dither: byte-identical run to run.
std::vector<int16_t> to_pcm16(const Stereo &s);
