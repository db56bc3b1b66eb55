// synth.cpp -- the score's instruments, a small room and an echo, all computed here.
#include "synth.h"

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
};

static const VoiceMix MIX[V_COUNT] = {
  {0.30, 0.15, 0.30, 0.22, 1.2},    // V_BELL
  {0.22, -0.35, 0.25, 0.10, 0.5},   // V_MALLET
  {0.20, 0.10, 0.35, 0.15, 0.2},    // V_WHISTLE
  {0.075, -0.20, 0.20, 0.00, 0.3},  // V_UKE
  {0.045, 0.00, 0.35, 0.00, 1.0},   // V_PAD
  {0.28, 0.00, 0.00, 0.00, 0.08},   // V_BASS
  {0.50, 0.00, 0.02, 0.00, 0.5},    // V_KICK
  {0.10, 0.25, 0.15, 0.00, 0.15},   // V_RIM
  {0.06, 0.45, 0.10, 0.00, 0.15},   // V_SHAKER
  {0.18, -0.35, 0.12, 0.00, 0.6},   // V_CONGA_LO
  {0.16, -0.15, 0.12, 0.00, 0.5},   // V_CONGA_HI
  {0.06, 0.00, 0.20, 0.00, 3.0},    // V_CRASH
  {0.07, 0.00, 0.30, 0.00, 0.03},   // V_SWELL
};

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

// Harmonic partials that fade quickly from the top down, and a short
// inharmonic ping: a struck steel note.
static void bell_note(const Note &n, double f, std::vector<float> &out, Rng &)
{
  static const double part[][3] = {
    {1, 1.0, 1.1}, {2, 0.42, 0.45}, {3, 0.14, 0.22}, {4.98, 0.05, 0.05}, {1.003, 0.25, 0.9}};
  struck(out, f, n.length, part, sizeof part / sizeof part[0], Strike{0.004, 0.18, 0.02, 0.7});
}

static void mallet_note(const Note &n, double f, std::vector<float> &out, Rng &)
{
  static const double part[][3] = {{1, 1.0, 0.45}, {3.93, 0.28, 0.07}, {9.2, 0.07, 0.018}};
  struck(out, f, n.length, part, sizeof part / sizeof part[0], Strike{0.002, 0.06, 0.01, 1.0});
}

static void whistle_note(const Note &n, double f, std::vector<float> &out, Rng &rng)
{
  const double L = n.length;
  double ph = 0, breath = 0;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / SR;
    double vib = 1 + 0.0035 * rise(t, 0.4) * sine(5.2 * t);
    ph += f * vib / SR;
    // a little air, more of it as the note starts
    breath += 0.3 * (noise(rng) - breath);
    double air = (0.03 + 0.08 * std::exp(-t / 0.05)) * breath;
    double s = sine(ph) + 0.12 * sine(2 * ph) + 0.04 * sine(3 * ph) + air;
    double env = rise(t, 0.07) * (1 - rise(t - L, 0.18));
    out[i] = (float)(s * env);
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
    amp[k - 1] = std::sin(PI * k * 0.22) / std::pow(k, 1.1);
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
    double s = pad_wave(f * 0.9971 * t) + pad_wave(f * 1.0029 * t + 0.3) + 0.3 * sine(f * 2.0 * t + 0.1);
    double env = rise(t, 0.45) * (1 - rise(t - L, 0.9));
    out[i] = (float)(s * env);
  }
}

static void bass_note(const Note &n, double f, std::vector<float> &out, Rng &)
{
  const double L = n.length;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / SR;
    double s = sine(f * t) + 0.28 * sine(2 * f * t) + 0.08 * sine(3 * f * t);
    double env = rise(t, 0.006) * (0.72 + 0.28 * std::exp(-t / 0.25)) * (1 - rise(t - L, 0.06));
    out[i] = (float)(s * env);
  }
}

// A sine whose pitch falls fast from 123 Hz to 48 Hz.
static void kick_note(const Note &, double, std::vector<float> &out, Rng &)
{
  double ph = 0;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / SR;
    ph += (48 + 75 * std::exp(-t / 0.028)) / SR;
    out[i] = (float)(sine(ph) * std::exp(-t / 0.16) * rise(t, 0.0015) * (1 - rise(t - 0.45, 0.05)));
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

// High noise: white noise differenced once (the swell) or twice (shaker and
// crash), under the voice's envelope.
static void high_noise(std::vector<float> &out, Rng &rng, bool twice, double (*envelope)(double t, double L),
                       double L)
{
  float a = 0, b = 0;
  for (size_t i = 0; i < out.size(); i++) {
    double t = i / SR;
    float w = noise(rng);
    float d1 = w - a;
    a = w;
    float d2 = d1 - b;
    b = d1;
    out[i] = (float)(0.5 * (twice ? d2 : d1) * envelope(t, L));
  }
}

static double shaker_envelope(double t, double)
{
  return rise(t, 0.008) * std::exp(-t / 0.03) * (1 - rise(t - 0.13, 0.02));
}

static double crash_envelope(double t, double)
{
  return rise(t, 0.003) * std::exp(-t / 0.9) * (1 - rise(t - 2.9, 0.1));
}

// Grows over the note's length, then stops at once.
static double swell_envelope(double t, double L)
{
  return (t < L ? (t / L) * (t / L) : 1.0) * (1 - rise(t - L, 0.02));
}

static void shaker_note(const Note &n, double, std::vector<float> &out, Rng &rng)
{
  high_noise(out, rng, true, shaker_envelope, n.length);
}

static void crash_note(const Note &n, double, std::vector<float> &out, Rng &rng)
{
  high_noise(out, rng, true, crash_envelope, n.length);
}

static void swell_note(const Note &n, double, std::vector<float> &out, Rng &rng)
{
  high_noise(out, rng, false, swell_envelope, n.length);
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
};

size_t note_frames(const Note &n)
{
  return (size_t)std::ceil((n.length + MIX[n.voice].tail) * SR);
}

void render_note(const Note &n, std::vector<float> &out, uint32_t seed)
{
  if (n.voice < 0 || n.voice >= V_COUNT)
    return;
  Rng rng{seed | 1};
  VOICE_NOTE[n.voice](n, n.pitch > 0 ? hz(n.pitch) : 0, out, rng);
}

// ---- the mix ----

// A small room: parallel damped combs into two all-passes, per channel.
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
  static const int comb_len[] = {1116, 1188, 1277, 1356, 1422, 1491};
  static const int ap_len[] = {556, 441, 341};
  std::vector<Comb> combs;
  for (int l : comb_len)
    combs.push_back(Comb{std::vector<float>(l + spread, 0.f), 0, 0.f});
  std::vector<Allpass> aps;
  for (int l : ap_len)
    aps.push_back(Allpass{std::vector<float>(l + spread, 0.f), 0});
  out.assign(in.size(), 0.f);
  for (size_t n = 0; n < in.size(); n++) {
    float x = in[n] * 0.05f, y = 0;
    for (Comb &c : combs)
      y += comb(c, x, 0.80f, 0.35f);
    for (Allpass &a : aps)
      y = allpass(a, y);
    out[n] = y;
  }
}

// What the notes send to the dry mix, the room and the echo.
struct Sends {
  Stereo dry;
  std::vector<float> room, echo;
};

// Every note rendered alone, then placed, panned and sent by its voice's mix.
static void mix_notes(const std::vector<Note> &notes, uint32_t seed, Sends &to)
{
  const size_t total = to.dry.left.size();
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
    const double g = m.gain * n.velocity;
    const double pl = std::cos((m.pan + 1) * PI / 4), pr = std::sin((m.pan + 1) * PI / 4);
    for (size_t i = 0; i < len; i++) {
      float s = (float)(buf[i] * g);
      to.dry.left[first + i] += (float)(s * pl);
      to.dry.right[first + i] += (float)(s * pr);
      to.room[first + i] += (float)(s * m.room);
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

// The room, a little wider on the right so the two sides differ.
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
