// The background script (Chromium's service worker, Firefox's event page:
// the manifest names it both ways): holds the one native port to the host
// program (formtab), forwards the top frame's navigation events to it, runs the
// commands of the popup, and carries out what the host answers (changes to
// the page, navigation, a new window, the badge).
//
// Addresses and titles always come from the browser (webNavigation details,
// tabs.get), never from a page; the content script gives nothing but its
// document's snapshot, and the changes go back to that same document.
"use strict";

const kHostName = "org.keyward.formtab";
const kRetryFirstMs = 1000;
const kRetryMostMs = 30000;

// ---- The native port ------------------------------------------------------

let port = null;
let nextSeq = 1;
const waiting = new Map(); // seq -> {resolve, reject, parts}, oldest first
let retryMs = kRetryFirstMs;
let retryTimer = null;

function connect() {
  if (port) return port;
  clearTimeout(retryTimer);
  retryTimer = null;
  const opened = chrome.runtime.connectNative(kHostName);
  port = opened;
  opened.onMessage.addListener((message) => {
    retryMs = kRetryFirstMs;
    onHostMessage(message);
  });
  opened.onDisconnect.addListener(() => {
    // Firefox says why on the port, Chromium in lastError.
    const why = opened.error?.message || chrome.runtime.lastError?.message || "the host program ended";
    if (port === opened) port = null;
    for (const { reject } of waiting.values()) reject(new Error(why));
    waiting.clear();
    // Back again after a pause that grows while the host keeps failing.
    retryTimer = setTimeout(connect, retryMs);
    retryMs = Math.min(retryMs * 2, kRetryMostMs);
  });
  return opened;
}

function onHostMessage(message) {
  if (message?.type === "changes" && waiting.has(message.seq) && Array.isArray(message.changes)) {
    // A reply too long for one message: its changes come first, in parts.
    waiting.get(message.seq).parts.push(...message.changes);
  } else if (message?.type === "reply") {
    // The host answers in order; a reply without seq is for a request it
    // could not read (too long), the oldest one waiting.
    const seq = waiting.has(message.seq) ? message.seq : message.seq === undefined ? waiting.keys().next().value : undefined;
    if (seq === undefined) return;
    const { resolve, parts } = waiting.get(seq);
    waiting.delete(seq);
    if (parts.length > 0) message.changes = parts.concat(Array.isArray(message.changes) ? message.changes : []);
    resolve({ ...message, seq });
  } else if (message?.type === "badge" && Number.isInteger(message.tab)) {
    setBadge(message.tab, message.count);
  }
}

// Sends a request and resolves with the host's reply to it.
function request(message) {
  return new Promise((resolve, reject) => {
    const seq = nextSeq++;
    waiting.set(seq, { resolve, reject, parts: [] });
    try {
      connect().postMessage({ ...message, seq });
    } catch (error) {
      waiting.delete(seq);
      reject(error);
    }
  });
}

// ---- Pages ----------------------------------------------------------------

function isWebAddress(url) {
  return typeof url === "string" && /^https?:\/\//i.test(url);
}

// The top document of a tab as the browser knows it: address, title and the
// document's id, to which the changes are tied.
async function topDocument(tabId) {
  const [tab, frame] = await Promise.all([
    chrome.tabs.get(tabId),
    chrome.webNavigation.getFrame({ tabId, frameId: 0 }).catch(() => null),
  ]);
  return { url: tab.url || "", title: tab.title || "", documentId: frame?.documentId };
}

function toDocument(tabId, documentId, message) {
  const options = documentId ? { documentId } : { frameId: 0 };
  return chrome.tabs.sendMessage(tabId, message, options);
}

// The snapshot of the tab's top document, or null when its content script
// cannot be reached (the content script answers on web pages only).
async function askSnapshot(tabId, documentId) {
  try {
    return (await toDocument(tabId, documentId, { type: "snapshot" }))?.page ?? null;
  } catch {
    // Opened before the extension was there: put the script in, ask again.
    try {
      await chrome.scripting.executeScript({ target: { tabId, frameIds: [0] }, files: ["content.js"] });
      return (await toDocument(tabId, documentId, { type: "snapshot" }))?.page ?? null;
    } catch {
      return null;
    }
  }
}

function snapshot(tabId, url, documentId) {
  return isWebAddress(url) ? askSnapshot(tabId, documentId) : Promise.resolve(null);
}

// The top document and its snapshot, asked for at once. Should the tab move
// on meanwhile, the snapshot may be of the newer document: the changes made
// from it go to the document whose id was read, which then no longer takes
// them, so nothing is filled into a page it was not meant for.
async function documentAndSnapshot(tabId) {
  const [top, page] = await Promise.all([topDocument(tabId), askSnapshot(tabId)]);
  return { ...top, page: isWebAddress(top.url) ? page : null };
}

async function applyChanges(tabId, documentId, changes, watch) {
  if (!Array.isArray(changes) || changes.length === 0) {
    if (watch) await toDocument(tabId, documentId, { type: "watch" }).catch(() => {});
    return;
  }
  let answer;
  try {
    answer = await toDocument(tabId, documentId, { type: "apply", changes, watch });
  } catch (error) {
    // The document has gone (the page moved on): nothing is filled.
    console.warn("changes not applied:", error.message);
    return;
  }
  const refused = Array.isArray(answer?.refused) ? answer.refused.length : 0;
  if (refused > 0) {
    reportFailure(tabId, `The page changed after it was read: ${refused} of its fields were left alone and nothing was sent.`);
  }
}

// ---- Failures -------------------------------------------------------------

// What went wrong with the last command or fill of each tab: shown on the
// button (a red "!" and its title) and in the popup, until the next command.
const failures = new Map();

function reportFailure(tabId, text) {
  console.warn(`tab ${tabId}: ${text}`);
  failures.set(tabId, text);
  chrome.action.setBadgeBackgroundColor({ tabId, color: "#c00" }).catch(() => {});
  chrome.action.setBadgeText({ tabId, text: "!" }).catch(() => {});
  chrome.action.setTitle({ tabId, title: `Zorvik Password Manager: ${text}` }).catch(() => {});
}

function clearFailure(tabId) {
  if (!failures.delete(tabId)) return;
  chrome.action.setBadgeBackgroundColor({ tabId, color: [0, 0, 0, 0] }).catch(() => {});
  chrome.action.setTitle({ tabId, title: "" }).catch(() => {});
  setBadge(tabId, badgeCounts.get(tabId) ?? 0);
}

// The host's error in a reply, in words for the user.
function hostError(reply) {
  const words = {
    "reply too long": "The answer of the Zorvik host program was too long for the browser; nothing was done.",
    "message too long": "The page is too large to be read; nothing was done.",
  };
  return typeof reply?.error === "string" ? words[reply.error] || `The Zorvik host program failed: ${reply.error}` : null;
}

// ---- Badge and hiding -----------------------------------------------------

const badgeCounts = new Map(); // tab -> count, kept to show again after Hide
let hidden = false;
const ready = chrome.storage.local.get("hidden").then((stored) => {
  hidden = stored.hidden === true;
});

function setBadge(tabId, count) {
  const n = Number.isInteger(count) && count > 0 ? count : 0;
  badgeCounts.set(tabId, n);
  if (hidden || failures.has(tabId)) return;
  chrome.action.setBadgeText({ tabId, text: n > 0 ? String(n) : "" }).catch(() => {});
}

// An extension cannot take its own button off the browser's toolbar (only
// the user can unpin it), so Hide Toolbar does what is left: the popup's band
// no longer opens and the badges go; a click on the button shows them again.
async function hideToolbar() {
  hidden = true;
  await chrome.storage.local.set({ hidden: true });
  await chrome.action.setPopup({ popup: "" });
  await chrome.action.setTitle({ title: "Zorvik Password Manager (hidden): click to show" });
  for (const tabId of badgeCounts.keys()) chrome.action.setBadgeText({ tabId, text: "" }).catch(() => {});
}

async function showToolbar() {
  hidden = false;
  await chrome.storage.local.set({ hidden: false });
  await chrome.action.setPopup({ popup: "popup.html" });
  await chrome.action.setTitle({ title: "Zorvik Password Manager" });
  for (const [tabId, n] of badgeCounts) setBadge(tabId, n);
}

chrome.action.onClicked.addListener(async (tab) => {
  await showToolbar();
  chrome.action.openPopup({ windowId: tab.windowId }).catch(() => {});
});

chrome.tabs.onRemoved.addListener((tabId) => {
  badgeCounts.delete(tabId);
  failures.delete(tabId);
  handledCompletions.delete(tabId);
  watching.delete(tabId);
  // The host forgets the tab too (its page list and a fill waiting for it).
  request({ type: "closed", tab: tabId }).catch(() => {});
});

// ---- What the host answers ------------------------------------------------

// Tabs with a login of several steps under way, whose page says when it
// changes.
const watching = new Set();

async function carryOut(tabId, documentId, reply) {
  if (reply.state) setBadge(tabId, reply.state.badge);
  const error = hostError(reply);
  if (error) reportFailure(tabId, error);
  const watch = reply.watch === true;
  // Watching a page that is left as read starts after its snapshot: a step
  // its script showed in between would go unheard, so it is read once more.
  const catchUp = watch && !watching.has(tabId) && !(Array.isArray(reply.changes) && reply.changes.length > 0);
  if (watch) watching.add(tabId);
  else if (watching.delete(tabId)) toDocument(tabId, documentId, { type: "unwatch" }).catch(() => {});
  await applyChanges(tabId, documentId, reply.changes, watch);
  if (catchUp) onPageChanged(tabId);
  if (isWebAddress(reply.navigate)) await chrome.tabs.update(tabId, { url: reply.navigate });
  if (isWebAddress(reply.openWindow)) await openWindow(reply.openWindow, reply.window);
  if (reply.hide === true) await hideToolbar();
  await welcomeOnce(reply);
}

// A window opened for a fill: the host learns its tab before any page of
// that tab completes, so the fill waits for that tab alone.
const windowsOpening = new Set();

async function openWindow(url, fill) {
  const opening = (async () => {
    const created = await chrome.windows.create({ url });
    const tab = created?.tabs?.[0]?.id;
    if (Number.isInteger(fill) && Number.isInteger(tab)) await request({ type: "opened", tab, window: fill });
  })();
  windowsOpening.add(opening);
  try {
    await opening;
  } finally {
    windowsOpening.delete(opening);
  }
}

// The host asks for the welcome page once, on the first start after it was
// registered; any reply may carry that.
async function welcomeOnce(reply) {
  if (reply.welcome === true) await chrome.tabs.create({ url: chrome.runtime.getURL("welcome.html") });
}

// ---- The event sink -------------------------------------------------------

// Events of one tab are sent in the order they came, so that a document's
// "completed" never overtakes its "navigated".
const tabQueues = new Map();
function inTabOrder(tabId, work) {
  const previous = tabQueues.get(tabId) || Promise.resolve();
  const next = previous.then(work).catch((error) => console.warn(error.message));
  tabQueues.set(tabId, next);
  next.finally(() => {
    if (tabQueues.get(tabId) === next) tabQueues.delete(tabId);
  });
  return next;
}

chrome.webNavigation.onCommitted.addListener((details) => {
  if (details.frameId !== 0) return;
  inTabOrder(details.tabId, async () => {
    await ready;
    const reply = await request({ type: "navigated", tab: details.tabId, url: details.url });
    if (reply.state) setBadge(details.tabId, reply.state.badge);
    await welcomeOnce(reply);
  });
});

// The address of the last top document of each tab whose completion the host
// has answered and whose answer was carried out.
const handledCompletions = new Map();

chrome.webNavigation.onCompleted.addListener((details) => {
  if (details.frameId !== 0) return;
  inTabOrder(details.tabId, async () => {
    await ready;
    await Promise.allSettled([...windowsOpening]);
    const tab = await chrome.tabs.get(details.tabId);
    const page = await snapshot(details.tabId, details.url, details.documentId);
    const reply = await request({
      type: "completed",
      tab: details.tabId,
      url: details.url,
      title: tab.title || "",
      page,
    });
    await carryOut(details.tabId, details.documentId, reply);
    handledCompletions.set(details.tabId, details.url);
  });
});

// ---- Commands (the popup calls these; so do the tests) --------------------

// The host's state for the tab's page; with formId, also the per-form menu of
// that web form.
async function getState(tabId, formId) {
  await ready;
  const { url } = await topDocument(tabId);
  const message = { type: "state", tab: tabId, url };
  if (Number.isInteger(formId)) message.form = formId;
  const reply = await request(message);
  if (reply.state) setBadge(tabId, reply.state.badge);
  await welcomeOnce(reply);
  return reply.state ?? null;
}

// Runs command id (with formId for the per-form commands) on the tab's page
// and carries out the answer; resolves with the host's reply. A failure is
// told to the user (the popup has closed by then).
async function runCommand(tabId, id, formId) {
  await ready;
  clearFailure(tabId);
  try {
    const { url, title, documentId, page } = await documentAndSnapshot(tabId);
    const message = { type: "command", tab: tabId, url, title, page, id };
    if (Number.isInteger(formId)) message.form = formId;
    const reply = await request(message);
    await carryOut(tabId, documentId, reply);
    return reply;
  } catch (error) {
    reportFailure(tabId, `The command failed: ${error.message}`);
    throw error;
  }
}

globalThis.getState = getState;
globalThis.runCommand = runCommand;
globalThis.isHidden = () => hidden;
globalThis.handledCompletion = (tabId) => handledCompletions.get(tabId) ?? null;
globalThis.lastFailure = (tabId) => failures.get(tabId) ?? null;
globalThis.isWatching = (tabId) => watching.has(tabId);

// Whether a message comes from a page of this extension (the popup), not
// from a content script, whose sender is the web page it runs in.
function fromOurPage(sender) {
  return sender.id === chrome.runtime.id && typeof sender.url === "string" && sender.url.startsWith(ownOrigin);
}
const ownOrigin = chrome.runtime.getURL("");

// The page of a tab with a login under way changed: the host reads it again
// and fills the login's next step if the page shows it now. Only the top
// document of a watched tab is heard, and it says nothing but that.
function onPageChanged(tabId) {
  if (!watching.has(tabId)) return;
  inTabOrder(tabId, async () => {
    if (!watching.has(tabId)) return;
    const { url, title, documentId, page } = await documentAndSnapshot(tabId);
    const reply = await request({ type: "changed", tab: tabId, url, title, page });
    await carryOut(tabId, documentId, reply);
  });
}

// The popup asks for the state and starts commands. A command may open a
// dialog on the desktop, which closes the popup: it is answered at once and
// runs on here.
chrome.runtime.onMessage.addListener((message, sender, sendResponse) => {
  if (message?.type === "changed" && sender.id === chrome.runtime.id && sender.frameId === 0 &&
      Number.isInteger(sender.tab?.id)) {
    onPageChanged(sender.tab.id);
    return false;
  }
  if (!fromOurPage(sender)) return false;
  if (message?.type === "state") {
    getState(message.tab, message.form).then(
      (state) => sendResponse({ state, failure: failures.get(message.tab) ?? null }),
      (error) => sendResponse({ error: error.message }),
    );
    return true;
  }
  if (message?.type === "command" && Number.isInteger(message.tab) && Number.isInteger(message.id)) {
    runCommand(message.tab, message.id, message.form).catch((error) => console.warn(error.message));
    sendResponse({ started: true });
  }
  return false;
});

connect();
