#!/usr/bin/env python3
"""The content script alone, in headless Chromium (or Firefox ESR with
KW_E2E_BROWSER=firefox): the snapshot it takes of a page and the changes it
applies, asked by the background script as it does for the host (no host
program is needed: the port to it just stays down).

Exits 77 (skipped) when the browser is missing.
"""
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from browser import fresh_profile  # noqa: E402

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


HIDDEN_PAGE = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>Hidden</title>
<style>div.row { height: 40px; position: relative; }</style></head>
<body>
<form id="h" action="/login" method="post">
  <div class="row"><input name="shown"></div>
  <div class="row"><input name="transparent" style="opacity:0"></div>
  <div class="row" style="opacity:0.05"><input name="faded"></div>
  <div class="row"><input name="offscreen" style="position:absolute;left:-9999px"></div>
  <div class="row"><input name="clipped" style="position:absolute;clip:rect(0 0 0 0)"></div>
  <div class="row"><input name="clippath" style="clip-path:inset(50%)"></div>
  <div class="row"><input name="zero" style="width:0;height:0;padding:0;border:0"></div>
  <div class="row"><div style="height:0;overflow:hidden"><input name="squeezed"></div></div>
  <div class="row"><input name="covered"><div style="position:absolute;inset:0;background:#fff"></div></div>
  <div class="row"><label style="position:relative">
    <input name="floating"><span style="position:absolute;left:4px;top:2px">User name</span></label></div>
  <div class="row"><label><input type="checkbox" name="styled" style="position:absolute;opacity:0">
    <span>Remember me</span></label></div>
  <div class="row" style="margin-top:3000px"><input name="below"></div>
</form>
<input name="big">
<script>document.getElementsByName("big")[0].value = "x".repeat(100000);</script>
</body></html>
"""


class ContentScript(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = harness.FixtureServer("127.0.0.1")
        cls.server.pages["/kinds"] = PAGE
        cls.server.pages["/hidden"] = HIDDEN_PAGE
        cls.server.pages["/crowded"] = ("<!DOCTYPE html><html><body><form>" + '<input name="i">' * 200 +
                                        "</form><script>for (const e of document.forms[0].elements)"
                                        " e.value = 'y'.repeat(40000);</script></body></html>")
        cls.profile = fresh_profile()
        cls.browser = harness.new_browser(cls.profile)
        cls.tab = cls.browser.first_tab()
        cls.url = cls.server.url("/kinds")

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.close()
        harness.shutil.rmtree(cls.profile, ignore_errors=True)

    def setUp(self):
        self.load(self.url)

    def load(self, url):
        """A fresh copy of the page."""
        self.browser.worker(f"chrome.tabs.update({self.tab}, {{url: 'about:blank'}}).then(() => true)")
        self.browser.wait_until(f"chrome.tabs.get({self.tab}).then(t => t.status === 'complete' && t.url === 'about:blank')")
        self.browser.worker(f"chrome.tabs.update({self.tab}, {{url: '{url}'}}).then(() => true)")
        self.browser.wait_until(f"chrome.tabs.get({self.tab}).then(t => t.status === 'complete' && t.url === '{url}')")
        # Firefox may call the page complete before its declared content
        # script runs (the background script then injects it itself).
        self.browser.wait_until(f"chrome.tabs.sendMessage({self.tab}, {{type: 'snapshot'}}, {{frameId: 0}})"
                                ".then(() => true, () => false)")

    def to_page(self, message):
        return self.browser.worker(f"chrome.tabs.sendMessage({self.tab}, {message}, {{frameId: 0}})")

    def snapshot(self):
        return self.to_page('{type: "snapshot"}')["page"]

    def apply(self, changes):
        return self.to_page(f'{{type: "apply", changes: {changes}}}')

    def refs(self):
        """The snapshot's references: "form0", "form1", and each element by name."""
        page = self.snapshot()
        refs = {f"form{i}": form["ref"] for i, form in enumerate(page["forms"])}
        for element in [e for form in page["forms"] for e in form["elements"]] + page["formless"]:
            refs[element["name"]] = element["ref"]
        return refs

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
        r = self.refs()
        answer = self.apply(f'[{{op: "value", ref: {r["user"]}, value: "alice"}},'
                            f' {{op: "checked", ref: {r["keep"]}, checked: false}},'
                            f' {{op: "value", ref: {r["lang"]}, value: "en"}},'
                            f' {{op: "value", ref: {r["q"]}, value: "found"}}]')
        self.assertEqual(answer, {"applied": 4, "deferred": 0, "refused": []})
        self.assertEqual(self.browser.page(self.tab, "[f.user.value, f.keep.checked, f.lang.value, "
                                                     "document.querySelector('[name=q]').value]"),
                         ["alice", False, "en", "found"])
        self.assertEqual(self.browser.page(self.tab, "events"),
                         ["input:user", "change:user", "input:keep", "change:keep", "input:lang", "change:lang",
                          "input:q", "change:q"])

    def test_submit_requests_submission_after_the_answer_and_press_clicks(self):
        r = self.refs()
        answer = self.apply(f'[{{op: "value", ref: {r["only"]}, value: "x"}},'
                            f' {{op: "submit", ref: {r["form0"]}, button: {r["go"]}}}, {{op: "press", ref: {r["outer"]}}}]')
        self.assertEqual(answer, {"applied": 1, "deferred": 2, "refused": []})
        # requestSubmit fires the submit event that the page's script sees.
        self.browser.wait_until(f"chrome.scripting.executeScript({{target: {{tabId: {self.tab}}}, world: 'MAIN',"
                                " func: () => window.submitted === 1 && window.pressed === 1}).then(r => r[0].result)")
        self.assertEqual(self.browser.page(self.tab, "window.submittedOnly || 0"), 0)

    def test_a_form_without_a_submit_button_is_submitted_directly(self):
        r = self.refs()
        self.apply(f'[{{op: "value", ref: {r["only"]}, value: "x"}}, {{op: "submit", ref: {r["form1"]}}}]')
        self.assertEqual(self.server.wait_for_post(), ("/login", {"only": "x"}))
        self.server.posts.clear()

    def test_changes_for_elements_gone_or_changed_are_refused_and_nothing_is_submitted(self):
        r = self.refs()
        self.browser.page(self.tab, "f.note.remove(); f.lang.name = 'language'; true")
        answer = self.apply(f'[{{op: "value", ref: 999999, value: "x"}}, {{op: "value", ref: {r["note"]}, value: "x"}},'
                            f' {{op: "value", ref: {r["lang"]}, value: "en"}}, {{op: "frob"}},'
                            f' {{op: "value", ref: {r["user"]}, value: "kept"}}, {{op: "submit", ref: {r["form0"]}}}]')
        self.assertEqual(answer, {"applied": 1, "deferred": 0, "refused": [
            {"ref": 999999, "why": "gone"}, {"ref": r["note"], "why": "gone"},
            {"ref": r["lang"], "why": "changed"}]})
        self.assertEqual(self.browser.page(self.tab, "[f.user.value, f.language.value, window.submitted || 0]"),
                         ["kept", "de", 0])

    def test_a_watch_asked_again_keeps_a_change_that_is_still_settling(self):
        # The background script counts the "changed" it hears.
        self.browser.worker("(() => { globalThis.heardChanged = 0; if (!globalThis.countsChanged) {"
                            " globalThis.countsChanged = true; chrome.runtime.onMessage.addListener("
                            "(m) => { if (m?.type === 'changed') globalThis.heardChanged++; }); } return true; })()")
        self.to_page('{type: "watch"}')
        self.browser.page(self.tab, "document.body.append(document.createElement('p')); true")
        self.to_page('{type: "watch"}')  # each answer of a login under way asks again
        self.browser.wait_until("globalThis.heardChanged === 1", timeout=10)
        self.to_page('{type: "unwatch"}')

    def test_a_change_goes_to_the_element_read_wherever_the_page_has_moved_it(self):
        r = self.refs()
        # A box put in front of the user name, and the forms reordered.
        self.browser.page(self.tab, "f.insertBefore(document.createElement('input'), f.user);"
                                    " document.body.prepend(document.getElementById('g')); true")
        self.apply(f'[{{op: "value", ref: {r["user"]}, value: "alice"}}]')
        self.assertEqual(self.browser.page(self.tab, "[f.user.value, f.elements[1].value, g.only.value]"),
                         ["alice", "", ""])

    def test_only_what_a_user_can_see_is_visible(self):
        self.load(self.server.url("/hidden"))
        elements = {e["name"]: e["visible"] for e in self.snapshot()["forms"][0]["elements"]}
        self.assertEqual(elements, {
            "shown": True, "transparent": False, "faded": False, "offscreen": False, "clipped": False,
            "clippath": False, "zero": False, "squeezed": False, "covered": False, "floating": True,
            "styled": True, "below": True})

    def test_long_values_are_sent_as_their_length_and_a_crowded_snapshot_is_cut(self):
        self.load(self.server.url("/hidden"))
        big = next(e for e in self.snapshot()["formless"] if e["name"] == "big")
        self.assertEqual((big["value"], big["valueLength"]), ("", 100000))
        self.load(self.server.url("/crowded"))
        page = self.snapshot()
        self.assertTrue(page.get("cut"))
        self.assertLess(len(page["forms"][0]["elements"]), 200)
        self.assertLess(len(json.dumps(page)), 8 << 20)


if __name__ == "__main__":
    if harness.browser_missing():
        print(f"skipped: {harness.browser_missing()}")
        sys.exit(harness.SKIP)
    unittest.main(verbosity=2)
