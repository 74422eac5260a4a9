import struct, zlib, sys, os
out = sys.argv[1]
def w(name, data):
    assert len(data) < 1024, (name, len(data))
    open(os.path.join(out, name), 'wb').write(data)

def gif(cw, ch, fx, fy, fw, fh, lzw):
    d = b'GIF89a' + struct.pack('<HHBBB', cw, ch, 0x80, 0, 0) + b'\0\0\0\xff\xff\xff'
    d += b'\x2c' + struct.pack('<HHHHB', fx, fy, fw, fh, 0) + bytes([2])
    d += bytes([len(lzw)]) + lzw + b'\0' + b'\x3b'
    return d
# LZW min code size 2: clear=4, end=5, 3-bit codes: clear(4), 0, end(5) -> bits
def pack(codes, size=3):
    v = 0; n = 0; o = b''
    for c in codes:
        v |= c << n; n += size
        while n >= 8: o += bytes([v & 255]); v >>= 8; n -= 8
    if n: o += bytes([v & 255])
    return o
tiny = pack([4, 0, 5])
w('gif_small_frame_on_canvas.gif', gif(11585, 11585, 0, 0, 1, 1, tiny))
w('gif_full_frame_little_data.gif', gif(11585, 11585, 0, 0, 11585, 11585, tiny))

def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
def png(wd, ht, depth, ctype, interlace, raw):
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', wd, ht, depth, ctype, 0, 0, interlace)) + \
        chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
w('png_large_header_little_data.png', png(16384, 8192, 8, 0, 0, b'\0' * 100))
w('png_interlaced16_first_pass.png', png(1, 1 << 23, 16, 6, 1, b'\0' * 900000))
w('png_plain_deflate_bomb.png', png(1000, 950, 8, 0, 0, b'\0' * 950950))

def seg(m, d): return b'\xff' + bytes([m]) + struct.pack('>H', len(d) + 2) + d
dqt = seg(0xDB, b'\x00' + b'\x01' * 64)
# DC table 0: one code of length 1 -> category 0; AC table 0: one code of length 1 -> EOB (0x00)
dht = seg(0xC4, b'\x00' + bytes([1] + [0]*15) + b'\x00') + seg(0xC4, b'\x10' + bytes([1] + [0]*15) + b'\x00')
def jpeg(sof, wd, ht, scans):
    d = b'\xff\xd8' + dqt + dht + seg(sof, struct.pack('>BHHB', 8, ht, wd, 1) + b'\x01\x11\x00')
    for ss, se, ah, al, data in scans:
        d += seg(0xDA, b'\x01\x01\x00' + bytes([ss, se, (ah << 4) | al])) + data
    return d + b'\xff\xd9'
w('jpeg_baseline_no_data.jpg', jpeg(0xC0, 11585, 11585, [(0, 63, 0, 0, b'\x00')]))
w('jpeg_progressive_eobrun.jpg', jpeg(0xC2, 11585, 11585, [(1, 63, 0, 0, b'\x00')]))

def bmp(wd, ht, bpp, pixels):
    return b'BM' + struct.pack('<IHHI', 54 + len(pixels), 0, 0, 54) + struct.pack('<IiiHHIIiiII', 40, wd, ht, 1, bpp, 0, len(pixels), 0, 0, 0, 0) + pixels
w('bmp_width_0.bmp', bmp(0, 100, 24, b''))
w('bmp_width_0_tall.bmp', bmp(0, 15800000, 24, b'\0' * 94))
w('pgm_width_0.pgm', b'P5 0 100 255\n')
w('pgm_large_header.pgm', b'P5 11585 11585 255\n' + b'\0' * 100)

def psd(wd, ht, rle, body):
    return b'8BPS' + struct.pack('>H6xHIIHH', 1, 3, ht, wd, 8, 3) + b'\0'*4 + b'\0'*4 + b'\0'*4 + struct.pack('>H', rle) + body
w('psd_large_header.psd', psd(11585, 11585, 1, b'\0' * 100))

def tga(wd, ht, typ, body):
    return struct.pack('<BBBHHBHHHHBB', 0, 0, typ, 0, 0, 0, 0, 0, wd, ht, 8, 0) + body
w('tga_rle_long_runs.tga', tga(4096, 4096, 11, b'\xff\x00' * 400))
w('hdr_large_header.hdr', b'#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 11585 +X 11585\n' + b'\0' * 100)

def pic(wd, ht, packets, body):
    d = b'\x53\x80\xf6\x34' + b'\0' * 84 + b'PICT' + struct.pack('>HHfHH', wd, ht, 1.0, 0, 0)
    for chained, size, typ, chan in packets:
        d += bytes([chained, size, typ, chan])
    return d + body
# mixed packets (type 2), RGB in one: long runs of 65535 (0x80, 16-bit count, pixel)
runs = (b'\x80\xff\xff' + b'\x10\x20\x30') * 150
w('pic_long_runs.pic', pic(4000, 2400, [(0, 8, 2, 0xE0)], runs))
# the largest that still decode: at the proportion floor, or with data that covers them
w('gif_canvas_at_floor.gif', gif(2048, 2048, 0, 0, 1, 1, tiny))
w('pic_runs_at_floor.pic', pic(27962, 150, [(0, 8, 2, 0xE0)], (b'\x80' + struct.pack('>H', 27962) + b'\x10\x20\x30') * 150))
w('png_bilevel_deflate_bomb.png', png(8000, 950, 1, 0, 0, b'\0' * 950950))
w('jpeg_dc_scan_covering.jpg', jpeg(0xC2, 2048, 200, [(0, 0, 0, 0, b'\x00' * 800)]))
w('bmp_large_header.bmp', bmp(11585, 11585, 24, b'\0' * 100))
def png_palette(wd, ht, raw):
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', wd, ht, 1, 3, 0, 0, 0)) + \
        chunk(b'PLTE', b'\x00\x00\x00\xff\xff\xff') + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b'')
w('png_palette_bilevel_bomb.png', png_palette(8000, 930, b'\0' * 930930))
# HDR: a run-length first row, then a row that is not: the decoder reads the whole image flat
# from there and repeats the last pixel it could read once the file ends.
def hdr_flat_after_runs(wd, ht, flat):
    d = b'#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y %d +X %d\n' % (ht, wd) + bytes([2, 2, wd >> 8, wd & 255])
    for k in range(4):
        n = wd
        while n > 0:
            c = min(n, 127)
            d += bytes([128 + c, 0x70 + k]); n -= c
    return d + flat
two_pixels = b'\x80\x40\x20\x81\x30\x60\x90\x82'
w('hdr_flat_rows_at_floor.hdr', hdr_flat_after_runs(2048, 2048, two_pixels))
w('hdr_flat_rows_past_floor.hdr', hdr_flat_after_runs(8192, 16384, two_pixels))
w('hdr_flat_rows_one_pixel.hdr', hdr_flat_after_runs(20, 65353, two_pixels[:4]))

