"""The symbols drawn on the pictures, each in its own coordinate box centred on 0,0.

Every function draws with the context's current source; callers translate and scale.
"""

import math

import cairo

from canvas import rounded_rect


# The centre line of the product's stylised capital S, as cubic segments in a box of -1..1.
_MONOGRAM_SEGMENTS = (
    ((0.60, -0.58), (0.40, -0.84), (-0.08, -0.88), (-0.38, -0.70)),
    ((-0.38, -0.70), (-0.70, -0.50), (-0.62, -0.10), (-0.20, -0.01)),
    ((-0.20, -0.01), (0.12, 0.06), (0.30, 0.10), (0.44, 0.20)),
    ((0.44, 0.20), (0.76, 0.44), (0.56, 0.86), (0.06, 0.86)),
    ((0.06, 0.86), (-0.26, 0.86), (-0.50, 0.74), (-0.64, 0.56)),
)


def _bezier(p0, p1, p2, p3, t):
    u = 1 - t
    x = u**3 * p0[0] + 3 * u * u * t * p1[0] + 3 * u * t * t * p2[0] + t**3 * p3[0]
    y = u**3 * p0[1] + 3 * u * u * t * p1[1] + 3 * u * t * t * p2[1] + t**3 * p3[1]
    return x, y


def _monogram_centre_line(steps=24):
    points = []
    for i, segment in enumerate(_MONOGRAM_SEGMENTS):
        for k in range(0 if i == 0 else 1, steps + 1):
            points.append(_bezier(*segment, k / steps))
    return points


def monogram(ctx, size, weight=0.30, contrast=0.45):
    """Fills the monogram in a size x size box centred on the origin.

    The letter is drawn as a swash: its stroke is widest on the spine and narrows towards
    both ends (by contrast; 0 draws an even stroke), with the ends cut square.
    """
    points = _monogram_centre_line()
    n = len(points)
    half = size / 2
    left, right = [], []
    for i, (x, y) in enumerate(points):
        ax, ay = points[max(i - 1, 0)]
        bx, by = points[min(i + 1, n - 1)]
        dx, dy = bx - ax, by - ay
        length = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / length, dx / length
        t = i / (n - 1)
        width = weight * (1 - contrast + contrast * math.sin(math.pi * t) ** 0.8) / 2
        left.append(((x + nx * width) * half, (y + ny * width) * half))
        right.append(((x - nx * width) * half, (y - ny * width) * half))
    ctx.new_path()
    ctx.move_to(*left[0])
    for p in left[1:]:
        ctx.line_to(*p)
    for p in reversed(right):
        ctx.line_to(*p)
    ctx.close_path()
    ctx.fill()


def _wrench_path(ctx):
    """A spanner along the x axis: handle to the left, open jaw at x = 12."""
    ctx.new_path()
    rounded_rect(ctx, -16, -2.6, 24, 5.2, 2.6)
    ctx.new_sub_path()
    ctx.arc(12, 0, 6.6, 0, 2 * math.pi)


def _wrench_holes(ctx):
    ctx.new_path()
    # The jaw: a slot open to the right, with a slightly wider mouth.
    ctx.move_to(11.2, -2.4)
    ctx.line_to(20, -3.6)
    ctx.line_to(20, 3.6)
    ctx.line_to(11.2, 2.4)
    ctx.close_path()
    ctx.new_sub_path()
    ctx.arc(-13.2, 0, 1.2, 0, 2 * math.pi)


def wrench(ctx):
    ctx.push_group()
    _wrench_path(ctx)
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    _wrench_holes(ctx)
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_OVER)
    ctx.pop_group_to_source()
    ctx.paint()


def _screwdriver_path(ctx):
    """A screwdriver along the x axis: handle to the left, tip to the right."""
    ctx.new_path()
    rounded_rect(ctx, -18, -3.8, 13, 7.6, 2.4)
    ctx.new_sub_path()
    ctx.rectangle(-5.5, -2.4, 3, 4.8)
    ctx.new_sub_path()
    ctx.rectangle(-3, -1.25, 14, 2.5)
    ctx.new_sub_path()
    ctx.move_to(11, -1.25)
    ctx.line_to(15.5, -0.6)
    ctx.line_to(15.5, 0.6)
    ctx.line_to(11, 1.25)
    ctx.close_path()


def tools(ctx, source):
    """A wrench and a screwdriver crossed, with a thin gap where the screwdriver lies on top."""
    ctx.push_group()
    ctx.set_source(source)
    ctx.save()
    ctx.rotate(-math.pi / 4)
    wrench(ctx)
    ctx.restore()
    ctx.save()
    ctx.rotate(math.pi / 4 + math.pi)
    ctx.set_operator(cairo.OPERATOR_CLEAR)
    _screwdriver_path(ctx)
    ctx.set_line_width(3.2)
    ctx.stroke_preserve()
    ctx.fill()
    ctx.set_operator(cairo.OPERATOR_OVER)
    ctx.set_source(source)
    _screwdriver_path(ctx)
    ctx.fill()
    ctx.restore()
    ctx.pop_group_to_source()
    ctx.paint()


def tick_in_circle(ctx, radius=17.0, width=2.8):
    ctx.new_path()
    ctx.arc(0, 0, radius, 0, 2 * math.pi)
    ctx.set_line_width(width)
    ctx.stroke()
    ctx.move_to(-radius * 0.44, radius * 0.02)
    ctx.line_to(-radius * 0.12, radius * 0.34)
    ctx.line_to(radius * 0.48, -radius * 0.30)
    ctx.set_line_width(width * 1.15)
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()


def _arrow_head(ctx, tip_x, tip_y, angle, size):
    """A filled arrow head whose tip is at tip and which points along angle."""
    ctx.save()
    ctx.translate(tip_x, tip_y)
    ctx.rotate(angle)
    ctx.new_path()
    ctx.move_to(0, 0)
    ctx.line_to(-size, -size * 0.72)
    ctx.line_to(-size * 0.72, 0)
    ctx.line_to(-size, size * 0.72)
    ctx.close_path()
    ctx.fill()
    ctx.restore()


def tray_with_return(ctx):
    """An in-tray with a curved arrow coming back into it."""
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_width(2.8)
    ctx.new_path()
    ctx.move_to(-16, 2)
    ctx.line_to(-16, 13)
    ctx.line_to(16, 13)
    ctx.line_to(16, 2)
    ctx.stroke()
    ctx.move_to(-16, 2)
    ctx.line_to(-8, 2)
    ctx.line_to(-5.5, 6.5)
    ctx.line_to(5.5, 6.5)
    ctx.line_to(8, 2)
    ctx.line_to(16, 2)
    ctx.stroke()
    # The return arrow: up from the right, over the top and down into the tray's dip.
    ctx.new_path()
    ctx.move_to(9, 0)
    ctx.line_to(9, -8)
    ctx.arc_negative(3, -8, 6, 0, -math.pi)
    ctx.line_to(-3, -1.5)
    ctx.stroke()
    _arrow_head(ctx, -3, 5, math.pi / 2, 6.5)


def bin_with_arrows(ctx, turn=0.0):
    """A waste bin inside two circular arrows; turn rotates the arrows (radians)."""
    ctx.set_line_cap(cairo.LINE_CAP_ROUND)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.set_line_width(2.4)
    ctx.new_path()
    ctx.move_to(-8, -7)
    ctx.line_to(8, -7)
    ctx.stroke()
    ctx.move_to(-2.6, -7)
    ctx.line_to(-2.6, -9.6)
    ctx.line_to(2.6, -9.6)
    ctx.line_to(2.6, -7)
    ctx.stroke()
    ctx.move_to(-6.2, -4)
    ctx.line_to(-5.2, 9.5)
    ctx.line_to(5.2, 9.5)
    ctx.line_to(6.2, -4)
    ctx.stroke()
    ctx.set_line_width(1.8)
    for x in (-2, 2):
        ctx.move_to(x, -1.5)
        ctx.line_to(x * 0.9, 6.5)
        ctx.stroke()
    radius = 17.5
    ctx.set_line_width(2.8)
    for k in range(2):
        start = turn + k * math.pi + math.radians(-60)
        end = start + math.radians(125)
        ctx.new_path()
        ctx.arc(0, 0, radius, start, end)
        ctx.stroke()
        tip = end + math.radians(14)
        _arrow_head(ctx, radius * math.cos(tip), radius * math.sin(tip), tip + math.pi / 2, 5.2)


def thumbs_up(ctx):
    """A thumbs-up outline in a 13 x 12 box, for a 1-pixel stroke."""
    ctx.new_path()
    ctx.rectangle(0.5, 5.5, 2.5, 6)
    ctx.move_to(4.5, 5.5)
    ctx.line_to(6.6, 2.2)
    ctx.curve_to(6.9, 1.0, 7.3, 0.5, 7.9, 0.5)
    ctx.curve_to(8.9, 0.5, 9.0, 1.6, 8.8, 2.6)
    ctx.line_to(8.3, 4.5)
    ctx.line_to(11.2, 4.5)
    ctx.curve_to(12.3, 4.5, 12.7, 5.3, 12.4, 6.2)
    ctx.line_to(11.2, 10.6)
    ctx.curve_to(11.0, 11.2, 10.6, 11.5, 10.0, 11.5)
    ctx.line_to(4.5, 11.5)
    ctx.close_path()
    ctx.set_line_width(1.0)
    ctx.set_line_join(cairo.LINE_JOIN_ROUND)
    ctx.stroke()
