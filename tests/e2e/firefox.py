"""Headless Firefox ESR with the extension, driven over WebDriver BiDi.

Firefox listens on a websocket (--remote-debugging-port, the port it chose
read from its log), to which a minimal client below speaks. The extension is
in the profile as an unsigned add-on of the profile's own, under a fixed
internal id, so its pages have a known address; the background script is
reached from one of those pages through runtime.getBackgroundPage(). It
offers the calls of browser.ExtensionBrowser (worker, first_tab,
open_extension_page, close and those of ExtensionCalls), so a case runs in
either browser. Python 3 standard library only.
"""
import base64
import hashlib
import json
import os
import re
import shutil
import socket
import struct
import subprocess
import time

from browser import EXTENSION_DIR, ExtensionCalls, ProtocolError, end_browser, read_some

# The address Firefox gives the extension's pages in the test profiles.
EXTENSION_UUID = "5f0c2d8e-7a41-4b6e-9c3d-2e8f1a6b4c70"


def gecko_id():
    """The extension's fixed id in Firefox, from its manifest."""
    with open(os.path.join(EXTENSION_DIR, "manifest.json"), encoding="utf-8") as f:
        return json.load(f)["browser_specific_settings"]["gecko"]["id"]


def find_firefox():
    for name in ("firefox-esr", "firefox"):
        path = shutil.which(name)
        if path:
            return path
    return None


def install_extension(profile):
    """Puts the extension into the profile as scripts/run does: a file
    extensions/<id> naming its folder, with the prefs that let an unsigned
    extension found there start enabled, under the fixed internal id."""
    os.makedirs(os.path.join(profile, "extensions"), exist_ok=True)
    with open(os.path.join(profile, "extensions", gecko_id()), "w", encoding="utf-8") as f:
        f.write(EXTENSION_DIR)
    prefs = {
        "xpinstall.signatures.required": False,
        "extensions.autoDisableScopes": 0,
        "extensions.webextensions.uuids": json.dumps({gecko_id(): EXTENSION_UUID}),
        "browser.shell.checkDefaultBrowser": False,
        "datareporting.policy.dataSubmissionEnabled": False,
        "browser.startup.homepage_override.mstone": "ignore",
        # The browser's own login saving stays out of the forms under test.
        "signon.rememberSignons": False,
        "signon.autofillForms": False,
        # The background script's warnings go to the log too.
        "devtools.console.stdout.content": True,
        # performance.now() in whole milliseconds is too coarse for the fill
        # benchmark's floor of a few milliseconds.
        "privacy.reduceTimerPrecision": False,
    }
    with open(os.path.join(profile, "user.js"), "w", encoding="utf-8") as f:
        for name, value in prefs.items():
            f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")


class WebSocket:
    """A websocket client of one connection: text messages, unfragmented on
    the way out, joined on the way in; pings answered."""

    def __init__(self, host, port, path, timeout=20):
        self.sock = socket.create_connection((host, port), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall((f"GET {path} HTTP/1.1\r\nHost: {host}:{port}\r\nUpgrade: websocket\r\n"
                           f"Connection: Upgrade\r\nSec-WebSocket-Key: {key}\r\n"
                           "Sec-WebSocket-Version: 13\r\n\r\n").encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ProtocolError("the websocket closed during its handshake")
            head += chunk
        head, self._buffer = head.split(b"\r\n\r\n", 1)
        accept = base64.b64encode(hashlib.sha1((key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11").encode()).digest())
        if not head.startswith(b"HTTP/1.1 101") or accept not in head:
            raise ProtocolError("websocket handshake refused: %r" % head[:200])
        self.sock.setblocking(False)

    def _frame(self, opcode, payload):
        mask = os.urandom(4)
        n = len(payload)
        if n < 126:
            header = struct.pack("!BB", 0x80 | opcode, 0x80 | n)
        elif n < 1 << 16:
            header = struct.pack("!BBH", 0x80 | opcode, 0x80 | 126, n)
        else:
            header = struct.pack("!BBQ", 0x80 | opcode, 0x80 | 127, n)
        masked = bytes(b ^ mask[i % 4] for i, b in enumerate(payload))
        self.sock.setblocking(True)
        try:
            self.sock.sendall(header + mask + masked)
        finally:
            self.sock.setblocking(False)

    def send(self, text):
        self._frame(0x1, text.encode())

    def _take(self, n, deadline):
        while len(self._buffer) < n:
            self._buffer += read_some(self.sock, lambda: self.sock.recv(1 << 20), deadline,
                                      "the browser closed its websocket")
        data, self._buffer = self._buffer[:n], self._buffer[n:]
        return data

    def receive(self, deadline):
        """The next text message."""
        parts = []
        while True:
            first, second = self._take(2, deadline)
            n = second & 0x7F
            if n == 126:
                n = struct.unpack("!H", self._take(2, deadline))[0]
            elif n == 127:
                n = struct.unpack("!Q", self._take(8, deadline))[0]
            payload = self._take(n, deadline)
            opcode = first & 0x0F
            if opcode == 0x8:
                raise ProtocolError("the browser closed its websocket")
            if opcode == 0x9:
                self._frame(0xA, payload)
                continue
            if opcode in (0x0, 0x1):
                parts.append(payload)
                if first & 0x80:
                    return b"".join(parts).decode()

    def close(self):
        try:
            self.sock.close()
        except OSError:
            pass


class FirefoxBrowser(ExtensionCalls):
    """One headless Firefox ESR with the extension installed. env: the whole
    environment of the browser (and so of the native host it starts)."""

    def __init__(self, profile, env=None, firefox=None):
        self.profile = profile
        self.id = gecko_id()
        self.origin = f"moz-extension://{EXTENSION_UUID}/"
        install_extension(profile)
        self.log_path = os.path.join(profile, "firefox.log")
        self._log = open(self.log_path, "wb")
        # Opened with a page of the extension, from which the background
        # script is reached (WebDriver BiDi may not navigate to one).
        self.process = subprocess.Popen(
            [firefox or find_firefox(), "--headless", "--no-remote", "--profile", profile,
             "--remote-debugging-port", "0", self.origin + "welcome.html", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=self._log, stderr=subprocess.STDOUT,
            env=dict(os.environ if env is None else env), start_new_session=True)
        self._next_id = 1
        self.ws = None
        try:
            self.ws = WebSocket("127.0.0.1", self._listening_port(), "/session")
            self.send("session.new", {"capabilities": {}})
            self.context = self._extension_page()
        except BaseException:
            self.close()
            raise

    def _extension_page(self, timeout=20):
        """The browsing context of the extension's page, once its API is there."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for context in self.send("browsingContext.getTree", {})["contexts"]:
                if context["url"].startswith(self.origin):
                    try:
                        ready = self._evaluate(context["context"], "typeof chrome.runtime.getBackgroundPage", 5)
                        if ready == "function":
                            return context["context"]
                    except ProtocolError:
                        pass
            time.sleep(0.05)
        raise TimeoutError("the extension's page did not open (see %s)" % self.log_path)

    def _listening_port(self, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with open(self.log_path, "rb") as f:
                found = re.search(rb"WebDriver BiDi listening on ws://[^:]+:(\d+)", f.read())
            if found:
                return int(found.group(1))
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        raise ProtocolError("Firefox does not listen for WebDriver BiDi (see %s)" % self.log_path)

    # ---- The protocol -------------------------------------------------------

    def send(self, method, params=None, timeout=30):
        """Sends a command and returns its result; events are dropped."""
        message_id = self._next_id
        self._next_id += 1
        self.ws.send(json.dumps({"id": message_id, "method": method, "params": params or {}}))
        deadline = time.monotonic() + timeout
        while True:
            answer = json.loads(self.ws.receive(deadline))
            if answer.get("id") != message_id:
                continue
            if answer.get("type") == "error":
                raise ProtocolError(f"{method}: {answer.get('error')}: {answer.get('message')}")
            return answer.get("result", {})

    def _evaluate(self, context, expression, timeout, scope="globalThis"):
        """The JSON value of expression (awaited) in the context's page, its
        names looked up in scope first."""
        code = f"(async () => {{ with ({scope}) return JSON.stringify(await ({expression}) ?? null); }})()"
        result = self.send("script.evaluate", {
            "expression": code,
            "target": {"context": context}, "awaitPromise": True}, timeout=timeout + 5)
        if result.get("type") == "exception":
            details = result.get("exceptionDetails", {})
            raise ProtocolError(f"evaluate {expression[:80]!r}: {details.get('text')}")
        return json.loads(result["result"]["value"])

    # ---- What the cases call -----------------------------------------------

    def worker(self, expression, timeout=30):
        """Evaluates expression in the extension's background script: its
        names are looked up there first (its page forbids eval)."""
        return self._evaluate(self.context, expression, timeout, scope="(await chrome.runtime.getBackgroundPage())")

    def first_tab(self):
        """The id (for chrome.tabs) of the tab the browser opened with."""
        return self.worker(f"chrome.tabs.query({{}}).then(t => t.find(tab => !tab.url.startsWith("
                           f"{json.dumps(self.origin)})).id)")

    def open_extension_page(self, path):
        """Opens the extension's page path in a background tab; a function
        that evaluates in it."""
        url = self.origin + path
        self.worker(f"chrome.tabs.create({{url: {json.dumps(url)}, active: false}}).then(() => true)")
        deadline = time.monotonic() + 20
        while True:
            found = [c["context"] for c in self.send("browsingContext.getTree", {})["contexts"] if c["url"] == url]
            if found:
                return lambda expression: self._evaluate(found[0], expression, 30)
            if time.monotonic() > deadline:
                raise TimeoutError(f"the page {url} did not open")
            time.sleep(0.05)

    # ---- Teardown -----------------------------------------------------------

    def close(self):
        # Without a connection there is no asking: the group ends at once.
        end_browser(self.process, lambda: self.ws and self.send("browser.close", timeout=5),
                    wait=10 if self.ws else 0)
        if self.ws:
            self.ws.close()
        self._log.close()
