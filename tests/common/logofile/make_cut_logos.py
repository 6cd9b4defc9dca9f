#!/usr/bin/python3
"""An independent writer of logo files of every kind, whole and cut.

Written from the file layout alone (no code of the program): the 8-byte header ("OVL" 0x1A,
type, version), FAD4 (length 10, 12 body bytes), the tagged sections, the 8-byte end marker,
the 20-byte placement block and the pixel data (lines x pixels x 6 bytes in SD files, x 3 in HD
files; an SD animation holds one image more than its count). Crawl logos end with their
placement block, animated-text logos and templates with eight zero bytes, hands files are the
magic and an ACLK section, and audio logos 8028 little-endian words.

usage: make_cut_logos.py OUTDIR

Writes every whole logo and every cut of it into OUTDIR and OUTDIR/manifest.json: a list of
{"file", "kind", "whole", "at"}; "at" says where a cut ends ("section 3 THMB start", "placement
+7", "end marker +1", "pixel data -1", ...). Every cut listed is one a reader can tell from the
whole file: a cut inside the zero bytes an animated-text logo ends with that leaves eight of
them is left out (those bytes are all alike).
"""
import json
import os
import struct
import sys


def be16(v):
    return struct.pack(">H", v & 0xFFFF)


def be32(v):
    return struct.pack(">I", v)


MAGIC = b"OVL\x1a"


def header(logo_type=2):
    return MAGIC + be16(logo_type) + be16(1)


def fad4():
    return b"FAD4" + be32(10) + be16(0) + be16(20) + be16(0) + be16(30) + be16(40) + be16(0)


def placement(lines, pixels, top=10):
    # Top, Height, Position, Width, HDTop, HDLeft, HDHeight, HDWidth, GPI, Quick
    return b"".join(be16(v) for v in (top, lines, 0, pixels, top, 0, lines, pixels, 0, 0))


def section(tag, body, length=None, pad=0):
    return tag + be32(len(body) if length is None else length) + body + b"\0" * pad


def thumbnail(standard, thumb_type, lines, pixels):
    sizes = {0: 432 * 95, 1: 432 * 114, 2: 720 * 134, 3: 480 * 89}
    pixels_bytes = bytes((i * 7) & 0xFF for i in range(sizes[standard]))
    pad = (len(pixels_bytes) + 140) % 4
    body = bytes([1, standard, thumb_type, pad]) + be32(0) + placement(lines, pixels)
    body += b"\0" * 44 + b"\0" * 48 + b"\0" * 20 + pixels_bytes + b"\0" * pad
    return section(b"THMB", body, len(pixels_bytes) + 140 + pad)


def aseq(images, steps):
    body = be16(1) + be16(images)
    padded = (len(steps) + 7) // 8 * 8
    body += be16(0) + be16(0) + be16(len(steps)) + be16(0)
    body += b"".join(be16(s) for s in steps) + b"\0" * (2 * (padded - len(steps)))
    return section(b"ASEQ", body)


def aclk(radius, hours, minutes, seconds):
    images = 2 * radius * radius * (hours + minutes + seconds + 3)
    head = bytes([2, radius, 0, hours, minutes, seconds]) + be16(0x80FF) + b"\x01\x02" * 12 + b"\0" * 8
    body = head + bytes((i * 13) & 0xFF for i in range(images))
    length = len(body)
    return section(b"ACLK", body, length, pad=length % 4)


def text_fields(name=b"Arial"):
    return b"\0\x01" + be16(100) + be16(50) + b"\0\x02" + b"\0\x00" + b"\xff" * 6 + b"\x10\x20" * 4 + name.ljust(32, b"\0")


def cwnd():
    return section(b"CWND", be16(100) + be16(60))


def temp():
    return section(b"TEMP", text_fields())  # 56


def dclk():
    return section(b"DCLK", text_fields() + be16(0) + be16(1) + be16(2) + be16(3))  # 64


def dat2():
    return section(b"DAT2", b"dd/mm/yy".ljust(96, b"\0") + be16(1) + be16(2) + be16(3) + be16(0) + b"\x10" * 8 + b"Arial".ljust(32, b"\0"))


def clsp():
    return b"CLSP" + be32(2) + be16(3) + be16(0)


def pixel_data(n):
    return bytes((i * 31 + 5) & 0xFF for i in range(n))


class Logo:
    """A file as its parts: (name, bytes) in order, and what kind of file it is."""

    def __init__(self, kind, parts, cut_tail_ok=0):
        self.kind = kind
        self.parts = parts
        self.cut_tail_ok = cut_tail_ok  # trailing bytes a cut may take unseen (see the module text)

    def bytes(self):
        return b"".join(b for _, b in self.parts)


def still(lines, pixels, sections=(), hd=False, logo_type=2, with_fad4=True, images=1, tag="still"):
    parts = [("header", header(logo_type))]
    if with_fad4:
        parts.append(("FAD4", fad4()))
    parts += list(sections)
    parts.append(("end marker", b"\0" * 8))
    parts.append(("placement", placement(lines, pixels)))
    parts.append(("pixel data", pixel_data(images * lines * pixels * (3 if hd else 6))))
    return Logo(tag, parts)


def crawl(direction_ltr=True):
    parts = [("header", header()), ("FAD4", fad4())]
    if direction_ltr:
        body = be16(2) + be16(24) + be16(0) + be16(5) + b"\x01" * 8 + b"\x02" * 8 + b"Arial".ljust(32, b"\0")
        parts.append(("CRWL", section(b"CRWL", body)))
    else:
        items = b"\x01\x02\x00\x02" + b"\x02\x01\x18" + b"\x05\x05Arial" + b"\x00"
        parts.append(("CRW2", section(b"CRW2", items, pad=(4 - len(items) % 4) % 4)))
    text = b"A crawl across the screen"
    parts.append(("TEXT", section(b"TEXT", text, pad=(4 - len(text) % 4) % 4)))
    if not direction_ltr:
        parts.append(("PTXT", section(b"PTXT", text[::-1], pad=(4 - len(text) % 4) % 4)))
    parts.append(("end marker", b"\0" * 8))
    parts.append(("placement", b"".join(be16(v) for v in (300, 0, 2, 0, 0, 0, 0, 0, 0, 0))))
    return Logo("crawl", parts)


def text_group(records):
    data = be16(len(records)) + b"\xff\xff"
    for text in records:
        data += b"Arial".ljust(32, b"\0") + be16(18) + be16(0) + be16(253) + be16(64) + be16(len(text)) + b"\xff\xff"
        data += text + b"\0" * ((4 - len(text) % 4) % 4)
    return section(b"TGRD", data)


def animated_text(name=b"TEMPLATE"):
    c = len(name)
    link = b"LINK" + be32(c) + name + b"\0" * (4 * (c // 4) + 5 - c)
    parts = [("header", header()), ("TGRD", text_group([b"New Text", b"Second line"])), ("LINK", link),
             ("end marker", b"\0" * 8)]
    logo = Logo("animated text", parts)
    # A reader rounds the LINK's length up to a multiple of 4; the writer's LINK holds
    # 4 x (c div 4) + 5 bytes, so (that - rounded c) zero bytes lie before the eight.
    rounded = (c + 3) // 4 * 4
    logo.cut_tail_ok = (4 * (c // 4) + 5) - rounded
    return logo


def template():
    parts = [("header", header()), ("FAD4", fad4()), ("TGRD", text_group([b"New Text"])), ("end marker", b"\0" * 8)]
    return Logo("template", parts)


def hands(radius=6):
    return Logo("hands", [("magic", MAGIC), ("ACLK", aclk(radius, 3, 4, 2))])


def logos():
    yield "sd-still", still(4, 8)
    yield "hd-still-type1", still(4, 8, hd=True, logo_type=1, tag="hd still")
    yield "hd-still-clsp", still(4, 8, sections=[("CLSP", clsp())], hd=True, tag="hd still")
    yield "sd-thumbnail", still(4, 8, sections=[("THMB", thumbnail(0, 0, 4, 8))], tag="thumbnail")
    yield "hd-thumbnail", still(2, 8, sections=[("THMB", thumbnail(2, 0, 2, 8)), ("CLSP", clsp())], hd=True,
                                tag="thumbnail")
    yield "slate", still(4, 8, sections=[("THMB", thumbnail(1, 1, 4, 8))], tag="slate")
    yield "sd-animation", still(2, 8, sections=[("ASEQ", aseq(3, [0, 1, 2]))], images=4, tag="animation")
    yield "hd-animation", still(2, 8, sections=[("ASEQ", aseq(3, [0, 1, 2, 1])), ("CLSP", clsp())], hd=True,
                                images=3, tag="animation")
    yield "clock", still(2, 8, sections=[("THMB", thumbnail(0, 3, 2, 8)), ("ACLK", aclk(5, 3, 4, 2)),
                                         ("CWND", cwnd()), ("TEMP", temp()), ("DCLK", dclk()), ("DAT2", dat2())],
                         tag="clock")
    yield "clock-radius-7", still(2, 8, sections=[("ACLK", aclk(7, 2, 3, 1))], tag="clock")
    yield "text", still(2, 8, sections=[("CWND", cwnd()), ("TEMP", temp()), ("DCLK", dclk())], tag="text")
    yield "crawl-ltr", crawl(True)
    yield "crawl-rtl", crawl(False)
    yield "animated-text", animated_text(b"TEMPLATE")
    yield "animated-text-7", animated_text(b"TMPLATE")
    yield "template", template()
    yield "hands", hands()


def cuts(logo):
    """(at, length) for every cut of the logo worth a reader's while."""
    whole = logo.bytes()
    out = {}
    offset = 0
    for index, (name, part) in enumerate(logo.parts):
        if offset > 0:
            out.setdefault(offset, f"part {index} {name} start")
        if name in ("placement",):
            for k in range(1, len(part)):
                out.setdefault(offset + k, f"placement +{k}")
        elif name == "end marker":
            for k in range(1, len(part)):
                out.setdefault(offset + k, f"end marker +{k}")
        elif name == "pixel data":
            for k in (1, len(part) // 2, len(part) - 1):
                if 0 < k < len(part):
                    out.setdefault(offset + k, f"pixel data +{k}")
        elif name in ("header", "magic", "FAD4"):
            for k in range(1, len(part)):
                out.setdefault(offset + k, f"{name} +{k}")
        else:
            # a section: inside its tag, its length, its head, its middle and its last byte
            for k in sorted({1, 4, 5, 8, 9, 24, len(part) // 2, len(part) - 1}):
                if 0 < k < len(part):
                    out.setdefault(offset + k, f"{name} +{k}")
        offset += len(part)
    # The zero bytes an animated-text logo ends with: a cut of at most cut_tail_ok of them
    # leaves eight after the rounded LINK, as a whole file has.
    for length in list(out):
        if len(whole) - length <= logo.cut_tail_ok:
            del out[length]
    return sorted(out.items())


def audio_logo():
    head = header() + b"FAD4" + be32(0) + be16(0) * 5 + be16(12)
    data = b"".join(struct.pack("<H", b) for b in head) + b"\0" * 16000
    assert len(data) == 16056
    return data


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    manifest = []

    def write(name, kind, data, whole, at):
        path = os.path.join(out_dir, name)
        with open(path, "wb") as f:
            f.write(data)
        manifest.append({"file": name, "kind": kind, "whole": whole, "at": at, "size": len(data)})

    for stem, logo in logos():
        data = logo.bytes()
        ext = "OVH" if logo.kind == "hands" else "OVL"
        write(f"{stem}.{ext}", logo.kind, data, True, "whole")
        for length, at in cuts(logo):
            write(f"{stem}-cut{length}.{ext}", logo.kind, data[:length], False, at)
    audio = audio_logo()
    write("audio.OVL", "audio", audio, True, "whole")
    for length in (1, 2, 7, 8, 9, 28, 56, 57, 100, 8000, 16054, 16055):
        write(f"audio-cut{length}.OVL", "audio", audio[:length], False, f"audio {length} bytes")
    with open(os.path.join(out_dir, "manifest.json"), "w") as f:
        json.dump(manifest, f, indent=0)


if __name__ == "__main__":
    main()
