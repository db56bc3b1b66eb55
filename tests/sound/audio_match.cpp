// audio_match.cpp -- WAV and raw readers and the start-of-music comparison the sound tests share.
#include "audio_match.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

std::vector<unsigned char> slurp(const std::string &path, bool &ok)
{
    std::vector<unsigned char> b;
    FILE *f = std::fopen(path.c_str(), "rb");
    ok = f != nullptr;
    if (!f)
        return b;
    unsigned char tmp[65536];
    size_t n;
    while ((n = std::fread(tmp, 1, sizeof tmp, f)) > 0)
        b.insert(b.end(), tmp, tmp + n);
    std::fclose(f);
    return b;
}

uint32_t le32(const unsigned char *p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t le16(const unsigned char *p) { return (uint16_t)(p[0] | p[1] << 8); }

std::vector<double> mono(const Pcm &p)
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

long first_sound(const std::vector<double> &m)
{
    for (size_t i = 0; i < m.size(); i++)
        if (std::fabs(m[i]) > 0.003)
            return (long)i;
    return -1;
}

}  // namespace

bool read_wav(const std::string &path, Pcm &out)
{
    bool ok;
    std::vector<unsigned char> b = slurp(path, ok);
    if (!ok || b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(&b[8], "WAVE", 4))
        return false;
    size_t pos = 12;
    bool fmt = false;
    while (pos + 8 <= b.size()) {
        uint32_t len = le32(&b[pos + 4]);
        size_t have = std::min<size_t>(len ? len : b.size(), b.size() - pos - 8);
        const unsigned char *body = &b[pos + 8];
        if (!std::memcmp(&b[pos], "fmt ", 4) && have >= 16) {
            if (le16(body) != 1 || le16(body + 14) != 16)
                return false;
            out.channels = le16(body + 2);
            out.rate = (int)le32(body + 4);
            fmt = true;
        } else if (!std::memcmp(&b[pos], "data", 4) && fmt && out.channels > 0) {
            out.samples.resize(have / 2);
            for (size_t i = 0; i < out.samples.size(); i++)
                out.samples[i] = (int16_t)le16(body + 2 * i);
            return true;
        }
        pos += 8 + have + (have & 1);
    }
    return false;
}

bool read_raw(const std::string &path, int rate, int channels, Pcm &out)
{
    bool ok;
    std::vector<unsigned char> b = slurp(path, ok);
    if (!ok)
        return false;
    out.rate = rate;
    out.channels = channels;
    out.samples.resize(b.size() / 2);
    std::memcpy(out.samples.data(), b.data(), out.samples.size() * 2);
    return true;
}

double rms_dbfs(const Pcm &p, double from_s, double to_s)
{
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
    const long from = rr, n = std::min<long>((long)(seconds * reference.rate), (long)r.size() - rr);
    double rr_energy = 0;
    for (long i = 0; i < n; i++)
        rr_energy += r[from + i] * r[from + i];
    best.correlation = -2;
    for (long lag = guess - span; lag <= guess + span; lag++) {
        if (from + lag < 0 || from + lag + n > (long)c.size())
            continue;
        double xy = 0, cc = 0;
        for (long i = 0; i < n; i++) {
            double x = c[from + lag + i];
            xy += x * r[from + i];
            cc += x * x;
        }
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
