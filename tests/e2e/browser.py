"""Headless Chromium with the extension, driven over the DevTools protocol.

The browser gets a fresh profile, runs in a process group of its own (ended
by close()), and is driven through --remote-debugging-pipe: commands go to
its fd 3 and answers come from its fd 4, as JSON texts each ended by a zero
byte, so no websocket is needed. Python 3 standard library only.
"""
import json
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXTENSION_DIR = os.path.join(ROOT, "extension")


def extension_id():
    """The id Chromium gives the extension, from the key in its manifest."""
    import base64
    import hashlib

    with open(os.path.join(EXTENSION_DIR, "manifest.json"), encoding="utf-8") as f:
        key = base64.b64decode(json.load(f)["key"])
    digest = hashlib.sha256(key).hexdigest()[:32]
    return "".join(chr(ord("a") + int(c, 16)) for c in digest)


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class ProtocolError(RuntimeError):
    pass


def read_some(source, read, deadline, closed):
    """What read() gives once source (a file or socket) is readable, at the
    latest by deadline; closed is the error's text when it gives nothing."""
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError("the browser did not answer in time")
        ready, _, _ = select.select([source], [], [], left)
        if ready:
            break
    chunk = read()
    if not chunk:
        raise ProtocolError(closed)
    return chunk


def end_browser(process, ask_to_close, wait=5):
    """Ends a browser started in a process group of its own: ask_to_close()
    (its protocol's close; a failure is ignored), up to wait seconds for it
    to exit, then whatever is left of the group (renderers, the native host)."""
    if process.poll() is None:
        try:
            ask_to_close()
        except (ProtocolError, TimeoutError, OSError):
            pass
        try:
            process.wait(timeout=wait)
        except subprocess.TimeoutExpired:
            pass
    try:
        os.killpg(process.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    process.wait()


class Browser:
    """One headless Chromium. env: the whole environment of the browser (and
    so of the native host it starts); default: this process's."""

    def __init__(self, profile, env=None, extra_args=(), chromium=None):
        self.profile = profile
        chromium = chromium or find_chromium()
        to_browser_r, to_browser_w = os.pipe()
        from_browser_r, from_browser_w = os.pipe()
        args = [
            chromium,
            "--headless=new",
            f"--load-extension={EXTENSION_DIR}",
            f"--disable-extensions-except={EXTENSION_DIR}",
            "--remote-debugging-pipe",
            "--no-sandbox",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-sync",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-default-apps",
            "--disable-gpu",
            "--password-store=basic",
            "--use-mock-keychain",
            f"--user-data-dir={profile}",
            *extra_args,
            "about:blank",
        ]

        def in_child():
            # Moved out of the way first: either pipe end may itself be 3 or 4.
            reads, writes = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(reads, 3)
            os.dup2(writes, 4)

        full_env = dict(os.environ if env is None else env)
        self.log_path = os.path.join(profile, "chromium.log")
        self._log = open(self.log_path, "wb")
        self.process = subprocess.Popen(
            args,
            stdin=subprocess.DEVNULL,
            stdout=self._log,
            stderr=subprocess.STDOUT,
            env=full_env,
            pass_fds=(3, 4),  # made by in_child, which runs before the others close
            preexec_fn=in_child,
            start_new_session=True,
        )
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._out = to_browser_w
        self._in = from_browser_r
        self._buffer = b""
        self._next_id = 1
        self._events = []

    # ---- The protocol -------------------------------------------------------

    def _read_message(self, deadline):
        while b"\0" not in self._buffer:
            self._buffer += read_some(self._in, lambda: os.read(self._in, 1 << 20), deadline,
                                      "the browser closed its pipe (see %s)" % self.log_path)
        text, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(text)

    def send(self, method, params=None, session=None, timeout=30):
        """Sends a command and returns its result; events that come first are kept."""
        message_id = self._next_id
        self._next_id += 1
        message = {"id": message_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self._out, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            answer = self._read_message(deadline)
            if answer.get("id") == message_id:
                if "error" in answer:
                    raise ProtocolError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            self._events.append(answer)
            del self._events[:-200]

    # ---- Targets ------------------------------------------------------------

    def targets(self):
        return self.send("Target.getTargets")["targetInfos"]

    def wait_for_target(self, predicate, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for target in self.targets():
                if predicate(target):
                    return target
            time.sleep(0.05)
        raise TimeoutError("no such target; targets: %s" % [t["url"] for t in self.targets()])

    def attach(self, target_id):
        """A session on the target, whose page or worker context is ready."""
        session = self.send("Target.attachToTarget", {"targetId": target_id, "flatten": True})["sessionId"]
        # Without the runtime domain on, evaluations may land in no context.
        self.send("Runtime.enable", session=session)
        self.send("Runtime.runIfWaitingForDebugger", session=session)
        return session

    def evaluate(self, session, expression, timeout=30):
        """The value of expression (awaited when it is a promise) in the target."""
        result = self.send(
            "Runtime.evaluate",
            {"expression": expression, "awaitPromise": True, "returnByValue": True},
            session=session,
            timeout=timeout + 5,
        )
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            text = details.get("exception", {}).get("description") or details.get("text")
            raise ProtocolError(f"evaluate {expression[:80]!r}: {text}")
        return result["result"].get("value")

    # ---- Teardown -----------------------------------------------------------

    def close(self):
        end_browser(self.process, lambda: self.send("Browser.close", timeout=5))
        for fd in (self._out, self._in):
            try:
                os.close(fd)
            except OSError:
                pass
        self._log.close()


class ExtensionCalls:
    """What the cases do through the extension's background script, in
    whichever browser: the subclass gives worker(expression, timeout)."""

    def navigate_and_wait(self, tab, url, timeout=20):
        """Loads url in tab and waits until the extension has handled its
        completion (its events are serialised per tab)."""
        self.worker(f"chrome.tabs.update({tab}, {{url: {json.dumps(url)}}}).then(() => true)")
        return self.wait_for_completion(tab, url, timeout)

    def wait_for_completion(self, tab, url, timeout=20):
        """Waits until the extension has handled the completion of url in tab."""
        return self.wait_until(f"handledCompletion({tab}) === {json.dumps(url)}", timeout)

    def wait_until(self, expression, timeout=20, interval=0.05):
        deadline = time.monotonic() + timeout
        while True:
            value = self.worker(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError(f"never true: {expression}")
            time.sleep(interval)

    def page(self, tab, expression):
        """Evaluates expression in the tab's top document (the page's own world)."""
        return self.worker(
            "chrome.scripting.executeScript({target: {tabId: %d}, world: 'MAIN', func: (code) => eval(code),"
            " args: [%s]}).then(r => r[0].result)" % (tab, json.dumps(expression))
        )


class ExtensionBrowser(ExtensionCalls, Browser):
    """A Browser whose extension service worker is attached: worker(expr)
    evaluates in it, and page_session(tab) attaches to a tab."""

    def __init__(self, profile, env=None, extra_args=()):
        super().__init__(profile, env, extra_args)
        self.id = extension_id()
        worker_url = f"chrome-extension://{self.id}/background.js"
        try:
            target = self.wait_for_target(lambda t: t["type"] == "service_worker" and t["url"] == worker_url)
        except TimeoutError:
            self.close()
            raise
        self.worker_session = self.attach(target["targetId"])
        # Attached early, an evaluation may land before the extension's API
        # is bound in the worker: wait until it is.
        deadline = time.monotonic() + 20
        while not self._worker_api_ready():
            if time.monotonic() > deadline:
                self.close()
                raise TimeoutError("the extension's service worker has no extension API")
            time.sleep(0.05)

    def _worker_api_ready(self):
        try:
            return self.worker("typeof chrome === 'object' && !!chrome.tabs", timeout=5) is True
        except ProtocolError:
            return False

    def worker(self, expression, timeout=30):
        return self.evaluate(self.worker_session, expression, timeout)

    def first_tab(self):
        """The id (for chrome.tabs) of the tab the browser opened with."""
        return self.worker("chrome.tabs.query({}).then(t => t[0].id)")

    def open_extension_page(self, path):
        """Opens the extension's page path in a background tab; a function
        that evaluates in it."""
        url = f"chrome-extension://{self.id}/{path}"
        self.worker(f"chrome.tabs.create({{url: {json.dumps(url)}, active: false}}).then(() => true)")
        session = self.attach(self.wait_for_target(lambda t: t["url"] == url)["targetId"])
        return lambda expression: self.evaluate(session, expression)


def fresh_profile():
    return tempfile.mkdtemp(prefix="kw-browser-")
