// Runs in the top document of http and https pages only (manifest and the
// service worker's injection both say so). It does two things, each asked by
// the service worker: read the document's forms into a snapshot, and apply a
// list of changes the host computed from that snapshot. It never sends
// anything of its own accord, so a page cannot make it speak for the page.
(() => {
  "use strict";
  if (globalThis.__zorvikFormtab) return; // declared and injected: run once
  globalThis.__zorvikFormtab = true;
  if (window.top !== window || !/^https?:$/.test(location.protocol)) return;

  // The listed elements of a form (form.elements) and of the document
  // outside any form, in document order.
  const kListed = "input, select, textarea, button, fieldset, object, output";

  function formlessElements() {
    return Array.from(document.querySelectorAll(kListed)).filter((e) => !e.form);
  }

  function isVisible(element) {
    if (element.getClientRects().length === 0) return false; // not rendered
    const style = getComputedStyle(element);
    if (style.display === "none") return false;
    if (style.visibility === "hidden" || style.visibility === "collapse") return false;
    const box = element.getBoundingClientRect();
    return box.width > 1 && box.height > 1;
  }

  function isSubmitButton(element) {
    const tag = element.localName;
    if (tag === "input") return element.type === "submit" || element.type === "image";
    return tag === "button" && element.type === "submit";
  }

  function describe(element) {
    const tag = element.localName;
    const kind = tag === "input" ? "input" : tag === "select" ? "select" : "other";
    const checkable = tag === "input" && (element.type === "checkbox" || element.type === "radio");
    const item = {
      kind,
      type: typeof element.type === "string" && element.type !== "" ? element.type : tag,
      name: typeof element.name === "string" ? element.name : "",
      value: typeof element.value === "string" ? element.value : "",
      checked: checkable ? element.checked : false,
      submitButton: isSubmitButton(element),
      visible: isVisible(element),
    };
    if (kind === "select") {
      item.options = Array.from(element.options, (o) => ({ value: o.value, selected: o.selected }));
    }
    return item;
  }

  function snapshot() {
    return {
      forms: Array.from(document.forms, (form) => ({ elements: Array.from(form.elements, describe) })),
      formless: formlessElements().map(describe),
    };
  }

  function elementAt(formIndex, elementIndex) {
    if (formIndex === -1) return formlessElements()[elementIndex] || null;
    const form = document.forms[formIndex];
    return form ? form.elements[elementIndex] || null : null;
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

  function submit(form) {
    const hasSubmitButton = Array.from(form.elements).some(isSubmitButton);
    if (hasSubmitButton && typeof form.requestSubmit === "function") form.requestSubmit();
    else form.submit();
  }

  function applyOne(change) {
    if (change.op === "value" || change.op === "checked") {
      const element = elementAt(change.form, change.element);
      if (!element) return false;
      if (change.op === "value") setProperty(element, "value", String(change.value ?? ""));
      else setProperty(element, "checked", Boolean(change.checked));
      return true;
    }
    if (change.op === "submit") {
      const form = document.forms[change.form];
      if (!form) return false;
      submit(form);
      return true;
    }
    if (change.op === "press") {
      const element = formlessElements()[change.element];
      if (!element) return false;
      element.click();
      return true;
    }
    return false;
  }

  // Values are set at once; a submit or press, which may leave the page, and
  // whatever follows it run after the answer has gone back.
  function apply(changes) {
    let applied = 0;
    let index = 0;
    for (; index < changes.length; ++index) {
      const op = changes[index].op;
      if (op === "submit" || op === "press") break;
      if (applyOne(changes[index])) ++applied;
    }
    const rest = changes.slice(index);
    if (rest.length > 0) setTimeout(() => rest.forEach(applyOne), 0);
    return { applied, deferred: rest.length };
  }

  chrome.runtime.onMessage.addListener((message, sender, sendResponse) => {
    if (sender.id !== chrome.runtime.id || sender.tab) return false; // the service worker only
    if (message?.type === "snapshot") sendResponse({ page: snapshot() });
    else if (message?.type === "apply" && Array.isArray(message.changes)) sendResponse(apply(message.changes));
    return false;
  });
})();
