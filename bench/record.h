// record.h -- the Allegro drawing calls of a frame, recorded as the program issues them and
// replayed without the program: the floor a frame cannot get below.
#pragma once
#include <vector>

struct BITMAP;

enum CALL_OP { OP_BLIT, OP_RECT, OP_VLINE, OP_SPRITE, OP_CLEAR, OP_TEXT, OP_TEXT_RIGHT };

// One call with its arguments exactly as the program passed them.
struct CALL {
  int op;
  BITMAP *dst;
  void *src;         // the source bitmap, the sprite or the font
  const char *text;  // text calls only
  int arg[6];
};

typedef std::vector<CALL> FRAME_CALLS;

// Records the drawing calls that body makes into buffer and screen.
template <typename F> FRAME_CALLS record_calls(F &&body);

// Issues the recorded calls again, in order, with the same arguments.
void replay(const FRAME_CALLS &calls);

// How many recorded calls of one kind.
int count_calls(const FRAME_CALLS &calls, int op);

// The recording switch behind record_calls.
void begin_recording(FRAME_CALLS *into);
void end_recording();

template <typename F> FRAME_CALLS record_calls(F &&body)
{
  FRAME_CALLS calls;
  begin_recording(&calls);
  body();
  end_recording();
  return calls;
}
