// draw.cpp -- the actor layer of every frame and the actors' frame animation.
#include <allegro.h>

#include "actors.h"
#include "terrain.h"

enum {
  FRAME_DRAWS = 100,  // a frame changes on the draw after this many
  SPRITE_LIFT = 4     // pixels an image stands above its cell's face
};

// Paced by drawing, not by the clock, and run for actors out of view too.
static void animate(ACTOR *actor)
{
  actor->frame_timer++;
  if (actor->frame_timer > FRAME_DRAWS) {
    actor->frame_timer = 0;
    actor->frame++;
    // Equality suffices: frame grows by one and set_state resets it.
    if (actor->frame == anims[actor->kind][actor->state].frame_count)
      actor->frame = 0;
  }
}

static int in_view(const ACTOR *actor)
{
  // One column and one row more than the view, so actors below the last row peek in.
  return actor->x >= scroll_x && actor->x <= scroll_x + VIEW_COLS && actor->y >= scroll_y &&
         actor->y <= scroll_y + VIEW_ROWS;
}

void draw_actor(ACTOR *actor)
{
  animate(actor);
  if (!in_view(actor))
    return;
  int screen_x = CELL_SIZE * (actor->x - scroll_x);
  int screen_y = CELL_SIZE * (actor->y - scroll_y) - terrain[actor->x][actor->y].height - SPRITE_LIFT;
  draw_sprite(buffer, anims[actor->kind][actor->state].frames[actor->frame], screen_x, screen_y);
}

void draw_actors()
{
  for (ACTOR *p = actor_head->next; p->next != NULL; p = p->next)
    draw_actor(p);
}
