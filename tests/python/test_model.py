"""Both exports against a plain Python model written from their definitions alone: the 5 x 5
/289 smoothing, Sobel gradients with a single-precision magnitude, the sector rule, hysteresis
and the BMP layout; the correlation score in its exact order of double operations, greedy
suppression and the "%.4f" text. Random small images, thresholds and templates; every byte
must agree. IMGSEEK_LIBRARY names the shared library."""

import ctypes
import math
import os
import random
import struct
import unittest

LIB = ctypes.CDLL(os.environ["IMGSEEK_LIBRARY"])
LIB.GetCannyBmp.restype = ctypes.c_void_p
LIB.GetCannyBmp.argtypes = [ctypes.c_char_p, ctypes.c_int32, ctypes.c_double, ctypes.c_double,
                            ctypes.POINTER(ctypes.c_int32)]
LIB.MatchTemplateBytes.restype = ctypes.c_void_p
LIB.MatchTemplateBytes.argtypes = [ctypes.c_char_p, ctypes.c_int32, ctypes.c_char_p, ctypes.c_int32,
                                   ctypes.c_double]
LIB.FreeMemory.argtypes = [ctypes.c_void_p]

NAN = float("nan")
SECTOR_SLOPE = 5062973 / 2 ** 21
WEIGHTS = (2, 4, 5, 4, 2)
NEIGHBOURS = ((1, 0), (1, 1), (0, 1), (-1, 1), (-1, 0), (-1, -1), (0, -1), (1, -1))


def pgm(pixels, w, h):
    return b"P5\n%d %d\n255\n" % (w, h) + bytes(pixels)


def single(x):
    # The double square root of an integer below 2^24, rounded to single precision, is the
    # correctly rounded single-precision root (53 >= 2 x 24 + 2).
    return struct.unpack("f", struct.pack("f", x))[0]


def model_edges(p, W, H, t1, t2):
    rows = [0] * (W * H)
    for y in range(H):
        for x in range(2, W - 2):
            rows[y * W + x] = sum(WEIGHTS[i] * p[y * W + x - 2 + i] for i in range(5))
    smooth = [0] * (W * H)
    for y in range(2, H - 2):
        for x in range(2, W - 2):
            smooth[y * W + x] = sum(WEIGHTS[i] * rows[(y - 2 + i) * W + x] for i in range(5)) // 289
    gx, gy, mag = [0] * (W * H), [0] * (W * H), [0.0] * (W * H)
    for y in range(1, H - 1):
        for x in range(1, W - 1):
            s = lambda dx, dy: smooth[(y + dy) * W + x + dx]
            X = (s(1, -1) + 2 * s(1, 0) + s(1, 1)) - (s(-1, -1) + 2 * s(-1, 0) + s(-1, 1))
            Y = (s(-1, 1) + 2 * s(0, 1) + s(1, 1)) - (s(-1, -1) + 2 * s(0, -1) + s(1, -1))
            i = y * W + x
            gx[i], gy[i], mag[i] = X, Y, single(math.sqrt(X * X + Y * Y))
    low = t2 if t2 < t1 else t1
    high = t2 if t1 < t2 else t1
    classes = [0] * (W * H)
    for y in range(1, H - 1):
        for x in range(1, W - 1):
            i = y * W + x
            m, X, Y = mag[i], gx[i], gy[i]
            if low > m:
                continue
            if abs(X) > SECTOR_SLOPE * abs(Y):
                a, b = i - 1, i + 1
            elif abs(Y) > SECTOR_SLOPE * abs(X):
                a, b = i - W, i + W
            elif X * Y > 0:
                a, b = i - W - 1, i + W + 1
            else:
                a, b = i - W + 1, i + W - 1
            if m >= mag[a] and m >= mag[b]:
                classes[i] = 2 if m > high else 1
    edges, stack = [0] * (W * H), []
    for y in range(1, H - 1):
        for x in range(1, W - 1):
            if classes[y * W + x] == 2:
                stack.append((x, y))
                edges[y * W + x], classes[y * W + x] = 255, 0
    while stack:
        x, y = stack.pop()
        for dx, dy in NEIGHBOURS:
            nx, ny = x + dx, y + dy
            if 0 < nx < W - 1 and 0 < ny < H - 1 and classes[ny * W + nx] == 1:
                classes[ny * W + nx], edges[ny * W + nx] = 0, 255
                stack.append((nx, ny))
    stride = (W + 3) & ~3
    out = bytearray(b"BM" + struct.pack("<IHHI", 1078 + stride * H, 0, 0, 1078))
    out += struct.pack("<IiiHHIIiiII", 40, W, H, 1, 8, 0, stride * H, 0, 0, 0, 0)
    for i in range(256):
        out += bytes((i, i, i, 0))
    for r in range(H - 1, -1, -1):
        out += bytes(edges[r * W:(r + 1) * W]) + b"\0" * (stride - W)
    return bytes(out)


def model_match(src, W, H, tpl, w, h, threshold):
    n = w * h
    T, Tsq = float(sum(tpl)), float(sum(v * v for v in tpl))
    spread = math.sqrt(Tsq - T * T / n)
    found = []
    for y in range(H - h + 1):
        for x in range(W - w + 1):
            win = [src[(y + r) * W + x + k] for r in range(h) for k in range(w)]
            S, Ssq = float(sum(win)), float(sum(v * v for v in win))
            v = Ssq - S * S / n
            if v <= 0.00001:
                continue
            d = float(sum(a * b for a, b in zip(win, tpl)))
            den = math.sqrt(v) * spread
            score = 0.0 if den == 0 else (d - S * T / n) / den
            if score >= threshold:
                found.append((x, y, score))
    found.sort(key=lambda c: (-c[2], c[1], c[0]))  # equal scores: row, then column
    kept, dropped, area = [], [False] * len(found), float(n)
    for i, a in enumerate(found):
        if dropped[i]:
            continue
        kept.append(a)
        for j in range(i + 1, len(found)):
            b = found[j]
            overlap_h = min(a[1], b[1]) + h - max(a[1], b[1])
            overlap_w = min(a[0], b[0]) + w - max(a[0], b[0])
            if not dropped[j] and overlap_h > 0 and overlap_w > 0 and overlap_w * overlap_h / area > 0.5:
                dropped[j] = True
    return "|".join("%d,%d,%.4f" % c for c in kept) or None


def picture(rng, W, H):
    kind = rng.randrange(3)
    if kind == 0:
        return [rng.randrange(256) for _ in range(W * H)]
    if kind == 1:  # flat blocks: ties, flat windows, hard edges
        return [(x // 5 * 60 + y // 4 * 30) % 256 for y in range(H) for x in range(W)]
    return [int(128 + 100 * math.sin(x * 0.4) * math.cos(y * 0.3)) for y in range(H) for x in range(W)]


class ModelTest(unittest.TestCase):
    def test_exports_equal_the_model(self):
        rng = random.Random(20261222)
        for case in range(120):
            W, H = rng.randint(1, 40), rng.randint(1, 30)
            pixels = picture(rng, W, H)
            image = pgm(pixels, W, H)
            t1 = rng.choice([0, 10, 50, 100, 150, 300, -5, NAN])
            t2 = rng.choice([0, 20, 80, 200, 1000, NAN])
            with self.subTest(case=case, image=(W, H), thresholds=(t1, t2)):
                length = ctypes.c_int32(-1)
                block = LIB.GetCannyBmp(image, len(image), t1, t2, ctypes.byref(length))
                self.assertTrue(block)
                try:
                    got = ctypes.string_at(block, length.value)
                finally:
                    LIB.FreeMemory(block)
                self.assertEqual(model_edges(pixels, W, H, t1, t2), got)

            w, h = rng.randint(1, min(W, 12)), rng.randint(1, min(H, 9))
            x0, y0 = rng.randint(0, W - w), rng.randint(0, H - h)
            if rng.random() < 0.3:
                tpl = [rng.randrange(256) for _ in range(w * h)]
            else:
                tpl = [pixels[(y0 + r) * W + x0 + k] for r in range(h) for k in range(w)]
            threshold = rng.choice([-1.0, 0.0, 0.3, 0.8, 0.99, 1.0, NAN])
            with self.subTest(case=case, source=(W, H), template=(w, h), threshold=threshold):
                timage = pgm(tpl, w, h)
                text = LIB.MatchTemplateBytes(image, len(image), timage, len(timage), threshold)
                got = None
                if text:
                    try:
                        got = ctypes.string_at(text).decode()
                    finally:
                        LIB.FreeMemory(text)
                self.assertEqual(model_match(pixels, W, H, tpl, w, h, threshold), got)


if __name__ == "__main__":
    unittest.main()
