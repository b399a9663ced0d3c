#!/usr/bin/env python3
"""Renders the extension's popup with a sample state to PNG files, to look at:

    tests/e2e/render_popup.py OUTDIR [STATE.json]

writes popup-band.png (the band alone), popup-main.png (main menu open, Help
submenu shown), popup-webforms.png (Web Forms menu with a per-form menu and
its Set Default Action submenu) and popup-fill.png (the Fill drop-down).
The popup page is loaded from a copy of extension/ as a file, with the state
set before its script runs (kwPreview), in headless Chromium. STATE.json, when
given, holds {"state": ..., "perForm": ...} as formtab sent them (getState)
and is shown instead of the sample in every picture.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import EXTENSION_DIR, find_chromium  # noqa: E402

ACTIONS = ["Go & Login", "Login in New Window", "Go & Fill", "Fill in New Window", "Login Current Form",
           "Fill Current Form", "Go to"]

SAMPLE_STATE = {
    "loggedOn": True,
    "hasDatabase": True,
    "mainImage": "loggedOn",
    "mainMenu": [
        {"id": 109, "text": "Zorvik Password Manager"},
        {"separator": True},
        {"id": 209, "text": "New..."},
        {"id": 105, "text": "Open..."},
        {"separator": True},
        {"id": 142, "text": "Lock", "greyed": False},
        {"id": 131, "text": "Password Generator..."},
        {"id": 107, "text": "Properties..."},
        {"text": "Help", "items": [
            {"id": 115, "text": "Help"}, {"id": 1004, "text": "Toolbar Help"}, {"separator": True},
            {"id": 121, "text": "Information Request"}, {"id": 126, "text": "Bug Report"}, {"separator": True},
            {"id": 1005, "text": "About..."}]},
        {"separator": True},
        {"id": 1006, "text": "Hide Toolbar"},
    ],
    "webForms": [
        {"id": 1007, "text": "Edit..."},
        {"separator": True},
        {"id": 601, "text": "Example Bank", "object": 4},
        {"id": 602, "text": "mail.example.org", "object": 9},
        {"id": 603, "text": "Shop & Co", "object": 12},
    ],
    "fill": {"mode": "menu", "text": "Fill", "items": [
        {"id": 501, "text": "Example Bank", "object": 4}, {"id": 502, "text": "Example Bank (staff)", "object": 7}]},
    "badge": 2,
}

PER_FORM = [{"id": 110 + 2 * i, "text": text} for i, text in enumerate(ACTIONS)] + [
    {"separator": True},
    {"text": "Set Default Action",
     "items": [{"id": 220 + i, "text": text, "checked": i == 5} for i, text in enumerate(ACTIONS)]},
]

# What to open in each picture, run after the popup has drawn its band.
SCENES = {
    "band": "",
    "main": "document.getElementById('main').click();"
            "document.querySelector('.menu .submenu').dispatchEvent(new MouseEvent('mouseenter'));",
    "webforms": "document.getElementById('webforms').click();"
                "setTimeout(() => { document.querySelector('.menu [data-id=\"601\"]').dispatchEvent("
                "new MouseEvent('contextmenu', {bubbles: true, cancelable: true}));"
                "setTimeout(() => document.querySelectorAll('.menu')[1].querySelector('.submenu')"
                ".dispatchEvent(new MouseEvent('mouseenter')), 50); }, 50);",
    "fill": "document.getElementById('fill').click();",
}


def render(outdir, given=None):
    chromium = find_chromium()
    if not chromium:
        sys.exit("chromium is not installed")
    work = tempfile.mkdtemp(prefix="kw-popup-")
    try:
        copy = os.path.join(work, "extension")
        shutil.copytree(EXTENSION_DIR, copy)
        with open(os.path.join(copy, "popup.html"), encoding="utf-8") as f:
            page = f.read()
        for name, scene in SCENES.items():
            state = dict(SAMPLE_STATE)
            if name == "band":
                state["mainImage"] = "locked"
                state["fill"] = {"mode": "single", "text": "Example Bank", "items": []}
            if name == "main":
                # Nobody logged on and no database: no image, Lock greyed.
                state["mainImage"] = "none"
                state["mainMenu"] = [dict(item, greyed=True) if item.get("id") == 142 else item
                                     for item in state["mainMenu"] if item.get("id") != 107]
            preview = given or {"state": state, "perForm": PER_FORM}
            setup = (f"<script>globalThis.kwPreview = {json.dumps(preview)};"
                     f"addEventListener('load', () => setTimeout(() => {{ {scene} }}, 100));</script>")
            path = os.path.join(copy, f"popup-{name}.html")
            with open(path, "w", encoding="utf-8") as f:
                f.write(page.replace('<script src="popup.js">', setup + '<script src="popup.js">'))
            target = os.path.join(outdir, f"popup-{name}.png")
            subprocess.run([
                chromium, "--headless=new", "--no-sandbox", "--no-first-run", "--disable-gpu",
                "--allow-file-access-from-files", f"--user-data-dir={os.path.join(work, 'profile')}",
                "--window-size=720,420", "--hide-scrollbars", "--virtual-time-budget=2000",
                f"--screenshot={target}", "file://" + path,
            ], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60,
                start_new_session=True)
            print(target)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    given = None
    if len(sys.argv) > 2:
        with open(sys.argv[2], encoding="utf-8") as f:
            given = json.load(f)
    render(os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "."), given)
