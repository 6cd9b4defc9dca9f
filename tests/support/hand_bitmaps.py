#!/usr/bin/python3
"""Writes the six custom hand bitmap sets (8-bit grey BMPs, 128 x 128) into a folder.

Pixel (x, y) of position p of set s is 4 ((3 x + 5 y + 11 p + 29 s) mod 64), y
counted from the top. Sets, in order: Hours, LHours, Minutes, LMinutes,
Seconds, LSeconds, with 25, 25, 61, 61, 16 and 16 positions."""
import sys
from pathlib import Path

from PIL import Image

SETS = [("Hours", 25), ("LHours", 25), ("Minutes", 61), ("LMinutes", 61), ("Seconds", 16), ("LSeconds", 16)]


def level(s, p, x, y):
    return 4 * ((3 * x + 5 * y + 11 * p + 29 * s) % 64)


def main():
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for s, (name, count) in enumerate(SETS):
        for p in range(count):
            data = bytes(level(s, p, x, y) for y in range(128) for x in range(128))
            Image.frombytes("L", (128, 128), data).save(folder / f"{name}{p:02d}.bmp")


if __name__ == "__main__":
    main()
