#!/usr/bin/env python3
"""Draws the annotation tool's pictures and the remote-control cursors.

Writes, into the folder given (default resources/annotate):
  ant_bk.bmp    35 x 42  tool window background
  ant_nor.bmp   27 x 27  annotate button, normal
  ant_foc.bmp   27 x 27  annotate button, pressed
  close_nor.bmp  8 x 8   close button, normal
  close_foc.bmp  8 x 8   close button, pressed
  ant.cur       highlighter pen over the annotation overlay (hot spot at the nib)
  int.cur       attendee's cursor while it controls the presenter
  intf.cur      attendee's cursor in pointer mode
The programs copy the folder beside themselves as "annotate".
"""
import os
import struct
import sys

Colour = tuple  # (r, g, b)

FRAME = (64, 64, 72)
PANEL = (222, 226, 232)
FACE = (244, 246, 250)
FACE_DOWN = (196, 204, 216)
INK = (32, 32, 40)
GREEN = (0, 200, 0)
RED = (220, 32, 32)


def canvas(w, h, fill):
    return [[fill for _ in range(w)] for _ in range(h)]


def rect(px, x0, y0, x1, y1, colour):
    for y in range(max(y0, 0), min(y1, len(px))):
        for x in range(max(x0, 0), min(x1, len(px[0]))):
            px[y][x] = colour


def border(px, colour):
    h, w = len(px), len(px[0])
    for x in range(w):
        px[0][x] = px[h - 1][x] = colour
    for y in range(h):
        px[y][0] = px[y][w - 1] = colour


def line(px, x0, y0, x1, y1, colour, width=1):
    steps = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(steps + 1):
        x = x0 + (x1 - x0) * i / steps
        y = y0 + (y1 - y0) * i / steps
        half = width // 2
        rect(px, int(round(x)) - half, int(round(y)) - half,
             int(round(x)) - half + width, int(round(y)) - half + width, colour)


def bmp24(px):
    """A bottom-up 24-bit BMP with rows padded to 4 bytes."""
    h, w = len(px), len(px[0])
    stride = (w * 3 + 3) & ~3
    rows = b""
    for row in reversed(px):
        data = b"".join(struct.pack("BBB", b, g, r) for (r, g, b) in row)
        rows += data + b"\0" * (stride - len(data))
    header = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(rows), 0, 0, 14 + 40)
    return file_header + header + rows


def cur32(px, hotspot):
    """A one-image cursor file: 32-bit BGRA colour plus the AND mask; None is see-through."""
    h, w = len(px), len(px[0])
    colour = b""
    for row in reversed(px):
        for p in row:
            colour += struct.pack("BBBB", 0, 0, 0, 0) if p is None else struct.pack(
                "BBBB", p[2], p[1], p[0], 255)
    mask_stride = ((w + 31) // 32) * 4
    mask = b""
    for row in reversed(px):
        bits = bytearray(mask_stride)
        for x, p in enumerate(row):
            if p is None:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(bits)
    dib = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    image = dib + colour + mask
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", w, h, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    return directory + entry + image


def tool_background():
    px = canvas(35, 42, PANEL)
    border(px, FRAME)
    rect(px, 1, 1, 34, 10, FRAME)  # grip strip under the close button
    return px


def annotate_button(pressed):
    px = canvas(27, 27, FACE_DOWN if pressed else FACE)
    border(px, FRAME)
    shift = 1 if pressed else 0
    line(px, 7 + shift, 19 + shift, 19 + shift, 7 + shift, INK, 3)   # pen body
    line(px, 5 + shift, 21 + shift, 7 + shift, 19 + shift, GREEN, 3)  # green nib
    line(px, 4, 23, 22, 23, GREEN, 2)                                 # its stroke
    return px


def close_button(pressed):
    px = canvas(8, 8, RED if pressed else FRAME)
    for i in range(1, 7):
        px[i][i] = px[i][7 - i] = FACE
    return px


def pen_cursor():
    px = [[None] * 32 for _ in range(32)]
    line(px, 4, 27, 22, 9, INK, 5)
    line(px, 1, 30, 4, 27, GREEN, 3)
    return px, (1, 30)


def control_cursor():
    """An arrow with a small remote-control mark."""
    px = [[None] * 32 for _ in range(32)]
    for y in range(18):
        for x in range(y // 2 + 1):
            px[y][x] = INK if x in (0, y // 2) or y == 17 else FACE
    rect(px, 14, 18, 24, 26, INK)
    rect(px, 16, 20, 22, 24, GREEN)
    return px, (0, 0)


def pointer_cursor():
    """A round dot the size of the presenter's pointer indicator."""
    px = [[None] * 32 for _ in range(32)]
    for y in range(32):
        for x in range(32):
            d = (x - 8.5) ** 2 + (y - 8.5) ** 2
            if d <= 81:
                px[y][x] = INK if d > 64 else RED
    return px, (8, 8)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "resources", "annotate")
    os.makedirs(out, exist_ok=True)
    files = {
        "ant_bk.bmp": bmp24(tool_background()),
        "ant_nor.bmp": bmp24(annotate_button(False)),
        "ant_foc.bmp": bmp24(annotate_button(True)),
        "close_nor.bmp": bmp24(close_button(False)),
        "close_foc.bmp": bmp24(close_button(True)),
        "ant.cur": cur32(*pen_cursor()),
        "int.cur": cur32(*control_cursor()),
        "intf.cur": cur32(*pointer_cursor()),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
