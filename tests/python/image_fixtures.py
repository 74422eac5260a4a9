"""Encoded images for the Python tests, made with the standard library alone."""

import struct
import zlib


def textured(width, height, seed):
    """Grey pixels, row-major, with structure everywhere: every window of a few pixels has variance."""
    state = seed & 0xFFFFFFFF
    pixels = bytearray()
    for y in range(height):
        for x in range(width):
            state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
            pixels.append(((x * 7 + y * 13) % 97 + (state >> 24)) % 256)
    return bytes(pixels)


def crop(pixels, width, x, y, w, h):
    return b"".join(pixels[(y + r) * width + x:(y + r) * width + x + w] for r in range(h))


def _chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png(pixels, width, height, channels=1):
    """An 8-bit grey (1 channel), RGB (3 channels) or RGBA (4 channels) PNG file."""
    colour_type = {1: 0, 3: 2, 4: 6}[channels]
    stride = width * channels
    raw = b"".join(b"\x00" + pixels[y * stride:(y + 1) * stride] for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) + _chunk(b"IDAT", zlib.compress(raw)) + _chunk(b"IEND", b"")


def read_png(data):
    """(width, height, channels, pixels) of an 8-bit, non-interlaced grey, RGB or RGBA PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    pos, idat = 8, b""
    while pos < len(data):
        (length,) = struct.unpack_from(">I", data, pos)
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour_type, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and interlace == 0
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = {0: 1, 2: 3, 6: 4}[colour_type]
    raw = zlib.decompress(idat)
    stride = width * channels
    out = bytearray()
    previous = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + a) & 255
            elif kind == 2:
                row[i] = (row[i] + b) & 255
            elif kind == 3:
                row[i] = (row[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[i] = (row[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out += row
        previous = row
    return width, height, channels, bytes(out)


def bmp_pixels(data):
    """(width, height, top-down grey pixels) of an 8-bit bottom-up BMP file."""
    offset, = struct.unpack_from("<I", data, 10)
    width, height = struct.unpack_from("<ii", data, 18)
    stride = (width + 3) & ~3
    rows = [data[offset + r * stride:offset + r * stride + width] for r in range(height)]
    return width, height, b"".join(reversed(rows))


def luma(rgb):
    """The decoder's grey of RGB bytes: (77 R + 150 G + 29 B) >> 8 for each pixel."""
    return [(77 * rgb[i] + 150 * rgb[i + 1] + 29 * rgb[i + 2]) >> 8 for i in range(0, len(rgb), 3)]
