#pragma once
// Finding dialog controls by id, recording what would be handed to the
// desktop, and rendering widgets for a look when asked.
#include <QDir>
#include <QString>
#include <QWidget>
#include <cstdlib>
#include <vector>

#include "platform/gui/shell.h"

namespace kwtest {

// The child control whose objectName is id; null when there is none.
template <typename T>
T* Control(const QWidget& parent, int id) {
  return parent.findChild<T*>(QString::number(id));
}

// Records every shell request instead of carrying it out.
class ShellRecorder {
 public:
  explicit ShellRecorder(bool answer = true) {
    previous_ = platform::SetShellHook([this, answer](const platform::ShellRequest& request) {
      requests.push_back(request);
      return answer;
    });
  }
  ~ShellRecorder() { platform::SetShellHook(std::move(previous_)); }
  ShellRecorder(const ShellRecorder&) = delete;
  ShellRecorder& operator=(const ShellRecorder&) = delete;

  std::vector<platform::ShellRequest> requests;

 private:
  platform::ShellFn previous_;
};

// With KW_RENDER_DIR set, saves the widget as <dir>/<name>.png, to look at.
inline void RenderIfAsked(QWidget& widget, const QString& name) {
  const char* dir = std::getenv("KW_RENDER_DIR");
  if (dir == nullptr || *dir == '\0') return;
  widget.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
}

}  // namespace kwtest
