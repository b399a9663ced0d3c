/*
 * MessageBox sends each box to the test hook when one is set, otherwise to the installed
 * presenter, and otherwise to stderr, which answers with the style's default button. The hook and
 * the presenter live in function-local statics, so they exist from their first use.
 * MessageBoxButtons maps the style's low nibble to the answers offered, and
 * MessageBoxDefaultAnswer picks one of them by the default-button bits.
 */
#include "platform/msgbox.h"

#include <cstdio>

#include "platform/text.h"

namespace platform {
namespace {

// Made on the first call, so a hook set during another file's static initialisation is still kept.
MessageBoxFn& Hook() {
  static MessageBoxFn hook;
  return hook;
}

MessageBoxFn& Presenter() {
  static MessageBoxFn presenter;
  return presenter;
}

}  // namespace

int MessageBoxOnStderr(const std::string& text, const std::string& caption, unsigned style) {
  const QString line = DecodeText(caption) + QStringLiteral(": ") + DecodeText(text);
  std::fprintf(stderr, "%s\n", line.toUtf8().constData());
  return MessageBoxDefaultAnswer(style);
}

std::vector<int> MessageBoxButtons(unsigned style) {
  switch (style & 0xF) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    default:
      return {IDOK};
  }
}

int MessageBoxDefaultAnswer(unsigned style) {
  const auto buttons = MessageBoxButtons(style);
  size_t index = 0;
  // With both default-button bits set (0x300), the later test wins and index is 2.
  if (style & MB_DEFBUTTON2) index = 1;
  if (style & MB_DEFBUTTON3) index = 2;
  // An index past the set falls back to the first answer: MB_YESNO|MB_DEFBUTTON3 gives index 2 of
  // two buttons, so IDYES.
  return index < buttons.size() ? buttons[index] : buttons.front();
}

int MessageBox(const std::string& text, const std::string& caption, unsigned style) {
  if (Hook()) return Hook()(text, caption, style);
  if (Presenter()) return Presenter()(text, caption, style);
  return MessageBoxOnStderr(text, caption, style);
}

MessageBoxFn SetMessageBoxHook(MessageBoxFn hook) {
  // The old hook is moved out before the new one goes in, so a caller can put it back later.
  MessageBoxFn previous = std::move(Hook());
  Hook() = std::move(hook);
  return previous;
}

void SetMessageBoxPresenter(MessageBoxFn presenter) { Presenter() = std::move(presenter); }

}  // namespace platform
