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
refused("cut_scans.jpg", "progressive JPEG without its last scan, lacking its end marker too")
write("cut_scans_no_eoi.jpg", pwhole[:psos])
refused("cut_scans_no_eoi.jpg", "progressive JPEG ending after a scan that is not its last")
write("repeated_scan.jpg", pwhole[:-2] + pwhole[psos:-2] + b"\xff\xd9")
refused("repeated_scan.jpg", "progressive JPEG whose last scan comes twice")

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

with open(path("cases.tsv"), "w") as f:
    for c in cases:
        f.write("\t".join(c) + "\n")
