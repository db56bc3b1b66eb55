// audio_match.h -- reads captured and decoded sound and tells whether one starts like the other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
};

// A 16-bit PCM WAV (as lame --decode writes); false if it is not one.
bool read_wav(const std::string &path, Pcm &out);
// Raw signed 16-bit native-endian interleaved samples (SDL's disk driver).
bool read_raw(const std::string &path, int rate, int channels, Pcm &out);

struct StartMatch {
    double correlation = 0;  // normalised, -1..1, at the best lag
    long lag = 0;            // frames the capture is late by
    double capture_dbfs = -999;  // loudness of the compared stretch of the capture
};

// Compares the first `seconds` of the reference with the capture, allowing the
// capture to start up to a second late (or a little early) and to differ in
// decoder detail: both are mixed to mono and matched by cross-correlation.
StartMatch match_start(const Pcm &capture, const Pcm &reference, double seconds);

// Loudness of a stretch of frames in dBFS (RMS over all channels).
double rms_dbfs(const Pcm &p, double from_s, double to_s);
