// actors.h -- the actor list, the sprite sets, actor behaviour and actor drawing.
#pragma once
#include <cstdint>

struct BITMAP;
struct MAP_CELL;

enum {
  KIND_ISLANDER = 1,
  KIND_SURFIE = 2,
  KIND_SUIT = 3,
  KIND_TREE = 5,
  KIND_CAMPFIRE = 8,
  KIND_UMBRELLA = 9,
  KIND_OFFICE = 11,
  KIND_HUT = 13,
  KIND_COUNT = 14  // first index of anims
};

enum {
  STATE_IDLE = 0,
  STATE_WALK = 1,
  STATE_DANCE = 2,
  STATE_SLEEP = 3,
  STATE_COUNT = 4  // second index of anims
};

enum { ANIM_MAX_FRAMES = 4 };

typedef struct ACTOR {
  int32_t x, y;         // cell column and row
  int32_t state;        // STATE_*; change only through set_state
  int16_t heading;      // 0 down, 1 up, 2 left, 3 right
  int16_t frame;        // image index within anims[kind][state]
  int16_t frame_timer;  // draws since the last frame change, 0..100
  int32_t steps;        // steps left in a walk, or periods left in a dance or sleep
  int32_t step_timer;   // updates since the last step or period; a hut's spawn counter
  int16_t kind;         // KIND_*
  int16_t rest;         // cooldown against another dance or sleep, 0..20
  int16_t rest_timer;   // drives the rest countdown; wraps at 16 bits on purpose
  struct ACTOR *next;   // null only in actor_tail
  struct ACTOR *prev;   // null only in actor_head
} ACTOR;

typedef struct ANIM {
  int16_t frame_count;                // 0 for an empty slot, else 1 or 4
  BITMAP *frames[ANIM_MAX_FRAMES];    // null at and beyond frame_count
} ANIM;

enum { SPRITE_MAX_SIDE = 1024 };  // pixels; far beyond any sprite of a 320 x 240 show

// One sprite set: the images of one kind in one state, in frame order.
typedef struct SPRITE_SET {
  int16_t kind;
  int16_t state;
  int16_t frame_count;
  const char *files[ANIM_MAX_FRAMES];
} SPRITE_SET;

extern const SPRITE_SET sprite_sets[];  // the sets load_sprites fills, in load order
extern const int sprite_set_count;

extern ACTOR *actor_head;  // sentinel before the first actor
extern ACTOR *actor_tail;  // sentinel after the last actor
extern ANIM anims[KIND_COUNT][STATE_COUNT];
extern int16_t rest_time;  // rest a dance or a sleep begins with: 20

// The list and the cast.
void reset_actors();
void start_actor_list();
void load_sprites();  // the sprite images, and the empty list through start_actor_list
void spawn_actor(int32_t x, int32_t y, int16_t kind, int16_t state);
void set_state(ACTOR *actor, int32_t state);
void populate();

// Behaviour, once per world update.
void update_actors();
void update_walker(ACTOR *actor);
void react_to_cell(ACTOR *actor, MAP_CELL *cell);
int can_step(const MAP_CELL *from, const MAP_CELL *to);
void update_hut(ACTOR *actor);
void apply_influence(ACTOR *actor);

// Drawing, once per frame.
void draw_actors();
void draw_actor(ACTOR *actor);
