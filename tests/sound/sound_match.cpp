// sound_match.cpp -- tells whether a disk-driver capture starts like a decoded MP3; for the script tests.
//
// usage: sound_match CAPTURE.raw REFERENCE.wav [SECONDS]
// Prints "correlation C lag L capture_dbfs D" and exits 0 when the capture is
// audible and matches the first SECONDS (default 1) of the reference.
#include "audio_match.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
  if (argc < 3)
    return 2;
  Pcm ref, cap;
  if (!read_wav(argv[2], ref)) {
    std::fprintf(stderr, "sound_match: cannot read %s\n", argv[2]);
    return 2;
  }
  if (!read_raw(argv[1], ref.rate, ref.channels, cap)) {
    std::fprintf(stderr, "sound_match: cannot read %s\n", argv[1]);
    return 2;
  }
  const double seconds = argc > 3 ? std::atof(argv[3]) : 1.0;
  StartMatch m = match_start(cap, ref, seconds);
  std::printf("correlation %.4f lag %ld capture_dbfs %.1f captured_s %.2f\n", m.correlation, m.lag,
              m.capture_dbfs, double(cap.samples.size()) / cap.channels / cap.rate);
  return m.correlation > 0.95 && m.capture_dbfs > -45 ? 0 : 1;
}
