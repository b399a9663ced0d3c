"""What the end-to-end tests and the fill benchmark share: a home of their own
with a fresh database, the fixture web server, the host registered for a
fresh browser profile, and the answer file of formtab's test seam.

Python 3 standard library only. The programs come from the build's bin
folder, named by KW_BIN_DIR (default: build/bin of this checkout). The
browser is headless Chromium, or Firefox ESR when KW_E2E_BROWSER=firefox.
"""
import configparser
import fcntl
import http.server
import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import urllib.parse

from browser import ROOT, ExtensionBrowser, find_chromium
from firefox import FirefoxBrowser, find_firefox

BIN_DIR = os.path.abspath(os.environ.get("KW_BIN_DIR", os.path.join(ROOT, "build", "bin")))
SKIP = 77  # the exit status ctest counts as skipped
FIREFOX = os.environ.get("KW_E2E_BROWSER", "chromium") == "firefox"

LOGIN_PAGE = """<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Sign in - Local Test</title></head>
<body>
<form id="signin" action="/login" method="post">
  <label>User name <input type="text" name="user"></label>
  <label>Password <input type="password" name="pass"></label>
  <input type="submit" name="go" value="Sign in">
</form>
</body></html>
"""

OTHER_PAGE = """<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Another page</title></head>
<body><p>Nothing to fill here.</p></body></html>
"""

WELCOME_PAGE = """<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>Welcome</title></head>
<body><p>Signed in.</p></body></html>
"""


class FixtureServer:
    """Serves the login page and records what is posted to it. One server per
    address; redirects maps a path to the address it now redirects to; gates
    maps a path to an event its answer waits for (at most 30 s); post_pages
    maps a path to the page a POST there answers with (a text, or a function
    of the fields posted), else the welcome page."""

    def __init__(self, address="127.0.0.1"):
        self.posts = []  # (path, {field: value}) in the order they came
        self.redirects = {}
        self.gates = {}
        self.pages = {}  # further pages: path -> HTML
        self.post_pages = {}
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def _send(self, status, body, headers=()):
                data = body.encode()
                self.send_response(status)
                self.send_header("Content-Type", "text/html; charset=utf-8")
                self.send_header("Content-Length", str(len(data)))
                self.send_header("Cache-Control", "no-store")
                for name, value in headers:
                    self.send_header(name, value)
                self.end_headers()
                self.wfile.write(data)

            def do_GET(self):
                path = urllib.parse.urlsplit(self.path).path
                if path in server.gates:
                    server.gates[path].wait(30)
                if path in server.redirects:
                    self._send(302, "", [("Location", server.redirects[path])])
                elif path in server.pages:
                    self._send(200, server.pages[path])
                elif path in ("/login", "/moved"):
                    self._send(200, LOGIN_PAGE)
                elif path == "/other":
                    self._send(200, OTHER_PAGE)
                else:
                    self._send(404, "")

            def do_POST(self):
                length = int(self.headers.get("Content-Length") or 0)
                fields = urllib.parse.parse_qs(self.rfile.read(length).decode(), keep_blank_values=True)
                posted = {k: v[0] for k, v in fields.items()}
                server.posts.append((self.path, posted))
                answer = server.post_pages.get(urllib.parse.urlsplit(self.path).path, WELCOME_PAGE)
                self._send(200, answer(posted) if callable(answer) else answer)

        self.httpd = http.server.ThreadingHTTPServer((address, 0), Handler)
        self.address = address
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def url(self, path):
        return f"http://{self.address}:{self.port}{path}"

    def wait_for_post(self, count=1, timeout=15):
        deadline = time.monotonic() + timeout
        while len(self.posts) < count:
            if time.monotonic() > deadline:
                raise TimeoutError(f"{len(self.posts)} posts, expected {count}")
            time.sleep(0.05)
        return self.posts[count - 1]

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class HostSession:
    """The desktop program's three session blocks, published as it does
    (platform/session_block.h): 256-byte shared-memory objects of mode 0600
    named after the block and the user id, each holding a zero-ended text,
    each under the write lock its writer holds while it lives."""

    NAMES = ("ZorvikFilePathMappingFile", "ZorvikUserIDhMappingFile", "ZorvikUserStringMappingFile")

    def __init__(self, database, user_id, user_key):
        self.blocks = []
        for name, text in zip(self.NAMES, (database, str(user_id), user_key)):
            path = f"/dev/shm/{name}.{os.geteuid()}"
            fd = os.open(path, os.O_RDWR | os.O_CREAT | os.O_EXCL, 0o600)
            self.blocks.append((path, fd))
            lock = struct.pack("hhqqi4x", fcntl.F_WRLCK, os.SEEK_SET, 0, 0, 0)
            fcntl.fcntl(fd, fcntl.F_OFD_SETLK, lock)
            os.write(fd, (text.encode() + b"\0").ljust(256, b"\0"))

    def close(self):
        for path, fd in self.blocks:
            os.unlink(path)
            os.close(fd)
        self.blocks = []


def browser_missing():
    """Why the browser of this run cannot start here, or None."""
    if FIREFOX and not find_firefox():
        return "firefox-esr is not installed"
    if not FIREFOX and not find_chromium():
        return "chromium is not installed"
    return None


def new_browser(profile, env=None, extra_args=()):
    """The browser of this run (KW_E2E_BROWSER) with the extension, on a
    fresh profile; extra_args are Chromium's only."""
    if FIREFOX:
        return FirefoxBrowser(profile, env=env)
    return ExtensionBrowser(profile, env=env, extra_args=extra_args)


def have_programs():
    """Why the tests cannot run here, or None."""
    if browser_missing():
        return browser_missing()
    for program in ("keyward", "formtab_testseam"):
        if not os.access(os.path.join(BIN_DIR, program), os.X_OK):
            return f"{program} is not built in {BIN_DIR}"
    return None


def run_cases():
    """Runs the unittest cases of the calling script, or exits 77 (skipped)
    when the programs it needs are missing."""
    missing = have_programs()
    if missing:
        print(f"skipped: {missing}")
        sys.exit(SKIP)
    unittest.main(module="__main__", verbosity=2)


class Home:
    """A home folder of its own: settings, documents, a fresh database named
    in the settings as the browser part's database, a browser profile with
    formtab_testseam registered for it, and the seam's answer file."""

    def __init__(self, password=None, auth_version=None):
        self.dir = tempfile.mkdtemp(prefix="kw-e2e-")
        self.config = os.path.join(self.dir, "config")
        self.profile = os.path.join(self.dir, "profile")
        self.answers = os.path.join(self.dir, "answers.jsonl")
        self.password = password
        os.makedirs(self.profile)
        open(self.answers, "w").close()
        self.env = {
            "HOME": self.dir,
            "XDG_CONFIG_HOME": self.config,
            "XDG_RUNTIME_DIR": self.dir,
            "FORMTAB_TEST_ANSWERS": self.answers,
            "QT_QPA_PLATFORM": "offscreen",
        }
        self.database = os.path.join(self.dir, "Passwords.zorvik")
        version = ["--auth-version", str(auth_version)] if auth_version else []
        self.keyward("new", self.database, *version)
        if password is not None:
            self.keyward("passwd", self.database, "--password-stdin", stdin=f"\n{password}\n")
        self.write_setting("Options", "iedbpath", self.database)
        self.register()
        # Registering asks for the welcome page on the first start: a tab
        # the tests do not want.
        self.write_setting("General", "ietbfs", "0")
        self.browser = None

    def settings_file(self):
        return os.path.join(self.config, "Zorvik Software", "Password Manager", "Keyward.ini")

    def write_setting(self, section, key, value):
        path = self.settings_file()
        os.makedirs(os.path.dirname(path), exist_ok=True)
        ini = configparser.ConfigParser(interpolation=None)
        ini.optionxform = str
        ini.read(path, encoding="utf-8")
        if not ini.has_section(section):
            ini.add_section(section)
        ini.set(section, key, value)
        with open(path, "w", encoding="utf-8") as f:
            ini.write(f, space_around_delimiters=False)

    def program_env(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env.update(self.env)
        return env

    def keyward(self, *args, stdin=None, check=True):
        """Runs keyward with args; its standard output."""
        done = subprocess.run([os.path.join(BIN_DIR, "keyward"), *args], input=stdin, text=True,
                              capture_output=True, env=self.program_env(), timeout=60)
        if check and done.returncode != 0:
            raise RuntimeError(f"keyward {' '.join(args)}: exit {done.returncode}: {done.stderr}")
        return done.stdout

    def logged_on(self, *args):
        """keyward args with a log-on as user 1 (the password from stdin)."""
        if self.password is None:
            return self.keyward(*args)
        return self.keyward(*args, "--user", "1", "--password-stdin", stdin=self.password + "\n")

    def register(self):
        """formtab_testseam --register for the profile (Firefox: for the
        home): the host manifest names the program that wrote it."""
        where = ["--browser", "firefox"] if FIREFOX else ["--user-data-dir", self.profile]
        subprocess.run([os.path.join(BIN_DIR, "formtab_testseam"), "--register", *where],
                       check=True, env=self.program_env(), timeout=30, capture_output=True)

    def capture(self, page_html, url, name):
        """Saves page_html as the web form name for url (keyward capture); its object id."""
        page = os.path.join(self.dir, "page.html")
        with open(page, "w", encoding="utf-8") as f:
            f.write(page_html)
        out = self.logged_on("capture", self.database, page, "--url", url, "--name", name)
        return int(out.split()[-1])

    def forms(self, url):
        """(object id, name) of the stored web forms of url's site."""
        out = self.logged_on("forms", self.database, url)
        return [(int(line.split("\t")[0]), line.split("\t", 1)[1]) for line in out.splitlines() if line]

    def answer(self, dialog, press="OK", **values):
        """Adds an answer for the next dialog named dialog (seam format)."""
        with open(self.answers, "a", encoding="utf-8") as f:
            f.write(json.dumps({"dialog": dialog, "set": values, "press": press}) + "\n")

    def start_browser(self):
        self.browser = new_browser(self.profile, env=self.program_env(), extra_args=["--window-size=1000,700"])
        return self.browser

    def close(self):
        if self.browser:
            self.browser.close()
            self.browser = None
        shutil.rmtree(self.dir, ignore_errors=True)


def filled_login_page(user, password):
    """The login page as a person leaves it before saving: values typed in."""
    return (LOGIN_PAGE.replace('name="user">', f'name="user" value="{user}">')
            .replace('name="pass">', f'name="pass" value="{password}">'))
