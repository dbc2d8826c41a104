"""Writes plain black greyscale PNG pictures: black_png.py NAME W H [NAME W H ...]."""
import struct
import sys
import zlib


def png(name, w, h):
    raw = b''.join(b'\x00' + b'\x00' * w for _ in range(h))

    def chunk(t, d):
        c = struct.pack('>I', len(d)) + t + d
        return c + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)

    data = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 0, 0, 0, 0))
    data += chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')
    with open(name, 'wb') as f:
        f.write(data)


args = sys.argv[1:]
for i in range(0, len(args) - 2, 3):
    png(args[i], int(args[i + 1]), int(args[i + 2]))
