"""A GIF writer for animations that change a little from one frame to the next.

The first frame is stored whole. Every later frame is stored as the rectangle around the
pixels that changed since the frame before, laid over that frame (disposal 1, "keep"); in it
the pixels that didn't change are either kept as they are or made transparent, whichever
compresses smaller. A viewer composes each frame exactly as the whole frame would show.

All frames share one global palette: Pillow's encoder always starts its codes at 8 bits, so
a smaller local palette would only add its own bytes to every frame.
"""

import io
import struct

from PIL import Image, ImageChops, ImageFile

# Graphic control: "do not dispose", the next frame is drawn over this one.
_KEEP = 1


def _changed(before, after):
    """A mask of the pixels whose index differs between the two frames."""
    return ImageChops.difference(before, after).point(lambda d: 255 if d else 0)


def _image_data(indices):
    """The LZW-coded data of an "L" image of palette indices, as GIF data sub-blocks."""
    buffer = io.BytesIO()
    ImageFile._save(indices, buffer, [("gif", (0, 0) + indices.size, 0, "L")])
    return b"\x08" + buffer.getvalue() + b"\x00"


def _frame_block(box, data, delay_cs, transparent):
    left, top, right, bottom = box
    control = b"!\xf9\x04" + struct.pack("<BHBB", (_KEEP << 2) | 1, delay_cs, transparent, 0)
    descriptor = b"," + struct.pack("<HHHHB", left, top, right - left, bottom - top, 0)
    return control + descriptor + data


def _smallest_patch(previous, frame, transparent):
    """The rectangle and data that turn previous into frame when drawn over it."""
    changed = _changed(previous, frame)
    box = changed.getbbox()
    if box is None:
        # Nothing moved: one transparent pixel keeps the frame as it was.
        return (0, 0, 1, 1), _image_data(Image.new("L", (1, 1), transparent))
    appearing = ImageChops.multiply(changed, frame.point(lambda i: 255 if i == transparent else 0))
    if appearing.getbbox() is not None:
        # Drawn over the frame before, a transparent pixel can't clear what was there.
        raise ValueError("a frame turns opaque pixels transparent")
    holes = frame.copy()
    holes.paste(transparent, mask=changed.point(lambda c: 255 - c))
    candidates = [_image_data(frame.crop(box)), _image_data(holes.crop(box))]
    return box, min(candidates, key=len)


def write(path, frames, palette, transparent, delay_ms, loop=0):
    """Writes frames ("L" images of indices into palette, a list of 768 channel values,
    all of one size) as a GIF that loops `loop` times (0: for ever)."""
    width, height = frames[0].size
    if len(palette) != 256 * 3:
        raise ValueError("the palette must have 256 colours")
    delay_cs = round(delay_ms / 10)
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0xF7, 0, 0)  # a global table of 256 colours
    out += bytes(palette)
    out += b"!\xff\x0bNETSCAPE2.0\x03\x01" + struct.pack("<H", loop) + b"\x00"
    previous = None
    for frame in frames:
        if previous is None:
            box, data = (0, 0, width, height), _image_data(frame)
        else:
            box, data = _smallest_patch(previous, frame, transparent)
        out += _frame_block(box, data, delay_cs, transparent)
        previous = frame
    out += b";"
    with open(path, "wb") as f:
        f.write(out)
