// render_view.cpp -- draws one view of the island in the working directory into a BMP file,
// headless, with the program's own loaders and renderer: the reference the screenshots are matched to.
// Usage: render_view OUT.bmp COLUMN ROW [cast|scenery]
// "cast" draws the initial cast, "scenery" only its actors that never move.
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "actors.h"
#include "show.h"
#include "terrain.h"

int main(int argc, char **argv)
{
  if (argc < 4) {
    fprintf(stderr, "usage: render_view OUT.bmp COLUMN ROW [cast|scenery]\n");
    return 2;
  }
  install_allegro(SYSTEM_NONE, &errno, atexit);
  set_color_depth(16);
  screen = create_bitmap(320, 240);
  buffer = create_bitmap(320, 240);
  if (freopen("/dev/null", "w", stdout) == NULL)
    return 2;
  load_sprites();
  load_tileset();
  alloc_map();
  load_map();
  if (argc > 4)
    populate();
  if (argc > 4 && strcmp(argv[4], "scenery") == 0)
    for (ACTOR *p = actor_head->next, *next; p->next != NULL; p = next) {
      next = p->next;
      if (p->kind == KIND_ISLANDER || p->kind == KIND_SURFIE || p->kind == KIND_SUIT) {
        p->prev->next = p->next;
        p->next->prev = p->prev;
        free(p);
      }
    }
  scroll_x = atoi(argv[2]);
  scroll_y = atoi(argv[3]);
  draw_terrain();
  return save_bitmap(argv[1], buffer, NULL) == 0 ? 0 : 1;
}
