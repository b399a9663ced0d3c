#!/usr/bin/env python3
"""Logins over several pages, end to end: a local site with three shapes of
two-step login (one page whose script swaps the inputs, two server pages and
then a one-time code page, inputs a script builds without a form). Each is
saved as a user saves it, a page at a time, and then logged into from a
fresh tab with Go && Login and with Fill; the server checks that each step
brought its own value.

    steps_e2e_test.py [Case.test_name ...]

Exits 77 (skipped) when Chromium or the programs are missing.
"""
import base64
import hashlib
import hmac
import html
import os
import struct
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from formtab_e2e_test import (  # noqa: E402
    CMD_FILL_CURRENT_FORM, CMD_GO_AND_LOGIN, CMD_LOGIN_CURRENT_FORM, CMD_SAVE, SAVE_DIALOG, SAVE_NAME,
    SharedBrowserCase)

SAVE_AS_STEP = "2011"  # the save dialog's "Add this step to ..." box

USER = "alice@example.com"
PASSWORD = "s3cret w0rd"
SECRET = "GEZDGNBVGY3TQOJQGEZDGNBVGY3TQOJQ"

POST_FORM = 'method: "POST", headers: {"Content-Type": "application/x-www-form-urlencoded"}'

# One page: the password input is shown once the user name was sent.
SWAP_PAGE = f"""<!DOCTYPE html><html><head><meta charset="utf-8"><title>Swap</title></head><body>
<form id="f" action="/swap/pass" method="post">
  <div id="one"><label>E-mail <input type="email" name="login"></label></div>
  <div id="two" style="display:none"><label>Password <input type="password" name="pass"></label></div>
  <input type="submit" id="go" value="Next">
</form>
<script>
const f = document.getElementById("f");
f.addEventListener("submit", async (e) => {{
  if (document.getElementById("two").style.display !== "none") return;
  e.preventDefault();
  await fetch("/swap/user", {{{POST_FORM}, body: "login=" + encodeURIComponent(f.login.value)}});
  document.getElementById("one").style.display = "none";
  f.login.disabled = true;
  document.getElementById("two").style.display = "";
  document.getElementById("go").value = "Sign in";
}});
</script></body></html>"""

# Two server pages, then the code.
TWO_LOGIN = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Two</title></head><body>
<form action="/two/user" method="post"><label>User <input type="text" name="user"></label>
<input type="submit" value="Next"></form></body></html>"""


def two_password_page(fields):
    user = html.escape(fields.get("user", ""), quote=True)
    return f"""<!DOCTYPE html><html><head><meta charset="utf-8"><title>Two</title></head><body>
<form action="/two/pass" method="post"><input type="hidden" name="user" value="{user}">
<label>Password <input type="password" name="pw"></label><input type="submit" value="Sign in"></form></body></html>"""


TWO_CODE = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Two</title></head><body>
<form action="/two/code" method="post"><label>Code <input type="text" name="otp" autocomplete="one-time-code"
 inputmode="numeric" maxlength="6"></label><input type="submit" value="Verify"></form></body></html>"""

# Inputs a script builds, outside any form, and buttons it listens to.
BUILT_PAGE = f"""<!DOCTYPE html><html><head><meta charset="utf-8"><title>Built</title></head><body>
<div id="box"></div>
<script>
const box = document.getElementById("box");
function step(html, send) {{
  box.innerHTML = html;
  box.querySelector("button").addEventListener("click", async () => {{
    const input = box.querySelector("input");
    await fetch(send, {{{POST_FORM}, body: input.name + "=" + encodeURIComponent(input.value)}});
    if (send === "/built/user") step('<input type="password" name="secret"><button>Sign in</button>', "/built/pass");
    else box.innerHTML = "<p>Signed in.</p>";
  }});
}}
setTimeout(() => step('<input type="text" name="username"><button>Next</button>', "/built/user"), 50);
</script></body></html>"""


def totp(secret, at, period=30, digits=6):
    key = base64.b32decode(secret)
    mac = hmac.new(key, struct.pack(">Q", int(at) // period), hashlib.sha1).digest()
    offset = mac[-1] & 15
    return str((struct.unpack(">I", mac[offset:offset + 4])[0] & 0x7FFFFFFF) % 10 ** digits).zfill(digits)


def valid_code(code):
    now = time.time()
    return code in {totp(SECRET, now + d) for d in (-30, 0, 30)}


class SiteCase(SharedBrowserCase):
    """What the cases on the local site do as a user: each in a fresh tab."""

    def setUp(self):
        # Each case in a tab of its own, as a user starts from a fresh one
        # (closed after the other windows are).
        self.tab = self.browser.worker("chrome.tabs.create({url: 'about:blank'}).then(t => t.id)")
        self.addCleanup(self.browser.worker, f"chrome.tabs.remove({self.tab}).then(() => true, () => true)")
        super().setUp()

    def type_into(self, selector, value):
        self.page_value(f"(() => {{ const e = document.querySelector({selector!r}); e.value = {value!r};"
                        " e.dispatchEvent(new Event('input', {bubbles: true})); return true; })()")

    def click(self, selector):
        self.page_value(f"document.querySelector({selector!r}).click(), true")

    def wait_for_page(self, expression):
        deadline = time.monotonic() + 20
        while not self.page_value(expression):
            if time.monotonic() > deadline:
                raise TimeoutError(f"never true in the page: {expression}")
            time.sleep(0.05)

    def save(self, name=None):
        """The Save command as the user gives it: a new web form of that name
        (the offer to add the page as a step of the site's last web form
        declined), or OK on that offer."""
        if name is None:
            self.home.answer(SAVE_DIALOG)
        else:
            self.home.answer(SAVE_DIALOG, **{SAVE_NAME: name, SAVE_AS_STEP: "0"})
        return self.command(CMD_SAVE)

    def the_one_web_form(self, url, name):
        forms = [form for form, n in self.home.forms(url) if n == name]
        self.assertEqual(len(forms), 1, "the steps went into one web form")
        return forms[0]

    def posted(self, count):
        self.server.wait_for_post(count)
        return [(path, {k: v for k, v in fields.items() if k not in ("go",)}) for path, fields in self.server.posts]


class Steps(SiteCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.server.pages.update({"/swap/login": SWAP_PAGE, "/two/login": TWO_LOGIN, "/built/login": BUILT_PAGE})
        cls.server.post_pages.update({"/two/user": two_password_page, "/two/pass": TWO_CODE})

    def test_one_page_whose_script_swaps_the_inputs(self):
        url = self.open("/swap/login")
        self.type_into("[name=login]", USER)
        self.save("Swap")
        self.click("#go")
        self.wait_for_page("getComputedStyle(document.getElementById('two')).display !== 'none'")
        self.type_into("[name=pass]", PASSWORD)
        self.save()
        form = self.the_one_web_form(url, "Swap")
        self.server.posts.clear()
        want = [("/swap/user", {"login": USER}), ("/swap/pass", {"pass": PASSWORD})]

        self.open("/other")
        self.command(CMD_GO_AND_LOGIN, form)
        self.assertEqual(self.posted(2), want)
        self.browser.wait_for_completion(self.tab, self.server.url("/swap/pass"))

        # Fill fills the step on screen; the user presses the page's button.
        self.server.posts.clear()
        self.open("/swap/login")
        self.command(CMD_FILL_CURRENT_FORM, form)
        self.assertEqual(self.page_value("[document.forms[0].login.value, document.forms[0].pass.value]"), [USER, ""])
        self.click("#go")
        self.wait_for_page("getComputedStyle(document.getElementById('two')).display !== 'none'")
        self.command(CMD_FILL_CURRENT_FORM, form)
        self.assertEqual(self.page_value("document.forms[0].pass.value"), PASSWORD)
        self.click("#go")
        self.assertEqual(self.posted(2), want)

    def test_two_server_pages_and_a_one_time_code(self):
        url = self.open("/two/login")
        self.type_into("[name=user]", USER)
        self.save("Two")
        self.click("input[type=submit]")
        self.browser.wait_for_completion(self.tab, self.server.url("/two/user"))
        self.type_into("[name=pw]", PASSWORD)
        self.save()
        form = self.the_one_web_form(url, "Two")
        self.home.keyward("totp", self.home.database, str(form), "--set-stdin",
                            stdin=f"otpauth://totp/Two:alice?secret={SECRET}&issuer=Two\n")
        self.server.posts.clear()

        self.open("/other")
        self.command(CMD_GO_AND_LOGIN, form)
        posts = self.posted(3)
        self.assertEqual(posts[:2], [("/two/user", {"user": USER}), ("/two/pass", {"user": USER, "pw": PASSWORD})])
        self.assertEqual(posts[2][0], "/two/code")
        self.assertTrue(valid_code(posts[2][1]["otp"]), posts[2])
        self.browser.wait_for_completion(self.tab, self.server.url("/two/code"))

        # Fill on each page fills what that page asks for, the code included.
        self.server.posts.clear()
        self.open("/two/login")
        self.command(CMD_FILL_CURRENT_FORM, form)
        self.click("input[type=submit]")
        self.browser.wait_for_completion(self.tab, self.server.url("/two/user"))
        self.command(CMD_FILL_CURRENT_FORM, form)
        self.click("input[type=submit]")
        self.browser.wait_for_completion(self.tab, self.server.url("/two/pass"))
        self.command(CMD_FILL_CURRENT_FORM, form)
        self.click("input[type=submit]")
        posts = self.posted(3)
        self.assertEqual(posts[1], ("/two/pass", {"user": USER, "pw": PASSWORD}))
        self.assertTrue(valid_code(posts[2][1]["otp"]), posts[2])

    def test_inputs_a_script_builds_without_a_form(self):
        url = self.open("/built/login")
        self.wait_for_page("!!document.querySelector('[name=username]')")
        self.type_into("[name=username]", USER)
        self.save("Built")
        self.click("button")
        self.wait_for_page("!!document.querySelector('[name=secret]')")
        self.type_into("[name=secret]", PASSWORD)
        self.save()
        form = self.the_one_web_form(url, "Built")
        self.server.posts.clear()
        want = [("/built/user", {"username": USER}), ("/built/pass", {"secret": PASSWORD})]

        self.open("/other")
        self.command(CMD_GO_AND_LOGIN, form)
        self.assertEqual(self.posted(2), want)
        self.wait_for_page("document.body.innerText.includes('Signed in.')")

        self.server.posts.clear()
        self.open("/other")  # so that the next completion is a new one
        self.open("/built/login")
        self.wait_for_page("!!document.querySelector('[name=username]')")
        self.command(CMD_FILL_CURRENT_FORM, form)
        self.click("button")
        self.wait_for_page("!!document.querySelector('[name=secret]')")
        self.command(CMD_FILL_CURRENT_FORM, form)
        self.click("button")
        self.assertEqual(self.posted(2), want)


# Pages an imported login was never saved from.
ANY_FORM = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Any</title></head><body>
<form action="/any/form" method="post"><input type="search" name="q"> <input type="text" name="acct-8123">
<input type="password" name="pw-x1"><input type="submit" value="Go"></form></body></html>"""

ANY_FORMLESS = f"""<!DOCTYPE html><html><head><meta charset="utf-8"><title>Any</title></head><body>
<div><input type="email" id="e"><input type="password" id="p"><button id="b">Go</button></div>
<script>document.getElementById("b").addEventListener("click", () => fetch("/any/formless", {{{POST_FORM},
  body: "e=" + encodeURIComponent(e.value) + "&p=" + encodeURIComponent(p.value)}}));</script></body></html>"""

ANY_FIRST = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Any</title></head><body>
<form action="/any/user" method="post"><input type="email" name="identifier"><input type="submit" value="Next">
</form></body></html>"""

ANY_PASSWORD = """<!DOCTYPE html><html><head><meta charset="utf-8"><title>Any</title></head><body>
<form action="/any/pass" method="post"><input type="password" name="secret"><input type="submit" value="Sign in">
</form></body></html>"""


class AnyLogin(SiteCase):
    """A login brought in by an import fills pages it never saw."""

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.server.pages.update({"/any/form": ANY_FORM, "/any/formless": ANY_FORMLESS, "/any/first": ANY_FIRST})
        cls.server.post_pages["/any/user"] = ANY_PASSWORD
        export = os.path.join(cls.home.dir, "export.csv")
        with open(export, "w", encoding="utf-8", newline="") as f:
            f.write(f'name,url,username,password,note\r\nImported,{cls.server.url("/any/first")},{USER},"{PASSWORD}",\r\n')
        cls.home.keyward("import", cls.home.database, export)
        os.remove(export)

    def login_id(self):
        # Logins are listed once the user is logged on: a Save cancelled logs on.
        self.home.answer(SAVE_DIALOG, press="Cancel")
        self.command(CMD_SAVE)
        fill = self.state()["fill"]
        items = [fill] if fill["mode"] == "single" else fill["items"]
        return next(item["object"] for item in items if item["text"] == "Imported")

    def test_fields_in_a_form_and_outside_any_form(self):
        self.open("/any/form")
        login = self.login_id()
        self.command(CMD_LOGIN_CURRENT_FORM, login)
        self.assertEqual(self.posted(1), [("/any/form", {"q": "", "acct-8123": USER, "pw-x1": PASSWORD})])

        self.server.posts.clear()
        self.open("/any/formless")
        self.command(CMD_LOGIN_CURRENT_FORM, login)
        self.assertEqual(self.posted(1), [("/any/formless", {"e": USER, "p": PASSWORD})])

    def test_a_first_step_with_the_user_name_alone_goes_on_to_the_password(self):
        self.open("/any/first")
        login = self.login_id()
        self.command(CMD_LOGIN_CURRENT_FORM, login)
        self.assertEqual(self.posted(2), [("/any/user", {"identifier": USER}), ("/any/pass", {"secret": PASSWORD})])


if __name__ == "__main__":
    harness.run_cases()
