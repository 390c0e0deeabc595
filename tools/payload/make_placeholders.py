#!/usr/bin/env python3
"""Writes the placeholder decoder files of payload/files.

Sonvira cannot ship the real decoders, so the build packs stand-ins of realistic sizes:
each starts with a text banner naming the file and saying what it is, followed by
deterministic bytes that compress about as well as native code does (runs of repeated
"instructions" mixed with noise). Running the script again gives the same bytes.

    tools/payload/make_placeholders.py [OUTPUT_FOLDER]   (default: payload/files)

The names are those of payload/entries.list; only their sizes are kept here.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ENTRY_LIST = os.path.join(HERE, "..", "..", "payload", "entries.list")

# The size in bytes of each decoder file of payload/entries.list, in its order (the names
# are that list's); several are well above the reader's 16 KiB buffer.
SIZES = [
    176 * 1024 + 312, 272 * 1024 + 96, 24 * 1024 + 1000, 41 * 1024 + 512, 68 * 1024 + 200,
    104 * 1024 + 4, 28 * 1024 + 720, 212 * 1024 + 60, 296 * 1024 + 128, 132 * 1024 + 888,
    36 * 1024 + 16, 88 * 1024 + 444,
]


def decoder_files():
    with open(ENTRY_LIST, encoding="ascii") as f:
        entries = [line.strip() for line in f if line.strip() and not line.startswith("#")]
    files = [e for e in entries if not e.endswith("/")]
    if len(files) != len(SIZES):
        sys.exit("make_placeholders: %s lists %d files, SIZES has %d" %
                 (ENTRY_LIST, len(files), len(SIZES)))
    return list(zip(files, SIZES))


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
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "payload", "files")
    for name, size in decoder_files():
        path = os.path.join(target, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(placeholder(name, size))


if __name__ == "__main__":
    main()
