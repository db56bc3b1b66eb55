// audio_match.cpp -- the start-of-music comparison the sound tests share.
#include "audio_match.h"

#include <algorithm>
#include <cmath>

// Averages each frame's channels and scales to -1..1; the integer division drops an incomplete
// last frame. The channel count must not be zero, which match_start checks first.
static std::vector<double> mono(const Pcm &p)
{
  std::vector<double> m(p.samples.size() / p.channels);
  for (size_t i = 0; i < m.size(); i++) {
    double s = 0;
    for (int c = 0; c < p.channels; c++)
      s += p.samples[i * p.channels + c];
    m[i] = s / p.channels / 32768.0;
  }
  return m;
}

// Index of the first frame louder than about -50 dBFS, or -1 when there is none.
static long first_sound(const std::vector<double> &m)
{
  for (size_t i = 0; i < m.size(); i++)
    if (std::fabs(m[i]) > 0.003)
      return (long)i;
  return -1;
}

double rms_dbfs(const Pcm &p, double from_s, double to_s)
{
  // Truncate to whole frames before multiplying, so the span starts on channel 0: 0.5 s of 44100
  // Hz stereo gives index 44100.
  size_t a = (size_t)(from_s * p.rate) * p.channels;
  size_t e = std::min(p.samples.size(), (size_t)(to_s * p.rate) * p.channels);
  if (a >= e)
    return -999;
  double q = 0;
  for (size_t i = a; i < e; i++)
    q += double(p.samples[i]) * p.samples[i];
  double r = std::sqrt(q / double(e - a)) / 32768.0;
  return r > 0 ? 20 * std::log10(r) : -999;
}

StartMatch match_start(const Pcm &capture, const Pcm &reference, double seconds)
{
  StartMatch best;
  if (capture.rate != reference.rate || capture.channels <= 0 || reference.channels <= 0)
    return best;
  const std::vector<double> c = mono(capture), r = mono(reference);
  const long rc = first_sound(c), rr = first_sound(r);
  if (rc < 0 || rr < 0 || rc - rr > capture.rate)
    return best;
  // The onsets give the lag to within a few milliseconds; search around it.
  const long guess = rc - rr, span = 2048;
  // Compare from the reference's onset, cut to the frames it has left.
  const long from = rr, n = std::min<long>((long)(seconds * reference.rate), (long)r.size() - rr);
  double rr_energy = 0;
  for (long i = 0; i < n; i++)
    rr_energy += r[from + i] * r[from + i];
  // Below any real correlation, so the first lag that fits replaces it; still -2 after the loop
  // means none fitted.
  best.correlation = -2;
  for (long lag = guess - span; lag <= guess + span; lag++) {
    // Every lag scored must cover all n frames inside the capture.
    if (from + lag < 0 || from + lag + n > (long)c.size())
      continue;
    double xy = 0, cc = 0;
    for (long i = 0; i < n; i++) {
      double x = c[from + lag + i];
      xy += x * r[from + i];
      cc += x * x;
    }
    // Dividing by both energies cancels any difference in volume; silence scores 0.
    double k = (cc > 0 && rr_energy > 0) ? xy / std::sqrt(cc * rr_energy) : 0;
    if (k > best.correlation) {
      best.correlation = k;
      best.lag = lag;
    }
  }
  if (best.correlation < -1)
    best.correlation = 0;
  best.capture_dbfs = rms_dbfs(capture, double(from + best.lag) / capture.rate,
                               double(from + best.lag + n) / capture.rate);
  return best;
}
