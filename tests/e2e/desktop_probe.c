/* desktop_probe.c -- what a desktop user would notice: whether the pointer is
 * visible where it is, and whether another program holds the keyboard or the
 * pointer grabbed.
 * Usage: desktop_probe cursor   prints "cursor N": the visible pixels of the pointer now
 *        desktop_probe grabs    prints "keyboard free|grabbed pointer free|grabbed" */
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <stdio.h>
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

int main(int argc, char **argv)
{
  Display *display = XOpenDisplay(NULL);
  if (display == NULL || argc != 2)
    return 2;
  if (strcmp(argv[1], "cursor") == 0)
    printf("cursor %d\n", visible_cursor_pixels(display));
  else if (strcmp(argv[1], "grabs") == 0)
    report_grabs(display);
  else
    return 2;
  XCloseDisplay(display);
  return 0;
}
