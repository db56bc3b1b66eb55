// behaviour.cpp -- one world update of every actor: walkers, emitters and huts, with the trace line.
#include <cstdlib>

#include "actors.h"
#include "terrain.h"
#include "trace.h"

int16_t rest_time = 20;

enum {
  STEP_PERIOD = 10,       // updates per step of a walk, or per period of a dance or sleep
  DANCE_PERIODS = 10,     // a dance or a sleep lasts ten periods
  REST_DECREMENT_AT = 10, // rest_timer value at which rest drops by one
  HUT_PERIOD = 50,        // updates between two islanders from one hut
  MAX_CLIMB = 4,          // pixels a walker may step up
  MAX_DROP = 16           // pixels a walker may step down
};

enum { HEADING_DOWN = 0, HEADING_UP = 1, HEADING_LEFT = 2, HEADING_RIGHT = 3 };

static int is_walker(int kind)
{
  return kind == KIND_ISLANDER || kind == KIND_SURFIE || kind == KIND_SUIT;
}

static int is_water(const MAP_CELL *cell)
{
  return cell->type == TYPE_WATER_A || cell->type == TYPE_WATER_B;
}

int can_step(const MAP_CELL *from, const MAP_CELL *to)
{
  return to->height <= from->height + MAX_CLIMB && to->height >= from->height - MAX_DROP &&
         !is_water(to);
}

static void begin_period_state(ACTOR *actor, int32_t state)
{
  set_state(actor, state);
  actor->steps = DANCE_PERIODS;
  actor->step_timer = 0;
}

static void change_kind(ACTOR *actor, int16_t kind)
{
  actor->kind = kind;
  set_state(actor, STATE_IDLE);
  actor->steps = 0;
  actor->step_timer = 0;
  actor->rest = 0;
}

// Only a walking walker reacts to a mark, but an unmarked cell clears rest in any state.
void react_to_cell(ACTOR *actor, MAP_CELL *cell)
{
  int walking = actor->state == STATE_WALK;
  switch (cell->influence) {
  case INFLUENCE_NONE:
    actor->rest = 0;
    break;
  case INFLUENCE_FIRE:
    if (walking && actor->rest == 0) {
      actor->rest = rest_time;
      begin_period_state(actor, STATE_DANCE);
    }
    break;
  case INFLUENCE_SHADE:
    if (walking && actor->kind == KIND_SURFIE && actor->rest == 0) {
      actor->rest = rest_time;
      begin_period_state(actor, STATE_SLEEP);
    } else if (walking && actor->kind != KIND_SURFIE) {
      change_kind(actor, KIND_SURFIE);
    }
    break;
  case INFLUENCE_OFFICE:
    if (walking && actor->kind != KIND_SUIT)
      change_kind(actor, KIND_SUIT);
    break;
  default:
    break;
  }
}

// neighbours: the cells below, above, left and right, indexed by heading; null at the grid edge.
static void attempt_move(ACTOR *actor, MAP_CELL *here, MAP_CELL *const neighbours[4])
{
  if (actor->heading < 0 || actor->heading > 3)
    return;
  MAP_CELL *target = neighbours[actor->heading];
  if (target == NULL)
    return;  // the grid edge only uses up the step
  if (!can_step(here, target)) {
    set_state(actor, STATE_IDLE);
    return;
  }
  switch (actor->heading) {
  case HEADING_DOWN: actor->y++; break;
  case HEADING_UP: actor->y--; break;
  case HEADING_LEFT: actor->x--; break;
  case HEADING_RIGHT: actor->x++; break;
  }
}

void update_walker(ACTOR *actor)
{
  int x = actor->x;
  int y = actor->y;
  MAP_CELL *here = &terrain[x][y];
  MAP_CELL *const neighbours[4] = {
    y < map_rows - 1 ? &terrain[x][y + 1] : NULL,  // HEADING_DOWN
    y > 0 ? &terrain[x][y - 1] : NULL,             // HEADING_UP
    x > 0 ? &terrain[x - 1][y] : NULL,             // HEADING_LEFT
    x < map_cols - 1 ? &terrain[x + 1][y] : NULL,  // HEADING_RIGHT
  };

  react_to_cell(actor, here);
  if (actor->state == STATE_IDLE) {
    set_state(actor, STATE_WALK);
    actor->heading = (int16_t)(rand() % 4);
    actor->steps = rand() % 4 + 1;
    actor->step_timer = 0;
  }
  if (actor->rest != 0) {
    // Never reset: after the first drop of rest the next is 65,536 counts away.
    actor->rest_timer = (int16_t)(actor->rest_timer + 1);
    if (actor->rest_timer == REST_DECREMENT_AT)
      actor->rest--;
  }
  if (actor->state == STATE_WALK) {
    actor->step_timer++;
    trace_walk_counts(actor->steps, actor->step_timer);
    if (actor->step_timer > STEP_PERIOD - 1) {
      attempt_move(actor, here, neighbours);
      actor->steps--;
      actor->step_timer = 0;
    }
  }
  if (actor->state == STATE_DANCE || actor->state == STATE_SLEEP) {
    actor->step_timer++;
    if (actor->step_timer > STEP_PERIOD - 1) {
      actor->steps--;
      actor->step_timer = 0;
    }
  }
  if (actor->steps == 0)
    set_state(actor, STATE_IDLE);
}

void update_hut(ACTOR *actor)
{
  actor->step_timer++;
  if (actor->step_timer == HUT_PERIOD) {
    spawn_actor(actor->x, actor->y, KIND_ISLANDER, STATE_IDLE);
    actor->step_timer = 0;
  }
}

void apply_influence(ACTOR *actor)
{
  int radius, value;
  switch (actor->kind) {
  case KIND_CAMPFIRE: radius = 4; value = INFLUENCE_FIRE; break;
  case KIND_UMBRELLA: radius = 8; value = INFLUENCE_SHADE; break;
  case KIND_OFFICE: radius = 7; value = INFLUENCE_OFFICE; break;
  default: return;
  }
  // The square clipped to the grid once, rather than a test per cell: the same
  // cells, in the same order.
  int first_column = actor->x - radius > 0 ? actor->x - radius : 0;
  int last_column = actor->x + radius < map_cols - 1 ? actor->x + radius : map_cols - 1;
  int first_row = actor->y - radius > 0 ? actor->y - radius : 0;
  int last_row = actor->y + radius < map_rows - 1 ? actor->y + radius : map_rows - 1;
  for (int i = first_column; i <= last_column; i++) {
    MAP_CELL *column = terrain[i];
    for (int j = first_row; j <= last_row; j++) {
      MAP_CELL *cell = &column[j];
      // Shade falls only on sand.
      if (value == INFLUENCE_SHADE && cell->type != TYPE_SHADE_A && cell->type != TYPE_SHADE_B)
        continue;
      cell->influence = (int16_t)value;
    }
  }
}

void update_actors()
{
  trace_update_begin();
  // An actor spawned during the pass sits before actor_tail, so it is visited too.
  for (ACTOR *p = actor_head->next; p->next != NULL; p = p->next) {
    trace_kind(p->kind);
    if (is_walker(p->kind)) {
      update_walker(p);
      trace_position(p->x, p->y);
    } else if (p->kind >= KIND_CAMPFIRE && p->kind <= KIND_OFFICE) {
      apply_influence(p);
    } else if (p->kind == KIND_HUT) {
      update_hut(p);
    }
  }
  trace_update_end();
}
