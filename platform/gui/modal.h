#pragma once
// Modal dialogs. Every modal run goes through RunModal(); a test replaces
// what runs it with SetRunModalHook() and drives the dialog before closing it.
#include <functional>

class QDialog;

namespace platform {

using RunModalFn = std::function<int(QDialog& dialog)>;

// Runs the dialog modally and returns its result (QDialog::Accepted, or
// QDialog::Rejected, or the value given to done()).
int RunModal(QDialog& dialog);

// Replaces what runs dialogs; returns the previous hook. An empty hook
// restores exec().
RunModalFn SetRunModalHook(RunModalFn hook);

}  // namespace platform
