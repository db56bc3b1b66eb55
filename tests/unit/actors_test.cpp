// actors_test.cpp -- the actor list, walker behaviour, emitters, huts, the trace line and actor drawing.
#include <allegro.h>

#include <cstdlib>
#include <vector>

#include "actors.h"
#include "fixture.h"
#include "show.h"
#include "terrain.h"

// Checks the actor code against results worked out by hand. A test usually clears the world with
// reset_world, builds a small scene through spawn, walker and cell, makes update or draw calls,
// and then reads the actor's fields, the marks on the grid or the pixels in buffer. Update calls
// run inside trace_of, which hands back the text they print for comparison. Where a test needs a
// particular random choice it calls srand first, and the expected headings and step counts rest on
// glibc's sequence.
static ACTOR *last_actor() { return actor_tail->prev; }

static ACTOR *spawn(int x, int y, int kind, int state = STATE_IDLE)
{
  spawn_actor(x, y, (int16_t)kind, (int16_t)state);
  return last_actor();
}

static std::vector<ACTOR *> list_of()
{
  std::vector<ACTOR *> seen;
  for (ACTOR *p = actor_head->next; p->next != NULL; p = p->next)
    seen.push_back(p);
  return seen;
}

// A walker in the middle of a walk, ready to be updated.
static ACTOR *walker(int x, int y, int kind, int steps = 3, int step_timer = 0)
{
  ACTOR *a = spawn(x, y, kind);
  set_state(a, STATE_WALK);
  // The counts are written after set_state so that they stand whatever the state change resets. A
  // step_timer of 9 makes the next update the tenth, the one that takes a step.
  a->steps = steps;
  a->step_timer = step_timer;
  return a;
}

// ---- the list ----

TEST(ActorList, PassesVisitTheCastInSpawnOrderAndNeverASentinel)
{
  reset_world();
  EXPECT_EQ(trace_of([] { update_actors(); }), "SPRITE ME: \n");
  EXPECT_TRUE(list_of().empty());

  populate();
  std::vector<ACTOR *> cast = list_of();
  ASSERT_EQ(cast.size(), 22u);
  const int kinds[22] = {5, 1, 1, 1, 1, 1, 2, 9, 9, 9, 9, 8, 8, 8, 8, 8, 2, 2, 13, 13, 13, 13};
  for (int i = 0; i < 22; i++) {
    EXPECT_EQ(cast[i]->kind, kinds[i]) << i;
    EXPECT_EQ(cast[i]->state, STATE_IDLE);
    EXPECT_EQ(cast[i]->steps | cast[i]->step_timer | cast[i]->rest | cast[i]->rest_timer, 0);
    EXPECT_EQ(cast[i]->frame | cast[i]->frame_timer | cast[i]->heading, 0);
    EXPECT_EQ(cast[i]->prev->next, cast[i]);
  }
  EXPECT_EQ(cast[0]->x * 100 + cast[0]->y, 1010);
  EXPECT_EQ(cast[21]->x * 100 + cast[21]->y, 1246);
  EXPECT_NE(cast[2], cast[3]) << "four islanders on one cell are four actors";
  EXPECT_EQ(cast[12]->x * 100 + cast[12]->y, cast[15]->x * 100 + cast[15]->y);
}

TEST(ActorList, SetStateAlwaysRestartsTheAnimation)
{
  reset_world();
  ACTOR *a = spawn(3, 3, KIND_ISLANDER, STATE_WALK);
  // The first round sets the state the actor already has, so re-entering a state must restart the
  // animation too.
  for (int state : {STATE_WALK, STATE_DANCE, STATE_IDLE}) {
    a->frame = 2;
    a->frame_timer = 57;
    set_state(a, state);
    EXPECT_EQ(a->state, state);
    EXPECT_EQ(a->frame, 0);
    EXPECT_EQ(a->frame_timer, 0);
  }
}

// ---- the step rule and moves ----

TEST(Behaviour, StepRuleAllowsFourUpSixteenDownAndNoWater)
{
  // The target's type comes before that of the cell being left. The limits apply to the difference
  // in height, not to the level: -30 to -26 is a climb of 4 and passes just as 20 to 24 does.
  struct { int from_h, to_h, to_type, from_type, allowed; } cases[] = {
    {20, 24, 0, 0, 1}, {20, 25, 0, 0, 0},  // climb 4 / 5
    {40, 24, 0, 0, 1}, {40, 23, 0, 0, 0},  // drop 16 / 17
    {20, 20, 4, 0, 0}, {20, 20, 5, 0, 0},  // water, even at the same height
    {20, 8, 3, 0, 1},  {8, 8, 9, 4, 1},    // sand; leaving water plays no part
    {-30, -26, 1, 0, 1},
  };
  for (auto &c : cases) {
    MAP_CELL from{(int16_t)c.from_type, (int16_t)c.from_h, 0, 0, 0, 0, 0};
    MAP_CELL to{(int16_t)c.to_type, (int16_t)c.to_h, 0, 0, 0, 0, 0};
    EXPECT_EQ(can_step(&from, &to), c.allowed) << c.from_h << " -> " << c.to_h << " type " << c.to_type;
  }
}

TEST(Behaviour, MovesFollowTheHeadingAndTheGridEdgeOnlyUsesUpAStep)
{
  // Heading 0 adds a row, 1 takes one off, 2 takes a column off and 3 adds one. The second line of
  // cases starts on the last row, first row, first column and last column, so the step would leave
  // the grid: the position stays and the step is still spent.
  struct { int x, y, heading, to_x, to_y; } cases[] = {
    {10, 10, 0, 10, 11}, {10, 10, 1, 10, 9}, {10, 10, 2, 9, 10}, {10, 10, 3, 11, 10},
    {10, 71, 0, 10, 71}, {10, 0, 1, 10, 0},  {0, 10, 2, 0, 10},  {99, 10, 3, 99, 10},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " heading " << c.heading);
    reset_world();
    ACTOR *a = walker(c.x, c.y, KIND_ISLANDER, 2, 9);
    a->heading = (int16_t)c.heading;
    std::string trace = trace_of([&] { update_walker(a); });
    EXPECT_EQ(trace, "count1 2 , count2 10 \n");
    EXPECT_EQ(a->x, c.to_x);
    EXPECT_EQ(a->y, c.to_y);
    EXPECT_EQ(a->state, STATE_WALK) << "a move or an edge keeps the walk going";
    EXPECT_EQ(a->steps, 1);
    EXPECT_EQ(a->step_timer, 0);
  }
}

TEST(Behaviour, RefusedStepSendsTheWalkerIdleAndItWalksAgainNextUpdate)
{
  reset_world();
  cell(11, 10).type = TYPE_WATER_A;
  ACTOR *a = walker(10, 10, KIND_SURFIE, 3, 9);
  a->heading = 3;
  trace_of([&] { update_walker(a); });
  EXPECT_EQ(a->x, 10);
  EXPECT_EQ(a->state, STATE_IDLE);
  // The refused step is spent like a taken one, 3 to 2, but unlike a grid edge it ends the walk.
  EXPECT_EQ(a->steps, 2);
  srand(1);  // heading 3, then steps 2 % 4 + 1
  EXPECT_EQ(trace_of([&] { update_walker(a); }), "count1 3 , count2 1 \n");
  EXPECT_EQ(a->state, STATE_WALK);
  EXPECT_EQ(a->heading, 3);
}

TEST(Behaviour, LastStepEndsTheWalk)
{
  reset_world();
  ACTOR *a = walker(10, 10, KIND_ISLANDER, 1, 9);
  a->heading = 0;
  trace_of([&] { update_walker(a); });
  EXPECT_EQ(a->y, 11);
  EXPECT_EQ(a->steps, 0);
  EXPECT_EQ(a->state, STATE_IDLE);
}

// ---- reacting to marks ----

TEST(Behaviour, ReactToCellFollowsTheMarkTable)
{
  // The first line of numbers is the actor going in, the second the actor coming out. Dance and
  // sleep set steps to 10 and rest to 20; a change of kind clears both and leaves the actor idle.
  struct Row {
    const char *name;
    int influence, kind, state, rest;
    int kind_after, state_after, rest_after, steps_after;
  } rows[] = {
    {"unmarked clears rest while dancing", INFLUENCE_NONE, KIND_ISLANDER, STATE_DANCE, 7, 1, STATE_DANCE, 0, 5},
    {"fire starts a dance", INFLUENCE_FIRE, KIND_SUIT, STATE_WALK, 0, 3, STATE_DANCE, 20, 10},
    {"rest blocks a second dance", INFLUENCE_FIRE, KIND_ISLANDER, STATE_WALK, 3, 1, STATE_WALK, 3, 5},
    {"idle ignores fire", INFLUENCE_FIRE, KIND_ISLANDER, STATE_IDLE, 0, 1, STATE_IDLE, 0, 5},
    {"shade puts a surfie to sleep", INFLUENCE_SHADE, KIND_SURFIE, STATE_WALK, 0, 2, STATE_SLEEP, 20, 10},
    {"rest blocks sleep", INFLUENCE_SHADE, KIND_SURFIE, STATE_WALK, 1, 2, STATE_WALK, 1, 5},
    {"shade turns an islander", INFLUENCE_SHADE, KIND_ISLANDER, STATE_WALK, 4, 2, STATE_IDLE, 0, 0},
    {"shade turns a suit", INFLUENCE_SHADE, KIND_SUIT, STATE_WALK, 0, 2, STATE_IDLE, 0, 0},
    {"office turns a surfie", INFLUENCE_OFFICE, KIND_SURFIE, STATE_WALK, 2, 3, STATE_IDLE, 0, 0},
    {"office leaves a suit", INFLUENCE_OFFICE, KIND_SUIT, STATE_WALK, 2, 3, STATE_WALK, 2, 5},
    {"sleeping ignores the office", INFLUENCE_OFFICE, KIND_SURFIE, STATE_SLEEP, 2, 2, STATE_SLEEP, 2, 5},
    {"unknown mark does nothing", 9, KIND_ISLANDER, STATE_WALK, 2, 1, STATE_WALK, 2, 5},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    reset_world();
    ACTOR *a = spawn(4, 4, r.kind, r.state);
    a->rest = (int16_t)r.rest;
    a->steps = 5;
    a->step_timer = 6;
    a->frame = 1;
    MAP_CELL c{0, 8, 0, 0, 0, (int16_t)r.influence, 0};
    react_to_cell(a, &c);
    EXPECT_EQ(a->kind, r.kind_after);
    EXPECT_EQ(a->state, r.state_after);
    EXPECT_EQ(a->rest, r.rest_after);
    EXPECT_EQ(a->steps, r.steps_after);
    bool changed = r.state_after != r.state || r.kind_after != r.kind;
    EXPECT_EQ(a->step_timer, changed ? 0 : 6);
    EXPECT_EQ(a->frame, changed ? 0 : 1);
  }
}

TEST(Behaviour, IslanderOnShadeBecomesASurfieAndWalksOnInTheSameUpdate)
{
  reset_world();
  cell(10, 10).influence = INFLUENCE_SHADE;
  // The walk handed in has a timer of 4, so carrying on would print count2 5. The printed 1 shows
  // that the mark ended that walk and a new one began within the call.
  ACTOR *a = walker(10, 10, KIND_ISLANDER, 3, 4);
  srand(1);
  EXPECT_EQ(trace_of([&] { update_walker(a); }), "count1 3 , count2 1 \n");
  EXPECT_EQ(a->kind, KIND_SURFIE);
  EXPECT_EQ(a->state, STATE_WALK);
}

TEST(Behaviour, DanceLastsOneHundredUpdatesAndRestBlocksTheNextUntilUnmarked)
{
  reset_world();
  // The marks reach five cells each way, so a walk of at most four steps from (10, 10) cannot
  // leave the fire.
  for (int x = 5; x <= 15; x++)
    for (int y = 5; y <= 15; y++)
      cell(x, y).influence = INFLUENCE_FIRE;
  ACTOR *a = walker(10, 10, KIND_ISLANDER, 3, 2);
  srand(5);
  trace_of([&] { update_walker(a); });
  ASSERT_EQ(a->state, STATE_DANCE);
  EXPECT_EQ(a->step_timer, 1) << "the first update of a dance already counts";
  EXPECT_EQ(a->rest, 20);
  int updates = 1;
  while (a->state == STATE_DANCE && updates < 500) {
    trace_of([&] { update_walker(a); });
    updates++;
  }
  EXPECT_EQ(updates, 100) << "ten periods of ten updates";
  EXPECT_EQ(a->state, STATE_IDLE);
  trace_of([&] { update_walker(a); });
  EXPECT_EQ(a->state, STATE_WALK) << "the 101st update starts a new walk";
  EXPECT_EQ(a->x * 100 + a->y, 1010) << "no move during a dance";
  // rest dropped once, on the tenth update with rest set, and never again soon.
  EXPECT_EQ(a->rest, 19);
  // The timer is not set back when rest drops: it passed 10 once, taking rest from 20 to 19, and
  // after 101 updates it reads 101.
  EXPECT_EQ(a->rest_timer, 101);
  trace_of([&] { update_walker(a); });
  EXPECT_EQ(a->state, STATE_WALK) << "still resting: no second dance on fire";

  // The new walk is only two updates old, so the actor still stands on (10, 10) and this is the
  // cell it reads next.
  cell(10, 10).influence = INFLUENCE_NONE;
  trace_of([&] { update_walker(a); });
  EXPECT_EQ(a->rest, 0) << "an unmarked cell clears rest at once";
  cell(10, 10).influence = INFLUENCE_FIRE;
  trace_of([&] { update_walker(a); });
  EXPECT_EQ(a->state, STATE_DANCE);
}

TEST(Behaviour, RestTimerIsASixteenBitCounterThatWraps)
{
  reset_world();
  // Every cell is marked because an unmarked one would clear rest, and the huge step count keeps
  // the dance from ending meanwhile.
  for (int x = 0; x < map_cols; x++)
    for (int y = 0; y < map_rows; y++)
      cell(x, y).influence = INFLUENCE_FIRE;
  ACTOR *a = spawn(10, 10, KIND_ISLANDER, STATE_DANCE);
  a->steps = 1000000;
  a->rest = 5;
  a->rest_timer = 32767;
  trace_of([&] { update_walker(a); });
  // 32767 plus 1 wraps to -32768, and rest stays 5 because it drops only when the count lands on
  // 10.
  EXPECT_EQ(a->rest_timer, -32768);
  EXPECT_EQ(a->rest, 5);
  a->rest_timer = 9;
  trace_of([&] { update_walker(a); });
  EXPECT_EQ(a->rest, 4);
  trace_of([&] { update_walker(a); });
  EXPECT_EQ(a->rest, 4) << "the next drop is 65,536 counts away";
}

// ---- emitters and huts ----

TEST(Behaviour, EmittersMarkTheirSquareClippedAtTheGridEdge)
{
  // Each square runs over an edge of the grid. The campfire at (2, 70) with radius 4 covers
  // columns 0 to 6 and rows 66 to 71; the office at (97, 3) with radius 7 covers columns 90 to 99
  // and rows 0 to 10.
  struct { int kind, x, y, radius, value; } cases[] = {
    {KIND_CAMPFIRE, 2, 70, 4, INFLUENCE_FIRE},
    {KIND_OFFICE, 97, 3, 7, INFLUENCE_OFFICE},
    {KIND_UMBRELLA, 0, 0, 8, INFLUENCE_SHADE},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.kind);
    reset_world();
    // A checkerboard of shade and plain cells separates the umbrella, which marks shade cells
    // only, from the other two, which mark whatever lies in the square.
    for (int x = 0; x < map_cols; x++)
      for (int y = 0; y < map_rows; y++)
        cell(x, y).type = (x + y) % 2 ? TYPE_SHADE_A : 0;
    cell(1, 1).type = TYPE_SHADE_B;
    cell(2, 2).influence = INFLUENCE_FIRE;  // an old mark on grass under the umbrella
    ACTOR *e = spawn(c.x, c.y, c.kind);
    apply_influence(e);
    for (int x = 0; x < map_cols; x++)
      for (int y = 0; y < map_rows; y++) {
        bool inside = abs(x - c.x) <= c.radius && abs(y - c.y) <= c.radius;
        int expected = inside ? c.value : 0;
        // Plain cells under the umbrella keep what they had, so the old fire mark at (2, 2)
        // survives there while the other plain cells stay 0.
        if (c.kind == KIND_UMBRELLA && cell(x, y).type != TYPE_SHADE_A && cell(x, y).type != TYPE_SHADE_B)
          expected = (x == 2 && y == 2) ? INFLUENCE_FIRE : 0;
        if (c.kind != KIND_UMBRELLA && x == 2 && y == 2 && !inside)
          expected = INFLUENCE_FIRE;
        ASSERT_EQ(cell(x, y).influence, expected) << x << "," << y;
      }
  }
  reset_world();
  ACTOR *tree = spawn(5, 5, KIND_TREE);
  apply_influence(tree);
  EXPECT_EQ(cell(5, 5).influence, 0);
}

TEST(Behaviour, HutSendsOutAnIslanderEveryFiftyUpdatesUpdatedInTheSamePass)
{
  reset_world();
  ACTOR *hut = spawn(30, 30, KIND_HUT);
  for (int update = 1; update < 50; update++)
    trace_of([] { update_actors(); });
  EXPECT_EQ(list_of().size(), 1u);
  EXPECT_EQ(hut->step_timer, 49);
  srand(1);  // heading 3, steps 2 % 4 + 1 = 3
  // The islander joins at the tail while the pass is still walking the list, so the same pass
  // reaches it and prints its first counts after the hut's 13.
  EXPECT_EQ(trace_of([] { update_actors(); }), "SPRITE ME: 13 1 count1 3 , count2 1 \n(30, 30) \n");
  ASSERT_EQ(list_of().size(), 2u);
  EXPECT_EQ(hut->step_timer, 0);
  EXPECT_EQ(last_actor()->kind, KIND_ISLANDER);
  for (int update = 1; update <= 50; update++)
    trace_of([] { update_actors(); });
  EXPECT_EQ(list_of().size(), 3u);
}

// ---- the trace ----

TEST(Behaviour, TraceOfTheFirstUpdatesWithAFixedSeed)
{
  reset_world();
  cell(11, 10).type = TYPE_WATER_B;  // right of the islander: its first step is refused
  spawn(3, 3, KIND_TREE);
  spawn(10, 10, KIND_ISLANDER);
  spawn(40, 40, KIND_CAMPFIRE);
  spawn(20, 20, KIND_HUT)->step_timer = 49;
  srand(1);  // glibc: 1804289383, 846930886, 1681692777, 1714636915, 1957747793, 424238335
  std::string trace;
  for (int update = 1; update <= 11; update++)
    trace += trace_of([] { update_actors(); });

  // Update 1: the islander walks (heading 1804289383 % 4 = 3, steps 846930886 % 4 + 1 = 3);
  // the hut's 50th update sends out an islander, which walks at once
  // (heading 1681692777 % 4 = 1, steps 1714636915 % 4 + 1 = 4).
  std::string expected = "SPRITE ME: 5 1 count1 3 , count2 1 \n(10, 10) 8 13 1 count1 4 , count2 1 \n(20, 20) \n";
  // Updates 2 to 9 only count.
  for (int t = 2; t <= 9; t++)
    expected += "SPRITE ME: 5 1 count1 3 , count2 " + std::to_string(t) + " \n(10, 10) 8 13 1 count1 4 , count2 " +
                std::to_string(t) + " \n(20, 20) \n";
  // Update 10: the step right into water is refused; the new islander steps up.
  expected += "SPRITE ME: 5 1 count1 3 , count2 10 \n(10, 10) 8 13 1 count1 4 , count2 10 \n(20, 19) \n";
  // Update 11: the idle islander walks again (heading 1957747793 % 4 = 1, steps 424238335 % 4 + 1 = 4).
  expected += "SPRITE ME: 5 1 count1 4 , count2 1 \n(10, 10) 8 13 1 count1 3 , count2 1 \n(20, 19) \n";
  // The counts are printed before a step and the position after it, so update 10 shows count1 4
  // next to (20, 19), and the 3 appears only in update 11.
  EXPECT_EQ(trace, expected);
}

// ---- drawing ----

static int sprite_color(int kind, int state, int frame)
{
  return getpixel(anims[kind][state].frames[frame], 0, 0);
}

// The bounding box of a colour in buffer; left is -1 when it does not appear.
struct Box { int left, top, right, bottom; };
static Box find_color(int color)
{
  Box b{-1, -1, -1, -1};
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 320; x++)
      if (getpixel(buffer, x, y) == color) {
        if (b.left < 0 || x < b.left) b.left = x;
        if (b.top < 0) b.top = y;
        if (x > b.right) b.right = x;
        b.bottom = y;
      }
  return b;
}

TEST(DrawActor, FrameChangesOnEveryHundredAndFirstDrawInViewOrNot)
{
  reset_world();
  ACTOR *fire = spawn(90, 70, KIND_CAMPFIRE);  // far out of view
  ACTOR *tree = spawn(1, 1, KIND_TREE);
  // A hundred draws bring the timer to 100 with the frame unchanged; the next draw resets it and
  // moves on, so a frame lasts 101 draws.
  for (int draw = 1; draw <= 100; draw++) {
    draw_actor(fire);
    draw_actor(tree);
  }
  EXPECT_EQ(fire->frame_timer, 100);
  EXPECT_EQ(fire->frame, 0);
  draw_actor(fire);
  draw_actor(tree);
  EXPECT_EQ(fire->frame_timer, 0);
  EXPECT_EQ(fire->frame, 1);
  EXPECT_EQ(tree->frame, 0) << "a one-frame set stays on its frame";
  for (int draw = 0; draw < 3 * 101; draw++)
    draw_actor(fire);
  EXPECT_EQ(fire->frame, 0) << "four frames loop 1, 2, 3, 0";
  // From frame 0, two more periods reach frame 2, the one looked for below.
  for (int draw = 0; draw < 2 * 101; draw++)
    draw_actor(fire);
  // The view is 20 by 15 cells, so scrolling to (80, 57) shows columns 80 to 99 and rows 57 to 71,
  // and the fire at (90, 70) comes into sight.
  scroll_x = 80;
  scroll_y = 57;
  clear_to_color(buffer, 0);
  draw_actor(fire);
  EXPECT_NE(find_color(sprite_color(KIND_CAMPFIRE, STATE_IDLE, 2)).left, -1)
      << "the camera finds the fire on the frame its count has reached";
}

TEST(DrawActor, VisibleRangeAndPositionFollowTheCameraAndTheCellHeight)
{
  // A cell is 16 pixels square, and its height lifts the sprite, with 4 more pixels on top: for 3,
  // 2 and height 8, left is 3 * 16 = 48 and top is 2 * 16 - 8 - 4 = 20. A left of -1 means that
  // nothing shows in the buffer.
  struct { int dx, dy, height; int left, top; const char *name; } cases[] = {
    {0, 0, 0, 0, -4, "top-left cell at height 0"},
    {3, 2, 8, 48, 32 - 8 - 4, "lifted with its cell"},
    {-1, 0, 0, -1, -1, "column left of the view"},
    {0, -1, 0, -1, -1, "row above the view"},
    {20, 0, 0, -1, -1, "column right of the view is off the buffer"},
    {0, 15, 0, 0, 236, "row below the view peeks in"},
    {5, 15, 8, 80, 228, "lifted from below the view"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.name);
    reset_world();
    scroll_x = 30;
    scroll_y = 20;
    cell(30 + c.dx, 20 + c.dy).height = (int16_t)c.height;
    ACTOR *a = spawn(30 + c.dx, 20 + c.dy, KIND_HUT);
    clear_to_color(buffer, 0);
    draw_actors();
    Box b = find_color(sprite_color(KIND_HUT, STATE_IDLE, 0));
    EXPECT_EQ(b.left, c.left);
    if (c.left >= 0) {
      // The box is cut at the buffer's edges: a top of -4 reads as 0 with bottom 3, and 236 gives
      // bottom 239 instead of 243.
      EXPECT_EQ(b.top, c.top < 0 ? 0 : c.top);
      EXPECT_EQ(b.bottom, c.top + 7 > 239 ? 239 : c.top + 7);
    }
    // The animation count advances even for the actors that are not drawn.
    EXPECT_EQ(a->frame_timer, 1);
  }
}

TEST(DrawActor, LaterActorsCoverEarlierOnesWhateverTheirRows)
{
  reset_world();
  spawn(4, 5, KIND_TREE);
  spawn(4, 5, KIND_UMBRELLA);
  clear_to_color(buffer, 0);
  draw_actors();
  EXPECT_EQ(find_color(sprite_color(KIND_TREE, STATE_IDLE, 0)).left, -1);
  EXPECT_EQ(find_color(sprite_color(KIND_UMBRELLA, STATE_IDLE, 0)).left, 64);
}
