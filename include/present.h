// present.h -- how the 320 x 240 buffer reaches the screen: the graphics mode
// chosen from the desktop and the options, one present per frame, a frame cap.
#pragma once
#include <cstdint>

struct BITMAP;
struct OPTIONS;

enum { PICTURE_W = 320, PICTURE_H = 240 };
// A window leaves the desktop this much room for a panel and a title bar.
enum { WINDOW_ROOM_W = 64, WINDOW_ROOM_H = 128 };
enum { DRIVER_FULLSCREEN = 0, DRIVER_WINDOW = 1, DRIVER_AUTODETECT = 2 };
enum { VIDEO_TRIES_MAX = 3 };

typedef struct VIDEO_MODE {
  int32_t driver;  // DRIVER_FULLSCREEN, DRIVER_WINDOW or DRIVER_AUTODETECT (the library's choice)
  int32_t width;   // the mode asked of the library, pixels
  int32_t height;
  int32_t scale;   // each picture pixel becomes a scale x scale block, centred in the mode
} VIDEO_MODE;

extern int32_t present_scale;  // 1.. ; 1 until a scaled mode is set (memory screens in tests)
extern int32_t present_x;      // top-left corner of the picture on screen, pixels
extern int32_t present_y;
void reset_present();

// The largest whole scale at which the picture fits w x h; at least 1.
int32_t largest_scale(int32_t w, int32_t h);
// The modes to try, best first, for a desktop of desktop_w x desktop_h (0 x 0
// when unknown); returns how many (0: the asked scale cannot fit full screen).
int choose_video_modes(int32_t desktop_w, int32_t desktop_h, const OPTIONS *opt,
                       VIDEO_MODE tries[VIDEO_TRIES_MAX]);

// The window's name, its class for the window manager ("island", not the
// library's own) and its icon; before the library starts, which makes its window at once.
void name_window();
// Sets the first of the chosen modes that the library grants, names the
// window, and clears the screen to black once; returns 0, or -1 with the
// reason in allegro_error.

int set_video_mode(const OPTIONS *opt);
// Puts a 320 x 240 frame on screen at the chosen scale and place.
void present(BITMAP *frame);

// The frame cap: called after each frame with the time now and the period,
// both in nanoseconds; advances *due (0 before the first frame) and returns
// how long to wait. A frame later than a whole period resets the pace rather
// than rushing to catch up.
int64_t frame_wait_ns(int64_t now, int64_t period, int64_t *due);
// Sleeps until the next frame of `fps` a second is due; a signal cuts it short.
void wait_for_frame(int32_t fps);
