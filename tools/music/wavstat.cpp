// wavstat.cpp -- measures a 16-bit WAV: length, peak, DC, loudness over time, silent gaps.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Wav {
    int rate = 0, channels = 0;
    std::vector<int16_t> pcm;  // interleaved
};

uint32_t le32(const unsigned char *p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
uint16_t le16(const unsigned char *p) { return (uint16_t)(p[0] | p[1] << 8); }

bool read_wav(const char *path, Wav &w)
{
    FILE *f = std::fopen(path, "rb");
    if (!f)
        return false;
    std::vector<unsigned char> b;
    unsigned char tmp[65536];
    size_t n;
    while ((n = std::fread(tmp, 1, sizeof tmp, f)) > 0)
        b.insert(b.end(), tmp, tmp + n);
    std::fclose(f);
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4))
        return false;
    size_t pos = 12;
    bool fmt = false;
    while (pos + 8 <= b.size()) {
        uint32_t len = le32(&b[pos + 4]);
        const unsigned char *body = &b[pos + 8];
        // lame writes 0 or too large a size when it cannot seek back; take what is there
        size_t have = std::min<size_t>(len ? len : b.size(), b.size() - pos - 8);
        if (!std::memcmp(&b[pos], "fmt ", 4) && have >= 16) {
            if (le16(body) != 1 || le16(body + 14) != 16)
                return false;
            w.channels = le16(body + 2);
            w.rate = (int)le32(body + 4);
            fmt = true;
        } else if (!std::memcmp(&b[pos], "data", 4) && fmt) {
            w.pcm.resize(have / 2);
            for (size_t i = 0; i < w.pcm.size(); i++)
                w.pcm[i] = (int16_t)le16(body + 2 * i);
            return w.channels > 0;
        }
        pos += 8 + have + (have & 1);
    }
    return false;
}

double db(double x) { return x > 0 ? 20 * std::log10(x) : -999; }

}  // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: wavstat FILE.wav [WINDOW_SECONDS]\n"
                             "prints seconds, peak_dbfs, dc, rms_dbfs, longest_quiet_s (before the last\n"
                             "second of sound), last_sound_s; then RMS per window if one is asked\n");
        return 2;
    }
    Wav w;
    if (!read_wav(argv[1], w)) {
        std::fprintf(stderr, "wavstat: %s is not a 16-bit PCM WAV\n", argv[1]);
        return 1;
    }
    const size_t frames = w.pcm.size() / w.channels;
    double peak = 0, sum = 0, sq = 0;
    for (int16_t v : w.pcm) {
        peak = std::max(peak, std::fabs(v / 32768.0));
        sum += v;
        sq += double(v) * v;
    }
    // quiet: every channel below -60 dBFS for 50 ms blocks
    const size_t block = std::max(1, w.rate / 20);
    double longest = 0, run = 0, last_sound = 0;
    for (size_t start = 0; start < frames; start += block) {
        size_t end = std::min(frames, start + block);
        int16_t m = 0;
        for (size_t i = start * w.channels; i < end * w.channels; i++)
            m = std::max<int16_t>(m, (int16_t)std::min(32767, std::abs((int)w.pcm[i])));
        if (m > 33) {  // -60 dBFS
            longest = std::max(longest, run);
            run = 0;
            last_sound = double(end) / w.rate;
        } else {
            run += double(end - start) / w.rate;
        }
    }
    const double n = double(w.pcm.size());
    std::printf("seconds %.3f\npeak_dbfs %.2f\ndc %.6f\nrms_dbfs %.2f\nlongest_quiet_s %.2f\nlast_sound_s %.2f\n",
                double(frames) / w.rate, db(peak), n ? sum / n / 32768 : 0,
                db(n ? std::sqrt(sq / n) / 32768 : 0), longest, last_sound);
    if (argc > 2) {
        const double win = std::atof(argv[2]);
        const size_t wf = std::max<size_t>(1, (size_t)(win * w.rate));
        for (size_t s = 0; s < frames; s += wf) {
            size_t e = std::min(frames, s + wf);
            double q = 0, p = 0;
            for (size_t i = s * w.channels; i < e * w.channels; i++) {
                q += double(w.pcm[i]) * w.pcm[i];
                p = std::max(p, std::fabs(w.pcm[i] / 32768.0));
            }
            std::printf("window %8.2f rms_dbfs %7.2f peak_dbfs %7.2f\n", double(s) / w.rate,
                        db(std::sqrt(q / ((e - s) * w.channels)) / 32768), db(p));
        }
    }
    return 0;
}
