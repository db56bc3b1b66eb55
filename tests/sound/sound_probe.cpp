// sound_probe.cpp -- makes the show's three sound calls, waits, and leaves as the show does.
//
// usage: sound_probe FILE SECONDS exit|return
// Prints nothing itself. Exits 0, or 10 if Play did not answer as the layer
// promises (-1 for a null stream, a channel otherwise).
#include "sound.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

int main(int argc, char **argv)
{
  if (argc != 4)
    return 2;
  FSOUND_Init(44100, 512, 0);
  FSOUND_STREAM *stream = FSOUND_Stream_Open(argv[1], FSOUND_2D, 0, 0);
  int channel = FSOUND_Stream_Play(0, stream);
  if ((stream == nullptr) != (channel < 0))
    return 10;
  // Nothing more from the layer: the music must carry on by itself.
  std::this_thread::sleep_for(std::chrono::milliseconds((long)(std::atof(argv[2]) * 1000)));
  if (std::strcmp(argv[3], "exit") == 0)
    std::exit(0);
  return 0;
}
