/* desktop_probe.c -- what a desktop user would notice: whether the pointer is
 * visible where it is, whether another program holds the keyboard or the pointer
 * grabbed, and the icon a window shows.
 * Usage: desktop_probe cursor      prints "cursor N": the visible pixels of the pointer now
 *        desktop_probe grabs       prints "keyboard free|grabbed pointer free|grabbed"
 *        desktop_probe icon WINDOW [OUT.ppm]
 *                                  prints "icon WxH colours N", or "icon none", and
 *                                  writes the icon's pixels as a binary PPM */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int visible_cursor_pixels(Display *display)
{
  XFixesCursorImage *image = XFixesGetCursorImage(display);
  if (image == NULL)
    return -1;
  int seen = 0;
  for (int i = 0; i < image->width * image->height; i++)
    seen += (image->pixels[i] >> 24 & 0xff) != 0;
  XFree(image);
  return seen;
}

/* A grab of our own succeeds only while no other client holds one. */
static void report_grabs(Display *display)
{
  Window root = DefaultRootWindow(display);
  int keyboard = XGrabKeyboard(display, root, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  if (keyboard == GrabSuccess)
    XUngrabKeyboard(display, CurrentTime);
  int pointer = XGrabPointer(display, root, False, 0, GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  if (pointer == GrabSuccess)
    XUngrabPointer(display, CurrentTime);
  XSync(display, False);
  printf("keyboard %s pointer %s\n", keyboard == GrabSuccess ? "free" : "grabbed",
         pointer == GrabSuccess ? "free" : "grabbed");
}

static int compare_pixels(const void *a, const void *b)
{
  unsigned long x = *(const unsigned long *)a, y = *(const unsigned long *)b;
  return x < y ? -1 : x > y;
}

/* The icon pixmap of a window's hints: its size and how many colours it holds. */
static void report_icon(Display *display, Window window, const char *out)
{
  XWMHints *hints = XGetWMHints(display, window);
  if (hints == NULL || !(hints->flags & IconPixmapHint)) {
    printf("icon none\n");
    return;
  }
  Window root;
  int x, y;
  unsigned int w, h, border, depth;
  XGetGeometry(display, hints->icon_pixmap, &root, &x, &y, &w, &h, &border, &depth);
  XImage *image = XGetImage(display, hints->icon_pixmap, 0, 0, w, h, AllPlanes, ZPixmap);
  unsigned long *pixels = malloc(sizeof *pixels * w * h);
  for (unsigned int i = 0; i < w * h; i++)
    pixels[i] = XGetPixel(image, (int)(i % w), (int)(i / w));
  if (out != NULL) {
    FILE *file = fopen(out, "wb");
    /* A pixmap has no visual of its own: the screen's TrueColor masks say what its pixels are. */
    Visual *visual = DefaultVisual(display, DefaultScreen(display));
    if (file != NULL) {
      fprintf(file, "P6\n%u %u\n255\n", w, h);
      for (unsigned int i = 0; i < w * h; i++) {
        unsigned char rgb[3] = {(unsigned char)((pixels[i] & visual->red_mask) >> 16),
                                (unsigned char)((pixels[i] & visual->green_mask) >> 8),
                                (unsigned char)(pixels[i] & visual->blue_mask)};
        fwrite(rgb, 1, 3, file);
      }
      fclose(file);
    }
  }
  qsort(pixels, w * h, sizeof *pixels, compare_pixels);
  int colours = w * h > 0;
  for (unsigned int i = 1; i < w * h; i++)
    colours += pixels[i] != pixels[i - 1];
  printf("icon %ux%u colours %d\n", w, h, colours);
  free(pixels);
  XDestroyImage(image);
  XFree(hints);
}

int main(int argc, char **argv)
{
  Display *display = XOpenDisplay(NULL);
  if (display == NULL || argc < 2)
    return 2;
  if (strcmp(argv[1], "icon") == 0 && argc >= 3)
    report_icon(display, (Window)strtoul(argv[2], NULL, 0), argc > 3 ? argv[3] : NULL);
  else if (strcmp(argv[1], "cursor") == 0)
    printf("cursor %d\n", visible_cursor_pixels(display));
  else if (strcmp(argv[1], "grabs") == 0)
    report_grabs(display);
  else
    return 2;
  XCloseDisplay(display);
  return 0;
}
