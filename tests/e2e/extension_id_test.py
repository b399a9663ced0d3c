#!/usr/bin/env python3
"""The id the native host accepts (toolbar/extension_id.h) is the one Chromium
derives from the key in extension/manifest.json."""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser import ROOT, extension_id  # noqa: E402


class ExtensionId(unittest.TestCase):
    def test_the_hosts_id_is_derived_from_the_manifests_key(self):
        with open(os.path.join(ROOT, "toolbar", "extension_id.h"), encoding="utf-8") as f:
            declared = re.search(r'kExtensionId\[\] = "([a-p]{32})"', f.read())
        self.assertIsNotNone(declared)
        self.assertEqual(declared.group(1), extension_id())


if __name__ == "__main__":
    unittest.main(verbosity=2)
