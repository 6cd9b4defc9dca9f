#!/usr/bin/env python3
"""Writes the studio's two handle cursors, H_point.cur and H_move.cur (32 x 32, 32-bit)."""
import struct
import sys


def cursor(mask, hotspot):
    size = 32
    pixels = bytearray()
    for y in range(size - 1, -1, -1):  # bottom-up rows
        for x in range(size):
            c = mask(x, y)
            pixels += bytes({'#': (0, 0, 0, 255), 'o': (255, 255, 255, 255)}.get(c, (0, 0, 0, 0)))
    and_mask = bytes(4 * size)  # 32 bits a row, all opaque; alpha decides
    header = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, 32, 0, len(pixels) + len(and_mask), 0, 0, 0, 0)
    image = header + bytes(pixels) + and_mask
    directory = struct.pack('<HHH', 0, 2, 1)
    entry = struct.pack('<BBBBHHII', size, size, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    return directory + entry + image


def point(x, y):
    # An upward arrow, tip at (15, 2).
    if 2 <= y <= 14 and abs(x - 15) <= (y - 2) // 2 + 1:
        return '#' if abs(x - 15) == (y - 2) // 2 + 1 or y == 14 else 'o'
    if 14 < y <= 26 and 13 <= x <= 17:
        return '#' if x in (13, 17) or y == 26 else 'o'
    return ' '


def move(x, y):
    # A cross of four arrows centred on (15, 15).
    dx, dy = abs(x - 15), abs(y - 15)
    if (dx <= 1 and dy <= 12) or (dy <= 1 and dx <= 12):
        return '#' if dx == 1 or dy == 1 else 'o'
    for d in (dx, dy):
        other = dy if d == dx else dx
        if 9 <= d <= 13 and other <= 13 - d + 1:
            return '#'
    return ' '


if __name__ == '__main__':
    folder = sys.argv[1] if len(sys.argv) > 1 else '.'
    with open(f'{folder}/H_point.cur', 'wb') as f:
        f.write(cursor(point, (15, 2)))
    with open(f'{folder}/H_move.cur', 'wb') as f:
        f.write(cursor(move, (15, 15)))
