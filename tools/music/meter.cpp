// meter.cpp -- loudness, true peak, band shares and correlation of a stereo track.
#include "meter.h"

#include <algorithm>
#include <cmath>
#include <complex>

// Measures a stereo track without changing it and keeps nothing between calls. The loudness
// functions share one path: each channel runs through two filters, the squares are summed per
// frame, and means of that power become LUFS. Peak, spectrum and correlation read the raw samples
// instead. Where both channels are read, the left one's length sets the range, so the right must
// be at least as long. Silence reads as -200 on the level scales.
static const double PI = 3.14159265358979323846;

// ---- loudness: the K-weighting filter and 400 ms blocks ----

struct Biquad {
  // Coefficients are stored already divided by a0, which is why run never divides.
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

static double run(Biquad &f, double x)
{
  double y = f.b0 * x + f.b1 * f.x1 + f.b2 * f.x2 - f.a1 * f.y1 - f.a2 * f.y2;
  // The older value moves along before the newer one replaces it; swapped, both delays would hold
  // the same sample.
  f.x2 = f.x1;
  f.x1 = x;
  f.y2 = f.y1;
  f.y1 = y;
  return y;
}

// The head's high shelf near 1.7 kHz, +4 dB, at any sample rate.
static Biquad shelf(int rate)
{
  const double f0 = 1681.974450955533, G = 3.999843853973347, Q = 0.7071752369554196;
  // The tangent places the corner at f0 whatever the rate. Vh is the shelf's gain as a factor,
  // about 1.585 for 4 dB, and Vb is close to its square root.
  const double K = std::tan(PI * f0 / rate), Vh = std::pow(10.0, G / 20), Vb = std::pow(Vh, 0.4996667741545416);
  const double a0 = 1 + K / Q + K * K;
  return Biquad{(Vh + Vb * K / Q + K * K) / a0, 2 * (K * K - Vh) / a0, (Vh - Vb * K / Q + K * K) / a0,
                2 * (K * K - 1) / a0, (1 - K / Q + K * K) / a0};
}

// The low cut near 38 Hz.
static Biquad low_cut(int rate)
{
  const double f0 = 38.13547087602444, Q = 0.5003270373238773;
  const double K = std::tan(PI * f0 / rate), a0 = 1 + K / Q + K * K;
  // The numerator 1, -2, 1 sums to zero, so a constant offset is filtered out entirely.
  return Biquad{1, -2, 1, 2 * (K * K - 1) / a0, (1 - K / Q + K * K) / a0};
}

// K-weighted power of each sample, both channels summed.
static std::vector<double> weighted_power(const Track &t)
{
  const size_t n = t.left->size();
  std::vector<double> p(n, 0.0);
  for (int c = 0; c < 2; c++) {
    const std::vector<float> &x = c ? *t.right : *t.left;
    // Fresh filters for each channel, so the left one's tail never leaks into the right.
    Biquad s = shelf(t.rate), h = low_cut(t.rate);
    for (size_t i = 0; i < n; i++) {
      double y = run(h, run(s, x[i]));
      p[i] += y * y;
    }
  }
  return p;
}

static double lufs(double mean_power)
{
  return mean_power > 0 ? -0.691 + 10 * std::log10(mean_power) : -200;
}

// Mean power of every window of `len` frames, one each `hop` frames.
static std::vector<double> window_means(const std::vector<double> &p, size_t len, size_t hop)
{
  // Running totals make each window one subtraction: powers 1, 2, 3 give 0, 1, 3, 6, and the last
  // two average (6 - 1) / 2 = 2.5. A tail shorter than len is dropped.
  std::vector<double> sum(p.size() + 1, 0.0);
  for (size_t i = 0; i < p.size(); i++)
    sum[i + 1] = sum[i] + p[i];
  std::vector<double> out;
  for (size_t s = 0; s + len <= p.size(); s += hop)
    out.push_back((sum[s + len] - sum[s]) / len);
  return out;
}

double integrated_lufs(const Track &t)
{
  const std::vector<double> blocks =
      window_means(weighted_power(t), (size_t)(0.4 * t.rate), (size_t)(0.1 * t.rate));
  double mean = 0;
  size_t n = 0;
  for (double b : blocks)
    if (lufs(b) > -70) {
      mean += b;
      n++;
    }
  if (!n)
    return -200;
  // The gate comes from the mean power, not from averaged decibels: blocks averaging -20 LUFS set
  // it at -30.
  const double gate = lufs(mean / n) - 10;
  mean = 0;
  n = 0;
  for (double b : blocks)
    if (lufs(b) > -70 && lufs(b) > gate) {
      mean += b;
      n++;
    }
  return n ? lufs(mean / n) : -200;
}

double span_lufs(const Track &t, double from, double to)
{
  const std::vector<double> p = weighted_power(t);
  size_t a = std::min(p.size(), (size_t)(from * t.rate)), b = std::min(p.size(), (size_t)(to * t.rate));
  double sum = 0;
  for (size_t i = a; i < b; i++)
    sum += p[i];
  return b > a ? lufs(sum / (b - a)) : -200;
}

std::vector<double> short_term_lufs(const Track &t, double step)
{
  const std::vector<double> p = weighted_power(t);
  // At least one frame of hop, or a tiny step would keep the loop from advancing.
  const size_t len = (size_t)(3 * t.rate), hop = std::max<size_t>(1, (size_t)(step * t.rate));
  std::vector<double> sum(p.size() + 1, 0.0);
  for (size_t i = 0; i < p.size(); i++)
    sum[i + 1] = sum[i] + p[i];
  std::vector<double> out;
  for (size_t e = hop; e <= p.size(); e += hop) {
    // Early windows start at the track's start and grow: with a 1 s step they span 1, 2, then the
    // full 3 s.
    size_t s = e > len ? e - len : 0;
    out.push_back(lufs((sum[e] - sum[s]) / (e - s)));
  }
  return out;
}

// ---- true peak: 4x oversampling through a windowed sinc ----

double true_peak_dbtp(const Track &t)
{
  enum { UP = 4, TAPS = 12 };  // 12 input samples either side
  double h[UP][2 * TAPS];
  for (int ph = 0; ph < UP; ph++)
    for (int k = 0; k < 2 * TAPS; k++) {
      double x = (k - TAPS) + ph / double(UP);  // from sample i + TAPS - k to the point i + ph/UP
      double sinc = std::fabs(x) < 1e-12 ? 1 : std::sin(PI * x) / (PI * x);
      double w = 0.5 + 0.5 * std::cos(PI * x / TAPS);  // Hann over the span
      h[ph][k] = sinc * w;
    }
  double peak = 0;
  for (int c = 0; c < 2; c++) {
    const std::vector<float> &x = c ? *t.right : *t.left;
    for (size_t i = 0; i < x.size(); i++) {
      peak = std::max(peak, (double)std::fabs(x[i]));
      // The sum below reads samples i - 11 to i + 12, so points near either end count only by
      // their raw value.
      if (i + TAPS >= x.size() || i < TAPS)
        continue;
      // Phase 0 is the sample itself, already taken above.
      for (int ph = 1; ph < UP; ph++) {
        double s = 0;
        for (int k = 0; k < 2 * TAPS; k++)
          s += h[ph][k] * x[i + TAPS - k];
        peak = std::max(peak, std::fabs(s));
      }
    }
  }
  return peak > 0 ? 20 * std::log10(peak) : -200;
}

// ---- the spectrum ----

static void fft(std::vector<std::complex<double>> &a)
{
  // The size must be a power of two: the index reversal and the doubling passes both rely on it.
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; i++) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1)
      j ^= bit;
    j ^= bit;
    // Swapping only when i < j exchanges each pair once; a second swap would undo the first.
    if (i < j)
      std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w(std::cos(2 * PI / len), -std::sin(2 * PI / len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> wk(1, 0);
      for (size_t k = 0; k < len / 2; k++) {
        std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        wk *= w;
      }
    }
  }
}

// Hann-windowed frames of 8192, half overlapped, their power averaged per bin.
Bands band_shares(const Track &t)
{
  enum { N = 8192 };
  std::vector<double> power(N / 2 + 1, 0.0);
  std::vector<std::complex<double>> a(N);
  // A track under 8192 frames yields no frame, and every share is then 0.
  for (size_t s = 0; s + N <= t.left->size(); s += N / 2) {
    for (size_t i = 0; i < N; i++) {
      double w = 0.5 - 0.5 * std::cos(2 * PI * i / N);
      a[i] = 0.5 * ((*t.left)[s + i] + (*t.right)[s + i]) * w;
    }
    fft(a);
    // Real input mirrors its upper half, so bins 0 to N / 2 hold all there is.
    for (size_t k = 0; k <= N / 2; k++)
      power[k] += std::norm(a[k]);
  }
  double all = 0, low = 0, presence = 0, air = 0;
  // Bin 0 is left out, so a constant offset does not count as bass.
  for (size_t k = 1; k <= N / 2; k++) {
    double f = k * double(t.rate) / N;
    all += power[k];
    low += f < 100 ? power[k] : 0;
    presence += f >= 2000 && f < 6000 ? power[k] : 0;
    air += f >= 6000 ? power[k] : 0;
  }
  if (all <= 0)
    return Bands{0, 0, 0};
  // The three need not add up to 1: energy from 100 to 2000 Hz counts in the total alone.
  return Bands{low / all, presence / all, air / all};
}

double correlation(const Track &t)
{
  double lr = 0, ll = 0, rr = 0;
  for (size_t i = 0; i < t.left->size(); i++) {
    double l = (*t.left)[i], r = (*t.right)[i];
    lr += l * r;
    ll += l * l;
    rr += r * r;
  }
  // Means are not subtracted. Identical sides give 1, inverted ones -1, and a silent side counts
  // as 1.
  return ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 1;
}
