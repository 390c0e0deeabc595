"""Draws every picture of the main window and writes them into skin/images and skin/icon."""

import os
import sys

import animation
import canvas
import icon
import images
import preview

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

STILLS = {
    "background.png": images.background,
    "close.png": images.close_button,
    "bars.png": images.bars,
    "minimise.png": images.minimise_button,
    "logo.png": images.logo,
    "status-bg.png": images.status_background,
    "repair.png": images.repair_now,
    "repaired.png": images.repair_done,
    "restore.png": images.restore,
    "restored.png": images.restore_done,
    "notice.png": images.notice,
    "footer.png": images.footer,
    "help.png": images.help_glyph,
    "support.png": images.support_glyph,
}


# The window's pictures are drawn for these scale factors: 1 into skin/images, the others
# into skin/images/<factor>x, with the same names and sizes times the factor.
FACTORS = (1, 2, 3)


def draw_window_pictures(out):
    os.makedirs(out, exist_ok=True)
    drawn = {}
    for name, draw in STILLS.items():
        picture = draw()
        picture.save(os.path.join(out, name), optimize=True)
        drawn[name] = picture
    animation.repairing(os.path.join(out, "repairing.gif"), drawn["background.png"])
    animation.restoring(os.path.join(out, "restoring.gif"), drawn["background.png"])


def main():
    images_folder = os.path.join(ROOT, "skin", "images")
    factors = FACTORS
    if "--factor" in sys.argv:
        factors = (int(sys.argv[sys.argv.index("--factor") + 1]),)
    for factor in factors:
        canvas.set_scale(factor)
        out = images_folder if factor == 1 else os.path.join(images_folder, "%dx" % factor)
        draw_window_pictures(out)
    canvas.set_scale(1)
    icon.write_all(os.path.join(ROOT, "skin", "icon"))
    if "--preview" in sys.argv:
        preview.write(images_folder, os.path.join(ROOT, "build-artwork", "preview"))
        preview.write_details(ROOT, os.path.join(ROOT, "build-artwork", "preview"))


if __name__ == "__main__":
    main()
