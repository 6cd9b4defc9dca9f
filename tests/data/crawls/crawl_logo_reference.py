#!/usr/bin/env python3
"""A crawl logo built field by field from the layout table, for comparison with the writer.

Usage: crawl_logo_reference.py DIRECTION OUT
Fixed inputs: "Default Font" (stored as Arial-BoldMT), rate 5, size 60, repeat 2, pause 3,
white text at 100 %, red background at 50 %, line 250, text "HELLO". DIRECTION 1 to 4.
"""
import struct
import sys


def colour(rgb, opacity):
    return bytes([4, rgb & 255, 0, (rgb >> 8) & 255, 0, (rgb >> 16) & 255, 0, opacity * 255 // 100])


def section(tag, body, fill=b"\0"):
    return tag + struct.pack(">I", len(body)) + body + fill * ((4 - len(body) % 4) % 4)


def item(ident, value):
    return bytes([ident, len(value)]) + value


def main():
    direction = int(sys.argv[1])
    rate, size, repeat, pause = 5, 60, 2, 3
    text_colour, back_colour = colour(0xFFFFFF, 100), colour(0x0000FF, 50)
    font = b"Arial-BoldMT"
    text = b"HELLO"

    out = b"OVL\x1a" + struct.pack(">HH", 2, 1)
    out += b"FAD4" + struct.pack(">I", 10) + struct.pack(">6H", 0, 40, 2048, 0, 40, 0)
    if direction == 1:
        body = struct.pack(">4H", rate, size, repeat, pause) + text_colour + back_colour + font.ljust(32, b"\0")
        out += section(b"CRWL", body)
    else:
        items = (item(1, struct.pack(">H", rate)) + item(2, bytes([size])) + item(3, struct.pack(">H", pause))
                 + item(4, struct.pack(">H", repeat)) + item(5, font) + item(7, back_colour)
                 + item(8, text_colour) + item(13, bytes([direction - 1])) + b"\0")
        out += section(b"CRW2", items, b"\xff")
    out += section(b"TEXT", text)
    if direction == 2:
        out += section(b"PTXT", text[::-1])
    out += b"\0" * 8 + struct.pack(">10H", 250, 0, 2, 0, 0, 0, 0, 0, 0, 0)
    out += b"\0" * ((8 - len(out) % 8) % 8)
    with open(sys.argv[2], "wb") as f:
        f.write(out)


main()
