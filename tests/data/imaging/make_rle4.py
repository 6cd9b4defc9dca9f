#!/usr/bin/python3
# Writes rgb100_rle4.bmp: a 100 x 100 4-bit RLE BMP by hand. Pixel (x, y), y
# counted from the top, has palette index (x // 7 + y // 5) % 16; palette entry
# i is red 16 i, green 255 - 16 i, blue 8 i. Each line is coded as runs of one
# index (at most 255 pixels a run), ended by an end-of-line code; the last line
# by the end-of-bitmap code.
import struct

W = H = 100
palette = b"".join(struct.pack("<BBBB", 8 * i, 255 - 16 * i, 16 * i, 0) for i in range(16))
data = bytearray()
for row in range(H):
    y = H - 1 - row  # bottom line first
    line = [(x // 7 + y // 5) % 16 for x in range(W)]
    x = 0
    while x < W:
        n = 1
        while x + n < W and line[x + n] == line[x] and n < 255:
            n += 1
        data += bytes([n, line[x] << 4 | line[x]])
        x += n
    data += b"\x00\x01" if row == H - 1 else b"\x00\x00"
offset = 14 + 40 + len(palette)
info = struct.pack("<IiiHHIIiiII", 40, W, H, 1, 4, 2, len(data), 2835, 2835, 16, 0)
head = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
with open("rgb100_rle4.bmp", "wb") as f:
    f.write(head + info + palette + data)
