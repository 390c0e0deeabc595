"""The two running-operation animations: 132 x 132 GIFs of 142 frames at 30 ms, looping.

A GIF has 1-bit transparency, so every frame is composed over the part of the window
background that lies behind the animation: the edge pixels then carry the background's own
colour and the circle's rim looks as smooth as the PNGs beside it. Pixels outside the circle
stay transparent, so the window's background shows through.
"""

import math

import cairo
from PIL import Image

import gif
import glyphs
import images
from canvas import new_surface, scale, to_image

FRAMES = 142
DELAY_MS = 30
SIZE = 132
# The palette index of the pixels outside the circle.
TRANSPARENT = 255
# The arc runs round the rim twice per loop: about 2.1 s a turn.
TURNS = 2


def _light_arc(ctx, angle):
    """A comet-like arc whose bright head is at angle, fading along its tail."""
    radius = 62.0
    tail = math.radians(110)
    steps = 40
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_width(3.4)
    for i in range(steps):
        a0 = angle - tail * (1 - i / steps)
        a1 = angle - tail * (1 - (i + 1) / steps)
        ctx.set_source_rgba(1, 1, 1, 0.95 * ((i + 1) / steps) ** 1.6)
        ctx.new_path()
        ctx.arc(SIZE / 2, SIZE / 2, radius, a0, a1)
        ctx.stroke()
    head = cairo.RadialGradient(0, 0, 0, 0, 0, 4.5)
    head.add_color_stop_rgba(0, 1, 1, 1, 0.9)
    head.add_color_stop_rgba(1, 1, 1, 1, 0)
    ctx.save()
    ctx.translate(SIZE / 2 + radius * math.cos(angle), SIZE / 2 + radius * math.sin(angle))
    ctx.set_source(head)
    ctx.arc(0, 0, 4.5, 0, 2 * math.pi)
    ctx.fill()
    ctx.restore()


def _frame(scheme, symbol, text, t):
    """One frame at loop phase t in [0, 1), as straight RGBA."""
    surface, ctx = new_surface(SIZE, SIZE)
    images.status_ring(ctx, SIZE)
    ctx.save()
    ctx.translate(8, 8)
    images.page_picture(ctx, scheme, lambda symbol_ctx: symbol(symbol_ctx, t), text)
    ctx.restore()
    _light_arc(ctx, -math.pi / 2 + 2 * math.pi * TURNS * t)
    return to_image(surface)


def _rocking_wrench(ctx, t):
    ctx.rotate(-math.pi / 4 + math.radians(14) * math.sin(2 * math.pi * 2 * t))
    ctx.scale(1.15, 1.15)
    ctx.translate(-2, 0)
    glyphs.wrench(ctx)


def _turning_bin(ctx, t):
    # The two arrows look alike, so half a turn per loop repeats seamlessly.
    glyphs.bin_with_arrows(ctx, turn=math.pi * t)


def _circle_cover():
    """The pixels at least half inside the status circle: the ones a frame may paint."""
    surface, ctx = new_surface(SIZE, SIZE)
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.arc(SIZE / 2, SIZE / 2, SIZE / 2, 0, 2 * math.pi)
    ctx.fill()
    return to_image(surface).getchannel("A").point(lambda a: 255 if a >= 128 else 0)


def _write_gif(path, frames, cover):
    """Writes the RGB frames; their pixels outside cover become transparent."""
    # One palette for all frames (its last index is transparency), so colours don't shimmer.
    side = frames[0].width
    sample = Image.new("RGB", (side * 4, side))
    for i, k in enumerate((0, FRAMES // 4, FRAMES // 2, 3 * FRAMES // 4)):
        sample.paste(frames[k], (side * i, 0))
    palette_image = sample.quantize(colors=255, method=Image.Quantize.MEDIANCUT)
    palette = palette_image.getpalette()[: 255 * 3] + [0, 0, 0]
    palette_image.putpalette(palette)

    outside = cover.point(lambda a: 255 - a)
    indexed = []
    for rgb_frame in frames:
        p = rgb_frame.quantize(palette=palette_image, dither=Image.Dither.NONE)
        p.paste(TRANSPARENT, mask=outside)
        indexed.append(Image.frombytes("L", p.size, p.tobytes()))  # the indices themselves
    gif.write(path, indexed, palette, transparent=TRANSPARENT, delay_ms=DELAY_MS)


def _animation(path, scheme, symbol, text, behind):
    # Each frame composed over the background behind it.
    frames = [Image.alpha_composite(behind, _frame(scheme, symbol, text, i / FRAMES)).convert("RGB")
              for i in range(FRAMES)]
    _write_gif(path, frames, _circle_cover())


def behind_status(background):
    k = scale()
    x, y = images.STATUS_X * k, images.STATUS_Y * k
    return background.crop((x, y, x + SIZE * k, y + SIZE * k))


def repairing(path, background):
    _animation(path, images.CYAN, _rocking_wrench, "修复中", behind_status(background))


def restoring(path, background):
    _animation(path, images.GREEN, _turning_bin, "还原中", behind_status(background))
