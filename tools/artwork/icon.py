"""The program's icon: a white monogram on a cyan rounded square.

Writes skin/icon/sonvira.ico (256 as PNG and 48, 32, 16 as bitmaps, each at 32, 8 and 4 bits
per pixel) and the PNG icons a Linux desktop installs under hicolor.
"""

import io
import os
import struct

import cairo
from PIL import Image

import glyphs
from canvas import new_surface, rgb, rounded_rect, to_image

ICO_SIZES = (256, 48, 32, 16)
ICO_DEPTHS = (32, 8, 4)
DESKTOP_SIZES = (16, 24, 32, 48, 64, 128, 256)


def draw(size):
    """The icon drawn natively at size: small sizes get a bolder letter and tighter margins."""
    surface, ctx = new_surface(size, size)
    margin = {16: 0, 24: 1, 32: 1, 48: 2}.get(size, size / 32)
    side = size - 2 * margin
    radius = side * (0.24 if size > 24 else 0.2)
    gradient = cairo.LinearGradient(0, margin, 0, margin + side)
    gradient.add_color_stop_rgba(0, *rgb("#3CCBF2"))
    gradient.add_color_stop_rgba(0.6, *rgb("#1AA2DC"))
    gradient.add_color_stop_rgba(1, *rgb("#1585C4"))
    ctx.set_source(gradient)
    rounded_rect(ctx, margin, margin, side, side, radius)
    ctx.fill()
    if size >= 32:
        shine = cairo.LinearGradient(0, margin, 0, margin + side * 0.5)
        shine.add_color_stop_rgba(0, 1, 1, 1, 0.22)
        shine.add_color_stop_rgba(1, 1, 1, 1, 0)
        ctx.set_source(shine)
        rounded_rect(ctx, margin, margin, side, side, radius)
        ctx.fill()
        ctx.set_source_rgba(*rgb("#0B5E91", 0.35))
        ctx.set_line_width(max(1.0, size / 128))
        w = ctx.get_line_width()
        rounded_rect(ctx, margin + w / 2, margin + w / 2, side - w, side - w, radius - w / 2)
        ctx.stroke()
    ctx.translate(size / 2, size / 2)
    if size >= 64:
        ctx.save()
        ctx.translate(0, size / 64)
        ctx.set_source_rgba(*rgb("#0B4F7A", 0.30))
        glyphs.monogram(ctx, side * 0.62, weight=0.36, contrast=0.5)
        ctx.restore()
    ctx.set_source_rgba(1, 1, 1, 1)
    # Small sizes get a heavier, more even stroke so the letter stays legible.
    weight, contrast = (0.36, 0.5) if size >= 48 else ((0.38, 0.25) if size >= 24 else (0.44, 0.15))
    glyphs.monogram(ctx, side * (0.62 if size >= 24 else 0.70), weight=weight, contrast=contrast)
    return to_image(surface)


def _indexed(image, depth):
    """Palette image of 2**depth colours, index 0 black for the masked pixels, and its mask."""
    colours = 1 << depth
    mask = image.getchannel("A").point(lambda a: 255 if a >= 128 else 0)
    opaque = Image.new("RGB", image.size, (0, 0, 0))
    opaque.paste(image.convert("RGB"), mask=mask)
    quantized = opaque.quantize(colors=colours - 1, method=Image.Quantize.MEDIANCUT,
                                dither=Image.Dither.NONE)
    palette = [0, 0, 0] + quantized.getpalette()[: (colours - 1) * 3]
    palette += [0] * (colours * 3 - len(palette))
    indices = bytes(i + 1 for i in quantized.tobytes())
    indexed = Image.frombytes("P", image.size, indices)
    indexed.putpalette(palette)
    indexed.paste(0, mask=mask.point(lambda a: 255 - a))
    return indexed, mask


def _png(image, depth):
    out = io.BytesIO()
    if depth == 32:
        image.save(out, "PNG", optimize=True)
    else:
        indexed, mask = _indexed(image, depth)
        alpha = [0] + [255] * ((1 << depth) - 1)
        indexed.save(out, "PNG", bits=depth, transparency=bytes(alpha), optimize=True)
    return out.getvalue()


def _rows_bottom_up(rows, width_bytes):
    stride = (width_bytes + 3) & ~3
    return b"".join(row + b"\0" * (stride - len(row)) for row in reversed(rows))


def _dib(image, depth):
    """A bitmap icon image: header, palette, colour rows and the 1-bit mask, bottom up."""
    w, h = image.size
    if depth == 32:
        mask = image.getchannel("A").point(lambda a: 255 if a else 0)
        raw = image.tobytes("raw", "BGRA")
        rows = [raw[y * w * 4:(y + 1) * w * 4] for y in range(h)]
        colour = _rows_bottom_up(rows, w * 4)
        palette = b""
    else:
        indexed, mask = _indexed(image, depth)
        flat = indexed.getpalette()[: (1 << depth) * 3]
        palette = b"".join(bytes((flat[i + 2], flat[i + 1], flat[i], 0))
                           for i in range(0, len(flat), 3))
        data = indexed.tobytes()
        rows = []
        for y in range(h):
            row = data[y * w:(y + 1) * w]
            if depth == 4:
                row = bytes((row[i] << 4) | row[i + 1] for i in range(0, w, 2))
            rows.append(row)
        colour = _rows_bottom_up(rows, len(rows[0]))
    m = mask.tobytes()
    mask_rows = []
    for y in range(h):
        bits = bytearray((w + 7) // 8)
        for x in range(w):
            if not m[y * w + x]:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask_rows.append(bytes(bits))
    and_mask = _rows_bottom_up(mask_rows, len(mask_rows[0]))
    header = struct.pack("<IiiHHIIiiII", 40, w, 2 * h, 1, depth, 0, len(colour) + len(and_mask),
                         0, 0, (1 << depth) if depth < 32 else 0, 0)
    return header + palette + colour + and_mask


def ico_bytes():
    entries = []
    for size in ICO_SIZES:
        picture = draw(size)
        for depth in ICO_DEPTHS:
            data = _png(picture, depth) if size == 256 else _dib(picture, depth)
            entries.append((size, depth, data))
    out = struct.pack("<HHH", 0, 1, len(entries))
    offset = 6 + 16 * len(entries)
    for size, depth, data in entries:
        colour_count = 16 if depth == 4 else 0
        out += struct.pack("<BBBBHHII", size % 256, size % 256, colour_count, 0, 1, depth,
                           len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, _, data in entries)


def write_all(folder):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "sonvira.ico"), "wb") as f:
        f.write(ico_bytes())
    for size in DESKTOP_SIZES:
        draw(size).save(os.path.join(folder, f"sonvira-{size}.png"), optimize=True)
