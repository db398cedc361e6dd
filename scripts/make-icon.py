#!/usr/bin/env python3
"""Draws tova.exe's icon, a lighthouse under the moon, and writes it as src/app/tova.ico.

The picture is computed here, pixel by pixel, so that the icon comes from nothing but this file:
run it again after changing it. Each size is drawn on its own, with 4 x 4 samples a pixel, and
stored as a PNG, as Windows reads icons since Vista."""

import math
import pathlib
import struct
import zlib

SIZES = (16, 24, 32, 48, 64, 256)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def colour_at(x, y):
    """The colour (r, g, b, a) at (x, y) of the unit square, y downwards."""
    # A rounded square.
    r = 0.18
    dx = max(abs(x - 0.5) - (0.5 - r), 0)
    dy = max(abs(y - 0.5) - (0.5 - r), 0)
    if dx * dx + dy * dy > r * r:
        return (0, 0, 0, 0)
    sky = mix((18, 28, 74), (52, 78, 140), y)
    pixel = sky
    # The moon, with the halo round it.
    moon = math.hypot(x - 0.7, y - 0.28)
    if moon < 0.14:
        pixel = (246, 236, 196)
    elif moon < 0.22:
        pixel = mix(pixel, (246, 236, 196), 0.25 * (0.22 - moon) / 0.08)
    # The beam, from the lamp to the left.
    lamp = (0.36, 0.43)
    if x < lamp[0]:
        spread = (lamp[0] - x) * 0.32
        if abs(y - lamp[1]) < 0.03 + spread:
            pixel = mix(pixel, (255, 240, 170), 0.55)
    # The sea.
    if y > 0.78:
        pixel = mix((16, 40, 80), (10, 22, 50), (y - 0.78) / 0.22)
    # The rock.
    if y > 0.74 and abs(x - 0.36) < 0.2 - (y - 0.74) * -0.4 and y < 0.84:
        pixel = (40, 36, 46)
    # The tower narrows upwards, with a red band.
    if 0.46 <= y <= 0.76:
        half = 0.055 + (y - 0.46) * 0.12
        if abs(x - 0.36) < half:
            pixel = (200, 40, 44) if 0.56 <= y <= 0.64 else (240, 240, 236)
    # The lantern and its roof.
    if 0.38 <= y < 0.46 and abs(x - 0.36) < 0.05:
        pixel = (255, 226, 120)
    if 0.33 <= y < 0.38 and abs(x - 0.36) < 0.08 - (0.38 - y) * 1.4:
        pixel = (200, 40, 44)
    return pixel + (255,)


def draw(size):
    samples = 4
    rows = []
    for row in range(size):
        line = bytearray([0])  # the PNG filter of the row
        for column in range(size):
            total = [0, 0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    r, g, b, a = colour_at((column + (sx + 0.5) / samples) / size,
                                           (row + (sy + 0.5) / samples) / size)
                    total[0] += r * a
                    total[1] += g * a
                    total[2] += b * a
                    total[3] += a
            alpha = total[3] / samples / samples
            if total[3]:
                line += bytes(round(c / total[3]) for c in total[:3])
            else:
                line += bytes(3)
            line.append(round(alpha))
        rows.append(bytes(line))
    return b"".join(rows)


def png(size, pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(pixels, 9)) + chunk(b"IEND", b""))


def main():
    images = [png(size, draw(size)) for size in SIZES]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = len(directory) + 16 * len(images)
    entries = b""
    for size, image in zip(SIZES, images):
        side = size % 256  # 0 stands for 256
        entries += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    target = pathlib.Path(__file__).resolve().parent.parent / "src/app/tova.ico"
    target.write_bytes(directory + entries + b"".join(images))


if __name__ == "__main__":
    main()
