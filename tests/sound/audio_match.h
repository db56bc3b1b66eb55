// audio_match.h -- tells whether captured sound starts like a decoded track.
#pragma once

#include "wav.h"

struct StartMatch {
  double correlation = 0;      // normalised, -1..1, at the best lag
  long lag = 0;                // frames the capture is late by
  double capture_dbfs = -999;  // loudness of the compared stretch of the capture
};

// Compares the first `seconds` of the reference with the capture, allowing the
// capture to start up to a second late (or a little early) and to differ in
// decoder detail: both are mixed to mono and matched by cross-correlation.
StartMatch match_start(const Pcm &capture, const Pcm &reference, double seconds);

// Loudness of a stretch of frames in dBFS (RMS over all channels).
double rms_dbfs(const Pcm &p, double from_s, double to_s);
