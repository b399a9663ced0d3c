#!/usr/bin/env python3
"""The browser part end to end: headless Chromium with the extension, the
test build of formtab as its native host on a fresh database, and the
fixture pages of a local web server. Commands are run through the service
worker's own functions (runCommand, getState: what the popup calls), the
dialogs answered by formtab's test seam.

    formtab_e2e_test.py [Case.test_name ...]

Exits 77 (skipped) when Chromium or the programs are missing.
"""
import json
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from harness import FixtureServer, Home, HostSession, filled_login_page  # noqa: E402

# Command ids of the band (the popup sends the same).
CMD_SAVE = 117
CMD_LOCK = 142
CMD_HIDE_TOOLBAR = 1006
CMD_FILL = 127
CMD_FIRST_WEB_FORM = 601
CMD_GO_AND_LOGIN = 110
CMD_LOGIN_IN_NEW_WINDOW = 112
CMD_FIRST_DEFAULT_ACTION = 220  # "Go && Login"; 220..226 follow the seven actions

LOGON_DIALOG = "112"
LOGON_PASSWORD = "1039"
SAVE_DIALOG = "2005"
SAVE_NAME = "2008"


class BrowserCase(unittest.TestCase):
    password = None

    def setUp(self):
        self.server = FixtureServer("127.0.0.1")
        self.addCleanup(self.server.close)
        self.home = Home(password=self.password)
        self.addCleanup(self.home.close)

    def start(self):
        self.browser = self.home.start_browser()
        self.tab = self.browser.first_tab()

    def open(self, path, server=None):
        url = (server or self.server).url(path)
        self.browser.navigate_and_wait(self.tab, url)
        return url

    def command(self, command_id, form=None, tab=None):
        args = f"{tab or self.tab}, {command_id}" + ("" if form is None else f", {form}")
        return self.browser.worker(f"runCommand({args})", timeout=60)

    def state(self, form=None):
        args = f"{self.tab}" + ("" if form is None else f", {form}")
        return self.browser.worker(f"getState({args})")

    def field(self, name, tab=None):
        return self.browser.page(tab or self.tab, f"document.forms[0].elements[{json.dumps(name)}].value")

    def save_login(self, path="/login", name="Local Login", user="alice", password="s3cret"):
        return self.home.capture(filled_login_page(user, password), self.server.url(path), name)


class SaveAndFill(BrowserCase):
    def test_save_stores_the_pages_form_as_a_web_form(self):
        self.start()
        url = self.open("/login")
        self.browser.page(self.tab, "document.forms[0].user.value = 'alice'")
        self.browser.page(self.tab, "document.forms[0].pass.value = 's3cret'")
        self.home.answer(SAVE_DIALOG, **{SAVE_NAME: "Local Login"})

        reply = self.command(CMD_SAVE)

        self.assertEqual([name for _, name in self.home.forms(url)], ["Local Login"])
        self.assertEqual(reply["state"]["fill"]["mode"], "single")
        self.assertEqual(reply["state"]["badge"], 1)

    def test_fill_puts_the_saved_values_into_the_same_page(self):
        self.save_login()
        self.start()
        self.open("/login")
        state = self.state()
        self.assertEqual((state["fill"]["mode"], state["fill"]["text"], state["badge"]), ("single", "Local Login", 1))

        self.command(CMD_FILL)

        self.assertEqual((self.field("user"), self.field("pass")), ("alice", "s3cret"))
        self.assertEqual(self.server.posts, [])

    def test_a_page_of_a_site_without_saved_forms_hides_fill(self):
        elsewhere = FixtureServer("127.0.0.2")
        self.addCleanup(elsewhere.close)
        self.save_login()
        self.start()
        self.open("/login", elsewhere)
        state = self.state()
        self.assertEqual((state["fill"]["mode"], state["badge"]), ("hidden", 0))

    def test_a_message_from_the_pages_content_script_runs_no_command(self):
        self.save_login()
        self.start()
        self.open("/login")
        # The content script's world of the page asks the service worker as
        # the popup does.
        answer = self.browser.worker(
            f"chrome.scripting.executeScript({{target: {{tabId: {self.tab}}}, world: 'ISOLATED', func: (tab) =>"
            " chrome.runtime.sendMessage({type: 'command', tab, id: 127}).then(a => a ?? null, e => 'refused'),"
            f" args: [{self.tab}]}}).then(r => r[0].result)")
        self.assertIn(answer, (None, "refused"))
        time.sleep(0.5)
        self.assertEqual((self.field("user"), self.field("pass")), ("", ""))

    def test_hide_toolbar_leaves_no_band_and_no_badge(self):
        self.save_login()
        self.start()
        self.open("/login")
        badge = f"chrome.action.getBadgeText({{tabId: {self.tab}}})"
        self.assertEqual(self.browser.worker(badge), "1")

        self.assertTrue(self.command(CMD_HIDE_TOOLBAR).get("hide"))

        self.assertTrue(self.browser.worker("isHidden()"))
        self.assertEqual(self.browser.worker("chrome.action.getPopup({})"), "")
        self.assertEqual(self.browser.worker(badge), "")


class WebFormActions(BrowserCase):
    def test_go_and_login_from_the_web_forms_menu_navigates_fills_and_submits(self):
        form = self.save_login()
        self.start()
        self.open("/other")
        self.command(CMD_FIRST_DEFAULT_ACTION, form)  # default action: "Go && Login"

        reply = self.command(CMD_FIRST_WEB_FORM)

        self.assertEqual(reply.get("navigate"), self.server.url("/login"))
        path, fields = self.server.wait_for_post()
        self.assertEqual((path, fields["user"], fields["pass"]), ("/login", "alice", "s3cret"))

    def test_login_in_new_window_fills_and_submits_the_new_windows_page(self):
        form = self.save_login()
        self.start()
        self.open("/other")

        reply = self.command(CMD_LOGIN_IN_NEW_WINDOW, form)

        self.assertEqual(reply.get("openWindow"), self.server.url("/login"))
        path, fields = self.server.wait_for_post()
        self.assertEqual((path, fields["user"], fields["pass"]), ("/login", "alice", "s3cret"))
        self.assertEqual(self.browser.worker("chrome.windows.getAll().then(w => w.length)"), 2)

    def test_each_default_action_is_stored_and_shown_checked(self):
        form = self.save_login()
        self.start()
        self.open("/login")
        for offset in range(7):
            with self.subTest(action=offset + 1):
                self.command(CMD_FIRST_DEFAULT_ACTION + offset, form)
                per_form = self.state(form)["perForm"]
                submenu = next(item["items"] for item in per_form if "items" in item)
                checked = [item["id"] for item in submenu if item.get("checked")]
                self.assertEqual(checked, [CMD_FIRST_DEFAULT_ACTION + offset])

    def test_a_redirect_to_another_host_is_not_filled(self):
        elsewhere = FixtureServer("127.0.0.2")
        self.addCleanup(elsewhere.close)
        form = self.save_login(path="/moved", name="Moved Login")
        self.server.redirects["/moved"] = elsewhere.url("/login")
        self.start()
        self.open("/other")

        self.command(CMD_GO_AND_LOGIN, form)
        self.browser.wait_for_completion(self.tab, elsewhere.url("/login"))

        self.assertEqual((self.field("user"), self.field("pass")), ("", ""))
        # The dropped fill does not wait for the next page of the right host.
        self.open("/login")
        self.assertEqual((self.field("user"), self.field("pass")), ("", ""))
        self.assertEqual((self.server.posts, elsewhere.posts), ([], []))


class Popup(BrowserCase):
    """The popup page itself, opened on the tab (popup.html?tab=N), clicked
    as a person would."""

    def open_popup(self):
        """Opens the popup on the tab; a function that evaluates in it."""
        popup_url = f"chrome-extension://{self.browser.id}/popup.html?tab={self.tab}"
        self.browser.worker(f"chrome.tabs.create({{url: {json.dumps(popup_url)}, active: false}}).then(() => true)")
        target = self.browser.wait_for_target(lambda t: t["url"] == popup_url)
        session = self.browser.attach(target["targetId"])

        def run(expression):
            return self.browser.evaluate(session, expression)

        self.wait_in(run, "typeof state !== 'undefined' && state !== null")  # the host's state is drawn
        return run

    def wait_in(self, run, expression):
        for _ in range(400):
            if run(expression):
                return
            time.sleep(0.05)
        self.fail(f"never true in the popup: {expression}")

    def test_the_fill_button_carries_the_forms_name_and_fills_the_page(self):
        self.save_login()
        self.start()
        self.open("/login")
        popup = self.open_popup()
        self.assertEqual(popup("[document.getElementById('save').title, document.getElementById('webforms').title]"),
                         ["Save current Web Form", "Open saved Web Forms"])
        self.assertEqual(popup("document.querySelector('#fill span').textContent"), "Local Login")

        popup("document.getElementById('fill').click(), true")

        self.browser.wait_until(f"chrome.scripting.executeScript({{target: {{tabId: {self.tab}}}, world: 'MAIN',"
                                " func: () => document.forms[0].user.value}).then(r => r[0].result === 'alice')")
        self.assertEqual(self.field("pass"), "s3cret")

    def test_a_right_click_on_a_web_form_sets_its_default_action_from_its_own_menu(self):
        form = self.save_login()
        self.start()
        self.open("/login")
        popup = self.open_popup()

        popup("document.getElementById('webforms').click(), true")
        popup("document.querySelector('.menu [data-id=\"601\"]').dispatchEvent("
              "new MouseEvent('contextmenu', {bubbles: true, cancelable: true})), true")
        self.wait_in(popup, "document.querySelectorAll('.menu').length === 2")  # the host sent the per-form menu
        popup("document.querySelectorAll('.menu')[1].querySelector('.submenu').dispatchEvent("
              "new MouseEvent('mouseenter')), true")
        fill_current_form = CMD_FIRST_DEFAULT_ACTION + 5
        popup(f"document.querySelectorAll('.menu')[2].querySelector('[data-id=\"{fill_current_form}\"]').click(), true")

        self.browser.wait_until(f"getState({self.tab}, {form}).then(s => s.perForm.find(i => i.items)"
                                f".items.find(i => i.checked).id === {fill_current_form})")


class LogOn(BrowserCase):
    password = "secret"

    def test_after_lock_save_asks_for_a_log_on(self):
        self.start()
        url = self.open("/login")
        self.home.answer(LOGON_DIALOG, **{LOGON_PASSWORD: self.password})
        self.home.answer(SAVE_DIALOG, **{SAVE_NAME: "Before Lock"})
        self.assertTrue(self.command(CMD_SAVE)["state"]["loggedOn"])

        state = self.command(CMD_LOCK)["state"]
        self.assertEqual((state["loggedOn"], state["mainImage"]), (False, "locked"))

        # No answer for a log-on: the dialog is cancelled, nothing is saved.
        self.home.answer(SAVE_DIALOG, **{SAVE_NAME: "After Lock"})
        self.assertFalse(self.command(CMD_SAVE)["state"]["loggedOn"])
        self.assertEqual([name for _, name in self.home.forms(url)], ["Before Lock"])
        # With the password given, the same Save goes through.
        self.home.answer(LOGON_DIALOG, **{LOGON_PASSWORD: self.password})
        self.assertTrue(self.command(CMD_SAVE)["state"]["loggedOn"])
        self.assertEqual(sorted(name for _, name in self.home.forms(url)), ["After Lock", "Before Lock"])

    def test_the_desktop_programs_session_is_taken_over_without_a_log_on(self):
        # The stand-in for the desktop program publishes the password as the
        # key, which it is in a database of the old encryption only.
        self.home = Home(password=self.password, auth_version=1)
        self.addCleanup(self.home.close)
        desktop = HostSession(self.home.database, 1, self.password)
        self.addCleanup(desktop.close)
        self.start()
        url = self.open("/login")
        self.assertEqual(self.state()["mainImage"], "loggedOn")
        self.home.answer(SAVE_DIALOG, **{SAVE_NAME: "Taken Over"})  # and none for a log-on

        reply = self.command(CMD_SAVE)

        self.assertTrue(reply["state"]["loggedOn"])
        self.assertEqual([name for _, name in self.home.forms(url)], ["Taken Over"])


if __name__ == "__main__":
    missing = harness.have_programs()
    if missing:
        print(f"skipped: {missing}")
        sys.exit(harness.SKIP)
    unittest.main(verbosity=2)
