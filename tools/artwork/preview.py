"""Full-window previews: the pictures pasted at their places, with the window's texts.

Not part of the skin; the previews are for looking at the artwork as the window shows it.
"""

import os

from PIL import Image

from canvas import draw_text, from_image, new_surface, rgb, to_image

TITLE = "#B6E2E5"
FOOTER = "#B0D4EB"
SITE = "www.sonvira.com"


def _frame(strip, index, width=20):
    return strip.crop((index * width, 0, (index + 1) * width, strip.height))


def window(pictures, middle, progress=None, close_frame=0, min_frame=0, ring=True):
    """middle: a picture for the status column; ring: draw the status disc under it."""
    surface, ctx = new_surface(458, 358)

    def paste(picture, x, y, w=None, h=None):
        src = from_image(picture)
        ctx.save()
        ctx.translate(x, y)
        if w is not None:
            ctx.scale(w / picture.width, h / picture.height)
        ctx.set_source_surface(src, 0, 0)
        ctx.paint()
        ctx.restore()

    paste(pictures["background.png"], 0, 0)
    paste(pictures["logo.png"], 10, 8)
    draw_text(ctx, "Sonvira播放器插件", 12, rgb(TITLE), 32, 8)
    paste(_frame(pictures["minimise.png"], min_frame), 418, 0)
    paste(_frame(pictures["close.png"], close_frame), 438, 0)
    if ring:
        paste(pictures["status-bg.png"], 163, 60)
        paste(middle, 171, 68)
    else:
        paste(middle, 163, 60)
    white = (1, 1, 1, 1)
    if progress is None:
        draw_text(ctx, "您的电脑上次修复在", 13, white, 129, 220 + 7, width=122, align="right")
        draw_text(ctx, "1", 25, white, 251, 220 - 1, width=48, align="center", bold=True)
        draw_text(ctx, "天前", 13, white, 299, 220 + 7, width=30)
    else:
        draw_text(ctx, progress, 13, white, 29, 227, width=400, align="center")
    paste(pictures["notice.png"], 106, 268)
    paste(pictures["footer.png"], 0, 328, 458, 30)
    paste(pictures["help.png"], 10, 339)
    draw_text(ctx, "　　使用帮助", 11, rgb(FOOTER), 0, 336)
    draw_text(ctx, SITE, 11, rgb(FOOTER), 165, 336, width=128, align="center")
    paste(pictures["support.png"], 390, 338)
    draw_text(ctx, "支持我们　", 11, rgb(FOOTER), 390, 336, width=68, align="right")
    return to_image(surface)


def write(images_folder, out_folder):
    os.makedirs(out_folder, exist_ok=True)
    pictures = {n: Image.open(os.path.join(images_folder, n)).convert("RGBA")
                for n in os.listdir(images_folder) if n.endswith(".png")}
    window(pictures, pictures["repair.png"]).save(os.path.join(out_folder, "page3.png"))
    window(pictures, pictures["restore.png"], close_frame=1, min_frame=1).save(
        os.path.join(out_folder, "page1-hot.png"))
    window(pictures, pictures["repaired.png"], progress="修复完成").save(
        os.path.join(out_folder, "page5.png"))
    window(pictures, pictures["restored.png"], progress="还原完成").save(
        os.path.join(out_folder, "page7.png"))
    for name, label in (("repairing.gif", "正在进行修复：释放rv40.dll"),
                        ("restoring.gif", "正在进行还原：删除rv40.dll")):
        gif = Image.open(os.path.join(images_folder, name))
        for k in (0, 50):
            gif.seek(k)
            frame = gif.convert("RGBA")
            window(pictures, frame, progress=label, ring=False).save(
                os.path.join(out_folder, f"{name[:-4]}-{k}.png"))
    # The whole strip of pictures at four times their size, to look at edges closely.
    sheet = Image.new("RGBA", (116 * 4 * 2, 116 * 4 * 2), (40, 90, 140, 255))
    for i, n in enumerate(("repair.png", "repaired.png", "restore.png", "restored.png")):
        sheet.alpha_composite(pictures[n].resize((464, 464), Image.NEAREST),
                              ((i % 2) * 464, (i // 2) * 464))
    sheet.save(os.path.join(out_folder, "pages-x4.png"))


def write_details(root, out_folder):
    """The small pictures and the icons, enlarged with hard pixels, on the window's blue."""
    sheet = Image.new("RGBA", (900, 520), (30, 110, 160, 255))
    places = (("skin/images/logo.png", 0, 0, 8), ("skin/images/close.png", 160, 0, 6),
              ("skin/images/minimise.png", 160, 130, 6), ("skin/images/help.png", 540, 0, 10),
              ("skin/images/support.png", 660, 0, 10), ("skin/icon/sonvira-16.png", 0, 260, 8),
              ("skin/icon/sonvira-32.png", 140, 260, 6), ("skin/icon/sonvira-48.png", 350, 260, 4),
              ("skin/icon/sonvira-256.png", 560, 260, 1))
    for name, x, y, scale in places:
        picture = Image.open(os.path.join(root, name)).convert("RGBA")
        picture = picture.resize((picture.width * scale, picture.height * scale), Image.NEAREST)
        sheet.alpha_composite(picture, (x, y))
    sheet.save(os.path.join(out_folder, "details-x8.png"))
