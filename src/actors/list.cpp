// list.cpp -- the actor list, the sprite sets and the initial cast.
#include <allegro.h>

#include <cstdlib>
#include <cstring>

#include "actors.h"
#include "data.h"

ACTOR *actor_head;
ACTOR *actor_tail;
ANIM anims[KIND_COUNT][STATE_COUNT];

// Every (kind, state) an actor can reach has a set here; "surfie.bmp" is loaded
// twice on purpose, so the surfie's idle and walk images are separate bitmaps.
const SPRITE_SET sprite_sets[] = {
  {KIND_ISLANDER, STATE_IDLE, 1, {"islander.bmp"}},                                           // islander idle
  {KIND_TREE, STATE_IDLE, 1, {"tree.bmp"}},                                                   // tree
  {KIND_UMBRELLA, STATE_IDLE, 1, {"umbrella.bmp"}},                                           // umbrella
  {KIND_CAMPFIRE, STATE_IDLE, 4, {"cfire01.bmp", "cfire02.bmp", "cfire03.bmp", "cfire04.bmp"}},  // campfire
  {KIND_HUT, STATE_IDLE, 1, {"hut.bmp"}},                                                     // hut
  {KIND_ISLANDER, STATE_WALK, 4, {"islwalk1.bmp", "islwalk2.bmp", "islwalk3.bmp", "islwalk4.bmp"}},  // islander walk
  {KIND_ISLANDER, STATE_DANCE, 4, {"isldnce1.bmp", "isldnce2.bmp", "isldnce3.bmp", "isldnce4.bmp"}},  // islander dance
  {KIND_SURFIE, STATE_IDLE, 1, {"surfie.bmp"}},                                               // surfie idle
  {KIND_SURFIE, STATE_WALK, 1, {"surfie.bmp"}},                                               // surfie walk
  {KIND_SURFIE, STATE_DANCE, 4, {"srfdnce1.bmp", "srfdnce2.bmp", "srfdnce3.bmp", "srfdnce4.bmp"}},  // surfie dance
  {KIND_SURFIE, STATE_SLEEP, 1, {"srfsleep.bmp"}},                                            // surfie sleep
  {KIND_SUIT, STATE_IDLE, 1, {"suit.bmp"}},                                                   // suit idle
  {KIND_SUIT, STATE_WALK, 1, {"suitm1.bmp"}},                                                 // suit walk
  {KIND_SUIT, STATE_DANCE, 4, {"suitd1.bmp", "suitd2.bmp", "suitd3.bmp", "suitd4.bmp"}},      // suit dance
  {KIND_OFFICE, STATE_IDLE, 1, {"office.bmp"}},                                               // office
};
const int sprite_set_count = sizeof sprite_sets / sizeof sprite_sets[0];

// The cast on the island when the show starts, in spawn order.
static const struct {
  int32_t x, y;
  int16_t kind;
} initial_cast[] = {
  {10, 10, KIND_TREE},     {10, 12, KIND_ISLANDER}, {19, 14, KIND_ISLANDER}, {19, 14, KIND_ISLANDER},
  {19, 14, KIND_ISLANDER}, {19, 14, KIND_ISLANDER}, {8, 7, KIND_SURFIE},     {54, 10, KIND_UMBRELLA},
  {29, 29, KIND_UMBRELLA}, {12, 56, KIND_UMBRELLA}, {33, 59, KIND_UMBRELLA}, {16, 36, KIND_CAMPFIRE},
  {61, 38, KIND_CAMPFIRE}, {44, 23, KIND_CAMPFIRE}, {76, 32, KIND_CAMPFIRE}, {61, 38, KIND_CAMPFIRE},
  {14, 36, KIND_SURFIE},   {18, 36, KIND_SURFIE},   {44, 41, KIND_HUT},      {72, 33, KIND_HUT},
  {65, 56, KIND_HUT},      {12, 46, KIND_HUT},
};

// Forgets the list and the images without freeing them, as reset_terrain does.
void reset_actors()
{
  actor_head = NULL;
  actor_tail = NULL;
  memset(anims, 0, sizeof anims);
}

static ACTOR *new_actor()
{
  ACTOR *actor = (ACTOR *)calloc(1, sizeof(ACTOR));
  return actor;
}

// The empty list: two end markers that every pass walks between.
void start_actor_list()
{
  actor_head = new_actor();
  actor_tail = new_actor();
  actor_head->prev = NULL;
  actor_head->next = actor_tail;
  actor_tail->prev = actor_head;
  actor_tail->next = NULL;
}

// The actors' one step of start-up: the empty list first, ready for the cast,
// then every sprite image (the graphics mode must be set by now).
void load_sprites()
{
  start_actor_list();
  for (int s = 0; s < sprite_set_count; s++) {
    const SPRITE_SET *set = &sprite_sets[s];
    ANIM *anim = &anims[set->kind][set->state];
    for (int frame = 0; frame < set->frame_count; frame++) {
      // A null image would be drawn without a test later, so none may get in.
      const char *fault = bmp_fault(set->files[frame], SPRITE_MAX_SIDE, SPRITE_MAX_SIDE);
      if (fault != NULL)
        bad_input(set->files[frame], "%s", fault);
      BITMAP *image = load_bitmap(set->files[frame], NULL);
      if (image == NULL)
        bad_input(set->files[frame], "not a loadable BMP image");
      anim->frames[frame] = image;
    }
    anim->frame_count = set->frame_count;
  }
}

void spawn_actor(int32_t x, int32_t y, int16_t kind, int16_t state)
{
  ACTOR *actor = new_actor();
  actor->x = x;
  actor->y = y;
  actor->kind = kind;
  actor->state = state;
  actor->next = actor_tail;
  actor_tail->prev->next = actor;
  actor->prev = actor_tail->prev;
  actor_tail->prev = actor;
}

void set_state(ACTOR *actor, int32_t state)
{
  actor->state = state;
  actor->frame = 0;
  actor->frame_timer = 0;
}

void populate()
{
  for (const auto &member : initial_cast)
    spawn_actor(member.x, member.y, member.kind, STATE_IDLE);
}
