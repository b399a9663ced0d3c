#!/usr/bin/env python3
"""The content script alone, in headless Chromium: the snapshot it takes of a
page and the changes it applies, asked by the service worker as it does for
the host (no host program is needed: the port to it just stays down).

Exits 77 (skipped) when Chromium is missing.
"""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from browser import ExtensionBrowser, find_chromium, fresh_profile  # noqa: E402

PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Kinds</title></head>
<body>
<input type="search" name="q" value="outside">
<form id="f" action="/login" method="post">
  <input type="hidden" name="csrf" value="t0k3n">
  <input type="text" name="user" value="">
  <input type="password" name="pass" style="display:none">
  <input type="text" name="ghost" style="visibility:hidden">
  <input type="text" name="dot" style="width:1px;height:1px;padding:0;border:0">
  <div style="display:none"><input type="text" name="buried"></div>
  <input type="checkbox" name="keep" value="yes" checked>
  <select name="lang"><option value="en">English</option><option value="de" selected>Deutsch</option></select>
  <select name="many" multiple><option value="a" selected>A</option><option value="b">B</option></select>
  <textarea name="note">hi</textarea>
  <fieldset name="box"><legend>Box</legend></fieldset>
  <button type="submit" name="go" value="1">Go</button>
  <button type="button" name="help">Help</button>
  <input type="image" name="img" alt="x">
</form>
<form id="g" action="/login" method="post"><input type="text" name="only"></form>
<button type="button" name="outer" onclick="window.pressed = (window.pressed || 0) + 1">Outer</button>
<script>
  window.events = [];
  document.addEventListener("input", e => events.push("input:" + e.target.name), true);
  document.addEventListener("change", e => events.push("change:" + e.target.name));
  document.forms[0].addEventListener("submit", e => { e.preventDefault(); window.submitted = (window.submitted || 0) + 1; });
  document.forms[1].addEventListener("submit", e => { e.preventDefault(); window.submittedOnly = 1; });
</script>
</body></html>
"""


class ContentScript(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = harness.FixtureServer("127.0.0.1")
        cls.server.pages["/kinds"] = PAGE
        cls.profile = fresh_profile()
        cls.browser = ExtensionBrowser(cls.profile)
        cls.tab = cls.browser.first_tab()
        cls.url = cls.server.url("/kinds")

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()
        harness.shutil.rmtree(cls.profile, ignore_errors=True)

    def setUp(self):
        # A fresh copy of the page for each case.
        self.browser.worker(f"chrome.tabs.update({self.tab}, {{url: 'about:blank'}}).then(() => true)")
        self.browser.wait_until(f"chrome.tabs.get({self.tab}).then(t => t.status === 'complete' && t.url === 'about:blank')")
        self.browser.worker(f"chrome.tabs.update({self.tab}, {{url: '{self.url}'}}).then(() => true)")
        self.browser.wait_until(f"chrome.tabs.get({self.tab}).then(t => t.status === 'complete' && t.url === '{self.url}')")

    def to_page(self, message):
        return self.browser.worker(f"chrome.tabs.sendMessage({self.tab}, {message}, {{frameId: 0}})")

    def snapshot(self):
        return self.to_page('{type: "snapshot"}')["page"]

    def apply(self, changes):
        return self.to_page(f'{{type: "apply", changes: {changes}}}')

    def test_the_snapshot_lists_each_forms_elements_and_the_formless_ones_in_order(self):
        page = self.snapshot()
        first = page["forms"][0]["elements"]
        self.assertEqual([e["name"] for e in first],
                         ["csrf", "user", "pass", "ghost", "dot", "buried", "keep", "lang", "many", "note", "box",
                          "go", "help"])  # form.elements leaves image inputs out
        self.assertEqual([e["name"] for e in page["forms"][1]["elements"]], ["only"])
        self.assertEqual([(e["name"], e["type"]) for e in page["formless"]], [("q", "search"), ("outer", "button")])

    def test_each_element_is_described_by_kind_type_value_and_state(self):
        elements = {e["name"]: e for e in self.snapshot()["forms"][0]["elements"]}
        rows = [
            ("csrf", "input", "hidden", "t0k3n", False, False),
            ("keep", "input", "checkbox", "yes", True, False),
            ("note", "other", "textarea", "hi", False, False),
            ("box", "other", "fieldset", "", False, False),
            ("go", "other", "submit", "1", False, True),
            ("help", "other", "button", "", False, False),
        ]
        for name, kind, type_, value, checked, submit in rows:
            with self.subTest(name=name):
                e = elements[name]
                self.assertEqual((e["kind"], e["type"], e["value"], e["checked"], e["submitButton"]),
                                 (kind, type_, value, checked, submit))
        self.assertEqual(elements["lang"]["options"], [{"value": "en", "selected": False},
                                                       {"value": "de", "selected": True}])
        self.assertEqual((elements["many"]["kind"], elements["many"]["type"]), ("select", "select-multiple"))
        self.assertNotIn("options", elements["user"])

    def test_visible_is_false_when_not_displayed_hidden_or_at_most_one_pixel(self):
        elements = {e["name"]: e["visible"] for e in self.snapshot()["forms"][0]["elements"]}
        self.assertEqual({name: elements[name] for name in ("csrf", "user", "pass", "ghost", "dot", "buried", "go")},
                         {"csrf": False, "user": True, "pass": False, "ghost": False, "dot": False, "buried": False,
                          "go": True})

    def test_values_and_checks_are_set_with_input_and_change_events(self):
        answer = self.apply('[{op: "value", form: 0, element: 1, value: "alice"},'
                            ' {op: "checked", form: 0, element: 6, checked: false},'
                            ' {op: "value", form: 0, element: 7, value: "en"},'
                            ' {op: "value", form: -1, element: 0, value: "found"}]')
        self.assertEqual(answer, {"applied": 4, "deferred": 0})
        self.assertEqual(self.browser.page(self.tab, "[f.user.value, f.keep.checked, f.lang.value, "
                                                     "document.querySelector('[name=q]').value]"),
                         ["alice", False, "en", "found"])
        self.assertEqual(self.browser.page(self.tab, "events"),
                         ["input:user", "change:user", "input:keep", "change:keep", "input:lang", "change:lang",
                          "input:q", "change:q"])

    def test_submit_requests_submission_after_the_answer_and_press_clicks(self):
        answer = self.apply('[{op: "value", form: 1, element: 0, value: "x"}, {op: "submit", form: 0},'
                            ' {op: "press", element: 1}]')
        self.assertEqual(answer, {"applied": 1, "deferred": 2})
        # requestSubmit fires the submit event that the page's script sees.
        self.browser.wait_until(f"chrome.scripting.executeScript({{target: {{tabId: {self.tab}}}, world: 'MAIN',"
                                " func: () => window.submitted === 1 && window.pressed === 1}).then(r => r[0].result)")
        self.assertEqual(self.browser.page(self.tab, "window.submittedOnly || 0"), 0)

    def test_a_form_without_a_submit_button_is_submitted_directly(self):
        self.apply('[{op: "value", form: 1, element: 0, value: "x"}, {op: "submit", form: 1}]')
        self.assertEqual(self.server.wait_for_post(), ("/login", {"only": "x"}))
        self.server.posts.clear()

    def test_changes_for_missing_elements_are_skipped(self):
        answer = self.apply('[{op: "value", form: 5, element: 0, value: "x"}, {op: "value", form: 0, element: 99,'
                            ' value: "x"}, {op: "frob"}, {op: "value", form: 0, element: 1, value: "kept"}]')
        self.assertEqual(answer, {"applied": 1, "deferred": 0})
        self.assertEqual(self.browser.page(self.tab, "f.user.value"), "kept")


if __name__ == "__main__":
    if not find_chromium():
        print("skipped: chromium is not installed")
        sys.exit(harness.SKIP)
    unittest.main(verbosity=2)
