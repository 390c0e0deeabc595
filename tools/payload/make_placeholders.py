#!/usr/bin/env python3
"""Writes the placeholder decoder files of payload/files.

Sonvira cannot ship the real decoders, so the build packs stand-ins of realistic sizes:
each starts with a text banner naming the file and saying what it is, followed by
deterministic bytes that compress about as well as native code does (runs of repeated
"instructions" mixed with noise). Running the script again gives the same bytes.

    tools/payload/make_placeholders.py [OUTPUT_FOLDER]   (default: payload/files)
"""
import os
import sys

# Relative path and size in bytes; several are well above the reader's 16 KiB buffer.
FILES = [
    ("RevavirOdavIV.dll", 176 * 1024 + 312),
    ("pncrt.dll", 272 * 1024 + 96),
    ("Rpl/Codecs/14_43260.dll", 24 * 1024 + 1000),
    ("Rpl/Codecs/28_83260.dll", 41 * 1024 + 512),
    ("Rpl/Codecs/atrc.dll", 68 * 1024 + 200),
    ("Rpl/Codecs/cook.dll", 104 * 1024 + 4),
    ("Rpl/Codecs/dnet3260.dll", 28 * 1024 + 720),
    ("Rpl/Codecs/drv2.dll", 212 * 1024 + 60),
    ("Rpl/Codecs/drvc.dll", 296 * 1024 + 128),
    ("Rpl/Codecs/raac.dll", 132 * 1024 + 888),
    ("Rpl/Codecs/ralf.dll", 36 * 1024 + 16),
    ("Rpl/Codecs/sipr.dll", 88 * 1024 + 444),
]


class Xorshift32:
    def __init__(self, seed):
        self.state = seed or 0x9E3779B9

    def next(self):
        x = self.state
        x ^= (x << 13) & 0xFFFFFFFF
        x ^= x >> 17
        x ^= (x << 5) & 0xFFFFFFFF
        self.state = x
        return x


def seed_of(name):
    h = 2166136261
    for b in name.encode("ascii"):
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


def placeholder(name, size):
    banner = (
        "Sonvira placeholder for %s. This is not a decoder: a distributor replaces this "
        "file with the real one before building a release.\r\n" % name
    ).encode("ascii")
    rng = Xorshift32(seed_of(name))
    # A small "instruction set" of byte patterns that recur, as code and tables do.
    patterns = [bytes(rng.next() & 0xFF for _ in range(1 + rng.next() % 12)) for _ in range(64)]
    out = bytearray(banner)
    while len(out) < size:
        r = rng.next()
        if r % 4 == 0:
            out += bytes(rng.next() & 0xFF for _ in range(1 + (r >> 8) % 8))
        else:
            out += patterns[(r >> 8) % len(patterns)]
    return bytes(out[:size])


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "payload", "files")
    for name, size in FILES:
        path = os.path.join(target, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(placeholder(name, size))


if __name__ == "__main__":
    main()
