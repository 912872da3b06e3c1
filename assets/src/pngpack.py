"""Rewrites a PNG with only the chunks the game needs and its pixel data
compressed at zlib's strongest level, so that the committed pictures stay
small and their bytes depend on nothing but the pixels."""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
KEEP = (b"IHDR", b"PLTE", b"tRNS")


def chunks(data):
    if data[:8] != SIGNATURE:
        raise ValueError("not a PNG")
    pos = 8
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))


def repack(src, dst):
    with open(src, "rb") as f:
        data = f.read()
    head, pixels = [], []
    for kind, body in chunks(data):
        if kind in KEEP:
            head.append(chunk(kind, body))
        elif kind == b"IDAT":
            pixels.append(body)
    raw = zlib.decompress(b"".join(pixels))
    packed = zlib.compress(raw, 9)
    with open(dst, "wb") as f:
        f.write(SIGNATURE + b"".join(head) + chunk(b"IDAT", packed) + chunk(b"IEND", b""))
