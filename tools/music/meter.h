// meter.h -- what a mixing engineer reads off a track: loudness and true peak as
// EBU R128 defines them, the spectrum's balance, and how alike the two sides are.
#pragma once

#include <cstddef>
#include <vector>

// Two channels of samples at `rate`, full scale 1.0.
struct Track {
  int rate;
  const std::vector<float> *left, *right;
};

// Gated integrated loudness of the whole track, LUFS (-70 and -10 LU gates).
double integrated_lufs(const Track &t);
// Ungated loudness of [from, to) seconds, LUFS: to compare one passage with another.
double span_lufs(const Track &t, double from, double to);
// Loudness of each `step` seconds over a 3 s window ending there (short-term), LUFS.
std::vector<double> short_term_lufs(const Track &t, double step);
// The highest peak between samples too, by 4x oversampling, dBTP.
double true_peak_dbtp(const Track &t);
// Share of the mono mix's energy between `lo` and `hi` Hz, from the averaged spectrum, 0..1.
struct Bands {
  double low, presence, air;  // under 100 Hz, 2-6 kHz, over 6 kHz
};
Bands band_shares(const Track &t);
// Correlation of left with right over the whole track, -1..1.
double correlation(const Track &t);
