// Runs in the top document of http and https pages only (manifest and the
// service worker's injection both say so). It does three things, each asked
// by the service worker: read the document's forms into a snapshot, apply a
// list of changes the host computed from that snapshot, and, while a login
// of several steps waits for its next step, say when the document changed.
// It sends nothing else of its own accord, and that one word carries nothing
// of the page: the service worker reads the page again itself.
(() => {
  "use strict";
  if (globalThis.__zorvikFormtab) return; // declared and injected: run once
  globalThis.__zorvikFormtab = true;
  if (window.top !== window || !/^https?:$/.test(location.protocol)) return;

  // A value longer than this is sent as its length alone; past the total a
  // snapshot stops listing elements and says it was cut. Both keep a hostile
  // page's snapshot well below what the host reads in one message.
  const kMostValueLength = 64 * 1024;
  const kMostSnapshotSize = 6 * 1024 * 1024;
  const kElementOverhead = 160; // what an element's fields take besides its texts
  // A box smaller than this on either side is not something a user sees.
  const kLeastSide = 4;
  const kLeastOpacity = 0.1;

  // The listed elements of a form (form.elements) and of the document
  // outside any form, in document order.
  const kListed = "input, select, textarea, button, fieldset, object, output";

  function formlessElements() {
    return Array.from(document.querySelectorAll(kListed)).filter((e) => !e.form);
  }

  // ---- Visibility ----------------------------------------------------------

  // What one snapshot learns of the ancestors, shared by their elements.
  function visibilityCache() {
    return { opacity: new Map(), clips: new Map(), area: null };
  }

  // The size of the page's scrollable area, read once per snapshot.
  function scrollableArea(cache) {
    if (!cache.area) {
      const root = document.documentElement;
      cache.area = {
        width: Math.max(root.scrollWidth, root.clientWidth),
        height: Math.max(root.scrollHeight, root.clientHeight),
      };
    }
    return cache.area;
  }

  // The opacity the element is drawn with: its own times its ancestors'.
  function drawnOpacity(element, cache) {
    if (!element) return 1;
    if (cache.opacity.has(element)) return cache.opacity.get(element);
    const own = parseFloat(getComputedStyle(element).opacity);
    const value = (Number.isNaN(own) ? 1 : own) * drawnOpacity(element.parentElement, cache);
    cache.opacity.set(element, value);
    return value;
  }

  // The boxes of the ancestors that cut off what overflows them, and whether
  // any of them (or the element) is clipped by clip or clip-path.
  function clipsOf(element, cache) {
    if (!element) return { boxes: [], clipped: false };
    if (cache.clips.has(element)) return cache.clips.get(element);
    const parent = clipsOf(element.parentElement, cache);
    const style = getComputedStyle(element);
    const clipped = parent.clipped || style.clipPath !== "none" || (style.clip !== "auto" && style.clip !== "");
    let boxes = parent.boxes;
    if (style.overflowX !== "visible" || style.overflowY !== "visible") {
      boxes = boxes.concat([element.getBoundingClientRect()]);
    }
    const value = { boxes, clipped };
    cache.clips.set(element, value);
    return value;
  }

  // The part of box that the ancestors leave to be seen.
  function cutBy(box, boxes) {
    let { left, top, right, bottom } = box;
    for (const b of boxes) {
      left = Math.max(left, b.left);
      top = Math.max(top, b.top);
      right = Math.min(right, b.right);
      bottom = Math.min(bottom, b.bottom);
    }
    return { left, top, right, bottom };
  }

  // Whether what the point finds is the element, or one of its labels.
  function hitAt(element, x, y) {
    const found = document.elementFromPoint(x, y);
    if (!found) return false;
    if (found === element || element.contains(found)) return true;
    return Array.from(element.labels || []).some((label) => label === found || label.contains(found));
  }

  // Whether a user can see the element: rendered, not hidden, with a box of
  // a few pixels at least left by the ancestors that clip it, not
  // transparent, inside the page's scrollable area, and the thing found at
  // its centre (or its label, which some pages draw over it). The centre
  // can only be tested inside the viewport; an element clipped by clip or
  // clip-path that lies outside it is taken for hidden.
  function boxIsVisible(element, cache) {
    if (element.getClientRects().length === 0) return false; // not rendered
    const style = getComputedStyle(element);
    if (style.display === "none") return false;
    if (style.visibility === "hidden" || style.visibility === "collapse") return false;
    const clips = clipsOf(element.parentElement, cache);
    const own = element.getBoundingClientRect();
    const box = cutBy(own, clips.boxes);
    const width = box.right - box.left;
    const height = box.bottom - box.top;
    if (own.width < kLeastSide || own.height < kLeastSide || width < kLeastSide || height < kLeastSide) {
      return false;
    }
    if (drawnOpacity(element, cache) < kLeastOpacity) return false;
    // The scrollable area begins at the page's origin: what lies left of or
    // above it can never be scrolled to.
    const area = scrollableArea(cache);
    const pageLeft = box.left + window.scrollX;
    const pageTop = box.top + window.scrollY;
    if (pageLeft + width <= 0 || pageTop + height <= 0) return false;
    if (pageLeft >= area.width || pageTop >= area.height) return false;
    const x = (box.left + box.right) / 2;
    const y = (box.top + box.bottom) / 2;
    const inView = x >= 0 && y >= 0 && x < window.innerWidth && y < window.innerHeight;
    const clipped = clips.clipped || style.clipPath !== "none" || (style.clip !== "auto" && style.clip !== "");
    if (!inView) return !clipped;
    return hitAt(element, x, y);
  }

  function isVisible(element, cache) {
    if (boxIsVisible(element, cache)) return true;
    // A check box or radio button that a page draws as its label instead.
    const checkable = element.localName === "input" && (element.type === "checkbox" || element.type === "radio");
    if (!checkable || getComputedStyle(element).display === "none") return false;
    return Array.from(element.labels || []).some((label) => boxIsVisible(label, cache));
  }

  // ---- References ----------------------------------------------------------

  // Each form and element read gets a number of its own, the same for as
  // long as it lives; a change names the number, and goes to that very
  // element, as it was when read, or nowhere.
  const refOf = new WeakMap();
  let nextRef = 1;
  let known = new Map(); // ref -> {element: WeakRef, name, type, visible, formRef}, of the last snapshot

  function reference(node) {
    let ref = refOf.get(node);
    if (ref === undefined) {
      ref = nextRef++;
      refOf.set(node, ref);
    }
    return ref;
  }

  // A form's own property, which an element named after it cannot hide.
  function ofForm(form, property) {
    return Object.getOwnPropertyDescriptor(HTMLFormElement.prototype, property).get.call(form);
  }

  function isSubmitButton(element) {
    const tag = element.localName;
    if (tag === "input") return element.type === "submit" || element.type === "image";
    return tag === "button" && element.type === "submit";
  }

  function typeOf(element) {
    return typeof element.type === "string" && element.type !== "" ? element.type : element.localName;
  }

  function nameOf(element) {
    return typeof element.name === "string" ? element.name : "";
  }

  // ---- The snapshot --------------------------------------------------------

  function snapshot() {
    const cache = visibilityCache();
    const refs = new Map();
    let size = 0;
    let cut = false;

    function text(value) {
      return typeof value === "string" ? value : "";
    }

    function describe(element, formRef) {
      const tag = element.localName;
      const kind = tag === "input" ? "input" : tag === "select" ? "select" : "other";
      const checkable = tag === "input" && (element.type === "checkbox" || element.type === "radio");
      const value = text(element.value);
      const ref = reference(element);
      const item = {
        ref,
        kind,
        type: typeOf(element),
        name: nameOf(element),
        value: value.length > kMostValueLength ? "" : value,
        checked: checkable ? element.checked : false,
        submitButton: isSubmitButton(element),
        visible: isVisible(element, cache),
      };
      if (tag === "input") {
        // What tells a one-time code input from the others.
        item.autocomplete = text(element.getAttribute("autocomplete")).trim().toLowerCase();
        item.inputMode = text(element.getAttribute("inputmode")).trim().toLowerCase();
        item.maxLength = Number.isInteger(element.maxLength) ? element.maxLength : -1;
      }
      if (value.length > kMostValueLength) item.valueLength = value.length;
      if (item.submitButton && element.hasAttribute("formaction")) item.formAction = text(element.formAction);
      size += kElementOverhead + item.name.length + item.value.length + item.type.length;
      if (kind === "select") {
        item.options = [];
        for (const o of element.options) {
          const optionValue = text(o.value);
          if (optionValue.length > kMostValueLength) continue;
          item.options.push({ value: optionValue, selected: o.selected });
          size += 40 + optionValue.length;
        }
      }
      refs.set(ref, {
        element: new WeakRef(element),
        name: item.name,
        type: item.type,
        visible: item.visible,
        formRef,
      });
      return item;
    }

    // The elements of a list described until the snapshot is full.
    function describeAll(elements, formRef) {
      const items = [];
      for (const element of elements) {
        if (size > kMostSnapshotSize) {
          cut = true;
          break;
        }
        items.push(describe(element, formRef));
      }
      return items;
    }

    const forms = [];
    for (const form of document.forms) {
      if (size > kMostSnapshotSize) {
        cut = true;
        break;
      }
      const ref = reference(form);
      refs.set(ref, { element: new WeakRef(form), form: true });
      forms.push({ ref, action: text(ofForm(form, "action")), elements: describeAll(ofForm(form, "elements"), ref) });
    }
    const page = { forms, formless: describeAll(formlessElements(), -1) };
    if (cut) page.cut = true;
    known = refs;
    return page;
  }

  // ---- Changes -------------------------------------------------------------

  // The element a change names, when it is still the one read: in the
  // document, in the same form, of the same name and type, and (given a
  // visibility cache: it costs a layout) as visible as it was. Otherwise why not.
  function sameElement(ref, cache) {
    const read = known.get(ref);
    const element = read?.element.deref();
    if (!element || !element.isConnected) return { why: "gone" };
    if (read.form) return { element };
    const formRef = element.form ? refOf.get(element.form) ?? 0 : -1;
    if (nameOf(element) !== read.name || typeOf(element) !== read.type || formRef !== read.formRef) {
      return { why: "changed" };
    }
    if (cache && isVisible(element, cache) !== read.visible) return { why: "changed" };
    return { element };
  }

  // Sets through the prototype's setter, so that pages whose scripts wrap the
  // element's own value property (as some frameworks do) see the change.
  function setProperty(element, property, value) {
    const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(element), property)?.set;
    if (setter) setter.call(element, value);
    else element[property] = value;
    element.dispatchEvent(new Event("input", { bubbles: true }));
    element.dispatchEvent(new Event("change", { bubbles: true }));
  }

  // Submits as a user's Enter would: with the form's default button, so the
  // browser sends the form where that button says (the host has checked it).
  function submit(form, button) {
    if (typeof form.requestSubmit !== "function") form.submit();
    else if (button && isSubmitButton(button) && button.form === form) form.requestSubmit(button);
    else if (Array.from(ofForm(form, "elements")).some(isSubmitButton)) form.requestSubmit();
    else form.submit();
  }

  function sends(change) {
    return change.op === "submit" || change.op === "press";
  }

  // Every change is checked before any is made, visibility included (the
  // page's layout, which that reads, is then still the one read); each is
  // checked again just before it is made, since the page may answer a value
  // set by changing the next element. Values are set at once; a submit or
  // press, which may leave the page, runs after the answer has gone back,
  // and only when every change found its element.
  function apply(changes) {
    const checked = [];
    const refused = [];
    const cache = visibilityCache();
    for (const change of changes) {
      if (!change || !Number.isInteger(change.ref)) continue;
      const found = sameElement(change.ref, cache);
      if (found.element) checked.push(change);
      else refused.push({ ref: change.ref, why: found.why });
    }
    let applied = 0;
    const later = [];
    for (const change of checked) {
      const found = sameElement(change.ref, null);
      if (!found.element) {
        refused.push({ ref: change.ref, why: found.why });
      } else if (sends(change)) {
        later.push({ change, element: found.element });
      } else if (change.op === "value") {
        setProperty(found.element, "value", String(change.value ?? ""));
        ++applied;
      } else if (change.op === "checked") {
        setProperty(found.element, "checked", Boolean(change.checked));
        ++applied;
      }
    }
    if (refused.length > 0) return { applied, deferred: 0, refused };
    const buttons = later.map(({ change }) =>
      change.op === "submit" && Number.isInteger(change.button) ? sameElement(change.button, null).element : null);
    setTimeout(() => {
      later.forEach(({ change, element }, i) => {
        if (change.op === "submit") submit(element, buttons[i]);
        else element.click();
      });
    }, 0);
    return { applied, deferred: later.length, refused };
  }

  // ---- Watching for the next step -------------------------------------------

  // A script that shows a login's next step on the same page changes the
  // document; once it has settled for a moment the service worker hears of
  // it. The watch ends by itself when the login would have given up.
  const kSettleMs = 300;
  const kWatchMs = 60 * 1000;
  let observer = null;
  let settleTimer = null;
  let watchEnd = null;

  function unwatch() {
    observer?.disconnect();
    observer = null;
    clearTimeout(settleTimer);
    clearTimeout(watchEnd);
  }

  // Asked again while watching (each answer of a login under way asks), it
  // only puts the end further off: a change heard and still settling must
  // not be forgotten.
  function watch() {
    clearTimeout(watchEnd);
    watchEnd = setTimeout(unwatch, kWatchMs);
    if (observer) return;
    observer = new MutationObserver(() => {
      clearTimeout(settleTimer);
      settleTimer = setTimeout(() => chrome.runtime.sendMessage({ type: "changed" }).catch(() => {}), kSettleMs);
    });
    observer.observe(document.documentElement, {
      subtree: true,
      childList: true,
      attributes: true,
      attributeFilter: ["style", "class", "hidden", "type", "name", "disabled"],
    });
  }

  chrome.runtime.onMessage.addListener((message, sender, sendResponse) => {
    if (sender.id !== chrome.runtime.id || sender.tab) return false; // the service worker only
    if (message?.type === "snapshot") {
      sendResponse({ page: snapshot() });
    } else if (message?.type === "apply" && Array.isArray(message.changes)) {
      // Watching starts before the form is sent, so no change is missed.
      if (message.watch === true) watch();
      sendResponse(apply(message.changes));
    } else if (message?.type === "watch") {
      watch();
      sendResponse({});
    } else if (message?.type === "unwatch") {
      unwatch();
      sendResponse({});
    }
    return false;
  });
})();
