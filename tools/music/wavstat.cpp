// wavstat.cpp -- measures a 16-bit WAV: length, peak, DC, loudness over time, silent gaps.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "wav.h"

enum { QUIET_LEVEL = 33 };  // -60 dBFS in 16-bit samples

static double db(double x)
{
  return x > 0 ? 20 * std::log10(x) : -999;
}

// Silent gaps: every channel below -60 dBFS for whole 50 ms blocks. Sets the
// longest run of them before the last sound, and when the last sound ends.
static void quiet_runs(const Pcm &w, double &longest, double &last_sound)
{
  const size_t frames = w.samples.size() / w.channels;
  const size_t block = std::max(1, w.rate / 20);
  double run = 0;
  longest = 0;
  last_sound = 0;
  for (size_t start = 0; start < frames; start += block) {
    size_t end = std::min(frames, start + block);
    int16_t m = 0;
    for (size_t i = start * w.channels; i < end * w.channels; i++)
      m = std::max<int16_t>(m, (int16_t)std::min(32767, std::abs((int)w.samples[i])));
    if (m > QUIET_LEVEL) {
      longest = std::max(longest, run);
      run = 0;
      last_sound = double(end) / w.rate;
    } else {
      run += double(end - start) / w.rate;
    }
  }
}

static void print_summary(const Pcm &w)
{
  const size_t frames = w.samples.size() / w.channels;
  double peak = 0, sum = 0, sq = 0;
  for (int16_t v : w.samples) {
    peak = std::max(peak, std::fabs(v / 32768.0));
    sum += v;
    sq += double(v) * v;
  }
  double longest, last_sound;
  quiet_runs(w, longest, last_sound);
  const double n = double(w.samples.size());
  printf("seconds %.3f\npeak_dbfs %.2f\ndc %.6f\nrms_dbfs %.2f\nlongest_quiet_s %.2f\nlast_sound_s %.2f\n",
         double(frames) / w.rate, db(peak), n ? sum / n / 32768 : 0, db(n ? std::sqrt(sq / n) / 32768 : 0),
         longest, last_sound);
}

static void print_windows(const Pcm &w, double window_s)
{
  const size_t frames = w.samples.size() / w.channels;
  const size_t wf = std::max<size_t>(1, (size_t)(window_s * w.rate));
  for (size_t s = 0; s < frames; s += wf) {
    size_t e = std::min(frames, s + wf);
    double q = 0, p = 0;
    for (size_t i = s * w.channels; i < e * w.channels; i++) {
      q += double(w.samples[i]) * w.samples[i];
      p = std::max(p, std::fabs(w.samples[i] / 32768.0));
    }
    printf("window %8.2f rms_dbfs %7.2f peak_dbfs %7.2f\n", double(s) / w.rate,
           db(std::sqrt(q / ((e - s) * w.channels)) / 32768), db(p));
  }
}

int main(int argc, char **argv)
{
  if (argc < 2) {
    fprintf(stderr, "usage: wavstat FILE.wav [WINDOW_SECONDS]\n"
                    "prints seconds, peak_dbfs, dc, rms_dbfs, longest_quiet_s (before the last\n"
                    "second of sound), last_sound_s; then RMS per window if one is asked\n");
    return 2;
  }
  Pcm w;
  if (!read_wav(argv[1], w)) {
    fprintf(stderr, "wavstat: %s is not a 16-bit PCM WAV\n", argv[1]);
    return 1;
  }
  print_summary(w);
  if (argc > 2)
    print_windows(w, atof(argv[2]));
  return 0;
}
