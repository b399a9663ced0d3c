#pragma once
// Finding dialog controls by id, recording what would be handed to the
// desktop, checking that no text is cut, and rendering widgets for a look
// when asked.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <map>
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

// How far the text of a row's cell stands out from its band: the largest
// difference in grey level between the band's commonest colour and any
// other pixel of the cell (0..255). A readable selection scores high.
inline int CellTextContrast(QAbstractItemView& view, const QModelIndex& index) {
  const QRect cell = view.visualRect(index).adjusted(1, 1, -2, -2);  // inside the grid lines
  const QImage image = view.viewport()->grab(cell).toImage();
  std::map<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  }
  if (counts.empty()) return 0;
  const auto band = std::max_element(counts.begin(), counts.end(),
                                     [](const auto& a, const auto& b) { return a.second < b.second; });
  int contrast = 0;
  for (const auto& [colour, count] : counts)
    contrast = std::max(contrast, std::abs(qGray(colour) - qGray(band->first)));
  return contrast;
}

// The texts a person would find cut at the widget's present size: labels
// and buttons narrower than their one-line text, and tabs behind the tab
// bar's arrows. Only what is shown counts; a label that may shrink on
// purpose (horizontal size policy Ignored) or wraps is left out.
inline QStringList CutTexts(const QWidget& root) {
  QStringList cut;
  const auto narrower = [](const QWidget& w) { return w.sizeHint().width() > w.width() + 1; };
  for (const QLabel* label : root.findChildren<QLabel*>()) {
    if (!label->isVisible() || label->text().isEmpty() || label->wordWrap() ||
        label->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
      continue;
    if (narrower(*label)) cut << label->text();
  }
  for (const QAbstractButton* button : root.findChildren<QAbstractButton*>()) {
    if (!button->isVisible() || button->text().isEmpty() || qobject_cast<const QToolButton*>(button))
      continue;
    if (qobject_cast<const QPushButton*>(button) != nullptr) {
      // A push button's hint holds the style's least width: its text is
      // what must fit.
      QString text = button->text();
      text.remove(QLatin1Char('&'));
      const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
      if (button->fontMetrics().horizontalAdvance(text) + icon + 6 > button->width()) cut << button->text();
    } else if (narrower(*button)) {
      cut << button->text();
    }
  }
  for (const QTabBar* tabs : root.findChildren<QTabBar*>()) {
    if (!tabs->isVisible() || tabs->count() == 0) continue;
    for (int i = 0; i < tabs->count(); ++i) {
      if (tabs->tabRect(i).right() > tabs->width()) cut << tabs->tabText(i);
    }
  }
  return cut;
}

// The steps of Tab through the shown controls that go back up the widget
// against reading order: to a control wholly above the one left and not to
// its right ("from -> to"). Tab goes round, so one such step (from the last
// control back to the first) is always there and is not listed. A form read
// column by column goes up and right, which is fine; a tab bar is left out,
// wherever its dialog puts it.
inline QStringList TabOrderJumps(const QWidget& root) {
  std::vector<const QWidget*> order;
  const QWidget* top = root.window();
  const QWidget* w = top;
  do {
    if (root.isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) != 0 &&
        qobject_cast<const QTabBar*>(w) == nullptr && w->focusProxy() == nullptr)
      order.push_back(w);
    w = w->nextInFocusChain();
  } while (w != nullptr && w != top);
  const auto place = [&root](const QWidget* w) { return QRect(w->mapTo(&root, QPoint(0, 0)), w->size()); };
  const auto label = [](const QWidget* w) {
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    QString text = button != nullptr ? button->text() : QString();
    return QStringLiteral("%1 '%2' %3").arg(w->metaObject()->className(), w->objectName(), text.remove('&'));
  };
  QStringList jumps;
  for (size_t i = 0; i < order.size() && order.size() > 1; ++i) {
    const QWidget* from = order[i];
    const QWidget* to = order[(i + 1) % order.size()];
    if (place(to).bottom() < place(from).top() && place(to).left() <= place(from).left())
      jumps << label(from) + " -> " + label(to);
  }
  if (jumps.size() == 1) jumps.clear();
  return jumps;
}

// With KW_RENDER_DIR set, saves the widget as <dir>/<name>.png, to look at.
// Whenever it is shown, checks that none of its texts is cut and that Tab
// goes through it in reading order.
inline void RenderIfAsked(QWidget& widget, const QString& name) {
  if (widget.isVisible()) {
    EXPECT_EQ(CutTexts(widget), QStringList()) << name.toStdString() << ": cut at its size";
    EXPECT_EQ(TabOrderJumps(widget).join("; ").toStdString(), "")
        << name.toStdString() << ": Tab goes back up";
  }
  const char* dir = std::getenv("KW_RENDER_DIR");
  if (dir == nullptr || *dir == '\0') return;
  widget.grab().save(QDir(QString::fromLocal8Bit(dir)).filePath(name + QStringLiteral(".png")));
}

}  // namespace kwtest
