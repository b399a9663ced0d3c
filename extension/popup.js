// The popup: the band's four buttons and their menus, built from the state
// the host sends. A chosen command goes to the service worker, which runs it
// (a dialog may follow on the desktop) while the popup closes, as a menu
// does once an item is chosen.
"use strict";

const kCmdSave = 117;
const kCmdFill = 127;
const kFirstWebFormCmd = 601;
const kLastWebFormCmd = 800;

// A page that previews the popup (tests/e2e/render_popup.py) sets kwPreview
// = {state, perForm?} before this script; the popup then talks to no one.
const preview = globalThis.kwPreview || null;

let tabId = null;
let state = null;

function send(message) {
  if (preview) return Promise.resolve(message.type === "state" ? { state: preview.state } : { started: true });
  return chrome.runtime.sendMessage(message);
}

function showMessage(text) {
  const box = document.getElementById("message");
  box.textContent = text;
  box.hidden = false;
}

// ---- Menus ----------------------------------------------------------------

let openMenus = []; // the open menu and its open submenus, outermost first

function closeMenus(fromLevel = 0) {
  for (const menu of openMenus.splice(fromLevel)) {
    menu.anchor.classList.remove("active");
    menu.remove();
  }
  document.querySelectorAll("#band button.open").forEach((b) => {
    if (fromLevel === 0) b.classList.remove("open");
  });
  fitWindow();
}

// The popup window takes the size of its document: make room for the menus.
function fitWindow() {
  let right = document.getElementById("band").getBoundingClientRect().right;
  let bottom = document.body.getBoundingClientRect().bottom;
  for (const menu of openMenus) {
    const box = menu.getBoundingClientRect();
    right = Math.max(right, box.right);
    bottom = Math.max(bottom, box.bottom);
  }
  document.documentElement.style.minWidth = `${Math.ceil(right) + 4}px`;
  document.documentElement.style.minHeight = `${Math.ceil(bottom) + 4}px`;
}

function choose(id, formId) {
  closeMenus();
  send({ type: "command", tab: tabId, id, form: formId }).finally(() => {
    if (!preview) window.close();
  });
}

function buildMenu(items, level, onRightClick, formId) {
  const menu = document.createElement("div");
  menu.className = "menu";
  menu.setAttribute("role", "menu");
  for (const item of items) {
    if (item.separator) {
      menu.appendChild(document.createElement("hr"));
      continue;
    }
    const row = document.createElement("div");
    row.className = "item";
    row.setAttribute("role", "menuitem");
    const check = document.createElement("span");
    check.className = "check";
    check.textContent = item.checked ? "\u2713" : "";
    const label = document.createElement("span");
    label.className = "label";
    // The host sends the texts as they are to be read.
    label.textContent = String(item.text ?? "");
    row.append(check, label);
    if (Array.isArray(item.items)) {
      const arrow = document.createElement("span");
      arrow.className = "arrow";
      arrow.textContent = "\u25B8";
      row.appendChild(arrow);
      row.classList.add("submenu");
      const openSub = () => openMenu(item.items, row, level + 1, "right", onRightClick, formId);
      row.addEventListener("mouseenter", openSub);
      row.addEventListener("click", openSub);
    } else {
      row.dataset.id = item.id;
      if (item.greyed) {
        row.classList.add("greyed");
        row.setAttribute("aria-disabled", "true");
      } else {
        row.addEventListener("click", () => choose(item.id, formId));
      }
      row.addEventListener("mouseenter", () => closeMenus(level + 1));
      if (onRightClick) {
        row.addEventListener("contextmenu", (event) => {
          event.preventDefault();
          onRightClick(item, row, level);
        });
      }
    }
    menu.appendChild(row);
  }
  return menu;
}

// Opens items as the menu of level, below its button or right of its row.
function openMenu(items, anchor, level, where, onRightClick, formId) {
  if (openMenus[level]?.anchor === anchor) return;
  closeMenus(level);
  const menu = buildMenu(items, level, onRightClick, formId);
  menu.anchor = anchor;
  if (level > 0) anchor.classList.add("active");
  document.body.appendChild(menu);
  const box = anchor.getBoundingClientRect();
  if (where === "below") {
    menu.style.left = `${box.left}px`;
    menu.style.top = `${box.bottom}px`;
  } else {
    menu.style.left = `${box.right - 2}px`;
    menu.style.top = `${box.top - 3}px`;
  }
  openMenus[level] = menu;
  fitWindow();
}

// A right click on a saved web form opens its own menu: the seven ways of
// using it and its default action.
async function openPerFormMenu(item, row, level) {
  if (item.id < kFirstWebFormCmd || item.id > kLastWebFormCmd || !Number.isInteger(item.object)) return;
  const reply = preview ? { state: { perForm: preview.perForm } } : await send({ type: "state", tab: tabId, form: item.object });
  const items = reply?.state?.perForm;
  if (!Array.isArray(items)) return;
  openMenu(items, row, level + 1, "right", null, item.object);
}

// ---- The band -------------------------------------------------------------

function render() {
  const main = document.getElementById("main");
  const image = main.querySelector("img");
  const mainImage = state.mainImage;
  image.hidden = mainImage !== "locked" && mainImage !== "loggedOn";
  if (!image.hidden) {
    const name = mainImage === "locked" ? "locked" : "loggedon";
    image.src = `icons/${name}-16.png`;
    image.srcset = `icons/${name}-32.png 2x`;
  }

  const fill = document.getElementById("fill");
  const mode = state.fill?.mode ?? "hidden";
  fill.hidden = mode === "hidden";
  fill.classList.toggle("dropdown", mode === "menu");
  // With one web form the button carries its name, the user's own text.
  fill.querySelector("span").textContent = mode === "single" ? String(state.fill.text ?? "") : "Fill";
}

function onButton(event) {
  const button = event.currentTarget;
  if (button.id === "save") return choose(kCmdSave);
  if (button.id === "fill" && state.fill?.mode === "single") return choose(kCmdFill);
  const items =
    button.id === "main" ? state.mainMenu : button.id === "webforms" ? state.webForms : state.fill?.items;
  if (!Array.isArray(items)) return;
  if (button.classList.contains("open")) return closeMenus();
  closeMenus();
  button.classList.add("open");
  openMenu(items, button, 0, "below", button.id === "webforms" ? openPerFormMenu : null);
}

async function start() {
  for (const button of document.querySelectorAll("#band button")) button.addEventListener("click", onButton);
  document.addEventListener("keydown", (event) => {
    if (event.key === "Escape" && openMenus.length > 0) {
      event.preventDefault();
      closeMenus();
    }
  });
  document.addEventListener("click", (event) => {
    if (!event.target.closest(".menu, #band button")) closeMenus();
  });
  if (!preview) {
    // popup.html?tab=N works on tab N (the popup opened as a page of its own).
    const given = Number.parseInt(new URLSearchParams(location.search).get("tab") ?? "", 10);
    if (Number.isInteger(given)) {
      tabId = given;
    } else {
      const [tab] = await chrome.tabs.query({ active: true, currentWindow: true });
      tabId = tab?.id ?? null;
    }
  }
  try {
    const reply = await send({ type: "state", tab: tabId });
    if (!reply?.state) throw new Error(reply?.error || "no answer");
    state = reply.state;
    // What went wrong with the last command on this tab, until the next one.
    if (reply.failure) showMessage(reply.failure);
  } catch (error) {
    document.getElementById("band").hidden = true;
    showMessage(`The Zorvik host program does not answer (${error.message}).`);
    return;
  }
  render();
  if (preview?.open) document.getElementById(preview.open).click();
}

start();
