"""The cast and props in assets/: walkers that visibly stride, dances that differ by
kind, props of the right proportions, a building site that reads as one yard, and the art
sheet that shows them all."""
import math
import os
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "art"))
import make_data  # noqa: E402
import sheet  # noqa: E402

SOURCES = make_data.load_sources()
SPRITES = SOURCES["sprites"]
PALETTE = make_data.read_palette(os.path.join(make_data.ASSETS, "palette.txt"))
OUTLINE = PALETTE["k"]
GROUND_SHADOW = PALETTE["$"]
GLINT = PALETTE["W"]
# Brightness (0-255) a mark may differ from a site's ground before it reads as an
# object that the nine cells of the site repeat.
YARD_CONTRAST = 32

# Standing picture -> the frames the same kind shows while walking.
WALKS = {
    "islander": ["islwalk1", "islwalk2", "islwalk3", "islwalk4"],
    "suit": ["suitm1"],
}
DANCES = {
    "islander": ["isldnce1", "isldnce2", "isldnce3", "isldnce4"],
    "surfie": ["srfdnce1", "srfdnce2", "srfdnce3", "srfdnce4"],
    "suit": ["suitd1", "suitd2", "suitd3", "suitd4"],
}
MIN_STRIDE_CHANGE = 30  # pixels; the old walk frames changed 12 and looked like standing still


def changed(a, b):
    return sum(p != q for row_a, row_b in zip(a, b) for p, q in zip(row_a, row_b))


def body(p):
    """A pixel of the figure itself: neither background nor the shadow it casts on the ground."""
    return p != make_data.MASK and p != GROUND_SHADOW


def mask(picture):
    return tuple(tuple(body(p) for p in row) for row in picture)


def opaque_rows(picture):
    return [y for y, row in enumerate(picture) if any(body(p) for p in row)]


def longest_outline_run(row):
    """Columns of the longest unbroken run of outline pixels in a row."""
    best, start = range(0), None
    for x, p in enumerate(list(row) + [make_data.MASK]):
        if p == OUTLINE and start is None:
            start = x
        elif p != OUTLINE and start is not None:
            if x - start > len(best):
                best = range(start, x)
            start = None
    return best


def brightness(colour):
    r, g, b = colour
    return 0.299 * r + 0.587 * g + 0.114 * b


def tile_rows(index, first, count):
    x0 = index * make_data.TILE_STRIDE
    return [row[x0:x0 + make_data.TILE_FACE] for row in SOURCES["tileset"][first:first + count]]


class Walking(unittest.TestCase):
    def test_every_walk_frame_moves_well_away_from_standing(self):
        for kind, frames in WALKS.items():
            for name in frames:
                with self.subTest(frame=name):
                    self.assertGreaterEqual(changed(SPRITES[name], SPRITES[kind]), MIN_STRIDE_CHANGE)

    def test_the_four_islander_frames_are_four_different_pictures(self):
        frames = [SPRITES[n] for n in WALKS["islander"]]
        for i in range(4):
            for j in range(i + 1, 4):
                with self.subTest(pair=(i + 1, j + 1)):
                    self.assertGreater(changed(frames[i], frames[j]), 0)

    def test_passing_frames_lift_the_body_and_strides_keep_it_down(self):
        # Frames 2 and 4 carry the body a pixel higher; 1 and 3 stand as low as at rest.
        top = opaque_rows(SPRITES["islander"])[0]
        for name, want in (("islwalk1", top), ("islwalk2", top - 1), ("islwalk3", top), ("islwalk4", top - 1)):
            with self.subTest(frame=name):
                self.assertEqual(opaque_rows(SPRITES[name])[0], want)

    def test_a_passing_frame_rises_whole_so_the_legs_keep_their_length(self):
        # Lifting only the body over planted feet stretches the legs; the whole figure
        # goes up a pixel, its feet leave the bottom row and only the shadow stays there.
        standing = opaque_rows(SPRITES["islander"])
        for name in ("islwalk2", "islwalk4"):
            rows = opaque_rows(SPRITES[name])
            with self.subTest(frame=name):
                self.assertEqual((rows[0], rows[-1]), (standing[0] - 1, standing[-1] - 1))
                self.assertEqual(len(rows), len(standing))

    def test_in_a_stride_the_front_foot_lands_lower(self):
        # Bottom opaque row of the left and right halves: the two feet differ by one.
        for name in ("islwalk1", "islwalk3"):
            pic = SPRITES[name]
            half = len(pic[0]) // 2
            left = max(y for y, row in enumerate(pic) if any(body(p) for p in row[:half]))
            right = max(y for y, row in enumerate(pic) if any(body(p) for p in row[half:]))
            with self.subTest(frame=name):
                self.assertEqual(abs(left - right), 1)

    def test_a_stride_spreads_the_feet_at_most_two_pixels_wider_than_at_rest(self):
        # Wider reads as a straddle: measured over the two lowest rows of the figure.
        def spread(pic):
            xs = [x for y in opaque_rows(pic)[-2:] for x, p in enumerate(pic[y]) if body(p)]
            return max(xs) - min(xs) + 1
        rest = spread(SPRITES["islander"])
        for name in ("islwalk1", "islwalk3"):
            with self.subTest(frame=name):
                self.assertLessEqual(spread(SPRITES[name]), rest + 2)

    @staticmethod
    def arm_sides(pic, skin):
        """Per half of the figure (left, right), between shoulders and hips: the lowest
        row of skin (the hand, or None when hidden), the outermost column of skin, and
        how much skin shows."""
        half = len(pic[0]) // 2
        found = []
        for cols, outer in ((range(half), min), (range(half, len(pic[0])), max)):
            spots = [(x, y) for y in range(9, 16) for x in cols if pic[y][x] in skin]
            found.append((max((y for _, y in spots), default=None),
                          outer((x for x, _ in spots), default=None), len(spots)))
        return found

    def test_in_a_stride_the_arm_opposite_the_front_leg_swings_forward(self):
        # Seen from the front, an arm swinging forward comes in front of the body
        # with its hand a pixel or two lower than at rest; the arm on the front
        # foot's side swings back and is partly hidden behind the body. Neither
        # reaches out sideways, which reads as flapping.
        def front_is_left(pic):
            half = len(pic[0]) // 2
            low = lambda cols: max(y for y, row in enumerate(pic) if any(body(row[x]) for x in cols))
            return low(range(half)) > low(range(half, len(pic[0])))

        for kind, name, chars in (("islander", "islwalk1", "Ss"), ("islander", "islwalk3", "Ss"),
                                  ("suit", "suitm1", "Pp")):
            skin = {PALETTE[c] for c in chars}
            rest, walk = self.arm_sides(SPRITES[kind], skin), self.arm_sides(SPRITES[name], skin)
            back, forward = (0, 1) if front_is_left(SPRITES[name]) else (1, 0)
            with self.subTest(frame=name):
                self.assertIn(walk[forward][0] - rest[forward][0], (1, 2), "the forward hand does not come down")
                self.assertLess(walk[back][2], rest[back][2], "the back arm shows whole")
                for side, further in ((0, lambda a, b: a < b), (1, lambda a, b: a > b)):
                    if walk[side][1] is not None:
                        self.assertFalse(further(walk[side][1], rest[side][1]), "an arm sticks out sideways")

    def test_the_two_strides_swing_opposite_arms(self):
        skin = {PALETTE["S"], PALETTE["s"]}
        (left1, _, _), (right1, _, _) = self.arm_sides(SPRITES["islwalk1"], skin)
        (left3, _, _), (right3, _, _) = self.arm_sides(SPRITES["islwalk3"], skin)
        self.assertGreater(right1, left1, "frame 1: the right hand forward")
        self.assertGreater(left3, right3, "frame 3: the left hand forward")


class Standing(unittest.TestCase):
    PEOPLE = (["islander", "surfie", "suit"] + [n for names in WALKS.values() for n in names]
              + [n for names in DANCES.values() for n in names])

    def test_every_person_casts_a_shadow_around_the_feet(self):
        # Without it they float: in the bottom row shadow fills the ground from a pixel
        # left of the feet to a pixel right of them (as far as the frame reaches), and
        # it lies nowhere higher than the row above. The feet stand on the bottom row,
        # or a row above it when a stride lifts the whole figure off the ground.
        for name in self.PEOPLE:
            pic = SPRITES[name]
            bottom = pic[-1]
            lowest = opaque_rows(pic)[-1]
            feet = [x for x, p in enumerate(pic[lowest]) if body(p)]
            with self.subTest(frame=name):
                self.assertIn(lowest, (len(pic) - 1, len(pic) - 2))
                self.assertTrue(feet)
                span = bottom[max(0, min(feet) - 1):max(feet) + 2]
                self.assertIn(GROUND_SHADOW, span)
                self.assertNotIn(make_data.MASK, span)
                self.assertFalse([y for y, row in enumerate(pic[:-2]) if GROUND_SHADOW in row])

    def test_the_islanders_eyes_show_in_every_frame(self):
        # Single dark pixels melt into her brown skin at 1x: each eye is a dark
        # column two rows tall with skin on both sides, two of them in every frame.
        skin = {PALETTE["S"], PALETTE["s"]}
        for name in ["islander"] + WALKS["islander"] + DANCES["islander"]:
            pic = SPRITES[name]
            eyes = {}
            for y, row in enumerate(pic[:9]):
                for x in range(1, len(row) - 1):
                    if row[x] == OUTLINE and row[x - 1] in skin and row[x + 1] in skin:
                        eyes.setdefault(x, []).append(y)
            with self.subTest(frame=name):
                self.assertEqual(len(eyes), 2, eyes)
                for rows in eyes.values():
                    self.assertEqual(len(rows), 2)
                    self.assertEqual(rows[1] - rows[0], 1)

    def test_the_surfie_wears_dark_shades_with_no_eye_on_them(self):
        # A white glint in the band reads as a single eye: the shades are one dark run
        # across the face whose sheen stays dark, and nothing bright sits between dark
        # pixels in the band's row. The hair's shade lies only at its right edge
        # (light from the left), so nothing on the face reads as a pair of eyes.
        dark = brightness(PALETTE["j"])
        for name in ["surfie"] + DANCES["surfie"]:
            pic = SPRITES[name]
            band_y, band = max(((y, longest_outline_run([OUTLINE if brightness(p) <= dark else make_data.MASK
                                                          for p in row]))
                                for y, row in enumerate(pic[:10])), key=lambda found: len(found[1]))
            row = pic[band_y]
            with self.subTest(frame=name):
                self.assertGreaterEqual(len(band), 7, "no band of shades across the face")
                self.assertIn(PALETTE["j"], [row[x] for x in band], "shades without a sheen")
                self.assertNotIn(GLINT, {p for r in pic for p in r}, "a glint that reads as an eye")
                for x in range(band.start, band.stop):
                    self.assertLessEqual(brightness(row[x]), dark)
                for r in pic:
                    hair = [x for x, p in enumerate(r) if p == PALETTE["y"]]
                    shade = [x for x, p in enumerate(r) if p == PALETTE["Y"]]
                    if hair and shade:
                        self.assertGreater(min(shade), max(hair))


class Dancing(unittest.TestCase):
    def test_the_kinds_dance_with_different_outlines(self):
        for frame in range(4):
            masks = {kind: mask(SPRITES[names[frame]]) for kind, names in DANCES.items()}
            kinds = sorted(masks)
            for i, a in enumerate(kinds):
                for b in kinds[i + 1:]:
                    with self.subTest(frame=frame + 1, kinds=(a, b)):
                        self.assertNotEqual(masks[a], masks[b])

    def test_each_dance_moves_its_outline_every_frame(self):
        for kind, names in DANCES.items():
            with self.subTest(kind=kind):
                self.assertEqual(len({mask(SPRITES[n]) for n in names}), 4)

    def test_a_raised_hand_clears_the_head(self):
        # Where a hand rises above the head's top row, some column of background
        # separates it from the head all the way down to the head's top.
        for names in DANCES.values():
            for name in names:
                pic = SPRITES[name]
                # The head's top is the first row with an outline run four or more long (a
                # raised hand is narrower and broken by skin).
                head_top, head = next((y, run) for y in opaque_rows(pic) for run in [longest_outline_run(pic[y])]
                                      if len(run) >= 4)
                above = [(x, y) for y in range(head_top) for x, p in enumerate(pic[y]) if p != make_data.MASK]
                if not above:
                    continue
                with self.subTest(frame=name):
                    hand_x = [x for x, _ in above]
                    if min(hand_x) > max(head):
                        gap = range(max(head) + 1, min(hand_x))
                    else:
                        gap = range(max(hand_x) + 1, min(head))
                    self.assertTrue(any(all(pic[y][x] == make_data.MASK for y in range(head_top + 1))
                                        for x in gap), "arm touches the head")

    def test_the_disco_points_out_along_a_diagonal_with_the_other_hand_on_the_hip(self):
        # A fist straight up reads as hailing a taxi: the pointing hand ends far out
        # beside the head (or low beside the legs) in one finger a step further along
        # the diagonal, and the free hand rests on the hip on the other side. The
        # routine points up to the right, down to the left, then up to the left.
        skin = {PALETTE["P"], PALETTE["p"]}
        for name, up, side in (("suitd1", True, 1), ("suitd2", False, -1), ("suitd3", True, -1)):
            pic = SPRITES[name]
            hair = [x for row in pic for x, p in enumerate(row) if p == PALETTE["h"]]
            left, right = min(hair), max(hair)
            spots = [(x, y) for y, row in enumerate(pic) for x, p in enumerate(row)
                     if p in skin and not left <= x <= right]
            x, y = min(spots, key=lambda s: s[1]) if up else max(spots, key=lambda s: s[1])
            dy = 1 if up else -1  # the finger's hand lies a row below it, or a row above
            hips = [sx for sx, sy in spots if 11 <= sy <= 15]
            with self.subTest(frame=name):
                if up:
                    self.assertLess(y, 5, "the hand is not raised above the eyes")
                else:
                    self.assertGreater(y, 13, "the hand does not point below the waist")
                if side > 0:
                    self.assertGreater(x, right + 2, "the arm does not reach out")
                    self.assertTrue(any(sx < left for sx in hips), "no hand on the other hip")
                else:
                    self.assertLess(x, left - 2, "the arm does not reach out")
                    self.assertTrue(any(sx > right for sx in hips), "no hand on the other hip")
                self.assertIn(pic[y + dy][x - side], skin, "the finger is not on the diagonal")
                self.assertNotIn(pic[y + dy][x], skin, "a fist, not a finger")

    def test_the_disco_ends_with_both_arms_flung_wide(self):
        # The last frame is neither point again: both hands out beyond the head on
        # either side at shoulder height, none on a hip.
        skin = {PALETTE["P"], PALETTE["p"]}
        pic = SPRITES["suitd4"]
        hair = [x for row in pic for x, p in enumerate(row) if p == PALETTE["h"]]
        left, right = min(hair), max(hair)
        spots = [(x, y) for y, row in enumerate(pic) for x, p in enumerate(row)
                 if p in skin and not left <= x <= right]
        self.assertTrue(any(x < left - 2 and 5 <= y <= 10 for x, y in spots), "no hand out to the left")
        self.assertTrue(any(x > right + 2 and 5 <= y <= 10 for x, y in spots), "no hand out to the right")
        self.assertFalse([s for s in spots if s[1] > 10], "a hand still on a hip")

    def test_the_tie_flies_to_either_side(self):
        # Below its knot the tie streams towards the raised hand's side, so the two
        # upward points swing it opposite ways.
        def drift(name):
            ties = [(x, y) for y, row in enumerate(SPRITES[name]) for x, p in enumerate(row) if p == PALETTE["r"]]
            knot = min(y for _, y in ties)
            top = [x for x, y in ties if y == knot]
            low = [x for x, y in ties if y == max(yy for _, yy in ties)]
            return sum(low) / len(low) - sum(top) / len(top)
        self.assertGreater(drift("suitd1"), 0)
        self.assertLess(drift("suitd3"), 0)

    def test_the_hula_waves_its_arms_in_turn(self):
        # The top of each arm, beside the head: the left arm over columns 0-3, the
        # right over 12-15. In the two swing frames one arm is up and the other down,
        # and they change places.
        def arm_tops(name):
            pic = SPRITES[name]
            top = lambda cols: min(y for y, row in enumerate(pic) for x in cols if row[x] != make_data.MASK)
            return top(range(4)), top(range(12, 16))
        (left1, right1), (left3, right3) = arm_tops("isldnce1"), arm_tops("isldnce3")
        self.assertLess(left1 + 3, right1, "frame 1: left arm up, right arm down")
        self.assertLess(right3 + 3, left3, "frame 3: right arm up, left arm down")

    def test_the_hula_sways_the_hips_and_the_sarong(self):
        # The sarong's middle moves one or two pixels either way of the passing frames.
        sarong = {PALETTE["r"], PALETTE["R"]}

        def middle(name):
            xs = [x for row in SPRITES[name] for x, p in enumerate(row) if p in sarong]
            return sum(xs) / len(xs)
        middles = [middle(n) for n in DANCES["islander"]]
        self.assertLessEqual(max(middles) - min(middles), 4)
        self.assertLessEqual(middles[0] + 1, middles[2], "hips to the left, then to the right")
        self.assertTrue(len({round(m, 1) for m in middles}) == 4, "the sarong swings every frame")


class Props(unittest.TestCase):
    def test_the_palm_stands_well_above_a_person(self):
        self.assertGreaterEqual(len(SPRITES["tree"]), 26)

    def test_the_palm_crown_spreads_well_beyond_its_trunk(self):
        pic = SPRITES["tree"]
        leaves = {PALETTE[c] for c in "HaAz"}
        widths = [sum(p != make_data.MASK for p in row) for row in pic]
        leaf_x = [x for row in pic for x, p in enumerate(row) if p in leaves]
        trunk = min(w for w in widths[len(pic) // 2:] if w)
        self.assertGreaterEqual(max(leaf_x) - min(leaf_x) + 1, 4 * trunk)

    def test_the_palm_crown_is_separate_fronds_round_its_coconuts(self):
        # Going round a ring about the coconuts (the wood in the picture's top third),
        # leaf and open background alternate at least five times: separate fronds with
        # gaps between them. Outline and wood are passed over, so a mop drawn with
        # dark lines inside it still counts as one piece.
        pic = SPRITES["tree"]
        leaves = {PALETTE[c] for c in "HaAz"}
        wood = {PALETTE[c] for c in "dMI"}
        nuts = [(x, y) for y, row in enumerate(pic[:len(pic) // 3]) for x, p in enumerate(row) if p in wood]
        self.assertTrue(nuts, "no coconuts in the crown")
        cx = sum(x for x, _ in nuts) / len(nuts)
        cy = sum(y for _, y in nuts) / len(nuts)
        fronds = 0
        for radius in (5, 6, 7):
            ring = []
            for step in range(720):
                a = 2 * math.pi * step / 720
                x, y = int(round(cx + radius * math.cos(a))), int(round(cy + radius * math.sin(a)))
                p = pic[y][x] if 0 <= y < len(pic) and 0 <= x < len(pic[0]) else make_data.MASK
                kind = "leaf" if p in leaves else "gap" if p == make_data.MASK else None
                if kind and (not ring or ring[-1] != kind):
                    ring.append(kind)
            if len(ring) > 1 and ring[0] == ring[-1]:
                ring.pop()
            fronds = max(fronds, ring.count("leaf"))
        self.assertGreaterEqual(fronds, 5)

    def test_the_hut_is_half_again_a_person_with_its_door_at_the_bottom_middle(self):
        person = len(opaque_rows(SPRITES["islander"]))
        hut = SPRITES["hut"]
        self.assertGreaterEqual(len(opaque_rows(hut)), 1.5 * person)
        # The doorway is the dark opening in the lower third, centred on the hut.
        doorway = [(x, y) for y, row in enumerate(hut) for x, p in enumerate(row)
                   if p == PALETTE["m"] and y > 2 * len(hut) // 3]
        self.assertGreaterEqual(len(doorway), 12)
        middle = sum(x for x, _ in doorway) / len(doorway)
        self.assertLessEqual(abs(middle - (len(hut[0]) - 1) / 2), 1)
        # Eaves reach past the walls on both sides.
        spans = [(min(xs), max(xs)) for row in hut for xs in [[x for x, p in enumerate(row) if p != make_data.MASK]] if xs]
        wall = spans[-4]
        self.assertLess(min(a for a, _ in spans), wall[0] - 1)
        self.assertGreater(max(b for _, b in spans), wall[1] + 1)

    def test_the_hut_door_is_a_dark_opening_between_lighter_posts(self):
        # A brown door merges with the planks at a player's distance: the doorway is
        # near black, with a lighter post on each side of it.
        hut = SPRITES["hut"]
        # The lower third, above the wall's bottom outline and the shadow under it.
        lower = [y for y in range(2 * len(hut) // 3, len(hut))
                 if sum(p == OUTLINE for p in hut[y]) < len(hut[y]) // 2 and PALETTE["K"] not in hut[y]]
        middle = (len(hut[0]) - 1) / 2
        for y in lower:
            row = hut[y]
            dark = [x for x, p in enumerate(row) if p == OUTLINE and abs(x - middle) < 4]
            if len(dark) < 4:
                continue
            with self.subTest(row=y):
                left, right = min(dark), max(dark)
                self.assertEqual(right - left + 1, len(dark), "the doorway is broken")
                opening = brightness(PALETTE["k"])
                self.assertGreater(brightness(row[left - 1]), opening + 100, "no light post on the left")
                self.assertGreater(brightness(row[right + 1]), opening + 80, "no light post on the right")
        rows = [y for y in lower if sum(p == OUTLINE for x, p in enumerate(hut[y]) if abs(x - middle) < 4) >= 4]
        self.assertGreaterEqual(len(rows), 5, "no tall dark doorway")

    def test_the_sleeper_is_outlined_like_the_rest_of_the_cast(self):
        # Every skin, hair and shorts pixel on the figure's rim (next to towel) is
        # rare: the figure is ringed by outline, bar its feet at the towel's end.
        pic = SPRITES["srfsleep"]
        body = {PALETTE[c] for c in "TtyYbB"}
        towel = {PALETTE["("], PALETTE["w"]}
        rim = [(x, y) for y, row in enumerate(pic) for x, p in enumerate(row) if p in body
               and any(0 <= y + dy < len(pic) and 0 <= x + dx < len(row) and pic[y + dy][x + dx] in towel
                       for dx, dy in ((-1, 0), (1, 0), (0, -1), (0, 1)))]
        feet = max(x for y, row in enumerate(pic) for x, p in enumerate(row) if p in body)
        self.assertTrue(all(x >= feet - 1 for x, _ in rim), "figure without outline at " + str(rim))

    def test_the_sleeper_lies_across_a_towel_that_shows(self):
        pic = SPRITES["srfsleep"]
        body = {PALETTE[c] for c in "TtyYbB"}
        towel = {PALETTE["("], PALETTE[")"]}
        figure = [(x, y) for y, row in enumerate(pic) for x, p in enumerate(row) if p in body]
        cloth = [(x, y) for y, row in enumerate(pic) for x, p in enumerate(row) if p in towel]
        fx, fy = [x for x, _ in figure], [y for _, y in figure]
        self.assertGreater(max(fx) - min(fx), 2 * (max(fy) - min(fy)), "lying, not standing")
        self.assertGreaterEqual(len(cloth), len(figure), "the towel is mostly in view")
        # Towel round the figure: beyond the head and along both sides, with the feet
        # reaching no further than the towel's end, so the body reads along the cloth.
        cx, cy = [x for x, _ in cloth], [y for _, y in cloth]
        self.assertLess(min(cx), min(fx) - 1, "no towel beyond the head")
        self.assertLess(min(cy), min(fy) - 1, "no towel above the body")
        self.assertGreater(max(cy), max(fy) + 1, "no towel below the body")
        self.assertLessEqual(max(fx), max(cx), "feet hang past the towel")

    def test_the_sleeper_lies_head_left_under_white_zs_shadowed_in_dark(self):
        # Hair at the left end, shorts towards the right; above the towel only Zs,
        # each a true Z (a flat top bar, a clean diagonal one pixel a row down to the
        # left, a flat bottom bar as wide as the top) in white with a dark shadow
        # under its bottom bar, so it reads on sand, grass and shade alike.
        pic = SPRITES["srfsleep"]
        xs = lambda chars: [x for row in pic for x, p in enumerate(row) if p in {PALETTE[c] for c in chars}]
        self.assertLess(max(xs("yY")), min(xs("bB")))
        towel_top = min(y for y, row in enumerate(pic) if any(p in (PALETTE["("], PALETTE[")"]) for p in row))
        for y in range(towel_top):
            with self.subTest(row=y):
                self.assertLessEqual(set(pic[y]), {OUTLINE, GLINT, make_data.MASK})
        strokes = {(x, y) for y in range(towel_top) for x, p in enumerate(pic[y]) if p == GLINT}
        zs = []
        while strokes:
            todo, z = [strokes.pop()], set()
            while todo:
                x, y = todo.pop()
                z.add((x, y))
                for dx in (-1, 0, 1):
                    for dy in (-1, 0, 1):
                        if (x + dx, y + dy) in strokes:
                            strokes.discard((x + dx, y + dy))
                            todo.append((x + dx, y + dy))
            zs.append(z)
        self.assertEqual(len(zs), 2, "a big Z and a smaller one")
        self.assertEqual(sorted(max(y for _, y in z) - min(y for _, y in z) + 1 for z in zs), [4, 5])
        for z in zs:
            top, bottom = min(y for _, y in z), max(y for _, y in z)
            left, right = min(x for x, _ in z), max(x for x, _ in z)
            with self.subTest(z=sorted(z)):
                self.assertEqual(right - left, bottom - top, "not square")
                bar = set(range(left, right + 1))
                self.assertEqual({x for x, y in z if y == top}, bar, "a broken top bar")
                self.assertEqual({x for x, y in z if y == bottom}, bar, "a broken bottom bar")
                for y in range(top + 1, bottom):
                    self.assertEqual({x for x, yy in z if yy == y}, {right - (y - top)}, "not a clean diagonal")
                self.assertTrue(all(pic[bottom + 1][x] == OUTLINE for x in bar), "no dark shadow under it")

    def test_the_towel_joins_the_ground_without_a_dark_border(self):
        # A darker rim on the top and sides boxes the towel in like a sticker; only
        # its bottom row may be shaded, where it lies on the sand.
        pic = SPRITES["srfsleep"]
        towel = {PALETTE["("], PALETTE[")"], PALETTE["w"]}
        dark = {OUTLINE, PALETTE["K"], PALETTE[")"]}
        rows = [y for y, row in enumerate(pic) if any(p in towel for p in row)]
        for y in rows[:-1]:
            drawn = [p for p in pic[y] if p != make_data.MASK]
            with self.subTest(row=y):
                self.assertNotIn(drawn[0], dark)
                self.assertNotIn(drawn[-1], dark)
                if y == rows[0]:
                    self.assertFalse(set(drawn) & dark, "a dark top edge")

    def test_the_sleeper_wears_the_standing_surfies_clothes(self):
        # Bare chest and board shorts, as standing: no shirt of another colour.
        pic = SPRITES["srfsleep"]
        worn = {p for row in pic for p in row}
        self.assertFalse(worn & {PALETTE[c] for c in "rRgGo"}, "a shirt the surfie does not own")
        self.assertTrue({PALETTE["b"], PALETTE["T"]} <= worn)

    def test_the_sleeping_surfie_lies_on_a_towel_not_in_a_black_box(self):
        # The old picture framed the towel with outline rows across the whole width.
        pic = SPRITES["srfsleep"]
        for y, row in enumerate(pic):
            run = longest = 0
            for p in row:
                run = run + 1 if p == OUTLINE else 0
                longest = max(longest, run)
            with self.subTest(row=y):
                self.assertLess(longest, 8)

    def test_the_office_front_runs_down_over_the_site_wall(self):
        # Drawn from 4 pixels above the middle site cell's face, the office reaches
        # the front edge of the bottom row's face 36 rows down; its facade carries on
        # over the site's front wall to the foot of the picture, so the block is
        # solid from side to side under its rooftop clutter all the way down.
        office = SPRITES["office"]
        self.assertEqual(len(office), 52)
        self.assertEqual(opaque_rows(office)[-1], len(office) - 1)
        self.assertNotIn(make_data.MASK, {p for row in office[4:] for p in row})

    def test_the_office_stands_on_a_dark_foot_with_the_doors_shaded_under_the_canopy(self):
        # A block whose last row is as light as its walls looks pasted on the ground:
        # the foot is an outline over a ground shadow, and the canopy's shade darkens
        # the top of the door glass.
        office = SPRITES["office"]
        self.assertEqual(set(office[-2]), {OUTLINE})
        self.assertEqual(set(office[-1]), {PALETTE["K"]})
        glass = [y for y, row in enumerate(office) if y > 40 and any(p in {PALETTE["1"], PALETTE["2"]} for p in row)]
        self.assertNotIn(PALETTE["2"], office[glass[0]], "the door tops catch the sky under the canopy")

    def test_the_office_storeys_are_not_one_stamp_and_some_rooms_are_lit(self):
        # Five identical rows of identical windows read as a flat front: every storey
        # (six rows each above the ground floor) differs from the others, and warm
        # light shows in a few rooms, not all.
        office = SPRITES["office"]
        storeys = [tuple(map(tuple, office[y:y + 6])) for y in range(11, 41, 6)]
        self.assertEqual(len(set(storeys)), len(storeys))
        warm = {PALETTE["F"], PALETTE["X"]}
        lit = [n for n, band in enumerate(storeys) if any(p in warm for row in band for p in row)]
        self.assertGreaterEqual(len(lit), 3)
        lit_pixels = sum(p in warm for band in storeys for row in band for p in row)
        glass = sum(p in {PALETTE["1"], PALETTE["2"]} for band in storeys for row in band for p in row)
        self.assertLess(lit_pixels, glass, "more rooms lit than dark")

    def test_the_office_doors_are_the_ground_floors_only_glass_and_sit_in_the_middle(self):
        glass = {PALETTE["1"], PALETTE["2"]}
        office = SPRITES["office"]
        storey = [x for row in office[41:] for x, p in enumerate(row) if p in glass]
        self.assertTrue(storey, "no doors")
        self.assertLessEqual(abs(sum(storey) / len(storey) - (len(office[0]) - 1) / 2), 1)
        self.assertLessEqual(max(storey) - min(storey), len(office[0]) // 2)

    def test_the_site_wall_is_a_concrete_footing_not_a_facade(self):
        # The office covers only the middle and right columns of its site, so the
        # left column's wall stays in view beside it: it must read as the footing
        # of the works, not as a strip of office windows cut off at the cell's edge,
        # and be darker than the yard so a step of the site still shows.
        wall = tile_rows(6, make_data.TILE_FACE, make_data.TILE_FACE)
        # The office's greys, or the site wall's own warmer concrete.
        concrete = {PALETTE[c] for c in "345]"}
        glass = {PALETTE[c] for c in "12"}
        pixels = [p for row in wall for p in row]
        self.assertFalse(glass & set(pixels), "windows on the site's wall")
        self.assertGreater(sum(p in concrete for p in pixels), len(pixels) * 3 // 4)
        yard = tile_rows(6, 0, make_data.TILE_FACE)
        self.assertLess(sum(map(brightness, pixels)) / len(pixels),
                        sum(brightness(p) for row in yard for p in row) / (len(yard) * len(yard[0])) - 16,
                        "the footing is as light as the yard above it")

    def test_the_site_face_is_one_quiet_yard(self):
        # One picture fills all nine cells of a site: anything that stands out of the
        # ground, or a border unlike the outline, repeats as a 3 x 3 grid. A mark
        # that runs on across the border (a rut meeting itself on the opposite side)
        # joins from cell to cell instead.
        def joins(face, x, y):
            last_y, last_x = len(face) - 1, len(face[0]) - 1
            p = face[y][x]
            across = ([face[y][last_x - x]] if x in (0, last_x) else []) + \
                     ([face[last_y - y][x]] if y in (0, last_y) else [])
            return all(q == p for q in across)

        def faults(face, edge):
            found = []
            ring = [(x, y) for y, row in enumerate(face) for x, p in enumerate(row)
                    if y in (0, len(face) - 1) or x in (0, len(row) - 1)]
            if any(face[y][x] != edge and not joins(face, x, y) for x, y in ring):
                found.append("border unlike the outline")
            if any(abs(brightness(p) - brightness(edge)) > YARD_CONTRAST for row in face for p in row):
                found.append("a mark that stands out of the ground")
            return found

        ground, pebble = (168, 148, 112), (192, 176, 144)
        plain = [[ground] * 14 for _ in range(14)]
        taped = [list(row) for row in plain]
        taped[1] = [PALETTE["9"] if x % 4 < 2 else OUTLINE for x in range(14)]
        edged = [list(row) for row in plain]
        edged[5][0] = pebble
        rut = (160, 132, 88)
        rutted = [list(row) for row in plain]
        rutted[4] = [rut] * 14
        half = [list(row) for row in plain]
        half[4] = [rut] * 7 + [ground] * 7
        cases = [("plain ground", plain, []),
                 ("a pebble inside", [row if y != 6 else row[:6] + [pebble] + row[7:]
                                      for y, row in enumerate(plain)], []),
                 ("hazard tape across it", taped, ["a mark that stands out of the ground"]),
                 ("a pebble on the border", edged, ["border unlike the outline"]),
                 ("a rut running edge to edge", rutted, []),
                 ("a rut that stops inside", half, ["border unlike the outline"])]
        for name, face, want in cases:
            with self.subTest(name):
                self.assertEqual(faults(face, ground), want)
        edge = SOURCES["tileset"][0][6 * make_data.TILE_STRIDE + make_data.TILE_FACE]
        self.assertEqual(faults(tile_rows(6, 0, make_data.TILE_FACE), edge), [])


class Sheet(unittest.TestCase):
    def test_same_sources_give_the_same_bytes(self):
        from png import png
        self.assertEqual(png(sheet.sheet(SOURCES)), png(sheet.sheet(SOURCES)))

    def test_every_tile_and_sprite_is_shown_once_at_four_times_with_its_name(self):
        groups = sheet.groups(SOURCES, make_data.ASSETS)
        height, placed = sheet.layout(groups)
        img = sheet.sheet(SOURCES)
        names = [p[3][0] for p in placed if p[0] == "text" and p[3][1] == sheet.INK]
        tile_count = len(SOURCES["tileset"][0]) // make_data.TILE_STRIDE
        want = sorted(SPRITES) + sorted(n for _, items in groups[:1] for n, _ in items)
        self.assertEqual(len(groups[0][1]), tile_count)
        self.assertEqual(sorted(names), sorted(want))
        boxes = []
        for kind, x, y, pic in placed:
            if kind != "picture":
                continue
            w, h = len(pic[0]) * sheet.SCALE, len(pic) * sheet.SCALE
            self.assertLessEqual(x + w, sheet.WIDTH)
            self.assertLessEqual(y + h, height)
            for bx, by, bw, bh in boxes:
                self.assertFalse(x < bx + bw and bx < x + w and y < by + bh and by < y + h, "pictures overlap")
            boxes.append((x, y, w, h))
            # A drawn pixel fills its whole 4 x 4 block.
            j, i = next((j, i) for j, row in enumerate(pic) for i, p in enumerate(row) if p != make_data.MASK)
            block = {img[y + j * sheet.SCALE + dy][x + i * sheet.SCALE + dx]
                     for dy in range(sheet.SCALE) for dx in range(sheet.SCALE)}
            self.assertEqual(block, {pic[j][i]})


if __name__ == "__main__":
    unittest.main()
