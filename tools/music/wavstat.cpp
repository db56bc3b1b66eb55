// wavstat.cpp -- measures a 16-bit WAV: length, peak, DC, loudness over time, silent gaps,
// and with --figures the mix's loudness, true peak, band shares and width.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "meter.h"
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

// The stereo WAV as floats, full scale 1.0.
static void to_float(const Pcm &w, std::vector<float> &l, std::vector<float> &r)
{
  const size_t frames = w.samples.size() / w.channels;
  l.resize(frames);
  r.resize(frames);
  for (size_t i = 0; i < frames; i++) {
    l[i] = w.samples[i * w.channels] / 32768.0f;
    r[i] = w.samples[i * w.channels + (w.channels > 1)] / 32768.0f;
  }
}

// The mixing engineer's figures, and the show's two passages that must build:
// the first office block (85-100 s) against the 16 s before it, and the band's
// last bars (343-349 s) against the 13 s before them.
static void print_figures(const Pcm &w)
{
  std::vector<float> l, r;
  to_float(w, l, r);
  const Track t{w.rate, &l, &r};
  const Bands b = band_shares(t);
  printf("lufs %.2f\ntrue_peak_dbtp %.2f\nlow_pct %.2f\npresence_pct %.3f\nair_pct %.3f\ncorrelation %.3f\n",
         integrated_lufs(t), true_peak_dbtp(t), 100 * b.low, 100 * b.presence, 100 * b.air, correlation(t));
  printf("office_gain_db %.2f\nband_end_db %.2f\n", span_lufs(t, 85, 100) - span_lufs(t, 69, 85),
         span_lufs(t, 343, 349) - span_lufs(t, 330, 343));
}

// Short-term loudness every `step` seconds, one "time LUFS" line each.
static void print_loudness(const Pcm &w, double step)
{
  std::vector<float> l, r;
  to_float(w, l, r);
  const std::vector<double> s = short_term_lufs(Track{w.rate, &l, &r}, step);
  for (size_t i = 0; i < s.size(); i++)
    printf("%.2f %.2f\n", (i + 1) * step, s[i]);
}

int main(int argc, char **argv)
{
  const bool figures = argc == 3 && std::string(argv[1]) == "--figures";
  const bool loudness = argc == 4 && std::string(argv[1]) == "--loudness";
  if (figures || loudness) {
    Pcm w;
    if (!read_wav(argv[2], w)) {
      fprintf(stderr, "wavstat: %s is not a 16-bit PCM WAV\n", argv[2]);
      return 1;
    }
    if (figures)
      print_figures(w);
    else
      print_loudness(w, std::max(0.05, atof(argv[3])));
    return 0;
  }
  if (argc < 2) {
    fprintf(stderr, "usage: wavstat FILE.wav [WINDOW_SECONDS]\n"
                    "prints seconds, peak_dbfs, dc, rms_dbfs, longest_quiet_s (before the last\n"
                    "second of sound), last_sound_s; then RMS per window if one is asked\n"
                    "       wavstat --figures FILE.wav    loudness, true peak, band shares, correlation\n"
                    "       wavstat --loudness FILE.wav STEP    short-term loudness every STEP s\n");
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
