// present.cpp -- the graphics mode for today's screens and the one way a frame reaches them.
#include <allegro.h>

#include <cstdio>
#include <ctime>

#include "options.h"
#include "present.h"

#ifdef ALLEGRO_WITH_XWINDOWS
#include <xalleg.h>
#include <X11/xpm.h>
#include <allegro/platform/aintunix.h>  // XLOCK, the library's lock on its X connection

#include "island.xpm"  // the window's icon, drawn from the island's own art
#endif

int32_t present_scale = 1;
int32_t present_x;
int32_t present_y;

// As before any mode is set: memory screens in tests, a picture at the corner.
void reset_present()
{
  present_scale = 1;
  present_x = 0;
  present_y = 0;
}
// The 16-bit frame converted to the screen's depth, before it is enlarged: the
// conversion then runs over 320 x 240 pixels, not over every pixel of the screen.
static BITMAP *converted;

int32_t largest_scale(int32_t w, int32_t h)
{
  int32_t across = w / PICTURE_W;
  int32_t down = h / PICTURE_H;
  int32_t scale = across < down ? across : down;
  return scale < 1 ? 1 : scale;
}

static bool fits(int32_t scale, int32_t w, int32_t h)
{
  return PICTURE_W * scale <= w && PICTURE_H * scale <= h;
}

static VIDEO_MODE window_of(int32_t scale)
{
  return VIDEO_MODE{DRIVER_WINDOW, PICTURE_W * scale, PICTURE_H * scale, scale};
}

int choose_video_modes(int32_t desktop_w, int32_t desktop_h, const OPTIONS *opt,
                       VIDEO_MODE tries[VIDEO_TRIES_MAX])
{
  bool known = desktop_w > 0 && desktop_h > 0;
  int32_t window_scale = opt->scale != SCALE_LARGEST ? opt->scale
                         : known ? largest_scale(desktop_w - WINDOW_ROOM_W, desktop_h - WINDOW_ROOM_H)
                                 : 1;
  int n = 0;
  // The library's own 320 x 240 mode, as the show always asked for it.
  if (opt->video == VIDEO_AUTO && opt->scale == 1) {
    tries[n++] = VIDEO_MODE{DRIVER_AUTODETECT, PICTURE_W, PICTURE_H, 1};
    return n;
  }
  if (opt->video == VIDEO_WINDOW) {
    tries[n++] = window_of(window_scale);
    return n;
  }
  if (!known) {
    // No desktop size to fill: a full screen of the picture's own size.
    int32_t scale = opt->scale != SCALE_LARGEST ? opt->scale : 1;
    if (opt->video == VIDEO_FULLSCREEN)
      tries[n++] = VIDEO_MODE{DRIVER_FULLSCREEN, PICTURE_W * scale, PICTURE_H * scale, scale};
    else
      tries[n++] = window_of(scale);
  } else {
    int32_t scale = opt->scale != SCALE_LARGEST ? opt->scale : largest_scale(desktop_w, desktop_h);
    if (fits(scale, desktop_w, desktop_h))
      tries[n++] = VIDEO_MODE{DRIVER_FULLSCREEN, desktop_w, desktop_h, scale};
    if (opt->video == VIDEO_AUTO)
      tries[n++] = window_of(window_scale);
  }
  if (opt->video == VIDEO_AUTO && opt->scale == SCALE_LARGEST)
    tries[n++] = VIDEO_MODE{DRIVER_AUTODETECT, PICTURE_W, PICTURE_H, 1};
  return n;
}

static int driver_id(int32_t driver)
{
  switch (driver) {
  case DRIVER_FULLSCREEN:
    return GFX_AUTODETECT_FULLSCREEN;
  case DRIVER_WINDOW:
    return GFX_AUTODETECT_WINDOWED;
  default:
    return GFX_AUTODETECT;
  }
}

void name_window()
{
#ifdef ALLEGRO_WITH_XWINDOWS
  xwin_set_window_name("island", "island");
#endif
}

// The library has an icon hook of its own, but it makes the icon in the colormap of
// its window, which keeps six of the icon's colours: the icon is made here instead,
// in the screen's own colormap, and handed to the window manager.
static void set_window_icon()
{
#ifdef ALLEGRO_WITH_XWINDOWS
  if (system_driver == NULL || system_driver->id != SYSTEM_XWINDOWS || _xwin.wm_window == None)
    return;
  XLOCK();
  XpmAttributes attributes = {};
  attributes.valuemask = XpmColormap | XpmVisual | XpmDepth;
  attributes.colormap = DefaultColormap(_xwin.display, _xwin.screen);
  attributes.visual = DefaultVisual(_xwin.display, _xwin.screen);
  attributes.depth = DefaultDepth(_xwin.display, _xwin.screen);
  Pixmap icon = None, mask = None;
  if (XpmCreatePixmapFromData(_xwin.display, _xwin.wm_window, (char **)island_xpm, &icon, &mask,
                              &attributes) == XpmSuccess) {
    XWMHints *hints = XGetWMHints(_xwin.display, _xwin.wm_window);
    if (hints == NULL)
      hints = XAllocWMHints();
    if (hints != NULL) {
      hints->flags |= IconPixmapHint;
      hints->icon_pixmap = icon;
      if (mask != None) {
        hints->flags |= IconMaskHint;
        hints->icon_mask = mask;
      }
      XSetWMHints(_xwin.display, _xwin.wm_window, hints);
      XFree(hints);
    }
  }
  XUNLOCK();
#endif
}

int set_video_mode(const OPTIONS *opt)
{
  int desktop_w = 0, desktop_h = 0;
  if (get_desktop_resolution(&desktop_w, &desktop_h) != 0)
    desktop_w = desktop_h = 0;
  VIDEO_MODE tries[VIDEO_TRIES_MAX];
  int count = choose_video_modes(desktop_w, desktop_h, opt, tries);
  if (count == 0) {
    snprintf(allegro_error, ALLEGRO_ERROR_SIZE, "a picture %d times 320 x 240 does not fit the %d x %d screen",
             (int)opt->scale, desktop_w, desktop_h);
    return -1;
  }
  for (int i = 0; i < count; i++) {
    const VIDEO_MODE *mode = &tries[i];
    // The library's own mode is 16 bits as ever; an enlarged one takes the desktop's
    // own depth if it can, so that the library has nothing left to convert on the way
    // out, and 16 bits otherwise.
    int depth = mode->driver == DRIVER_AUTODETECT ? 16 : desktop_color_depth();
    set_color_depth(depth > 0 ? depth : 16);
    int set = set_gfx_mode(driver_id(mode->driver), mode->width, mode->height, 0, 0);
    if (set != 0 && depth > 0 && depth != 16) {
      set_color_depth(16);
      set = set_gfx_mode(driver_id(mode->driver), mode->width, mode->height, 0, 0);
    }
    set_color_depth(16);  // the buffer and every picture stay 16-bit, whatever the screen
    if (set != 0)
      continue;
    set_window_title("island");
    set_window_icon();
    present_scale = mode->scale;
    present_x = (SCREEN_W - PICTURE_W * mode->scale) / 2;
    present_y = (SCREEN_H - PICTURE_H * mode->scale) / 2;
    // The borders stay black; frames only ever cover the picture's own place.
    clear_to_color(screen, makecol_depth(bitmap_color_depth(screen), 0, 0, 0));
    if (bitmap_color_depth(screen) != 16)
      converted = create_bitmap_ex(bitmap_color_depth(screen), PICTURE_W, PICTURE_H);
    return 0;
  }
  return -1;
}

void present(BITMAP *frame)
{
  if (converted != NULL) {
    blit(frame, converted, 0, 0, 0, 0, frame->w, frame->h);
    frame = converted;
  }
  if (present_scale == 1)
    blit(frame, screen, 0, 0, present_x, present_y, frame->w, frame->h);
  else
    stretch_blit(frame, screen, 0, 0, frame->w, frame->h, present_x, present_y,
                 frame->w * present_scale, frame->h * present_scale);
}

int64_t frame_wait_ns(int64_t now, int64_t period, int64_t *due)
{
  if (*due == 0 || now - *due > period)
    *due = now;
  *due += period;
  return *due > now ? *due - now : 0;
}

static int64_t monotonic_ns()
{
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

void wait_for_frame(int32_t fps)
{
  static int64_t due;
  int64_t wait = frame_wait_ns(monotonic_ns(), 1000000000 / fps, &due);
  if (wait == 0)
    return;
  struct timespec until = {(time_t)(due / 1000000000), (long)(due % 1000000000)};
  // Not resumed after a signal: the pass that follows sees it at once.
  clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, NULL);
}
