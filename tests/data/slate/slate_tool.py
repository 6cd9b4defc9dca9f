#!/usr/bin/env python3
"""Slate file helper for the tests, written from the file's table of fields.

  slate_tool.py parse FILE        prints the header and records as JSON
  slate_tool.py older FILE        writes one headerless record ("DejaVu Sans",
                                  12 pt, Top 600, Left 1500 twips, "Hi")
  slate_tool.py mutate SEED COUNT FILE OUT
                                  writes COUNT mutations of FILE to OUT as
                                  4-byte little-endian lengths and bytes
"""
import json
import random
import struct
import sys


def u32(b, o):
    return struct.unpack_from("<I", b, o)[0], o + 4


def string(b, o):
    n, o = u32(b, o)
    if o + n > len(b):
        raise ValueError("string past the end")
    return b[o:o + n].decode("cp1252"), o + n


def colour(b, o):
    return b[o] | (b[o + 1] << 8) | (b[o + 2] << 16), o + 4


def coordinate(b, o):
    sign = b[o]
    mag, o = u32(b, o + 1)
    return (-mag if sign == 1 else mag), o


def parse(b):
    if b[:4] != b"OVSL":
        raise ValueError("no magic")
    h = {
        "version": b[4], "revision": b[5], "standard": b[6],
        "back": b[7] | (b[8] << 8) | (b[9] << 16), "gpi": b[11], "quick": b[12],
        "fadeIn": (b[13] << 8) | b[14], "fadeOut": (b[15] << 8) | b[16],
        "hold": (b[17] << 8) | b[18], "maxIntens": b[19], "count": (b[20] << 8) | b[21],
    }
    records = []
    o = 22
    while o < len(b):
        start = o
        r = {}
        r["length"], o = u32(b, o)
        r["layer"], o = u32(b, o)
        r["kind"] = b[o]; o += 1
        r["font"], o = string(b, o)
        r["pointSize"] = b[o]; o += 1
        r["textColor"], o = colour(b, o)
        r["backColor"], o = colour(b, o)
        for f in ("top", "left", "bottom", "right"):
            r[f], o = coordinate(b, o)
        r["text"], o = string(b, o)
        r["align"] = b[o]; r["backNone"] = b[o + 1]; r["textNone"] = b[o + 2]; r["outline"] = b[o + 3]; o += 4
        r["outlineColor"], o = colour(b, o)
        r["picture"], o = string(b, o)
        r["lockContents"] = b[o]; r["lockPosition"] = b[o + 1]; o += 2
        r["rotation"] = struct.unpack_from("<H", b, o)[0]; o += 2
        r["size"] = o - start
        records.append(r)
    return {"header": h, "records": records}


def older():
    def s(text):
        raw = text.encode("cp1252")
        return struct.pack("<I", len(raw)) + raw

    def coord(v):
        return bytes([1 if v < 0 else 0]) + struct.pack("<I", abs(v))

    rec = s("DejaVu Sans") + bytes([12]) + bytes([255, 255, 255]) + bytes([0, 0, 0])
    rec += coord(600) + coord(1500) + s("Hi") + bytes([3, 0, 0, 0, 0]) + bytes(4)
    return rec


def mutate(seed, count, base):
    rng = random.Random(seed)
    out = bytearray()
    for _ in range(count):
        b = bytearray(base)
        for _ in range(rng.randint(1, 8)):
            op = rng.randrange(4)
            if op == 0 and b:
                b[rng.randrange(len(b))] = rng.randrange(256)
            elif op == 1 and b:
                del b[rng.randrange(len(b)):]
            elif op == 2:
                pos = rng.randrange(len(b) + 1)
                b[pos:pos] = bytes(rng.randrange(256) for _ in range(rng.randint(1, 16)))
            elif b:
                pos = rng.randrange(len(b))
                b[pos:pos + 4] = rng.choice([b"\xff\xff\xff\x7f", b"\x00\x00\x01\x00", b"\xff\xff\x00\x00"])
        out += struct.pack("<I", len(b)) + b
    return bytes(out)


def main():
    cmd = sys.argv[1]
    if cmd == "parse":
        with open(sys.argv[2], "rb") as f:
            print(json.dumps(parse(f.read())))
    elif cmd == "older":
        with open(sys.argv[2], "wb") as f:
            f.write(older())
    elif cmd == "mutate":
        with open(sys.argv[4], "rb") as f:
            base = f.read()
        with open(sys.argv[5], "wb") as f:
            f.write(mutate(int(sys.argv[2]), int(sys.argv[3]), base))


if __name__ == "__main__":
    main()
