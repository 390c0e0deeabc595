"""The window's still pictures. Each function returns a Pillow RGBA image of its exact size."""

import math
import random

import cairo

import glyphs
from canvas import draw_text, new_surface, rgb, rounded_rect, to_image

WIDTH, HEIGHT = 458, 358
# Where the status circle sits on the window, and so the centre of the dark disc.
STATUS_X, STATUS_Y, STATUS_SIZE = 163, 60, 132
DISC_CENTRE = (STATUS_X + STATUS_SIZE / 2, STATUS_Y + STATUS_SIZE / 2)

TEAL_TOP = "#1A9C9E"
BLUE_BOTTOM = "#1F5DA8"

CYAN = ("#3CC9F0", "#1A9BD6", "#1383BE")  # light, base, dark
GREEN = ("#3DD6B0", "#18AE90", "#10917A")


def background():
    surface, ctx = new_surface(WIDTH, HEIGHT)
    gradient = cairo.LinearGradient(0, 0, 0, HEIGHT)
    gradient.add_color_stop_rgba(0.0, *rgb(TEAL_TOP))
    gradient.add_color_stop_rgba(0.55, *rgb("#1B7FA6"))
    gradient.add_color_stop_rgba(1.0, *rgb(BLUE_BOTTOM))
    ctx.set_source(gradient)
    ctx.paint()

    # A soft light from the top left keeps the flat gradient from looking printed.
    glow = cairo.RadialGradient(60, -40, 0, 60, -40, 360)
    glow.add_color_stop_rgba(0, 1, 1, 1, 0.10)
    glow.add_color_stop_rgba(1, 1, 1, 1, 0)
    ctx.set_source(glow)
    ctx.paint()

    # The dark, blurred disc behind the status circle.
    cx, cy = DISC_CENTRE
    disc = cairo.RadialGradient(cx, cy, 0, cx, cy, 112)
    disc.add_color_stop_rgba(0.00, *rgb("#06243F", 0.34))
    disc.add_color_stop_rgba(0.58, *rgb("#06243F", 0.30))
    disc.add_color_stop_rgba(0.78, *rgb("#06243F", 0.12))
    disc.add_color_stop_rgba(1.00, *rgb("#06243F", 0.0))
    ctx.set_source(disc)
    ctx.arc(cx, cy, 112, 0, 2 * math.pi)
    ctx.fill()

    # Pale arcs in the top-right and bottom-left corners.
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    for (ox, oy), radii in (((WIDTH + 18, -26), (78, 104, 132)), ((-30, HEIGHT + 24), (70, 98, 128))):
        for i, r in enumerate(radii):
            ctx.set_source_rgba(1, 1, 1, 0.11 - 0.025 * i)
            ctx.set_line_width(1.6 - 0.3 * i)
            ctx.new_path()
            ctx.arc(ox, oy, r, 0, 2 * math.pi)
            ctx.stroke()

    # A few faint dots, placed by a fixed seed so every run draws the same picture.
    rng = random.Random(1358)
    placed = 0
    while placed < 14:
        x, y = rng.uniform(14, WIDTH - 14), rng.uniform(34, 318)
        # Keep them off the status disc and the rows of text.
        near_disc = math.hypot(x - cx, y - cy) < 122
        on_text = (20 < x < 438 and 212 < y < 258) or (96 < x < 362 and 262 < y < 320)
        if near_disc or on_text:
            continue
        ctx.set_source_rgba(1, 1, 1, rng.uniform(0.10, 0.24))
        ctx.new_path()
        ctx.arc(x, y, rng.choice((1.0, 1.3, 1.7, 2.2)), 0, 2 * math.pi)
        ctx.fill()
        placed += 1

    # The thin, half-transparent dark edge.
    ctx.set_source_rgba(*rgb("#06243F", 0.5))
    ctx.set_line_width(1)
    ctx.rectangle(0.5, 0.5, WIDTH - 1, HEIGHT - 1)
    ctx.stroke()
    return to_image(surface)


def _cross(ctx, cx, cy, arm):
    ctx.set_source_rgba(1, 1, 1, 1)
    ctx.set_line_width(1.5)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.move_to(cx - arm, cy - arm)
    ctx.line_to(cx + arm, cy + arm)
    ctx.move_to(cx + arm, cy - arm)
    ctx.line_to(cx - arm, cy + arm)
    ctx.stroke()


def close_button():
    surface, ctx = new_surface(60, 20)
    for frame in range(3):
        x = frame * 20
        if frame > 0:
            ctx.set_source_rgba(*rgb("#D15A5A"))
            ctx.rectangle(x, 0, 20, 20)
            ctx.fill()
        _cross(ctx, x + 10, 10, 4)
    return to_image(surface)


def minimise_button():
    surface, ctx = new_surface(60, 20)
    # Normal, hot (a light square behind the bar) and pushed (a fainter square, the bar a
    # pixel lower, as if pressed in).
    backdrop = (None, 0.25, 0.12)
    for frame in range(3):
        x = frame * 20
        if backdrop[frame] is not None:
            ctx.set_source_rgba(1, 1, 1, backdrop[frame])
            ctx.rectangle(x, 0, 20, 20)
            ctx.fill()
        ctx.set_source_rgba(1, 1, 1, 1)
        ctx.rectangle(x + 5, 10 + (1 if frame == 2 else 0), 10, 1.5)
        ctx.fill()
    return to_image(surface)


def bars():
    surface, ctx = new_surface(648, 50)
    colours = (("#3A8EE0", "#2A78CC"), ("#8CC8F4", "#72B6EA"), ("#1C4E8E", "#153F76"),
               ("#E3E7EB", "#CDD3D9"))
    for i, (top, bottom) in enumerate(colours):
        x = i * 162
        gradient = cairo.LinearGradient(0, 2, 0, 48)
        gradient.add_color_stop_rgba(0, *rgb(top))
        gradient.add_color_stop_rgba(1, *rgb(bottom))
        ctx.set_source(gradient)
        rounded_rect(ctx, x + 2, 2, 158, 46, 8)
        ctx.fill()
        ctx.set_source_rgba(1, 1, 1, 0.22)
        ctx.set_line_width(1)
        rounded_rect(ctx, x + 2.5, 2.5, 157, 45, 7.5)
        ctx.stroke()
    return to_image(surface)


def logo():
    surface, ctx = new_surface(18, 18)
    gradient = cairo.LinearGradient(0, 0, 0, 18)
    gradient.add_color_stop_rgba(0, *rgb("#3FD3C8"))
    gradient.add_color_stop_rgba(1, *rgb("#14A39A"))
    ctx.set_source(gradient)
    rounded_rect(ctx, 0, 0, 18, 18, 4.5)
    ctx.fill()
    ctx.set_source_rgba(1, 1, 1, 0.35)
    ctx.set_line_width(1)
    rounded_rect(ctx, 0.5, 0.5, 17, 17, 4)
    ctx.stroke()
    ctx.translate(9, 9)
    ctx.set_source_rgba(1, 1, 1, 1)
    glyphs.monogram(ctx, 11.5, weight=0.40, contrast=0.2)
    return to_image(surface)


def status_ring(ctx, size=132):
    """The translucent disc behind a page picture (also drawn into the animations)."""
    r = size / 2
    ctx.set_source_rgba(1, 1, 1, 0.28)
    ctx.arc(r, r, r - 1, 0, 2 * math.pi)
    ctx.fill()
    ctx.set_source_rgba(1, 1, 1, 0.55)
    ctx.set_line_width(1)
    ctx.arc(r, r, r - 0.5, 0, 2 * math.pi)
    ctx.stroke()


def status_background():
    surface, ctx = new_surface(132, 132)
    status_ring(ctx)
    return to_image(surface)


def disc(ctx, scheme, size=116):
    """The coloured disc of a page picture, lit from the top."""
    light, base, dark = scheme
    r = size / 2
    gradient = cairo.LinearGradient(0, 0, 0, size)
    gradient.add_color_stop_rgba(0, *rgb(light))
    gradient.add_color_stop_rgba(0.55, *rgb(base))
    gradient.add_color_stop_rgba(1, *rgb(dark))
    ctx.set_source(gradient)
    ctx.arc(r, r, r, 0, 2 * math.pi)
    ctx.fill()
    shine = cairo.RadialGradient(r * 0.7, r * 0.35, 0, r * 0.7, r * 0.35, r * 1.1)
    shine.add_color_stop_rgba(0, 1, 1, 1, 0.20)
    shine.add_color_stop_rgba(1, 1, 1, 1, 0)
    ctx.set_source(shine)
    ctx.arc(r, r, r, 0, 2 * math.pi)
    ctx.fill()
    ctx.set_source_rgba(1, 1, 1, 0.30)
    ctx.set_line_width(1.2)
    ctx.arc(r, r, r - 0.6, 0, 2 * math.pi)
    ctx.stroke()


SYMBOL_Y = 45
WORDS_Y = 72


def words(ctx, text, size=116):
    draw_text(ctx, text, 16, (1, 1, 1, 1), 0, WORDS_Y, width=size, align="center",
              letter_spacing=1.0, shadow=(0, 0.15, 0.3, 0.22))


def page_picture(ctx, scheme, symbol, text):
    """Draws a 116 x 116 page picture at the context's origin."""
    disc(ctx, scheme)
    ctx.save()
    ctx.translate(58, SYMBOL_Y)
    ctx.set_source_rgba(1, 1, 1, 1)
    symbol(ctx)
    ctx.restore()
    words(ctx, text)


def _page(scheme, symbol, text):
    surface, ctx = new_surface(116, 116)
    page_picture(ctx, scheme, symbol, text)
    return to_image(surface)


def _tools(ctx):
    ctx.scale(1.15, 1.15)
    glyphs.tools(ctx, cairo.SolidPattern(1, 1, 1, 1))


def repair_now():
    return _page(CYAN, _tools, "立即修复")


def repair_done():
    return _page(CYAN, glyphs.tick_in_circle, "修复完成")


def restore():
    return _page(GREEN, glyphs.tray_with_return, "还原")


def restore_done():
    return _page(GREEN, glyphs.tick_in_circle, "还原完成")


def notice():
    surface, ctx = new_surface(246, 46)
    colour = (0.96, 0.98, 1.0, 0.5)
    draw_text(ctx, "如果系统没有修复,将无法播放RMVB视频", 12, colour, 0, 5, width=246,
              align="center")
    draw_text(ctx, "建议您播放器异常时及时修复并保留插件进程", 12, colour, 0, 24, width=246,
              align="center")
    return to_image(surface)


def footer():
    surface, ctx = new_surface(458, 32)
    gradient = cairo.LinearGradient(0, 1, 0, 32)
    gradient.add_color_stop_rgba(0, *rgb("#3FD0A6", 0.20))
    gradient.add_color_stop_rgba(1, *rgb("#1C9FB4", 0.16))
    ctx.set_source(gradient)
    ctx.rectangle(0, 1, 458, 31)
    ctx.fill()
    ctx.set_source_rgba(*rgb("#3FD0A6", 0.04))
    ctx.rectangle(0, 0, 458, 1)
    ctx.fill()
    return to_image(surface)


def help_glyph():
    """A small question mark in a ring."""
    surface, ctx = new_surface(10, 10)
    ctx.set_source_rgba(1, 1, 1, 0.55)
    ctx.set_line_width(1)
    ctx.arc(5, 5, 4.5, 0, 2 * math.pi)
    ctx.stroke()
    ctx.set_line_width(1.1)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.arc(5, 3.9, 1.6, math.radians(-170), math.radians(60))
    ctx.line_to(5, 5.9)
    ctx.stroke()
    ctx.arc(5, 7.5, 0.65, 0, 2 * math.pi)
    ctx.fill()
    return to_image(surface)


def support_glyph():
    surface, ctx = new_surface(13, 12)
    ctx.set_source_rgba(1, 1, 1, 0.55)
    glyphs.thumbs_up(ctx)
    return to_image(surface)
