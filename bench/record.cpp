// record.cpp -- records a frame's Allegro calls where the program makes them and replays them.
//
// blit and the two text calls are real functions of the library: the benchmark is
// linked with --wrap for them, so every call in the program and in the replay goes
// through the same thin wrapper below. rect, vline, draw_sprite and clear_to_color
// are inline forwarders to the bitmap's vtable, with their arguments unchanged:
// while recording, buffer and screen get a copy of their vtable whose entries note
// the call and then run the library's own. Calls the library makes from inside one
// of these (rect draws its sides with vline) are not the program's and are skipped.
#include "record.h"

#include <allegro.h>

#include <cstdlib>

#include "terrain.h"

extern "C" {
void __real_blit(BITMAP *src, BITMAP *dst, int sx, int sy, int dx, int dy, int w, int h);
void __real_textout_ex(BITMAP *bmp, const FONT *f, const char *s, int x, int y, int color, int bg);
void __real_textout_right_ex(BITMAP *bmp, const FONT *f, const char *s, int x, int y, int color,
                             int bg);
}

static FRAME_CALLS *recording;  // null when not recording
static int depth;               // nesting of recorded calls: only the outermost is the program's
static GFX_VTABLE *original;
static GFX_VTABLE hooked;

static void note(int op, BITMAP *dst, void *src, const char *text, int a0, int a1, int a2 = 0,
                 int a3 = 0, int a4 = 0, int a5 = 0)
{
  if (recording == NULL || depth != 0)
    return;
  recording->push_back(CALL{op, dst, src, text, {a0, a1, a2, a3, a4, a5}});
}

extern "C" void __wrap_blit(BITMAP *src, BITMAP *dst, int sx, int sy, int dx, int dy, int w, int h)
{
  if (recording != NULL)
    note(OP_BLIT, dst, src, NULL, sx, sy, dx, dy, w, h);
  __real_blit(src, dst, sx, sy, dx, dy, w, h);
}

extern "C" void __wrap_textout_ex(BITMAP *bmp, const FONT *f, const char *s, int x, int y,
                                  int color, int bg)
{
  if (recording != NULL)
    note(OP_TEXT, bmp, (void *)f, s, x, y, color, bg);
  depth++;
  __real_textout_ex(bmp, f, s, x, y, color, bg);
  depth--;
}

extern "C" void __wrap_textout_right_ex(BITMAP *bmp, const FONT *f, const char *s, int x, int y,
                                        int color, int bg)
{
  if (recording != NULL)
    note(OP_TEXT_RIGHT, bmp, (void *)f, s, x, y, color, bg);
  depth++;
  __real_textout_right_ex(bmp, f, s, x, y, color, bg);
  depth--;
}

static void hooked_rect(BITMAP *bmp, int x1, int y1, int x2, int y2, int color)
{
  note(OP_RECT, bmp, NULL, NULL, x1, y1, x2, y2, color);
  depth++;
  original->rect(bmp, x1, y1, x2, y2, color);
  depth--;
}

static void hooked_vline(BITMAP *bmp, int x, int y1, int y2, int color)
{
  note(OP_VLINE, bmp, NULL, NULL, x, y1, y2, color);
  depth++;
  original->vline(bmp, x, y1, y2, color);
  depth--;
}

static void hooked_sprite(BITMAP *bmp, BITMAP *sprite, int x, int y)
{
  note(OP_SPRITE, bmp, sprite, NULL, x, y);
  depth++;
  original->draw_sprite(bmp, sprite, x, y);
  depth--;
}

static void hooked_clear(BITMAP *bmp, int color)
{
  note(OP_CLEAR, bmp, NULL, NULL, color, 0);
  depth++;
  original->clear_to_color(bmp, color);
  depth--;
}

void begin_recording(FRAME_CALLS *into)
{
  // Both are memory bitmaps of one depth here, so they share one vtable.
  if (buffer->vtable != screen->vtable)
    abort();
  original = buffer->vtable;
  hooked = *original;
  hooked.rect = hooked_rect;
  hooked.vline = hooked_vline;
  hooked.draw_sprite = hooked_sprite;
  hooked.clear_to_color = hooked_clear;
  buffer->vtable = &hooked;
  screen->vtable = &hooked;
  depth = 0;
  recording = into;
}

void end_recording()
{
  recording = NULL;
  buffer->vtable = original;
  screen->vtable = original;
}

void replay(const FRAME_CALLS &calls)
{
  for (const CALL &c : calls) {
    const int *a = c.arg;
    switch (c.op) {
    case OP_BLIT: blit((BITMAP *)c.src, c.dst, a[0], a[1], a[2], a[3], a[4], a[5]); break;
    case OP_RECT: rect(c.dst, a[0], a[1], a[2], a[3], a[4]); break;
    case OP_VLINE: vline(c.dst, a[0], a[1], a[2], a[3]); break;
    case OP_SPRITE: draw_sprite(c.dst, (BITMAP *)c.src, a[0], a[1]); break;
    case OP_CLEAR: clear_to_color(c.dst, a[0]); break;
    case OP_TEXT: textout_ex(c.dst, (const FONT *)c.src, c.text, a[0], a[1], a[2], a[3]); break;
    case OP_TEXT_RIGHT:
      textout_right_ex(c.dst, (const FONT *)c.src, c.text, a[0], a[1], a[2], a[3]);
      break;
    }
  }
}

int count_calls(const FRAME_CALLS &calls, int op)
{
  int n = 0;
  for (const CALL &c : calls)
    n += c.op == op;
  return n;
}
