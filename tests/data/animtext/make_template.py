#!/usr/bin/python3
"""Writes animated-text template logos for the tests, independently of the C++ writer.

usage: make_template.py KIND OUT [NAME]
  roundtrip  FAD4 (L = 10), THMB, TGRD with one line "New Text", 8 zeros
  trailing   one TGRD of length 58: a line "ABC" (48 bytes) and 6 trailing bytes
  walker     ACLK with L mod 4 = 2, a section of an unknown tag, then TGRD
  twogroups  TGRD "One"/"Two" and TEXT "Three", with a LINK between them
"""
import struct
import sys


def section(tag, body, stated=None, pad=0):
    return tag + struct.pack(">I", len(body) if stated is None else stated) + body + b"\0" * pad


def record(text, font=b"Arial", size=18, just=0, h=253, v=64):
    m = len(text)
    return (font.ljust(32, b"\0") + struct.pack(">hhhhH", size, just, h, v, m) + b"\xff\xff"
            + text + b"\0" * ((4 - m % 4) % 4))


def group(records, trailing=b""):
    return struct.pack(">H", len(records)) + b"\xff\xff" + b"".join(records) + trailing


HEADER = b"OVL\x1a" + struct.pack(">HH", 2, 1)
FAD4 = section(b"FAD4", b"\0" * 12, stated=10)
THMB = section(b"THMB", bytes([1, 2, 0, 0]) + b"\0" * 136 + b"\x55" * 48)

kind, out = sys.argv[1], sys.argv[2]
if kind == "roundtrip":
    data = HEADER + FAD4 + THMB + section(b"TGRD", group([record(b"New Text")])) + b"\0" * 8
elif kind == "trailing":
    data = HEADER + section(b"TGRD", group([record(b"ABC")], b"\x01\x02\x03\x04\x05\x06")) + b"\0" * 8
elif kind == "walker":
    aclk = section(b"ACLK", b"\x07" * 42, pad=42 % 4)
    unknown = section(b"XYZW", b"TGRD" * 2 + b"\x09")  # 9 bytes, passed as 12
    unknown += b"\0" * 3
    data = HEADER + FAD4 + aclk + unknown + section(b"TGRD", group([record(b"Walk")])) + b"\0" * 8
elif kind == "twogroups":
    link = section(b"LINK", b"Base\0\0", pad=2)
    data = (HEADER + FAD4 + section(b"TGRD", group([record(b"One"), record(b"Two", just=-1)])) + link
            + section(b"TEXT", group([record(b"Three", font=b"Verdana")]), pad=0) + b"\0" * 8)
else:
    sys.exit("unknown kind " + kind)
with open(out, "wb") as f:
    f.write(data)
