/*
 * Runs every modal dialog through one replaceable function kept in a function-local static, and
 * falls back to QDialog::exec when no hook is set.
 */
#include "platform/gui/modal.h"

#include <QDialog>

namespace platform {
namespace {

RunModalFn& Hook() {
  static RunModalFn hook;
  return hook;
}

}  // namespace

int RunModal(QDialog& dialog) {
  if (Hook()) return Hook()(dialog);
  return dialog.exec();
}

RunModalFn SetRunModalHook(RunModalFn hook) {
  RunModalFn previous = std::move(Hook());
  Hook() = std::move(hook);
  return previous;
}

}  // namespace platform
