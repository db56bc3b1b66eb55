// synth.cpp -- the score's instruments, a small room and an echo, all computed here.
#include "synth.h"

#include "meter.h"

#include <algorithm>
#include <cmath>

static const double PI = 3.14159265358979323846;
static const double SR = SAMPLE_RATE;

// ---- waves and envelopes ----

// A sine by table: fast, and the same on every run.
enum { TABLE = 4096 };
struct Table {
  float v[TABLE + 1];
};

static Table make_sine_table()
{
  Table t;
  for (int i = 0; i <= TABLE; i++)
    t.v[i] = (float)std::sin(2 * PI * i / TABLE);
  return t;
}

// One soft single-cycle wave for the pad, built from few, falling harmonics.
static Table make_pad_table()
{
  Table t;
  double tmp[TABLE + 1], peak = 0;
  for (int i = 0; i <= TABLE; i++) {
    double s = 0;
    for (int k = 1; k <= 9; k++)
      s += std::sin(2 * PI * k * i / TABLE) / std::pow(k, 1.8);
    tmp[i] = s;
    peak = std::max(peak, std::fabs(s));
  }
  for (int i = 0; i <= TABLE; i++)
    t.v[i] = (float)(tmp[i] / peak);
  return t;
}

static const Table sine_table = make_sine_table();
static const Table pad_table = make_pad_table();

static inline float lookup(const Table &t, double cycles)
{
  double p = cycles - std::floor(cycles);
  double x = p * TABLE;
  int i = (int)x;
  float f = (float)(x - i);
  return t.v[i] + (t.v[i + 1] - t.v[i]) * f;
}

static inline float sine(double cycles)
{
  return lookup(sine_table, cycles);
}

static inline float pad_wave(double cycles)
{
  return lookup(pad_table, cycles);
}

// xorshift32: noise that comes out the same on every run.
struct Rng {
  uint32_t s;
};

static float noise(Rng &r)  // -1..1
{
  r.s ^= r.s << 13;
  r.s ^= r.s >> 17;
  r.s ^= r.s << 5;
  return (float)((r.s >> 8) / double(1 << 23) - 1.0);
}

static double hz(double midi)
{
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// Rises from 0 to 1 over `a` seconds along a half cosine: no click at the edge.
static inline double rise(double t, double a)
{
  if (t >= a)
    return 1;
  if (t <= 0)
    return 0;
  return 0.5 - 0.5 * std::cos(PI * t / a);
}

struct VoiceMix {
  double gain, pan, room, echo;  // pan -1 left .. 1 right
  double tail;                   // seconds a note sounds past its written length
  double spread;                 // pan moved per semitone from f#4, so chords and runs open out
  double dip;                    // dB taken out around 450 Hz, where the middle voices crowd
  double air;                    // dB added above 6 kHz, where jingles, strums and breath sparkle
};

// Pitched voices open out from f#4 by their spread, so a voice that lives
// lower (the pad, around g3) is set right of centre to land in the middle.
static const VoiceMix MIX[V_COUNT] = {
  {0.38, 0.00, 0.30, 0.12, 1.2, 0.008, 0, 0}, // V_BELL
  {0.22, -0.60, 0.30, 0.10, 2.2, 0.03, 3, 0}, // V_MALLET
  {0.20, 0.08, 0.30, 0.10, 0.2, 0.00, 0, 4.5}, // V_WHISTLE
  {0.075, 0.55, 0.25, 0.00, 0.3, 0.02, 7.5, 4.5}, // V_UKE
  {0.045, 0.22, 0.45, 0.00, 1.0, 0.02, 8.5, 0}, // V_PAD
  {0.16, 0.00, 0.00, 0.00, 0.08, 0.00, 0, 0}, // V_BASS
  {0.47, 0.00, 0.02, 0.00, 0.5, 0.00, 0, 0}, // V_KICK
  {0.10, -0.40, 0.15, 0.00, 0.15, 0.00, 0, 0}, // V_RIM
  {0.23, 0.15, 0.10, 0.00, 0.15, 0.00, 0, 4.5}, // V_SHAKER
  {0.18, -0.60, 0.15, 0.00, 0.6, 0.00, 0, 0}, // V_CONGA_LO
  {0.16, 0.45, 0.15, 0.00, 0.5, 0.00, 0, 0}, // V_CONGA_HI
  {0.09, -0.45, 0.20, 0.00, 4.5, 0.00, 0, 0}, // V_CRASH
  {0.07, 0.45, 0.30, 0.00, 0.03, 0.00, 0, 0}, // V_SWELL
  {0.25, -0.15, 0.15, 0.00, 0.12, 0.00, 0, 4.5}, // V_TAMB
  {0.30, 0.00, 0.00, 0.00, 0.03, 0.00, 0, 0}, // V_DROP
};

// A band-pass filter, 0 dB at its centre.
struct BandPass {
  double b0, a1, a2;
  double x1, x2, y1, y2;
};

static BandPass band_pass(double centre, double q)
{
  const double w = 2 * PI * centre / SR, alpha = std::sin(w) / (2 * q), a0 = 1 + alpha;
  return BandPass{alpha / a0, -2 * std::cos(w) / a0, (1 - alpha) / a0, 0, 0, 0, 0};
}

static double filter(BandPass &f, double x)
{
  double y = f.b0 * (x - f.x2) - f.a1 * f.y1 - f.a2 * f.y2;
  f.x2 = f.x1;
  f.x1 = x;
  f.y2 = f.y1;
  f.y1 = y;
  return y;
}

// ---- the voices: each writes one note, dry and mono, over all of `out` ----

// A struck note: partials {frequency ratio, level, decay in seconds} that each
// fade on their own, a short attack, a release once the note's length is over,
// and a last fade into the end of its frames.
struct Strike {
  double attack, release, end_fade, gain;
};

enum { MAX_PARTIALS = 8 };

static void struck(std::vector<float> &out, double f, double L, const double (*part)[3], int P, Strike k)
{
  const size_t len = out.size();
  double decay[MAX_PARTIALS], step[MAX_PARTIALS];
  for (int p = 0; p < P; p++) {
    decay[p] = part[p][1];
    step[p] = std::exp(-1 / (SR * part[p][2]));
  }
  for (size_t i = 0; i < len; i++) {
    double t = i / SR, s = 0;
    for (int p = 0; p < P; p++) {
      s += decay[p] * sine(f * part[p][0] * t);
      decay[p] *= step[p];
    }
    double env = rise(t, k.attack);
    if (t > L)
      env *= std::exp(-(t - L) / k.release);
    out[i] = (float)(k.gain * s * env * (1.0 - rise(t - (len / SR - k.end_fade), k.end_fade)));
  }
}

// The stick's strike: a couple of milliseconds of noise around 3 kHz, added
// to the note's first frames.
static void add_strike(std::vector<float> &out, Rng &rng, double level)
{
  BandPass bp = band_pass(3000, 1.2);
  const size_t len = std::min(out.size(), (size_t)(0.02 * SR));
  for (size_t i = 0; i < len; i++) {
    double t = i / SR;
    double env = rise(t, 0.0004) * std::exp(-t / 0.002) * (1 - rise(t - 0.015, 0.005));
    out[i] += (float)(level * env * filter(bp, 3.0 * noise(rng)));
  }
}

// A steel pan: near-harmonic partials (the hammered note's octave and twelfth
// sit a little off exact multiples) that fade from the top down, and the
// strike. Played harder it is brighter, not only louder; high notes ring shorter.
static void bell_note(const Note &n, double f, std::vector<float> &out, Rng &rng)
{
  const double bright = 0.55 + 0.45 * std::min(1.0, n.velocity);
  const double ring = std::min(1.0, std::sqrt(523.25 / f));
  const double part[][3] = {{1, 1.0, 1.2 * ring},
                            {2.02, 0.85 * bright, 1.0 * ring},
                            {2.97, 0.6 * bright * bright, 0.8 * ring},
                            {4.05, 0.45 * bright * bright, 0.6 * ring},
                            {5.05, 0.32 * bright * bright, 0.45 * ring},
                            {6.08, 0.12 * bright * bright, 0.25 * ring},
                            {1.004, 0.2, 1.0 * ring}};
  struck(out, f, n.length, part, sizeof part / sizeof part[0], Strike{0.003, 0.18, 0.02, 0.5});
  add_strike(out, rng, 0.7 * bright);
}

// A marimba bar: the fundamental rings long, the bar's tuned overtones
// (about 4 and 10 times it) and a brighter, harder mallet's 2nd, 3rd and 5th
// die within a few hundred milliseconds, so the tune speaks on small
// speakers; a dull knock of the mallet's wood comes first. Low bars ring
// longer than high ones.
static void mallet_note(const Note &n, double f, std::vector<float> &out, Rng &rng)
{
  const double ring = std::min(1.6, std::max(0.5, 1.1 * std::sqrt(330.0 / f)));
  const double bright = 0.6 + 0.4 * std::min(1.0, n.velocity);
  const double part[][3] = {{1, 1.0, ring},
                            {1.003, 0.18, 0.8 * ring},
                            {2.0, 0.3 * bright, 0.35 * ring},
                            {3.0, 0.22 * bright * bright, 0.3 * ring},
                            {3.99, 0.4 * bright, 0.3 * ring},
                            {5.0, 0.16 * bright * bright, 0.2 * ring},
                            {9.9, 0.08, 0.05}};
  struck(out, f, n.length, part, sizeof part / sizeof part[0], Strike{0.0015, 0.7, 0.02, 0.65});
  BandPass knock = band_pass(std::min(2.5 * f, 1800.0), 2.0);
  const size_t len = std::min(out.size(), (size_t)(0.03 * SR));
  for (size_t i = 0; i < len; i++) {
    double t = i / SR;
    double env = rise(t, 0.0005) * std::exp(-t / 0.004) * (1 - rise(t - 0.024, 0.006));
    out[i] += (float)(0.5 * env * filter(knock, 3.0 * noise(rng)));
  }
}

// A breathy whistle: the tone speaks after its breath, a little flat at
// first; vibrato comes in only once the note has settled and then grows; the
// breath stays under it as hiss and as noise around the tone itself.
static void whistle_note(const Note &n, double f, std::vector<float> &out, Rng &rng)
{
  const double L = n.length;
  BandPass hiss = band_pass(std::min(5.0 * f, 7000.0), 0.8), core = band_pass(f, 6.0);
  const double reed = 0.7 + 0.3 * std::min(1.0, n.velocity);  // blown harder, the overtones come up
  double ph = 0;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / SR;
    double depth = 0.007 * rise(t - 0.25, 0.9);  // none on short notes, about 12 cents on long ones
    double scoop = 1 - 0.012 * std::exp(-t / 0.04);
    double vib = scoop * (1 + depth * sine(5.3 * t + 0.05 * t * t));
    ph += f * vib / SR;
    double w = noise(rng);
    double breath = (0.16 + 0.10 * std::exp(-t / 0.08)) * filter(hiss, 2.0 * w) + 0.9 * filter(core, 2.0 * w);
    double tone = sine(ph) + reed * (0.45 * sine(2 * ph) + 0.3 * sine(3 * ph) + 0.2 * sine(4 * ph) +
                                     0.12 * sine(5 * ph));
    double tremolo = 1 + 15 * depth * sine(5.3 * t + 0.05 * t * t + 0.25);  // a player's vibrato moves the level too
    double env_tone = rise(t - 0.015, 0.11) * (1 - rise(t - L, 0.18));
    double env_air = rise(t, 0.02) * (1 - rise(t - L, 0.14));
    out[i] = (float)(tone * env_tone * tremolo + breath * env_air);
  }
  // the chiff: a puff of air around 3.5 kHz before the tone speaks
  BandPass bp = band_pass(3500, 1.5);
  const size_t chiff = std::min(out.size(), (size_t)(0.06 * SR));
  for (size_t i = 0; i < chiff; i++) {
    double t = i / SR;
    double env = rise(t, 0.002) * std::exp(-t / 0.018) * (1 - rise(t - 0.05, 0.01));
    out[i] += (float)(0.3 * n.velocity * env * filter(bp, 3.0 * noise(rng)));
  }
}

// A plucked string: harmonics shaped by the pluck point, the higher ones
// dying first; a quick damp when the note is let go.
static void uke_note(const Note &n, double f, std::vector<float> &out, Rng &)
{
  const double L = n.length;
  const int K = std::min(10, std::max(1, (int)(9000 / f)));
  double amp[10], step[10];
  for (int k = 1; k <= K; k++) {
    amp[k - 1] = std::sin(PI * k * 0.16) / std::pow(k, 1.1);  // plucked near the bridge: bright
    step[k - 1] = std::exp(-1 / (SR * 0.9 / std::pow(k, 0.8)));
  }
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / SR, s = 0;
    for (int k = 1; k <= K; k++) {
      s += amp[k - 1] * sine(f * k * t);
      amp[k - 1] *= step[k - 1];
    }
    double env = rise(t, 0.003) * (1 - rise(t - L, 0.25));
    out[i] = (float)(s * env);
  }
}

// Two slightly detuned waves, slow in and slow out.
static void pad_note(const Note &n, double f, std::vector<float> &out, Rng &)
{
  const double L = n.length;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / SR;
    double s = pad_wave(f * 0.9971 * t) + pad_wave(f * 1.0029 * t + 0.3) + 0.12 * sine(f * 2.0 * t + 0.1);
    double env = rise(t, 0.45) * (1 - rise(t - L, 0.9));
    out[i] = (float)(s * env);
  }
}

static void bass_note(const Note &n, double f, std::vector<float> &out, Rng &)
{
  const double L = n.length;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / SR;
    // the 2nd and 3rd harmonics let the line read on small speakers; they fade
    // faster than the fundamental, and the note sinks after its pluck
    double bright = 0.55 + 0.45 * std::exp(-t / 0.18);
    double s = sine(f * t) + bright * (0.5 * sine(2 * f * t) + 0.25 * sine(3 * f * t)) + n.sub * sine(0.5 * f * t);
    double env = rise(t, 0.006) * (0.45 + 0.55 * std::exp(-t / 0.35)) * (1 - rise(t - L, 0.06));
    out[i] = (float)(s * env);
  }
}

// A sine whose pitch falls fast from 123 Hz to 60 Hz (no lower: under that small
// speakers only flap and big ones boom), held there about 120 ms for a body a
// big speaker feels, its octave, a knock and a short click on top.
static void kick_note(const Note &, double, std::vector<float> &out, Rng &)
{
  double ph = 0;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / SR;
    ph += (60 + 63 * std::exp(-t / 0.028)) / SR;
    double hold = t < 0.1 ? 1.0 : std::exp(-(t - 0.1) / 0.07);
    double body = sine(ph) * (0.55 * std::exp(-t / 0.16) + 0.45 * hold) + 0.3 * sine(2 * ph) * std::exp(-t / 0.05);
    double click = 0.5 * sine(2600 * t) * std::exp(-t / 0.0025);
    // a knock around 190 Hz, so the beat is heard where small speakers lose the boom
    double knock = 0.3 * sine(190 * t) * std::exp(-t / 0.03);
    out[i] = (float)((body + click + knock) * rise(t, 0.0015) * (1 - rise(t - 0.45, 0.05)));
  }
}

static void rim_note(const Note &, double, std::vector<float> &out, Rng &rng)
{
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / SR;
    double s = 0.6 * sine(1750 * t) * std::exp(-t / 0.011) + 0.4 * sine(520 * t) * std::exp(-t / 0.03) +
               0.3 * noise(rng) * std::exp(-t / 0.005);
    out[i] = (float)(s * rise(t, 0.0008) * (1 - rise(t - 0.13, 0.02)));
  }
}

// High noise: white noise differenced once (the swell), under the voice's envelope.
static void high_noise(std::vector<float> &out, Rng &rng, double (*envelope)(double t, double L), double L)
{
  float a = 0;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / SR;
    float w = noise(rng);
    out[i] = (float)(0.5 * (w - a) * envelope(t, L));
    a = w;
  }
}

// Air: white noise through two band-passes around 7 kHz (about 5 to 10 kHz,
// where it is heard and the encoder keeps it), under the voice's envelope.
static void air_noise(std::vector<float> &out, Rng &rng, double (*envelope)(double t, double L), double L)
{
  BandPass one = band_pass(7000, 1.2), two = band_pass(7000, 1.2);
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / SR;
    out[i] = (float)(1.2 * filter(two, filter(one, noise(rng))) * envelope(t, L));
  }
}

static double shaker_envelope(double t, double)
{
  return rise(t, 0.008) * std::exp(-t / 0.03) * (1 - rise(t - 0.13, 0.02));
}

// A wash that blooms for a moment after the hit, then dies over seconds.
static double crash_envelope(double t, double)
{
  return rise(t, 0.003) * (0.75 + 0.25 * rise(t, 0.04)) * std::exp(-t / 1.5) * (1 - rise(t - 4.3, 0.2));
}

// Grows over the note's length, then stops at once.
static double swell_envelope(double t, double L)
{
  return (t < L ? (t / L) * (t / L) : 1.0) * (1 - rise(t - L, 0.02));
}

// A sine falling from 98 Hz to 41 Hz over the note's length, growing as it
// falls, cut at the bar line it falls into: the floor dropping under a
// band that is about to land.
static void drop_note(const Note &n, double, std::vector<float> &out, Rng &)
{
  const double L = std::max(0.05, n.length);
  double ph = 0;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / SR, x = std::min(1.0, t / L);
    ph += 41 * std::pow(98.0 / 41, 1 - x) / SR;
    out[i] = (float)(sine(ph) * (0.3 + 0.7 * x) * rise(t, 0.01) * (1 - rise(t - L, 0.02)));
  }
}

static void shaker_note(const Note &n, double, std::vector<float> &out, Rng &rng)
{
  air_noise(out, rng, shaker_envelope, n.length);
}

// A crash cymbal: many inharmonic partials from 340 Hz to 11 kHz, spread
// evenly on a log scale and nudged off any harmonic series, each ringing on
// its own (the middle longest), under a wash of band-passed noise that blooms
// for a moment after the hit.
enum { CRASH_PARTIALS = 40 };
struct CrashPartial {
  double hz, level, decay;
};
static std::vector<CrashPartial> make_crash_partials()
{
  std::vector<CrashPartial> p;
  uint32_t r = 0x9e3779b9u;
  for (int k = 0; k < CRASH_PARTIALS; k++) {
    r = r * 1664525u + 1013904223u;
    double jitter = (r >> 8) / double(1 << 24) - 0.5;
    double f = 340 * std::pow(11000.0 / 340, (k + 0.5 + 0.8 * jitter) / CRASH_PARTIALS);
    double octaves_from_4k = std::log2(f / 4000);
    double level = std::exp(-0.5 * octaves_from_4k * octaves_from_4k / 2.2);
    double decay = 1.9 / (1 + 0.5 * octaves_from_4k * octaves_from_4k);
    p.push_back(CrashPartial{f, level, decay});
  }
  return p;
}
static const std::vector<CrashPartial> crash_partials = make_crash_partials();

static void crash_note(const Note &n, double, std::vector<float> &out, Rng &rng)
{
  air_noise(out, rng, crash_envelope, n.length);
  double amp[CRASH_PARTIALS], step[CRASH_PARTIALS], phase[CRASH_PARTIALS];
  for (int k = 0; k < CRASH_PARTIALS; k++) {
    amp[k] = crash_partials[k].level;
    step[k] = std::exp(-1 / (SR * crash_partials[k].decay));
    phase[k] = 0.5 + 0.5 * noise(rng);  // each hit lands on the metal a little differently
  }
  const size_t len = out.size();
  for (size_t i = 0; i < len; i++) {
    double t = i / SR, s = 0;
    for (int k = 0; k < CRASH_PARTIALS; k++) {
      s += amp[k] * sine(crash_partials[k].hz * t + phase[k]);
      amp[k] *= step[k];
    }
    double env = rise(t, 0.002) * (1 - rise(t - (len / SR - 0.2), 0.2));
    out[i] += (float)(0.09 * s * env);
  }
}

static void swell_note(const Note &n, double, std::vector<float> &out, Rng &rng)
{
  high_noise(out, rng, swell_envelope, n.length);
}

// Jingles: noise in two bands, 4.5 and 8 kHz, shimmering a little as they settle.
static void tamb_note(const Note &, double, std::vector<float> &out, Rng &rng)
{
  BandPass low = band_pass(4500, 2.5), high = band_pass(8000, 1.5);
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / SR;
    double w = noise(rng);
    double s = 1.4 * filter(low, w) + filter(high, w);
    double env = rise(t, 0.001) * std::exp(-t / 0.045) * (0.8 + 0.2 * sine(t * 38)) * (1 - rise(t - 0.1, 0.02));
    out[i] = (float)(s * env);
  }
}

// A skin: a sine bent down to its pitch as it is struck, and a slap of noise.
static void conga(std::vector<float> &out, Rng &rng, double f0, double tau)
{
  const size_t len = out.size();
  double ph = 0;
  for (size_t i = 0; i < len; i++) {
    double t = i / SR;
    ph += f0 * (1 + 0.45 * std::exp(-t / 0.008)) / SR;
    double s = sine(ph) * std::exp(-t / tau) + 0.15 * noise(rng) * std::exp(-t / 0.004);
    out[i] = (float)(s * rise(t, 0.001) * (1 - rise(t - (len / SR - 0.03), 0.03)));
  }
}

static void conga_lo_note(const Note &, double, std::vector<float> &out, Rng &rng)
{
  conga(out, rng, 185, 0.17);
}

static void conga_hi_note(const Note &, double, std::vector<float> &out, Rng &rng)
{
  conga(out, rng, 270, 0.12);
}

// One note of a voice: the note, its pitch in Hz (0 when unpitched), the
// frames to fill, the voice's noise.
typedef void VoiceNote(const Note &n, double f, std::vector<float> &out, Rng &rng);

static VoiceNote *const VOICE_NOTE[V_COUNT] = {
  bell_note,      // V_BELL
  mallet_note,    // V_MALLET
  whistle_note,   // V_WHISTLE
  uke_note,       // V_UKE
  pad_note,       // V_PAD
  bass_note,      // V_BASS
  kick_note,      // V_KICK
  rim_note,       // V_RIM
  shaker_note,    // V_SHAKER
  conga_lo_note,  // V_CONGA_LO
  conga_hi_note,  // V_CONGA_HI
  crash_note,     // V_CRASH
  swell_note,     // V_SWELL
  tamb_note,      // V_TAMB
  drop_note,      // V_DROP
};

size_t note_frames(const Note &n)
{
  return (size_t)std::ceil((n.length + MIX[n.voice].tail) * SR);
}

// One second-order filter section run over a channel in place, from silence
// (direct form I, in double so the long tails do not drift).
static void biquad(std::vector<float> &ch, double b0, double b1, double b2, double a1, double a2)
{
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (float &x : ch) {
    double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    x = (float)y;
  }
}

// A peaking cut of `db` around `centre`, an octave and a half wide, in place.
static void dip(std::vector<float> &x, double centre, double db)
{
  const double A = std::pow(10.0, -db / 40), w = 2 * PI * centre / SR, alpha = std::sin(w) / (2 * 0.9);
  const double a0 = 1 + alpha / A;
  const double b0 = (1 + alpha * A) / a0, b1 = -2 * std::cos(w) / a0, b2 = (1 - alpha * A) / a0,
               a2 = (1 - alpha / A) / a0;
  biquad(x, b0, b1, b2, b1, a2);  // a1 equals b1 for a peaking filter
}

static void high_shelf(std::vector<float> &ch, double corner, double db);

// A narrower peaking cut of `db` around `centre`, about an octave wide, in place.
static void notch(std::vector<float> &x, double centre, double db)
{
  const double A = std::pow(10.0, -db / 40), w = 2 * PI * centre / SR, alpha = std::sin(w) / (2 * 1.4);
  const double a0 = 1 + alpha / A;
  const double b0 = (1 + alpha * A) / a0, b1 = -2 * std::cos(w) / a0, b2 = (1 - alpha * A) / a0,
               a2 = (1 - alpha / A) / a0;
  biquad(x, b0, b1, b2, b1, a2);
}

// A second-order low-pass at `corner` Hz (Butterworth), in place.
static void low_pass(std::vector<float> &x, double corner)
{
  const double w = 2 * PI * corner / SR, c = std::cos(w), alpha = std::sin(w) / (2 * std::sqrt(0.5));
  const double a0 = 1 + alpha;
  const double b0 = (1 - c) / 2 / a0, b1 = (1 - c) / a0, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
  biquad(x, b0, b1, b0, a1, a2);
}

void render_note(const Note &n, std::vector<float> &out, uint32_t seed)
{
  if (n.voice < 0 || n.voice >= V_COUNT)
    return;
  Rng rng{seed | 1};
  VOICE_NOTE[n.voice](n, n.pitch > 0 ? hz(n.pitch) : 0, out, rng);
  if (MIX[n.voice].dip > 0)
    dip(out, 450, MIX[n.voice].dip);
  if (MIX[n.voice].air > 0)
    high_shelf(out, 6000, MIX[n.voice].air);
  if (n.middip > 0)
    notch(out, 900, n.middip);
  if (n.bodycut > 0)
    dip(out, 225, n.bodycut);
  if (n.presdip > 0)
    dip(out, 3000, n.presdip);
  if (n.lowdip > 0)
    dip(out, 50, n.lowdip);
  if (n.lowpass > 0) {
    low_pass(out, n.lowpass);
    low_pass(out, n.lowpass);
  }
}

// ---- the mix ----

// A room of about 1.8 s: early reflections, then parallel damped combs into
// all-passes, per channel.
struct Comb {
  std::vector<float> buf;
  size_t i;
  float store;
};

static float comb(Comb &c, float x, float fb, float damp)
{
  float y = c.buf[c.i];
  c.store = y * (1 - damp) + c.store * damp;
  c.buf[c.i] = x + c.store * fb;
  if (++c.i == c.buf.size())
    c.i = 0;
  return y;
}

struct Allpass {
  std::vector<float> buf;
  size_t i;
};

static float allpass(Allpass &a, float x)
{
  float b = a.buf[a.i];
  float y = -x + b;
  a.buf[a.i] = x + b * 0.5f;
  if (++a.i == a.buf.size())
    a.i = 0;
  return y;
}

static void room(const std::vector<float> &in, std::vector<float> &out, int spread)
{
  // Eight combs and four all-passes keep the tail dense enough not to ring
  // metallic; the input is scaled down so the tail's level stays as it was.
  static const int comb_len[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static const int ap_len[] = {556, 441, 341, 225};
  // A few early reflections off near walls, before the tail builds.
  static const int er_len[] = {311, 487, 733, 1021};
  static const float er_gain[] = {0.035f, 0.028f, 0.022f, 0.016f};
  std::vector<Comb> combs;
  for (int l : comb_len)
    combs.push_back(Comb{std::vector<float>(l + spread, 0.f), 0, 0.f});
  std::vector<Allpass> aps;
  for (int l : ap_len)
    aps.push_back(Allpass{std::vector<float>(l + spread, 0.f), 0});
  out.assign(in.size(), 0.f);
  for (size_t n = 0; n < in.size(); n++) {
    float x = in[n] * 0.0375f, y = 0;
    for (Comb &c : combs)
      y += comb(c, x, 0.895f, 0.3f);
    for (Allpass &a : aps)
      y = allpass(a, y);
    for (int k = 0; k < 4; k++) {
      const size_t d = (size_t)(er_len[k] + spread / 2);
      if (n >= d)
        y += er_gain[k] * in[n - d];
    }
    out[n] = y;
  }
}

// What the notes send to the dry mix, the room and the echo.
struct Sends {
  Stereo dry;
  std::vector<float> room, echo;
};

// How far the pad steps back while the lead sounds, so the tune has the middle to itself.
static const double PAD_DUCK = 0.4;

// Smooths an on/off gate in place into an envelope that rises with time
// constant `attack` and falls with `release` (seconds): the duckers' shape.
static void follow(std::vector<float> &on, double attack, double release)
{
  const double in = 1 - std::exp(-1 / (attack * SR)), out = 1 - std::exp(-1 / (release * SR));
  double env = 0;
  for (float &v : on) {
    env += (v > env ? in : out) * (v - env);
    v = (float)env;
  }
}

// 1 while a bell or whistle note sounds, 0 in the lead's rests; it closes in
// over 30 ms and lets go over 250 ms, so the pad breathes rather than pumps.
static std::vector<float> lead_presence(const std::vector<Note> &notes, size_t total)
{
  std::vector<float> on(total, 0.f);
  for (const Note &n : notes) {
    if (n.voice != V_BELL && n.voice != V_WHISTLE)
      continue;
    const size_t a = std::min(total, (size_t)std::llround(n.start * SR));
    const size_t e = std::min(total, (size_t)std::llround((n.start + n.length) * SR));
    std::fill(on.begin() + a, on.begin() + e, 1.f);
  }
  follow(on, 0.03, 0.25);
  return on;
}

// How far the bass steps back under each kick (about 4 dB), so the beat's
// boom is the kick's own and not smeared by the held bass.
static const double BASS_DUCK = 0.37;

// 1 at each kick, falling back to 0 over about 80 ms: the bass's ducking.
static std::vector<float> kick_presence(const std::vector<Note> &notes, size_t total)
{
  std::vector<float> on(total, 0.f);
  const size_t hold = (size_t)(0.03 * SR);
  for (const Note &n : notes) {
    if (n.voice != V_KICK)
      continue;
    const size_t a = std::min(total, (size_t)std::llround(n.start * SR));
    std::fill(on.begin() + a, on.begin() + std::min(total, a + hold), 1.f);
  }
  follow(on, 0.004, 0.08);
  return on;
}

// Where a wide section throws its pad and strum notes, how much louder they
// play there (heard at the sides, they crowd the tune less) and how much more
// of them goes to the room.
static const double WIDE_PAN = 0.9, WIDE_ROOM = 2.5, WIDE_GAIN = 0.5;
// Chord tones below G3 (about 196 Hz) are not thrown at all; from there the
// throw grows to its full width over seven semitones.
static const double WIDE_LOW = 55, WIDE_RAMP = 7;
// How far a fully wide section moves the shaker and tambourine out from their places.
static const double WIDE_JINGLE = 0.6;

// Every note rendered alone, then placed, panned and sent by its voice's mix;
// the pad ducked under the lead, the bass under the kick.
static void mix_notes(const std::vector<Note> &notes, uint32_t seed, Sends &to)
{
  const size_t total = to.dry.left.size();
  const std::vector<float> lead = lead_presence(notes, total);
  const std::vector<float> kick = kick_presence(notes, total);
  std::vector<float> buf;
  for (size_t k = 0; k < notes.size(); k++) {
    const Note &n = notes[k];
    const VoiceMix &m = MIX[n.voice];
    const size_t first = (size_t)std::llround(n.start * SR);
    if (first >= total)
      continue;
    size_t len = note_frames(n);
    buf.assign(len, 0.f);
    render_note(n, buf, seed * 2654435761u + (uint32_t)k * 40503u);
    len = std::min(len, total - first);
    double g = m.gain * n.velocity;
    double pan = std::max(-0.9, std::min(0.9, m.pan + (n.pitch > 0 ? m.spread * (n.pitch - 66) : 0)));
    double room_send = m.room;
    if (n.wide > 0 && (n.voice == V_PAD || n.voice == V_UKE)) {
      // the open sections: chord tones thrown to alternate sides and further into the room;
      // low tones stay dry in the middle, where mono and small speakers keep them whole
      const double side = (long)std::floor(n.pitch) % 2 ? WIDE_PAN : -WIDE_PAN;
      const double throw_ = n.wide * std::max(0.0, std::min(1.0, (n.pitch - WIDE_LOW) / WIDE_RAMP));
      pan = (1 - throw_) * pan + throw_ * side;
      room_send *= 1 + WIDE_ROOM * throw_;
      g *= 1 + WIDE_GAIN * throw_;
    }
    if (n.wide > 0 && (n.voice == V_SHAKER || n.voice == V_TAMB))
      pan += (pan < 0 ? -WIDE_JINGLE : WIDE_JINGLE) * n.wide;  // the jingles move out to their sides
    const double pl = std::cos((pan + 1) * PI / 4), pr = std::sin((pan + 1) * PI / 4);
    const std::vector<float> *duck = n.voice == V_PAD ? &lead : n.voice == V_BASS ? &kick : nullptr;
    const double depth = n.voice == V_PAD ? PAD_DUCK : BASS_DUCK;
    for (size_t i = 0; i < len; i++) {
      float s = (float)(buf[i] * g * (duck ? 1 - depth * (*duck)[first + i] : 1.0));
      to.dry.left[first + i] += (float)(s * pl);
      to.dry.right[first + i] += (float)(s * pr);
      to.room[first + i] += (float)(s * room_send);
      to.echo[first + i] += (float)(s * m.echo);
    }
  }
}

// Echo a dotted eighth later, softer and darker each time, left then right;
// the echoes go to the room too.
static void add_echo(Sends &to)
{
  const size_t total = to.echo.size();
  const size_t d = (size_t)std::llround(0.375 * SR);
  std::vector<float> el(total, 0.f), er(total, 0.f);
  float lp_l = 0, lp_r = 0;
  for (size_t n = 0; n < total; n++) {
    float in_l = n >= d ? to.echo[n - d] + 0.4f * er[n - d] : 0.f;
    float in_r = n >= d ? 0.8f * el[n - d] : 0.f;
    lp_l += 0.45f * (in_l - lp_l);
    lp_r += 0.45f * (in_r - lp_r);
    el[n] = lp_l;
    er[n] = lp_r;
  }
  for (size_t n = 0; n < total; n++) {
    to.dry.left[n] += 0.35f * el[n];
    to.dry.right[n] += 0.35f * er[n];
    to.room[n] += 0.2f * (el[n] + er[n]);
  }
}

// The room, a little longer on the right so the two sides differ; not so
// much longer that a held note rings louder on one side than the other.
static void add_room(Sends &to)
{
  std::vector<float> wl, wr;
  room(to.room, wl, 0);
  room(to.room, wr, 23);
  for (size_t n = 0; n < to.room.size(); n++) {
    to.dry.left[n] += wl[n];
    to.dry.right[n] += wr[n];
  }
}

// A shelf that lifts everything above `corner` Hz by `db` (a second-order
// high shelf): on both sides by 4 dB above 2.2 kHz it is the presence, where the
// strikes, jingles and shaker live and small speakers are at their best.
static void high_shelf(std::vector<float> &ch, double corner, double db)
{
  const double A = std::pow(10.0, db / 40), w = 2 * PI * corner / SR, c = std::cos(w);
  const double alpha = std::sin(w) / 2 * std::sqrt(2.0), sa = 2 * std::sqrt(A) * alpha;
  const double a0 = (A + 1) - (A - 1) * c + sa;
  const double b0 = A * ((A + 1) + (A - 1) * c + sa) / a0, b1 = -2 * A * ((A - 1) + (A + 1) * c) / a0,
               b2 = A * ((A + 1) + (A - 1) * c - sa) / a0, a1 = 2 * ((A - 1) - (A + 1) * c) / a0,
               a2 = ((A + 1) - (A - 1) * c - sa) / a0;
  biquad(ch, b0, b1, b2, a1, a2);
}

// Under the kick and the bass's lowest note there is only rumble: a
// second-order high-pass at 34 Hz takes it out before the limiter spends
// headroom on it; the sub octave and the drop's low end stay.
static void sub_cut(std::vector<float> &ch)
{
  const double w = 2 * PI * 34 / SR, c = std::cos(w), alpha = std::sin(w) / (2 * std::sqrt(0.5));
  const double a0 = 1 + alpha;
  const double b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, b2 = b0, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
  biquad(ch, b0, b1, b2, a1, a2);
}

// The image: the difference of the two sides is high-passed at 150 Hz (twice,
// second order), so the room's and the echo's low end cannot pull the bass and
// kick off centre, and lifted 3 dB above 2.5 kHz, so the jingles, strikes and
// the room's air open out around the lead in the middle.
static void stereo_image(Stereo &s)
{
  std::vector<float> side(s.left.size());
  for (size_t n = 0; n < s.left.size(); n++)
    side[n] = 0.5f * (s.left[n] - s.right[n]);
  high_shelf(side, 2500, 3);
  const double w = 2 * PI * 150 / SR, c = std::cos(w), alpha = std::sin(w) / (2 * std::sqrt(0.5));
  const double a0 = 1 + alpha;
  const double b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, b2 = b0, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
  double z[2][4] = {};
  for (size_t n = 0; n < s.left.size(); n++) {
    double mid = 0.5 * (s.left[n] + s.right[n]), d = side[n];
    for (int k = 0; k < 2; k++) {
      double *q = z[k], y = b0 * d + b1 * q[0] + b2 * q[1] - a1 * q[2] - a2 * q[3];
      q[1] = q[0];
      q[0] = d;
      q[3] = q[2];
      q[2] = y;
      d = y;
    }
    s.left[n] = (float)(mid + d);
    s.right[n] = (float)(mid - d);
  }
}

// No DC: a gentle high-pass well below the bass.
static void high_pass(std::vector<float> &ch)
{
  double xp = 0, yp = 0;
  const double r = 1 - 2 * PI * 15 / SR;
  for (float &x : ch) {
    double y = x - xp + r * yp;
    xp = x;
    yp = y;
    x = (float)y;
  }
}

static void fade_out(Stereo &s, double from, double to)
{
  for (size_t n = 0; n < s.left.size(); n++) {
    double t = n / SR;
    double g = 1 - rise(t - from, to - from);
    s.left[n] *= (float)g;
    s.right[n] *= (float)g;
  }
}

static void level_to_peak(Stereo &s, double peak_dbfs)
{
  double peak = 0;
  for (size_t n = 0; n < s.left.size(); n++)
    peak = std::max(peak, (double)std::max(std::fabs(s.left[n]), std::fabs(s.right[n])));
  if (peak > 0) {
    const float g = (float)(std::pow(10.0, peak_dbfs / 20) / peak);
    for (size_t n = 0; n < s.left.size(); n++) {
      s.left[n] *= g;
      s.right[n] *= g;
    }
  }
}

// The limiter's gain for each frame: under what keeps every frame of the next
// 2 ms below the ceiling, reached over those 2 ms (a moving average of the
// coming minimum) and let go over about 150 ms. Nothing clicks.
static std::vector<float> limiter_gain(const Stereo &s, double ceiling)
{
  const size_t n = s.left.size(), W = (size_t)(0.002 * SR);
  std::vector<float> need(n), low(n), g(n);
  for (size_t i = 0; i < n; i++) {
    double p = std::max(std::fabs(s.left[i]), std::fabs(s.right[i]));
    need[i] = (float)(p > ceiling ? ceiling / p : 1.0);
  }
  // the least need over [i, i + W), by a window that keeps its candidates in order
  std::vector<size_t> q(n);
  size_t head = 0, tail = 0;
  for (size_t j = n; j-- > 0;) {
    while (tail > head && need[q[tail - 1]] >= need[j])
      tail--;
    q[tail++] = j;
    while (q[head] >= j + W)
      head++;
    low[j] = need[q[head]];
  }
  double sum = 0, held = 1;
  const double let_go = 1 / (0.15 * SR);
  for (size_t i = 0; i < n; i++) {
    sum += low[i] - (i >= W ? low[i - W] : low[0]);
    double avg = (sum + W * low[0]) / W;  // frames before the start count as the first
    held = std::min(avg, held + (1 - held) * let_go);
    g[i] = (float)held;
  }
  return g;
}

static void scale(Stereo &s, double g)
{
  for (size_t i = 0; i < s.left.size(); i++) {
    s.left[i] = (float)(s.left[i] * g);
    s.right[i] = (float)(s.right[i] * g);
  }
}

// Gain to the loudness asked, the limiter over the peaks; the limiter takes a
// little loudness away, so the gain is found again until it settles.
static void master(Stereo &s, double lufs, double ceiling_dbfs)
{
  const Stereo pre = s;
  const double ceiling = std::pow(10.0, ceiling_dbfs / 20);
  double gain = std::pow(10.0, (lufs - integrated_lufs(Track{SAMPLE_RATE, &pre.left, &pre.right})) / 20);
  for (int pass = 0; pass < 4; pass++) {
    s = pre;
    scale(s, gain);
    const std::vector<float> g = limiter_gain(s, ceiling);
    for (size_t i = 0; i < g.size(); i++) {
      s.left[i] *= g[i];
      s.right[i] *= g[i];
    }
    if (pass < 3)
      gain *= std::pow(10.0, (lufs - integrated_lufs(Track{SAMPLE_RATE, &s.left, &s.right})) / 20);
  }
}

Stereo render(const std::vector<Note> &notes, const MixOptions &opt)
{
  double end = opt.seconds;
  for (const Note &n : notes)
    end = std::max(end, n.start + n.length + MIX[n.voice].tail);
  const size_t total = (size_t)std::ceil(end * SR) + 1;
  Sends sends{Stereo{std::vector<float>(total, 0.f), std::vector<float>(total, 0.f)},
              std::vector<float>(total, 0.f), std::vector<float>(total, 0.f)};
  mix_notes(notes, opt.seed ? opt.seed : 1, sends);
  add_echo(sends);
  add_room(sends);
  Stereo &out = sends.dry;
  high_pass(out.left);
  high_pass(out.right);
  if (opt.fade_to > opt.fade_from && opt.fade_from >= 0)
    fade_out(out, opt.fade_from, opt.fade_to);
  if (opt.loudness_lufs < 0) {
    high_shelf(out.left, 2200, 4);
    high_shelf(out.right, 2200, 4);
    sub_cut(out.left);
    sub_cut(out.right);
    stereo_image(out);
    master(out, opt.loudness_lufs, opt.ceiling_dbfs);
  }
  else
    level_to_peak(out, opt.peak_dbfs);
  return std::move(out);
}

std::vector<int16_t> to_pcm16(const Stereo &s)
{
  std::vector<int16_t> out(s.left.size() * 2);
  for (size_t n = 0; n < s.left.size(); n++) {
    for (int c = 0; c < 2; c++) {
      double v = (c ? s.right[n] : s.left[n]) * 32767.0;
      v = std::max(-32768.0, std::min(32767.0, v));
      out[2 * n + c] = (int16_t)std::lrint(v);
    }
  }
  return out;
}
