"""png.py -- the one PNG writer of the art tools: 8 bits a channel, no filter."""
import struct
import zlib

COLOUR_TYPES = {3: 2, 4: 6}  # channels -> PNG colour type: RGB, RGBA


def png(rows):
    """PNG bytes of rows of (r, g, b) or (r, g, b, a) pixels."""
    height = len(rows)
    width = len(rows[0])
    colour_type = COLOUR_TYPES[len(rows[0][0])]
    raw = bytearray()
    for row in rows:
        raw += b"\0"
        for p in row:
            raw += bytes(p)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def enlarged(rows, scale):
    """Each pixel repeated scale x scale times."""
    out = []
    for row in rows:
        line = [p for p in row for _ in range(scale)]
        out.extend(line for _ in range(scale))
    return out
