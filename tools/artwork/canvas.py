"""Drawing helpers shared by every picture: surfaces, colours, text, conversion to Pillow."""

import math

import cairo
import gi

gi.require_version("Pango", "1.0")
gi.require_version("PangoCairo", "1.0")
from gi.repository import Pango, PangoCairo  # noqa: E402
from PIL import Image  # noqa: E402

# The face the pictures' Chinese words are set in.
CJK_FACE = "WenQuanYi Micro Hei"

# Device pixels per picture pixel: the same drawings, made again for HiDPI screens at 2 and
# 3. Every drawing works in the 1x picture's units; new_surface scales them out.
_scale = 1


def set_scale(factor):
    global _scale
    _scale = factor


def scale():
    return _scale


def rgb(hex_colour, alpha=1.0):
    """'#RRGGBB' -> (r, g, b, a) in 0..1."""
    h = hex_colour.lstrip("#")
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255, alpha)


def new_surface(width, height):
    """A surface for a picture of width x height, at the current scale."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, width * _scale, height * _scale)
    ctx = cairo.Context(surface)
    ctx.scale(_scale, _scale)
    options = cairo.FontOptions()
    options.set_antialias(cairo.ANTIALIAS_GRAY)
    options.set_hint_style(cairo.HINT_STYLE_SLIGHT)
    options.set_hint_metrics(cairo.HINT_METRICS_OFF)
    ctx.set_font_options(options)
    return surface, ctx


def to_image(surface):
    """Cairo's premultiplied ARGB32 -> a straight-alpha Pillow RGBA image."""
    surface.flush()
    w, h = surface.get_width(), surface.get_height()
    return Image.frombuffer("RGBA", (w, h), bytes(surface.get_data()), "raw", "BGRa",
                            surface.get_stride(), 1).copy()


def from_image(image):
    """A Pillow RGBA image -> a cairo surface (for pasting pictures into previews)."""
    image = image.convert("RGBA")
    w, h = image.size
    data = bytearray(image.tobytes("raw", "BGRa"))
    stride = cairo.ImageSurface.format_stride_for_width(cairo.FORMAT_ARGB32, w)
    assert stride == 4 * w
    return cairo.ImageSurface.create_for_data(data, cairo.FORMAT_ARGB32, w, h, stride)


def rounded_rect(ctx, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    ctx.new_sub_path()
    ctx.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    ctx.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    ctx.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    ctx.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    ctx.close_path()


def text_layout(ctx, text, px, bold=False, face=CJK_FACE, letter_spacing=0.0):
    layout = PangoCairo.create_layout(ctx)
    desc = Pango.FontDescription.from_string(face)
    desc.set_absolute_size(px * Pango.SCALE)
    desc.set_weight(Pango.Weight.BOLD if bold else Pango.Weight.NORMAL)
    layout.set_font_description(desc)
    if letter_spacing:
        attrs = Pango.AttrList()
        attrs.insert(Pango.attr_letter_spacing_new(int(letter_spacing * Pango.SCALE)))
        layout.set_attributes(attrs)
    layout.set_text(text, -1)
    return layout


def draw_text(ctx, text, px, colour, x, y, width=None, align="left", bold=False,
              letter_spacing=0.0, shadow=None):
    """Draws one line with its logical box's top at y; align within [x, x + width]."""
    layout = text_layout(ctx, text, px, bold, letter_spacing=letter_spacing)
    _, logical = layout.get_extents()
    text_w = logical.width / Pango.SCALE
    if width is not None:
        if align == "center":
            x += (width - text_w) / 2
        elif align == "right":
            x += width - text_w
    if shadow is not None:
        ctx.save()
        ctx.set_source_rgba(*shadow)
        ctx.move_to(x, y + 1)
        PangoCairo.show_layout(ctx, layout)
        ctx.restore()
    ctx.set_source_rgba(*colour)
    ctx.move_to(x, y)
    PangoCairo.show_layout(ctx, layout)
    return text_w, logical.height / Pango.SCALE

