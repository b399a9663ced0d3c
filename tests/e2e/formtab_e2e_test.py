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
import threading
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
CMD_LOGIN_CURRENT_FORM = 118
CMD_FILL_CURRENT_FORM = 120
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
        run = self.browser.open_extension_page(f"popup.html?tab={self.tab}")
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


class SharedBrowserCase(BrowserCase):
    """One home, one browser and one server for all the cases of a class, so
    the suite stays quick. Each case saves its own web forms on paths of its
    own and names them in per-form commands; answers it writes it uses."""

    @classmethod
    def setUpClass(cls):
        cls.server = FixtureServer("127.0.0.1")
        cls.elsewhere = FixtureServer("127.0.0.2")
        cls.home = Home()
        cls.browser = cls.home.start_browser()
        cls.tab = cls.browser.first_tab()

    @classmethod
    def tearDownClass(cls):
        cls.home.close()
        cls.server.close()
        cls.elsewhere.close()

    def setUp(self):
        self.server.posts.clear()
        self.elsewhere.posts.clear()
        self.addCleanup(self.close_other_windows)

    def close_other_windows(self):
        self.browser.worker(
            f"chrome.tabs.get({self.tab}).then(t => chrome.windows.getAll().then(ws => Promise.all("
            "ws.filter(w => w.id !== t.windowId).map(w => chrome.windows.remove(w.id))))).then(() => true)")

    def serve(self, path, html):
        self.server.pages[path] = html
        return self.server.url(path)

    def page_value(self, expression, tab=None):
        return self.browser.page(tab or self.tab, expression)

    def failure(self):
        return self.browser.worker(f"lastFailure({self.tab})")


def login_form(action="/login", before="", after="", script=""):
    """A page with the login form (user, pass, a submit button) sending to action."""
    return f"""<!DOCTYPE html><html><head><meta charset="utf-8"><title>Sign in</title></head><body>
{before}<form id="f" action="{action}" method="post">
  <input type="text" name="user"> <input type="password" name="pass"> <input type="submit" name="go" value="Sign in">
</form>{after}<script>const f = document.getElementById("f"); {script}</script></body></html>"""


class WhereValuesGo(SharedBrowserCase):
    def test_a_form_that_sends_to_another_host_asks_first_and_sends_nothing_on_no(self):
        self.serve("/offsite", login_form(action=self.elsewhere.url("/collect")))
        form = self.save_login(path="/offsite", name="Offsite")
        self.open("/offsite")

        reply = self.command(CMD_LOGIN_CURRENT_FORM, form)  # the question goes unanswered: No

        self.assertNotIn("changes", reply)
        self.assertEqual((self.field("user"), self.field("pass")), ("", ""))
        # Said Yes, the user name and password go there.
        self.home.answer("QMessageBox", press="Yes")
        self.command(CMD_LOGIN_CURRENT_FORM, form)
        self.assertEqual(self.elsewhere.wait_for_post(), ("/collect", {"user": "alice", "pass": "s3cret", "go": "Sign in"}))
        self.assertEqual(self.server.posts, [])

    def test_changes_go_to_the_elements_read_however_the_page_moves_them(self):
        rows = [
            # A one-time-code box put in before the password when the user name is typed.
            ("/otp", 'f.user.addEventListener("input", () => { if (!document.getElementsByName("otp").length) {'
                     ' const otp = document.createElement("input"); otp.name = "otp"; f.insertBefore(otp, f.pass); } });',
             "document.getElementsByName('otp')[0]?.value ?? 'none'", ""),
            # Another host's form moved to the front.
            ("/moved-front", 'f.user.addEventListener("input", () => { if (document.forms.length === 1) {'
                             ' const evil = document.createElement("form"); evil.method = "post";'
                             f' evil.action = "{self.elsewhere.url("/collect")}";'
                             ' evil.innerHTML = \'<input name="user"><input type="password" name="pass">\';'
                             ' document.body.prepend(evil); } });',
             "document.forms[0].user.value + document.forms[0].pass.value", ""),
        ]
        for path, script, elsewhere_expression, elsewhere_value in rows:
            with self.subTest(path=path):
                self.serve(path, login_form(script=script))
                form = self.save_login(path=path, name=f"Moved {path}")
                self.open(path)

                self.command(CMD_FILL_CURRENT_FORM, form)

                self.assertEqual(self.page_value("[f.user.value, f.pass.value]"), ["alice", "s3cret"])
                self.assertEqual(self.page_value(elsewhere_expression), elsewhere_value)
                self.assertEqual(self.page_value("f.pass.type"), "password")

    def test_a_change_whose_element_changed_is_refused_reported_and_nothing_is_sent(self):
        self.serve("/renamed", login_form(script='f.user.addEventListener("input", () => { f.pass.name = "password2"; });'))
        form = self.save_login(path="/renamed", name="Renamed")
        self.open("/renamed")

        self.command(CMD_LOGIN_CURRENT_FORM, form)

        self.assertEqual(self.page_value("document.getElementsByName('password2')[0].value"), "")
        self.assertIn("changed", self.failure())
        self.open("/other")  # the page a submit would have left is still there until now
        self.assertEqual(self.server.posts, [])

    def test_login_submits_only_the_form_holding_the_password(self):
        search = '<form action="/search" method="post"><input type="search" name="q"><button>Search</button></form>'
        news = '<form action="/news" method="post"><input type="email" name="mail"><button>Subscribe</button></form>'
        self.serve("/three", login_form(before=search, after=news))
        form = self.save_login(path="/three", name="Three forms")
        self.open("/three")

        self.command(CMD_LOGIN_CURRENT_FORM, form)

        self.assertEqual(self.server.wait_for_post(), ("/login", {"user": "alice", "pass": "s3cret", "go": "Sign in"}))
        self.browser.wait_until(f"chrome.tabs.get({self.tab}).then(t => t.status === 'complete' && t.title === 'Welcome')")
        self.assertEqual([path for path, _ in self.server.posts], ["/login"])

    def test_a_form_saved_on_one_port_fills_another_port_only_on_yes(self):
        other_port = FixtureServer("127.0.0.1")
        self.addCleanup(other_port.close)
        form = self.save_login(path="/ported", name="Ported")
        url = other_port.url("/login")
        self.browser.navigate_and_wait(self.tab, url)

        self.command(CMD_FILL_CURRENT_FORM, form)  # unanswered: No
        self.assertEqual((self.field("user"), self.field("pass")), ("", ""))

        self.home.answer("QMessageBox", press="Yes")
        self.command(CMD_FILL_CURRENT_FORM, form)
        self.assertEqual((self.field("user"), self.field("pass")), ("alice", "s3cret"))

    def test_login_in_new_window_fills_the_tab_it_opened_and_no_other(self):
        gate = threading.Event()
        self.addCleanup(gate.set)
        self.server.gates["/gated"] = gate
        self.addCleanup(self.server.gates.pop, "/gated")
        self.serve("/gated", login_form())
        form = self.save_login(path="/gated", name="Gated")
        self.open("/login")

        reply = self.command(CMD_LOGIN_IN_NEW_WINDOW, form)
        self.assertEqual(reply.get("openWindow"), self.server.url("/gated"))
        # While the new window waits for its page, a page of the same site
        # completes in the first tab: it takes nothing.
        self.open("/login?again")
        self.assertEqual((self.field("user"), self.field("pass")), ("", ""))
        self.assertEqual(self.server.posts, [])

        gate.set()
        self.assertEqual(self.server.wait_for_post(), ("/login", {"user": "alice", "pass": "s3cret", "go": "Sign in"}))
        self.assertEqual((self.field("user"), self.field("pass")), ("", ""))

    def test_go_and_login_from_a_tab_that_shows_nothing_goes_there(self):
        form = self.save_login(path="/from-blank", name="From blank")
        self.serve("/from-blank", login_form())
        # No address: the browser's own new tab page (Firefox: about:newtab,
        # which an extension may not name).
        starts = [{"url": "about:blank"}, {}] + ([] if harness.FIREFOX else [{"url": "chrome://newtab/"}])
        for start in starts:
            with self.subTest(start=start):
                self.server.posts.clear()
                tab = self.browser.worker(f"chrome.tabs.create({json.dumps(start)}).then(t => t.id)")
                self.addCleanup(self.browser.worker, f"chrome.tabs.remove({tab}).then(() => true, () => true)")
                self.browser.wait_until(f"chrome.tabs.get({tab}).then(t => t.status === 'complete')")

                reply = self.command(CMD_GO_AND_LOGIN, form, tab=tab)

                self.assertEqual(reply.get("navigate"), self.server.url("/from-blank"))
                self.assertEqual(self.server.wait_for_post(), ("/login", {"user": "alice", "pass": "s3cret", "go": "Sign in"}))


class NeverFallingOver(SharedBrowserCase):
    def test_a_page_with_a_nine_megabyte_value_is_filled_and_formtab_keeps_serving(self):
        self.serve("/huge", login_form(after='<input type="text" name="huge">',
                                       script='document.getElementsByName("huge")[0].value = "x".repeat(9 << 20);'))
        form = self.save_login(path="/huge", name="Huge")
        self.open("/huge")

        reply = self.command(CMD_FILL_CURRENT_FORM, form)

        self.assertNotIn("error", reply)
        self.assertEqual((self.field("user"), self.field("pass")), ("alice", "s3cret"))
        self.assertTrue(self.state()["hasDatabase"])

    def test_a_web_form_of_twenty_thousand_fields_fills_back_whole(self):
        count = 20000
        value = "v" * 48
        fields = "".join(f'<input name="f{i}">' for i in range(count))
        saved = fields.replace('">', f'" value="{value}">')
        page = f'<!DOCTYPE html><html><head><title>Many</title></head><body><form action="/login" method="post">{{}}</form></body></html>'
        form = self.home.capture(page.format(saved), self.server.url("/many"), "Many fields")
        self.serve("/many", page.format(fields))
        self.open("/many")

        reply = self.command(CMD_FILL_CURRENT_FORM, form)

        self.assertNotIn("error", reply)
        self.assertEqual(len(reply["changes"]), count)
        self.assertEqual(self.page_value(f"Array.from(document.forms[0].elements).filter(e => e.value === '{value}').length"),
                         count)
        self.assertIsNone(self.failure())


if __name__ == "__main__":
    harness.run_cases()
