// synth.cpp -- the score's instruments, a small room and an echo, all computed here.
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

const double PI = 3.14159265358979323846;
const double SR = SAMPLE_RATE;

// A sine by table: fast, and the same on every run.
enum { TABLE = 4096 };
struct Table {
    float v[TABLE + 1];
};

Table sine_table()
{
    Table t;
    for (int i = 0; i <= TABLE; i++)
        t.v[i] = (float)std::sin(2 * PI * i / TABLE);
    return t;
}

// One soft single-cycle wave for the pad, built from few, falling harmonics.
Table pad_table()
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

const Table g_sine = sine_table();
const Table g_pad = pad_table();

inline float lookup(const Table &t, double cycles)
{
    double p = cycles - std::floor(cycles);
    double x = p * TABLE;
    int i = (int)x;
    float f = (float)(x - i);
    return t.v[i] + (t.v[i + 1] - t.v[i]) * f;
}

inline float sine(double cycles) { return lookup(g_sine, cycles); }
inline float pad_wave(double cycles) { return lookup(g_pad, cycles); }

// xorshift32: noise that comes out the same on every run.
struct Rng {
    uint32_t s;
};

float noise(Rng &r)  // -1..1
{
    r.s ^= r.s << 13;
    r.s ^= r.s >> 17;
    r.s ^= r.s << 5;
    return (float)((r.s >> 8) / double(1 << 23) - 1.0);
}

double hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// Rises from 0 to 1 over `a` seconds along a half cosine: no click at the edge.
inline double rise(double t, double a)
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

const VoiceMix MIX[V_COUNT] = {
    /* bell     */ {0.30, 0.15, 0.30, 0.22, 1.2},
    /* mallet   */ {0.22, -0.35, 0.25, 0.10, 0.5},
    /* whistle  */ {0.20, 0.10, 0.35, 0.15, 0.2},
    /* uke      */ {0.075, -0.20, 0.20, 0.00, 0.3},
    /* pad      */ {0.045, 0.00, 0.35, 0.00, 1.0},
    /* bass     */ {0.28, 0.00, 0.00, 0.00, 0.08},
    /* kick     */ {0.50, 0.00, 0.02, 0.00, 0.5},
    /* rim      */ {0.10, 0.25, 0.15, 0.00, 0.15},
    /* shaker   */ {0.06, 0.45, 0.10, 0.00, 0.15},
    /* congalo  */ {0.18, -0.35, 0.12, 0.00, 0.6},
    /* congahi  */ {0.16, -0.15, 0.12, 0.00, 0.5},
    /* crash    */ {0.06, 0.00, 0.20, 0.00, 3.0},
    /* swell    */ {0.07, 0.00, 0.30, 0.00, 0.03},
};

// A struck note: partials {frequency ratio, level, decay in seconds} that each
// fade on their own, a short attack, a release once the note's length is over,
// and a last fade into the end of its frames.
struct Strike {
    double attack, release, end_fade, gain;
};

enum { MAX_PARTIALS = 8 };

void struck(std::vector<float> &out, size_t len, double f, double L, const double (*part)[3], int P,
            Strike k)
{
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

}  // namespace

size_t note_frames(const Note &n)
{
    return (size_t)std::ceil((n.length + MIX[n.voice].tail) * SR);
}

// One note as a mono signal; `out` has room for the note and its tail.
void render_note(const Note &n, std::vector<float> &out, uint32_t seed)
{
    const size_t len = out.size();
    const double L = n.length;
    const double f = n.pitch > 0 ? hz(n.pitch) : 0;
    Rng rng{seed | 1};
    switch (n.voice) {
    case V_BELL: {
        // Harmonic partials that fade quickly from the top down, and a short
        // inharmonic ping: a struck steel note.
        static const double part[][3] = {{1, 1.0, 1.1}, {2, 0.42, 0.45}, {3, 0.14, 0.22},
                                         {4.98, 0.05, 0.05}, {1.003, 0.25, 0.9}};
        struck(out, len, f, L, part, sizeof part / sizeof part[0], Strike{0.004, 0.18, 0.02, 0.7});
        break;
    }
    case V_MALLET: {
        static const double part[][3] = {{1, 1.0, 0.45}, {3.93, 0.28, 0.07}, {9.2, 0.07, 0.018}};
        struck(out, len, f, L, part, sizeof part / sizeof part[0], Strike{0.002, 0.06, 0.01, 1.0});
        break;
    }
    case V_WHISTLE: {
        double ph = 0, breath = 0;
        for (size_t i = 0; i < len; i++) {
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
        break;
    }
    case V_UKE: {
        // A plucked string: harmonics shaped by the pluck point, the higher
        // ones dying first; a quick damp when the note is let go.
        const int K = std::min(10, std::max(1, (int)(9000 / f)));
        double amp[10], step[10];
        for (int k = 1; k <= K; k++) {
            amp[k - 1] = std::sin(PI * k * 0.22) / std::pow(k, 1.1);
            step[k - 1] = std::exp(-1 / (SR * 0.9 / std::pow(k, 0.8)));
        }
        for (size_t i = 0; i < len; i++) {
            double t = i / SR, s = 0;
            for (int k = 1; k <= K; k++) {
                s += amp[k - 1] * sine(f * k * t);
                amp[k - 1] *= step[k - 1];
            }
            double env = rise(t, 0.003) * (1 - rise(t - L, 0.25));
            out[i] = (float)(s * env);
        }
        break;
    }
    case V_PAD: {
        // Two slightly detuned waves, slow in and slow out.
        for (size_t i = 0; i < len; i++) {
            double t = i / SR;
            double s = pad_wave(f * 0.9971 * t) + pad_wave(f * 1.0029 * t + 0.3) +
                       0.3 * sine(f * 2.0 * t + 0.1);
            double env = rise(t, 0.45) * (1 - rise(t - L, 0.9));
            out[i] = (float)(s * env);
        }
        break;
    }
    case V_BASS: {
        for (size_t i = 0; i < len; i++) {
            double t = i / SR;
            double s = sine(f * t) + 0.28 * sine(2 * f * t) + 0.08 * sine(3 * f * t);
            double env = rise(t, 0.006) * (0.72 + 0.28 * std::exp(-t / 0.25)) * (1 - rise(t - L, 0.06));
            out[i] = (float)(s * env);
        }
        break;
    }
    case V_KICK: {
        double ph = 0;
        for (size_t i = 0; i < len; i++) {
            double t = i / SR;
            ph += (48 + 75 * std::exp(-t / 0.028)) / SR;
            out[i] = (float)(sine(ph) * std::exp(-t / 0.16) * rise(t, 0.0015) * (1 - rise(t - 0.45, 0.05)));
        }
        break;
    }
    case V_RIM: {
        for (size_t i = 0; i < len; i++) {
            double t = i / SR;
            double s = 0.6 * sine(1750 * t) * std::exp(-t / 0.011) + 0.4 * sine(520 * t) * std::exp(-t / 0.03) +
                       0.3 * noise(rng) * std::exp(-t / 0.005);
            out[i] = (float)(s * rise(t, 0.0008) * (1 - rise(t - 0.13, 0.02)));
        }
        break;
    }
    case V_SHAKER:
    case V_CRASH:
    case V_SWELL: {
        // High noise: the difference of white noise, twice.
        float a = 0, b = 0;
        for (size_t i = 0; i < len; i++) {
            double t = i / SR;
            float w = noise(rng);
            float d1 = w - a;
            a = w;
            float d2 = d1 - b;
            b = d1;
            double env;
            if (n.voice == V_SHAKER)
                env = rise(t, 0.008) * std::exp(-t / 0.03) * (1 - rise(t - 0.13, 0.02));
            else if (n.voice == V_CRASH)
                env = rise(t, 0.003) * std::exp(-t / 0.9) * (1 - rise(t - 2.9, 0.1));
            else
                env = (t < L ? (t / L) * (t / L) : 1.0) * (1 - rise(t - L, 0.02));
            out[i] = (float)(0.5 * (n.voice == V_SWELL ? d1 : d2) * env);
        }
        break;
    }
    case V_CONGA_LO:
    case V_CONGA_HI: {
        const double f0 = n.voice == V_CONGA_LO ? 185 : 270;
        const double tau = n.voice == V_CONGA_LO ? 0.17 : 0.12;
        double ph = 0;
        for (size_t i = 0; i < len; i++) {
            double t = i / SR;
            ph += f0 * (1 + 0.45 * std::exp(-t / 0.008)) / SR;
            double s = sine(ph) * std::exp(-t / tau) + 0.15 * noise(rng) * std::exp(-t / 0.004);
            out[i] = (float)(s * rise(t, 0.001) * (1 - rise(t - (len / SR - 0.03), 0.03)));
        }
        break;
    }
    default:
        break;
    }
}

namespace {

// A small room: parallel damped combs into two all-passes, per channel.
struct Comb {
    std::vector<float> buf;
    size_t i;
    float store;
};

float comb(Comb &c, float x, float fb, float damp)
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

float allpass(Allpass &a, float x)
{
    float b = a.buf[a.i];
    float y = -x + b;
    a.buf[a.i] = x + b * 0.5f;
    if (++a.i == a.buf.size())
        a.i = 0;
    return y;
}

void room(const std::vector<float> &in, std::vector<float> &out, int spread)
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

}  // namespace

Stereo render(const std::vector<Note> &notes, const MixOptions &opt)
{
    double end = opt.seconds;
    for (const Note &n : notes)
        end = std::max(end, n.start + n.length + MIX[n.voice].tail);
    const size_t total = (size_t)std::ceil(end * SR) + 1;
    Stereo dry{std::vector<float>(total, 0.f), std::vector<float>(total, 0.f)};
    std::vector<float> room_send(total, 0.f), echo_send(total, 0.f);

    std::vector<float> buf;
    uint32_t seed = opt.seed ? opt.seed : 1;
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
            dry.left[first + i] += (float)(s * pl);
            dry.right[first + i] += (float)(s * pr);
            room_send[first + i] += (float)(s * m.room);
            echo_send[first + i] += (float)(s * m.echo);
        }
    }

    // Echo a dotted eighth later, softer and darker each time, left then right.
    {
        const size_t d = (size_t)std::llround(0.375 * SR);
        std::vector<float> el(total, 0.f), er(total, 0.f);
        float lp_l = 0, lp_r = 0;
        for (size_t n = 0; n < total; n++) {
            float in_l = n >= d ? echo_send[n - d] + 0.4f * er[n - d] : 0.f;
            float in_r = n >= d ? 0.8f * el[n - d] : 0.f;
            lp_l += 0.45f * (in_l - lp_l);
            lp_r += 0.45f * (in_r - lp_r);
            el[n] = lp_l;
            er[n] = lp_r;
        }
        for (size_t n = 0; n < total; n++) {
            dry.left[n] += 0.35f * el[n];
            dry.right[n] += 0.35f * er[n];
            room_send[n] += 0.2f * (el[n] + er[n]);
        }
    }
    {
        std::vector<float> wl, wr;
        room(room_send, wl, 0);
        room(room_send, wr, 23);
        for (size_t n = 0; n < total; n++) {
            dry.left[n] += wl[n];
            dry.right[n] += wr[n];
        }
    }

    // No DC: a gentle high-pass well below the bass.
    for (std::vector<float> *ch : {&dry.left, &dry.right}) {
        double xp = 0, yp = 0;
        const double r = 1 - 2 * PI * 15 / SR;
        for (float &x : *ch) {
            double y = x - xp + r * yp;
            xp = x;
            yp = y;
            x = (float)y;
        }
    }
    if (opt.fade_to > opt.fade_from && opt.fade_from >= 0) {
        for (size_t n = 0; n < total; n++) {
            double t = n / SR;
            double g = 1 - rise(t - opt.fade_from, opt.fade_to - opt.fade_from);
            dry.left[n] *= (float)g;
            dry.right[n] *= (float)g;
        }
    }
    double peak = 0;
    for (size_t n = 0; n < total; n++)
        peak = std::max(peak, (double)std::max(std::fabs(dry.left[n]), std::fabs(dry.right[n])));
    if (peak > 0) {
        const float g = (float)(std::pow(10.0, opt.peak_dbfs / 20) / peak);
        for (size_t n = 0; n < total; n++) {
            dry.left[n] *= g;
            dry.right[n] *= g;
        }
    }
    return dry;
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

bool write_wav(const std::string &path, const std::vector<int16_t> &pcm, int channels)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    auto u32 = [&](uint32_t v) {
        unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16),
                              (unsigned char)(v >> 24)};
        std::fwrite(b, 1, 4, f);
    };
    auto u16 = [&](uint16_t v) {
        unsigned char b[2] = {(unsigned char)v, (unsigned char)(v >> 8)};
        std::fwrite(b, 1, 2, f);
    };
    const uint32_t bytes = (uint32_t)(pcm.size() * 2);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16((uint16_t)channels);
    u32(SAMPLE_RATE);
    u32(SAMPLE_RATE * 2 * channels);
    u16((uint16_t)(2 * channels));
    u16(16);
    std::fwrite("data", 1, 4, f);
    u32(bytes);
    for (int16_t v : pcm)
        u16((uint16_t)v);
    bool ok = std::ferror(f) == 0;
    return std::fclose(f) == 0 && ok;
}
