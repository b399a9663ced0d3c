#!/usr/bin/env python3
"""The ids the native host accepts (toolbar/extension_id.h) are the ones
Chromium and Firefox take from extension/manifest.json."""
import json
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import EXTENSION_DIR, ROOT, extension_id  # noqa: E402


def declared(name):
    with open(os.path.join(ROOT, "toolbar", "extension_id.h"), encoding="utf-8") as f:
        found = re.search(name + r'\[\] = "([^"]+)"', f.read())
    return found.group(1) if found else None


class ExtensionId(unittest.TestCase):
    def test_the_hosts_chromium_id_is_derived_from_the_manifests_key(self):
        self.assertRegex(declared("kExtensionId") or "", r"^[a-p]{32}$")
        self.assertEqual(declared("kExtensionId"), extension_id())

    def test_the_hosts_firefox_id_is_the_one_the_manifest_fixes(self):
        with open(os.path.join(EXTENSION_DIR, "manifest.json"), encoding="utf-8") as f:
            gecko = json.load(f)["browser_specific_settings"]["gecko"]
        self.assertEqual(declared("kGeckoExtensionId"), gecko["id"])


if __name__ == "__main__":
    unittest.main(verbosity=2)
