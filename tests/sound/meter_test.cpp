// meter_test.cpp -- the track meter on tones whose loudness, peaks, spectrum and width are known.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "meter.h"

static const double PI = 3.14159265358979323846;
enum { RATE = 44100 };

struct Tone {
  double hz, amp, phase;
};

// `seconds` of the tones summed, the same on both sides unless `right_sign` flips one.
static void tones(std::vector<float> &l, std::vector<float> &r, const std::vector<Tone> &ts, double seconds,
                  double right_sign = 1)
{
  const size_t n = (size_t)(seconds * RATE);
  l.assign(n, 0.f);
  r.assign(n, 0.f);
  for (size_t i = 0; i < n; i++) {
    double s = 0;
    for (const Tone &t : ts)
      s += t.amp * std::sin(2 * PI * t.hz * i / RATE + t.phase);
    l[i] = (float)s;
    r[i] = (float)(right_sign * s);
  }
}

// A 1 kHz sine at -20 dBFS in both channels reads -20 LUFS (the reference tone
// of the loudness standard), and a passage holding half as much power reads 3 dB less.
TEST(Meter, LoudnessOfTheReferenceTone)
{
  std::vector<float> l, r;
  tones(l, r, {{1000, 0.1, 0}}, 10);
  for (size_t i = 5 * RATE; i < l.size(); i++) {
    l[i] *= (float)std::sqrt(0.5);
    r[i] *= (float)std::sqrt(0.5);
  }
  const Track t{RATE, &l, &r};
  EXPECT_NEAR(-20.0, span_lufs(t, 0, 5), 0.05);
  EXPECT_NEAR(-23.01, span_lufs(t, 5, 10), 0.05);
  // both halves are within 10 LU of each other: the gate keeps them both
  EXPECT_NEAR(10 * std::log10(0.75) - 20, integrated_lufs(t), 0.1);
}

// Silence far under the absolute gate does not pull the integrated loudness
// down: only the 47 blocks of 400 ms inside the 5 s of tone count, and the
// three that run out of it holding 3/4, 1/2 and 1/4 of its power.
TEST(Meter, GatesOutSilence)
{
  std::vector<float> l, r;
  tones(l, r, {{1000, 0.1, 0}}, 20);
  for (size_t i = 5 * RATE; i < l.size(); i++)
    l[i] = r[i] = 0;
  EXPECT_NEAR(-20.0 + 10 * std::log10(48.5 / 50), integrated_lufs(Track{RATE, &l, &r}), 0.03);
}

// A quarter-rate sine sampled 45 degrees off its crests: the samples show -3 dB
// less than the wave reaches; the true peak finds the crest.
TEST(Meter, TruePeakFindsTheCrestBetweenSamples)
{
  std::vector<float> l, r;
  tones(l, r, {{RATE / 4.0, 0.5, PI / 4}}, 1);
  double sample_peak = 0;
  for (float x : l)
    sample_peak = std::max(sample_peak, (double)std::fabs(x));
  EXPECT_NEAR(20 * std::log10(0.5 / std::sqrt(2.0)), 20 * std::log10(sample_peak), 0.01);
  EXPECT_NEAR(20 * std::log10(0.5), true_peak_dbtp(Track{RATE, &l, &r}), 0.2);
}

TEST(Meter, BandSharesOfTheMonoMix)
{
  const struct {
    const char *what;
    std::vector<Tone> ts;
    double low, presence, air;
  } cases[] = {
      {"bass and presence alike", {{50, 0.3, 0}, {4000, 0.3, 0}}, 0.5, 0.5, 0},
      {"all air", {{9000, 0.3, 0}}, 0, 0, 1},
      {"a mid tone in none of the bands", {{500, 0.3, 0}}, 0, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<float> l, r;
    tones(l, r, c.ts, 3);
    const Bands b = band_shares(Track{RATE, &l, &r});
    EXPECT_NEAR(c.low, b.low, 0.01);
    EXPECT_NEAR(c.presence, b.presence, 0.01);
    EXPECT_NEAR(c.air, b.air, 0.01);
  }
}

TEST(Meter, CorrelationOfTheTwoSides)
{
  std::vector<float> l, r;
  tones(l, r, {{440, 0.3, 0}}, 1);
  EXPECT_NEAR(1.0, correlation(Track{RATE, &l, &r}), 1e-6);
  tones(l, r, {{440, 0.3, 0}}, 1, -1);
  EXPECT_NEAR(-1.0, correlation(Track{RATE, &l, &r}), 1e-6);
  // a sine and its cosine: a quarter turn apart, nothing in common
  tones(l, r, {{440, 0.3, 0}}, 1);
  std::vector<float> l2, r2;
  tones(l2, r2, {{440, 0.3, PI / 2}}, 1);
  EXPECT_NEAR(0.0, correlation(Track{RATE, &l, &r2}), 0.01);
}
