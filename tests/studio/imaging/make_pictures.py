#!/usr/bin/python3
"""Writes the picture table of the decoder tests into a folder.

Every picture is made by a tool from outside the project (ImageMagick's convert, Pillow, libtiff's
tiffcp, cjpeg, netpbm), or by hand for the broken ones. cases.tsv lists them: the file, what the
studio must make of it ("pixels" or "refused") and why. For each picture taken, <file>.expect holds
the pixels expected: a line "width height alpha", then the RGBA bytes, top row first. They are the
source pixels for lossless files, else the pixels of an independent decoder (Pillow for JPEG,
ImageMagick for CMYK), read here when the data is made.

    make_pictures.py OUT [--hostile]

--hostile writes the files whose decoding must be bounded instead (large; kept apart).
"""
import io
import os
import random
import struct
import subprocess
import sys
import zlib

from PIL import Image

CONVERT = "/usr/bin/convert"  # ImageMagick itself, not a stand-in on PATH
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
cases = []


def path(name):
    return os.path.join(out, name)


def run(*args, stdin=None):
    subprocess.run(args, check=True, input=stdin, stdout=subprocess.PIPE)


def expect(name, image, note):
    image = image.convert("RGBA") if image.mode not in ("RGB", "RGBA") else image
    alpha = 1 if image.mode == "RGBA" else 0
    rgba = image.convert("RGBA")
    with open(path(name) + ".expect", "wb") as f:
        f.write(b"%d %d %d\n" % (image.width, image.height, alpha))
        f.write(rgba.tobytes())
    cases.append((name, "pixels", note))


def refused(name, note):
    cases.append((name, "refused", note))


def too_large(name, note):
    cases.append((name, "toolarge", note))


def unsupported(name, note):
    cases.append((name, "unsupported", note))


def colourspace(name, note):
    cases.append((name, "colourspace", note))


def noise_rgb(w, h, seed, levels=None):
    rng = random.Random(seed)
    pick = (lambda: rng.choice(levels)) if levels else (lambda: rng.randrange(256))
    im = Image.new("RGB", (w, h))
    im.putdata([(pick(), pick(), pick()) for _ in range(w * h)])
    return im


def noise_rgba(w, h, seed, alphas=(0, 1, 2, 127, 128, 254, 255), levels=None):
    rng = random.Random(seed)
    pick = (lambda: rng.choice(levels)) if levels else (lambda: rng.randrange(256))
    im = Image.new("RGBA", (w, h))
    im.putdata([(pick(), pick(), pick(), rng.choice(alphas)) for _ in range(w * h)])
    return im


def imagemagick_rgb(name):
    """The picture as ImageMagick decodes it, without alpha."""
    info = subprocess.run([CONVERT, path(name), "-format", "%w %h", "info:"], check=True, capture_output=True).stdout
    w, h = map(int, info.split())
    raw = subprocess.run([CONVERT, path(name), "-depth", "8", "rgb:-"], check=True, capture_output=True).stdout
    return Image.frombytes("RGB", (w, h), raw)


def write(name, data):
    with open(path(name), "wb") as f:
        f.write(data)


def hostile():
    # A progressive JPEG of a flat 8192 x 4096 grey picture, its last scan sent 1,000 times more.
    pgm = b"P5 8192 4096 255\n" + bytes([128]) * (8192 * 4096)
    jpeg = subprocess.run(["cjpeg", "-progressive", "-grayscale"], input=pgm, check=True, capture_output=True).stdout
    body = jpeg[:-2]
    last = body.rfind(b"\xff\xda")
    write("repeated_scans.jpg", body + body[last:] * 1000 + b"\xff\xd9")
    # A 100 x 100 PNG whose one IDAT chunk inflates to 1 GiB of zeros.
    zeros = 1 << 30
    chunk = 1 << 24
    z = zlib.compressobj(9)
    data = bytearray()
    for _ in range(zeros // chunk):
        data += z.compress(bytes(chunk))
    data += z.flush()

    def png_chunk(kind, payload):
        return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))

    ihdr = struct.pack(">IIBBBBB", 100, 100, 8, 2, 0, 0, 0)
    write("inflates_far.png", b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", bytes(data))
          + png_chunk(b"IEND", b""))
    # A 1 x 1 PNG with 1,000 zTXt chunks before its pixels, each inflating to 7.9 MB of zeros.
    text = b"Comment\0\0" + zlib.compress(bytes(7_900_000), 9)
    ihdr1 = struct.pack(">IIBBBBB", 1, 1, 8, 2, 0, 0, 0)
    write("text_chunks.png", b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr1) + png_chunk(b"zTXt", text) * 1000
          + png_chunk(b"IDAT", zlib.compress(b"\0\x10\x20\x30")) + png_chunk(b"IEND", b""))

    # Tiled TIFFs whose every tile offset points at one deflate stream of zeros: a row of tiles each
    # about as large as the picture (per tile within it), far more work than the picture together.
    def tiled_tiff(width, height, tile_w, tile_l):
        across, down = -(-width // tile_w), -(-height // tile_l)
        count = across * down
        stream = zlib.compress(bytes(tile_w * tile_l), 9)
        entries = [(256, 4, width), (257, 4, height), (258, 3, 8), (259, 3, 8), (262, 3, 1), (277, 3, 1),
                   (322, 4, tile_w), (323, 4, tile_l), (324, 4, None), (325, 4, None)]
        ifd_size = 2 + 12 * len(entries) + 4
        offsets_at = 8 + ifd_size
        counts_at = offsets_at + 4 * count
        data_at = counts_at + 4 * count
        ifd = struct.pack("<H", len(entries))
        for tag, kind, value in entries:
            if tag == 324:
                ifd += struct.pack("<HHII", tag, 4, count, offsets_at)
            elif tag == 325:
                ifd += struct.pack("<HHII", tag, 4, count, counts_at)
            elif kind == 3:
                ifd += struct.pack("<HHIHH", tag, 3, 1, value, 0)
            else:
                ifd += struct.pack("<HHII", tag, 4, 1, value)
        ifd += struct.pack("<I", 0)
        return (b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<%dI" % count, *([data_at] * count))
                + struct.pack("<%dI" % count, *([len(stream)] * count)) + stream)

    write("tiles_far_1.tif", tiled_tiff(8192, 1, 1, 1081344))
    write("tiles_far_16.tif", tiled_tiff(8192, 1024, 16, 2162688))
    # A 16-bit RGB PNG of 8192 x 4096, inside the size limit, from netpbm; its pixels a ramp a row.
    header = b"P6 8192 4096 65535\n"
    proc = subprocess.Popen(["pnmtopng", "-compression", "1"], stdin=subprocess.PIPE,
                            stdout=open(path("deep_8192x4096.png"), "wb"))
    for y in range(4096):
        v = (y % 256) * 257
        proc.stdin.write((header if y == 0 else b"") + struct.pack(">HHH", v, 65535 - v, 257 * 7) * 8192)
    proc.stdin.close()
    if proc.wait() != 0:
        sys.exit("pnmtopng failed")


if len(sys.argv) > 2 and sys.argv[2] == "--hostile":
    hostile()
    sys.exit(0)

rgb = noise_rgb(37, 21, 1)
rgba = noise_rgba(37, 21, 2)
rgb.save(path("src_rgb.png"))
rgba.save(path("src_rgba.png"))

# 16-bit BMP: every field scaled to the full range, to the nearest of 256 levels. ImageMagick's
# writer truncates to the field's bits: the sources use the levels that come back whole.
five = [s for s in range(256) if round((s * 31 // 255) * 255 / 31) == s]
six = [s for s in range(256) if round((s * 63 // 255) * 255 / 63) == s]
four = [17 * v for v in range(16)]
run(CONVERT, "-size", "4x2", "xc:white", "-define", "bmp:subtype=RGB565", path("white565.bmp"))
expect("white565.bmp", Image.new("RGB", (4, 2), (255, 255, 255)), "RGB565 white is 255")
run(CONVERT, "-size", "4x2", "xc:white", "-define", "bmp:subtype=RGB555", path("white555.bmp"))
expect("white555.bmp", Image.new("RGB", (4, 2), (255, 255, 255)), "RGB555 white is 255")
run(CONVERT, "-size", "4x2", "xc:white", "-alpha", "on", "-define", "bmp:subtype=ARGB4444", path("white4444.bmp"))
expect("white4444.bmp", Image.new("RGBA", (4, 2), (255, 255, 255, 255)), "ARGB4444 opaque white keys at 255")
levels555 = noise_rgb(9, 7, 3, five)
levels555.save(path("src555.png"))
run(CONVERT, path("src555.png"), "-define", "bmp:subtype=RGB555", path("levels555.bmp"))
expect("levels555.bmp", levels555, "RGB555 levels")
im565 = Image.new("RGB", (9, 7))
rng = random.Random(4)
im565.putdata([(rng.choice(five), rng.choice(six), rng.choice(five)) for _ in range(63)])
im565.save(path("src565.png"))
run(CONVERT, path("src565.png"), "-define", "bmp:subtype=RGB565", path("levels565.bmp"))
expect("levels565.bmp", im565, "RGB565 levels")
levels4444 = noise_rgba(9, 7, 5, alphas=four, levels=four)
levels4444.save(path("src4444.png"))
run(CONVERT, path("src4444.png"), "-define", "bmp:subtype=ARGB4444", path("levels4444.bmp"))
expect("levels4444.bmp", levels4444, "ARGB4444 levels, colour under alpha kept")

# BMP layouts.
rgb.save(path("rgb24.bmp"))
expect("rgb24.bmp", rgb, "24-bit BMP from Pillow")
run(CONVERT, path("src_rgba.png"), path("rgba32.bmp"))
expect("rgba32.bmp", rgba, "32-bit BMP with alpha from ImageMagick")
pal = noise_rgb(13, 9, 6, [0, 255])
pal.save(path("src_pal.png"))
run(CONVERT, path("src_pal.png"), "-type", "Palette", "BMP3:" + path("pal8.bmp"))
expect("pal8.bmp", pal, "palette BMP")
pal.convert("P", palette=Image.ADAPTIVE, colors=8).save(path("pal_pillow.bmp"))
expect("pal_pillow.bmp", pal, "palette BMP from Pillow")
bottom_up = open(path("rgb24.bmp"), "rb").read()
w, h = struct.unpack_from("<ii", bottom_up, 18)
off = struct.unpack_from("<I", bottom_up, 10)[0]
stride = (w * 3 + 3) & ~3
rows = [bottom_up[off + stride * y: off + stride * (y + 1)] for y in range(h)]
top_down = bytearray(bottom_up[:off]) + b"".join(reversed(rows))
struct.pack_into("<i", top_down, 22, -h)
write("topdown.bmp", bytes(top_down))
expect("topdown.bmp", rgb, "top-down BMP (negative height)")

# TIFF: alpha unassociated, tiles, planes, 16 bits, CMYK.
run(CONVERT, path("src_rgba.png"), "-compress", "LZW", path("rgba_lzw.tif"))
expect("rgba_lzw.tif", rgba, "8-bit RGBA TIFF, colour under partial alpha")
run(CONVERT, path("src_rgb.png"), path("rgb.tif"))
for size in ("1x1", "7x5", "37x21"):
    name = "src_%s.png" % size
    sw, sh = map(int, size.split("x"))
    rgb.crop((0, 0, sw, sh)).save(path(name))
    run(CONVERT, path(name), path("strip_%s.tif" % size))
    for comp in ("none", "lzw"):
        tiled = "tiled_%s_%s.tif" % (comp, size)
        run("tiffcp", "-c", comp, "-t", "-w", "16", "-l", "16", path("strip_%s.tif" % size), path(tiled))
        expect(tiled, rgb.crop((0, 0, sw, sh)), "tiled TIFF, " + comp)
run("tiffcp", "-c", "none", "-t", "-w", "16", "-l", "16", path("rgba_lzw.tif"), path("tiled_rgba.tif"))
expect("tiled_rgba.tif", rgba, "tiled RGBA TIFF")
run(CONVERT, path("src_rgb.png"), "-depth", "16", "-define", "tiff:planar-configuration=separate", path("planar16.tif"))
expect("planar16.tif", rgb, "16-bit planar RGB TIFF")
run(CONVERT, path("src_rgba.png"), "-depth", "16", "-compress", "LZW", path("rgba16.tif"))
expect("rgba16.tif", rgba, "16-bit RGBA TIFF")
run(CONVERT, path("src_rgb.png"), "-define", "tiff:planar-configuration=separate", "-compress", "LZW",
    path("planar8.tif"))
expect("planar8.tif", rgb, "8-bit planar RGB TIFF")
run(CONVERT, path("src_pal.png"), "-type", "Palette", path("pal.tif"))
expect("pal.tif", pal, "palette TIFF")
grey = rgb.convert("L")
grey.save(path("grey.tif"))
expect("grey.tif", grey.convert("RGB"), "grey TIFF from Pillow")
mono = noise_rgb(19, 5, 7, [0, 255]).convert("L").convert("1")
mono.save(path("mono.tif"))
expect("mono.tif", mono.convert("RGB"), "1-bit TIFF from Pillow")
run(CONVERT, path("src_rgb.png"), "-colorspace", "CMYK", "-compress", "LZW", path("cmyk.tif"))
expect("cmyk.tif", imagemagick_rgb("cmyk.tif"), "CMYK TIFF, as ImageMagick reads it; no key of its own")

# PNG: grey with tRNS keeps its grey, 16 bits, palette with alpha, interlaced.
grey.save(path("grey_trns.png"), transparency=grey.getpixel((0, 0)))
g = grey.convert("RGBA")
g.putdata([(v[0], v[1], v[2], 0 if v[0] == grey.getpixel((0, 0)) else 255) for v in g.getdata()])
expect("grey_trns.png", g, "grey PNG with tRNS")
run(CONVERT, path("src_rgba.png"), "-depth", "16", path("rgba16.png"))
expect("rgba16.png", rgba, "16-bit RGBA PNG")
run(CONVERT, path("src_rgb.png"), "-interlace", "PNG", path("interlaced.png"))
expect("interlaced.png", rgb, "interlaced PNG")
palpng = noise_rgba(11, 6, 8, alphas=(0, 100, 255), levels=[0, 128, 255])
palpng.save(path("src_palpng.png"))
run(CONVERT, path("src_palpng.png"), "PNG8:" + path("pal_alpha.png"))
expect("pal_alpha.png", Image.open(path("pal_alpha.png")).convert("RGBA"), "palette PNG with alpha (Pillow's decode)")

# ICO: 32-bit colour under alpha.
run(CONVERT, path("src_rgba.png"), path("rgba.ico"))
expect("rgba.ico", rgba, "32-bit ICO")

# GIF.
gifsrc = noise_rgb(23, 11, 9, [0, 51, 255])
gifsrc.save(path("src_gif.png"))
run(CONVERT, path("src_gif.png"), path("plain.gif"))
expect("plain.gif", gifsrc, "GIF from ImageMagick")
run(CONVERT, path("src_gif.png"), "-interlace", "GIF", path("interlaced.gif"))
expect("interlaced.gif", gifsrc, "interlaced GIF")

# JPEG: Pillow's decode (libjpeg-turbo, its default settings) is the truth.
run(CONVERT, path("src_rgb.png"), "ppm:" + path("src.ppm"))
for name, args in (("baseline.jpg", []), ("progressive.jpg", ["-progressive"]), ("grey.jpg", ["-grayscale"]),
                   ("h1v1.jpg", ["-sample", "1x1"])):
    run("cjpeg", *args, "-outfile", path(name), path("src.ppm"))
    expect(name, Image.open(path(name)).convert("RGB"), "JPEG from cjpeg " + " ".join(args))
whole = open(path("baseline.jpg"), "rb").read()
write("no_eoi.jpg", whole[:-2])
expect("no_eoi.jpg", Image.open(path("baseline.jpg")).convert("RGB"), "JPEG lacking only its end marker")
pwhole = open(path("progressive.jpg"), "rb").read()
write("progressive_no_eoi.jpg", pwhole[:-2])
expect("progressive_no_eoi.jpg", Image.open(path("progressive.jpg")).convert("RGB"),
       "progressive JPEG lacking only its end marker")

# Cut pictures with their end markers put back.
sos = whole.rfind(b"\xff\xda")
seglen = struct.unpack_from(">H", whole, sos + 2)[0]
data_start = sos + 2 + seglen
cut = whole[:data_start + (len(whole) - 2 - data_start) // 10] + b"\xff\xd9"
write("cut_scan.jpg", cut)
refused("cut_scan.jpg", "JPEG scan cut to 10 %, end marker put back")
psos = pwhole.rfind(b"\xff\xda")
pstart = psos + 2 + struct.unpack_from(">H", pwhole, psos + 2)[0]
write("cut_last_scan.jpg", pwhole[:pstart + (len(pwhole) - 2 - pstart) // 10] + b"\xff\xd9")
refused("cut_last_scan.jpg", "progressive JPEG's last scan cut to 10 %, end marker put back")
write("cut_scans.jpg", pwhole[:psos] + b"\xff\xd9")
expect("cut_scans.jpg", Image.open(path("cut_scans.jpg")).convert("RGB"),
       "progressive JPEG without its last refinement scan, its end marker there: a script may leave it unsent")
write("cut_scans_no_eoi.jpg", pwhole[:psos])
refused("cut_scans_no_eoi.jpg", "progressive JPEG ending after a scan that is not its last")
write("repeated_scan.jpg", pwhole[:-2] + pwhole[psos:-2] + b"\xff\xd9")
refused("repeated_scan.jpg", "progressive JPEG whose last scan comes twice")

# Extraneous bytes before a marker, which libjpeg passes over with a warning (Pillow's decode).
for marker, name in ((b"\xff\xdb", "extraneous_dqt.jpg"), (b"\xff\xda", "extraneous_sos.jpg")):
    at = whole.find(marker)
    write(name, whole[:at] + b"\x00\x11\x22" + whole[at:])
    expect(name, Image.open(path(name)).convert("RGB"), "JPEG with 3 extraneous bytes before a marker")
# Progressive scan scripts that leave coefficients unsent, as the format allows (Pillow's decode).
scripts = {
    "unsent_ac_33_63.jpg": "0 1 2: 0 0 0 0;\n0: 1 32 0 0;\n1: 1 32 0 0;\n2: 1 32 0 0;\n",
    "unsent_last_bit.jpg": "0 1 2: 0 0 0 1;\n0: 1 63 0 1;\n1: 1 63 0 0;\n2: 1 63 0 0;\n0 1 2: 0 0 1 0;\n",
    "dc_only.jpg": "0 1 2: 0 0 0 0;\n",
    "chroma_dc_only.jpg": "0 1 2: 0 0 0 0;\n0: 1 63 0 0;\n",
}
for name, script in scripts.items():
    write(name + ".scans", script.encode())
    run("cjpeg", "-scans", path(name + ".scans"), "-outfile", path(name), path("src.ppm"))
    expect(name, Image.open(path(name)).convert("RGB"), "progressive JPEG whose script leaves coefficients unsent")
# Arithmetic coding: whole (Pillow's decode), and cut inside its scan without its end marker, where the
# decoder is fed zeros.
run("cjpeg", "-arithmetic", "-outfile", path("arithmetic.jpg"), path("src.ppm"))
expect("arithmetic.jpg", Image.open(path("arithmetic.jpg")).convert("RGB"), "arithmetic-coded JPEG")
run("cjpeg", "-arithmetic", "-progressive", "-outfile", path("arithmetic_progressive.jpg"), path("src.ppm"))
expect("arithmetic_progressive.jpg", Image.open(path("arithmetic_progressive.jpg")).convert("RGB"),
       "progressive arithmetic-coded JPEG")
arith = open(path("arithmetic.jpg"), "rb").read()
asos = arith.rfind(b"\xff\xda")
astart = asos + 2 + struct.unpack_from(">H", arith, asos + 2)[0]
for tenths in (1, 5, 9):
    name = "arithmetic_cut_%d0.jpg" % tenths
    write(name, arith[:astart + (len(arith) - 2 - astart) * tenths // 10])
    refused(name, "arithmetic-coded JPEG cut to %d0 %% of its scan, no end marker" % tenths)
write("arithmetic_no_eoi.jpg", arith[:-2])
refused("arithmetic_no_eoi.jpg", "arithmetic-coded JPEG without its end marker: a cut cannot be told from it")

# Arithmetic coding of every kind, whole (djpeg's decode), and cut at many places of a scan with the
# end marker put back, where the decoder is fed zeros and warns of nothing. The pictures are tall
# enough that each cut leaves more than two rows of blocks.
def djpeg(name):
    return Image.open(io.BytesIO(subprocess.run(["djpeg", "-pnm", path(name)], check=True,
                                                capture_output=True).stdout)).convert("RGB")


def flat_below(im, top, colour):
    im = im.copy()
    im.paste(colour, (0, top, im.width, im.height))
    return im


def scan_data(data):
    """The offsets of the scans' data, after each SOS segment."""
    starts, at = [], data.find(b"\xff\xda")
    while at >= 0:
        starts.append(at + 2 + struct.unpack_from(">H", data, at + 2)[0])
        at = data.find(b"\xff\xda", at + 2)
    return starts


arith_sources = {
    "a67": noise_rgb(67, 403, 11),  # no multiple of a block
    "a64": noise_rgb(64, 384, 12),  # whole blocks of 16
    "aflat": flat_below(noise_rgb(96, 320, 13), 40, (20, 40, 60)),  # a logo on flat ground below it
}
arith_kinds = {
    "seq": [], "444": ["-sample", "1x1"], "422": ["-sample", "2x1"], "grey": ["-grayscale"],
    "prog": ["-progressive"], "rows": ["-restart", "1"], "blocks": ["-restart", "5B"],
    "prog_rows": ["-progressive", "-restart", "2"],
}
for src, im in arith_sources.items():
    im.save(path(src + ".ppm"))
    made = []
    for kind, args in arith_kinds.items():
        name = "arith_%s_%s.jpg" % (src, kind)
        run("cjpeg", "-arithmetic", *args, "-outfile", path(name), path(src + ".ppm"))
        made.append(name)
    run("cjpeg", "-outfile", path(src + "_huffman.jpg"), path(src + ".ppm"))
    for kind, args in (("tran", []), ("tran_prog", ["-progressive"])):
        name = "arith_%s_%s.jpg" % (src, kind)
        run("jpegtran", "-arithmetic", *args, "-outfile", path(name), path(src + "_huffman.jpg"))
        made.append(name)
    for name in made:
        expect(name, djpeg(name), "whole arithmetic-coded JPEG (%s), as djpeg reads it" % name[6:-4])
        if src == "aflat":
            continue
        data = open(path(name), "rb").read()
        starts = scan_data(data)
        last = starts[-1]
        for tenths in (1, 3, 5, 7, 8):
            cut = name[:-4] + "_cut_%d0.jpg" % tenths
            write(cut, data[:last + (len(data) - 2 - last) * tenths // 10] + b"\xff\xd9")
            refused(cut, "arithmetic-coded JPEG cut to %d0 %% of its last scan, end marker put back" % tenths)
        if len(starts) > 1:
            first_end = data.find(b"\xff", starts[0])
            while data[first_end + 1] == 0 or 0xD0 <= data[first_end + 1] <= 0xD7:
                first_end = data.find(b"\xff", first_end + 2)
            cut = name[:-4] + "_cut_first.jpg"
            write(cut, data[:starts[0] + (first_end - starts[0]) // 2] + b"\xff\xd9")
            refused(cut, "progressive arithmetic-coded JPEG cut in its first scan, end marker put back")

# TIFF: BigTIFF, uncompressed YCbCr (libtiff's tiff2rgba is the truth), palette from Pillow, 1-bit tiles
# whose width is no multiple of 8 (made by hand: libtiff's writers take widths of 16s only).
run("tiffcp", "-8", path("rgb.tif"), path("big.tif"))
expect("big.tif", rgb, "BigTIFF from tiffcp -8")
run("tiffcp", "-8", "-c", "lzw", "-t", "-w", "16", "-l", "16", path("rgba_lzw.tif"), path("big_tiled_rgba.tif"))
expect("big_tiled_rgba.tif", rgba, "tiled RGBA BigTIFF")
run(CONVERT, path("src_rgb.png"), "-colorspace", "YCbCr", "-compress", "none", path("ycbcr.tif"))
run("tiff2rgba", "-c", "none", path("ycbcr.tif"), path("ycbcr_rgba.tif"))
expect("ycbcr.tif", Image.open(path("ycbcr_rgba.tif")).convert("RGB"), "uncompressed YCbCr TIFF, as tiff2rgba reads it")
run(CONVERT, path("src_rgb.png"), "-colorspace", "Lab", path("lab.tif"))
colourspace("lab.tif", "CIE L*a*b* TIFF from ImageMagick (a* and b* offset by 128): readers differ by tens of levels")
Image.frombytes("LAB", rgb.size, rgb.tobytes()).save(path("lab_pillow.tif"))
colourspace("lab_pillow.tif", "CIE L*a*b* TIFF from Pillow")
quantized = rgb.quantize(256)
quantized.save(path("pal_pillow.tif"))
expect("pal_pillow.tif", quantized.convert("RGB"), "palette TIFF from Pillow: its 16-bit map's high byte")


def one_bit_tiled(width, height, tile_w, tile_l, pixels):
    across, down = -(-width // tile_w), -(-height // tile_l)
    row_bytes = (tile_w + 7) // 8
    tiles = []
    for ty in range(down):
        for tx in range(across):
            data = bytearray()
            for r in range(tile_l):
                bits = 0
                for c in range(tile_w):
                    x, y = tx * tile_w + c, ty * tile_l + r
                    v = pixels[y * width + x] if x < width and y < height else 0
                    bits = bits << 1 | v
                bits <<= row_bytes * 8 - tile_w
                data += bits.to_bytes(row_bytes, "big")
            tiles.append(bytes(data))
    count = len(tiles)
    entries = [(256, 4, width), (257, 4, height), (258, 3, 1), (259, 3, 1), (262, 3, 1), (277, 3, 1),
               (322, 4, tile_w), (323, 4, tile_l)]
    n = len(entries) + 2
    offsets_at = 8 + 2 + 12 * n + 4
    counts_at = offsets_at + 4 * count
    data_at = counts_at + 4 * count
    ifd = struct.pack("<H", n)
    for tag, kind, value in entries:
        ifd += struct.pack("<HHIHH", tag, 3, 1, value, 0) if kind == 3 else struct.pack("<HHII", tag, 4, 1, value)
    ifd += struct.pack("<HHII", 324, 4, count, offsets_at) + struct.pack("<HHII", 325, 4, count, counts_at)
    ifd += struct.pack("<I", 0)
    offsets, at = [], data_at
    for t in tiles:
        offsets.append(at)
        at += len(t)
    return (b"II*\0" + struct.pack("<I", 8) + ifd + struct.pack("<%dI" % count, *offsets)
            + struct.pack("<%dI" % count, *[len(t) for t in tiles]) + b"".join(tiles))


rng = random.Random(30)
bits = [rng.randrange(2) for _ in range(20 * 20)]
write("mono_tiles_12.tif", one_bit_tiled(20, 20, 12, 16, bits))
mono_tiles = Image.new("RGB", (20, 20))
mono_tiles.putdata([(255, 255, 255) if b else (0, 0, 0) for b in bits])
expect("mono_tiles_12.tif", mono_tiles, "1-bit TIFF in tiles 12 wide")

gif = open(path("plain.gif"), "rb").read()
# The first image's data: after the image descriptor (and its local table) and the code size.
i = 13 + (3 * (2 << (gif[10] & 7)) if gif[10] & 0x80 else 0)
while gif[i] == 0x21:
    i += 2
    while gif[i]:
        i += gif[i] + 1
    i += 1
assert gif[i] == 0x2C
flags = gif[i + 9]
i += 10 + (3 * (2 << (flags & 7)) if flags & 0x80 else 0)
first = i + 1
blocks = bytearray()
j = first
while gif[j]:
    blocks += gif[j + 1:j + 1 + gif[j]]
    j += gif[j] + 1
short = blocks[:max(1, len(blocks) // 10)]
write("cut_image.gif", gif[:first] + bytes([len(short)]) + short + b"\x00\x3b")
refused("cut_image.gif", "GIF image data cut to 10 %, block end and trailer put back")


def tiny_gif(codes, code_size=2, table=True, image=(0, 0, 2, 2), screen=(2, 2), lzw_bytes=None):
    """A GIF of a 4-colour table (or none) and one image whose LZW data is the codes given."""
    head = b"GIF89a" + struct.pack("<HH", *screen) + bytes([0x81 if table else 0x00, 0, 0])
    if table:
        head += bytes([0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255])
    desc = b"\x2c" + struct.pack("<HHHH", *image) + b"\x00"
    if lzw_bytes is None:
        acc = nbits = 0
        data = bytearray()
        bits = code_size + 1
        for code in codes:
            acc |= code << nbits
            nbits += bits
            while nbits >= 8:
                data.append(acc & 255)
                acc >>= 8
                nbits -= 8
        if nbits:
            data.append(acc & 255)
        lzw_bytes = bytes(data)
    return head + desc + bytes([code_size, len(lzw_bytes)]) + lzw_bytes + b"\x00\x3b"


# Codes for a 2 x 2 picture at code size 2: clear 4, end 5, first free 6.
write("gif_ok.gif", tiny_gif([4, 1, 2, 6, 5]))
ok = Image.new("RGB", (2, 2))
ok.putdata([(255, 255, 255), (255, 0, 0), (255, 255, 255), (255, 0, 0)])
expect("gif_ok.gif", ok, "hand-made GIF whose codes are in order")
write("gif_code_past_free.gif", tiny_gif([4, 1, 7, 5]))
refused("gif_code_past_free.gif", "GIF LZW code past the next free code")
write("gif_first_is_free.gif", tiny_gif([4, 6, 1, 2, 5]))
refused("gif_first_is_free.gif", "GIF LZW first code equal to the next free code")
write("gif_clears_only.gif", tiny_gif([4] * 12 + [5]))
refused("gif_clears_only.gif", "GIF LZW stream of clear codes only")
write("gif_no_table.gif", tiny_gif([4, 1, 2, 6, 5], table=False))
refused("gif_no_table.gif", "GIF without a colour table")
write("gif_screen_0x0.gif", tiny_gif([4, 1, 2, 6, 5], screen=(0, 0)))
expect("gif_screen_0x0.gif", ok, "GIF of a 0 x 0 logical screen: the image's size")
write("gif_screen_small.gif", tiny_gif([4, 1, 2, 6, 5], screen=(1, 1)))
expect("gif_screen_small.gif", ok, "GIF whose logical screen is smaller than its image at the corner")
write("gif_outside.gif", tiny_gif([4, 1, 2, 6, 5], image=(1, 1, 2, 2)))
refused("gif_outside.gif", "GIF image outside its screen")
write("gif_too_large.gif", tiny_gif([4, 1, 2, 6, 5], screen=(8193, 4096)))
too_large("gif_too_large.gif", "GIF of a screen beyond the size limit")

# A PNG cut in its pixels with its end put back.
png = open(path("src_rgb.png"), "rb").read()
idat = png.find(b"IDAT") - 4
length = struct.unpack_from(">I", png, idat)[0]
part = png[idat + 8: idat + 8 + length // 10]
chunk = struct.pack(">I", len(part)) + b"IDAT" + part + struct.pack(">I", zlib.crc32(b"IDAT" + part))
write("cut_idat.png", png[:idat] + chunk + b"\x00\x00\x00\x00IEND\xaeB`\x82")
refused("cut_idat.png", "PNG image data cut to 10 %, its end put back")

# Pictures of a few MB each, for cutting while they are read (large.tsv lists them; not in the table).
noise_rng = random.Random(20)
big = Image.frombytes("RGB", (1024, 768), noise_rng.randbytes(1024 * 768 * 3))
large = []
for name, save in (("large.bmp", lambda f: big.save(f)), ("large.png", lambda f: big.save(f, compress_level=1)),
                   ("large.tif", lambda f: big.save(f)), ("large.jpg", lambda f: big.save(f, quality=100)),
                   ("large.gif", lambda f: big.resize((2048, 1536)).quantize(256).save(f))):
    save(path(name))
    large.append(name)
with open(path("large.tsv"), "w") as f:
    f.write("\n".join(large) + "\n")

with open(path("cases.tsv"), "w") as f:
    for c in cases:
        f.write("\t".join(c) + "\n")
