"""Draws every picture of the main window and writes them into skin/images and skin/icon."""

import os
import sys

import animation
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


def main():
    out = os.path.join(ROOT, "skin", "images")
    os.makedirs(out, exist_ok=True)
    drawn = {}
    for name, draw in STILLS.items():
        picture = draw()
        picture.save(os.path.join(out, name), optimize=True)
        drawn[name] = picture
    animation.repairing(os.path.join(out, "repairing.gif"), drawn["background.png"])
    animation.restoring(os.path.join(out, "restoring.gif"), drawn["background.png"])
    icon.write_all(os.path.join(ROOT, "skin", "icon"))
    if "--preview" in sys.argv:
        preview.write(out, os.path.join(ROOT, "build-artwork", "preview"))
        preview.write_details(ROOT, os.path.join(ROOT, "build-artwork", "preview"))


if __name__ == "__main__":
    main()
