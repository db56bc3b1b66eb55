#!/usr/bin/env python3
"""make_corpus.py -- writes the seed inputs of terrain_fuzz into corpus/.

An input is a tile count byte, the map length (two bytes, little endian), the
map content and then the height content; see terrain_fuzz.cpp.
"""
import os

here = os.path.dirname(os.path.abspath(__file__))
data = os.path.join(here, '..', '..', 'data')
CELLS = 7200


def read(name):
    with open(os.path.join(data, name), 'rb') as f:
        return f.read()


def seed(name, tiles, map_content, height_content):
    with open(os.path.join(here, 'corpus', name), 'wb') as f:
        f.write(bytes([tiles]) + len(map_content).to_bytes(2, 'little') + map_content + height_content)


def with_byte(content, index, byte):
    return content[:index] + bytes([byte]) + content[index + 1:]


island_map, island_heights = read('map.dat'), read('height.dat')
os.makedirs(os.path.join(here, 'corpus'), exist_ok=True)
seed('island', 12, island_map, island_heights)
seed('all_water', 7, b'4' * CELLS, b'-' * CELLS)
seed('sites_and_slashes', 9, b'6' * CELLS, (b'/.9' * CELLS)[:CELLS])
seed('short_heights', 10, island_map, island_heights[:100])
seed('too_few_tiles', 6, island_map, island_heights)
seed('type_past_tiles', 10, with_byte(island_map, 4242, ord('A')), island_heights)
seed('negative_height', 10, island_map, with_byte(island_heights, 250, ord(',')))
seed('line_breaks', 10, b'\n'.join(island_map[i:i + 100] for i in range(0, CELLS, 100)),
     b'\n'.join(island_heights[i:i + 100] for i in range(0, CELLS, 100)))
