#!/usr/bin/env python3
"""How long the browser part takes to fill a page: from a Fill command to the
page holding the values, in headless Chromium with the extension and the
test build of formtab on a fresh database holding one saved login.

    bench/formtab_fill_bench.py [FILLS]     (default 50; KW_BIN_DIR as the e2e tests)

KW_E2E_BROWSER=firefox runs it in headless Firefox ESR instead (the test
profile lets its timers count below a millisecond).

Each fill runs the service worker's runCommand(tab, 127) (what the popup's
Fill button does: snapshot, host, core fill, changes applied) and ends when
the page's fields hold the saved values. The floor is the same page filled
in the same run by the content script alone: the same change list sent
straight to it, with no host. Also printed: the content script asked for
the snapshot and then given the changes, the extension's share of a fill. Both are timed inside the service worker;
the fields are emptied between fills, untimed. Prints medians and spreads.

Then a saved web form of 20,000 fields is filled back into its page once
(Fill Current Form: snapshot, host, core fill, the changes in several
messages, applied), and the time printed: it must finish.
"""
import json
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "tests", "e2e"))
import harness  # noqa: E402
from harness import FixtureServer, Home, filled_login_page  # noqa: E402

GOAL_MEDIAN_MS = 100
GOAL_RATIO = 3
MANY_FIELDS = 20000
CMD_FILL_CURRENT_FORM = 120

# Times one fill inside the service worker: the command, then the check that
# the page holds the values (the check's round trip is in both timings).
TIMED_FILL = """(async () => {
  const started = performance.now();
  await runCommand(%(tab)d, 127);
  const [held] = await chrome.scripting.executeScript({target: {tabId: %(tab)d},
    func: () => document.forms[0].user.value === "alice" && document.forms[0].pass.value === "s3cret"});
  return {ms: performance.now() - started, held: held.result};
})()"""

TIMED_FLOOR = """(async () => {
  const started = performance.now();
  await chrome.tabs.sendMessage(%(tab)d, {type: "apply", changes: %(changes)s}, {frameId: 0});
  const [held] = await chrome.scripting.executeScript({target: {tabId: %(tab)d},
    func: () => document.forms[0].user.value === "alice" && document.forms[0].pass.value === "s3cret"});
  return {ms: performance.now() - started, held: held.result};
})()"""

# The extension's own part around the host: snapshot, then the changes.
TIMED_EXTENSION_ONLY = """(async () => {
  const started = performance.now();
  await chrome.tabs.sendMessage(%(tab)d, {type: "snapshot"}, {frameId: 0});
  await chrome.tabs.sendMessage(%(tab)d, {type: "apply", changes: %(changes)s}, {frameId: 0});
  const [held] = await chrome.scripting.executeScript({target: {tabId: %(tab)d},
    func: () => document.forms[0].user.value === "alice" && document.forms[0].pass.value === "s3cret"});
  return {ms: performance.now() - started, held: held.result};
})()"""

EMPTY_FIELDS = "document.forms[0].user.value = ''; document.forms[0].pass.value = ''; true"

TIMED_MANY = """(async () => {
  const started = performance.now();
  const reply = await runCommand(%(tab)d, %(command)d, %(form)d);
  const [held] = await chrome.scripting.executeScript({target: {tabId: %(tab)d},
    func: (value) => Array.from(document.forms[0].elements).filter(e => e.value === value).length, args: [%(value)s]});
  return {ms: performance.now() - started, held: held.result, changes: (reply.changes || []).length,
          error: reply.error || null};
})()"""


def many_fields(home, server, browser, tab):
    """Saves a web form of MANY_FIELDS fields and fills it back once: (ms, fields holding the value)."""
    value = "v" * 48
    fields = "".join(f'<input name="f{i}">' for i in range(MANY_FIELDS))
    page = "<!DOCTYPE html><html><head><title>Many</title></head><body><form>%s</form></body></html>"
    url = server.url("/many")
    form = home.capture(page % fields.replace('">', f'" value="{value}">'), url, "Many fields")
    server.pages["/many"] = page % fields
    browser.navigate_and_wait(tab, url, timeout=120)
    result = browser.worker(TIMED_MANY % {"tab": tab, "command": CMD_FILL_CURRENT_FORM, "form": form,
                                          "value": json.dumps(value)}, timeout=300)
    if result["error"]:
        raise RuntimeError(f"the fill of {MANY_FIELDS} fields failed: {result['error']}")
    return result["ms"], result["held"]


def describe(times):
    quartiles = statistics.quantiles(times, n=4)
    return (f"median {statistics.median(times):7.2f} ms   p25 {quartiles[0]:7.2f}   p75 {quartiles[2]:7.2f}"
            f"   min {min(times):7.2f}   max {max(times):7.2f}")


def timed(browser, tab, script):
    browser.page(tab, EMPTY_FIELDS)
    result = browser.worker(script)
    if not result["held"]:
        raise RuntimeError("the page does not hold the values after the fill")
    return result["ms"]


def main():
    fills = int(sys.argv[1]) if len(sys.argv) > 1 else 50
    missing = harness.have_programs()
    if missing:
        sys.exit(f"cannot run: {missing}")
    server = FixtureServer("127.0.0.1")
    home = Home()
    try:
        url = server.url("/login")
        home.capture(filled_login_page("alice", "s3cret"), url, "Local Login")
        browser = home.start_browser()
        tab = browser.first_tab()
        browser.navigate_and_wait(tab, url)
        # Warm up both paths (host program started, library loaded, caches).
        browser.page(tab, EMPTY_FIELDS)
        changes = browser.worker(f"runCommand({tab}, 127)")["changes"]
        floor_script = TIMED_FLOOR % {"tab": tab, "changes": json.dumps(changes)}
        extension_script = TIMED_EXTENSION_ONLY % {"tab": tab, "changes": json.dumps(changes)}
        fill_script = TIMED_FILL % {"tab": tab}
        for _ in range(3):
            timed(browser, tab, fill_script)
            timed(browser, tab, floor_script)
        # Interleaved, so that both see the same machine load.
        fill_times, floor_times, extension_times = [], [], []
        for _ in range(fills):
            fill_times.append(timed(browser, tab, fill_script))
            floor_times.append(timed(browser, tab, floor_script))
            extension_times.append(timed(browser, tab, extension_script))
        many_ms, many_held = many_fields(home, server, browser, tab)
    finally:
        home.close()
        server.close()

    fill_median = statistics.median(fill_times)
    floor_median = statistics.median(floor_times)
    ratio = fill_median / floor_median
    browser_name = "Firefox ESR" if harness.FIREFOX else "Chromium"
    print(f"Fill command to values in the page, {fills} fills (headless {browser_name}, formtab, core fill):")
    print(f"  Fill command:          {describe(fill_times)}")
    print(f"  content script alone:  {describe(floor_times)}   (the floor)")
    print(f"  snapshot, then fill:   {describe(extension_times)}   (the extension's part, no host)")
    print(f"  ratio of medians: {ratio:.2f}x")
    ok = fill_median <= GOAL_MEDIAN_MS and ratio <= GOAL_RATIO
    print(f"  goal: median <= {GOAL_MEDIAN_MS} ms and <= {GOAL_RATIO}x the floor: {'met' if ok else 'NOT met'}")
    print(f"A web form of {MANY_FIELDS} fields filled back: {many_ms:.0f} ms, {many_held} of {MANY_FIELDS} fields"
          f" hold their value: {'finished' if many_held == MANY_FIELDS else 'NOT finished'}")


if __name__ == "__main__":
    main()
