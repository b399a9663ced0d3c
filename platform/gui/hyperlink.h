#pragma once
// CXTHyperLink: a label that shows a link (underlined, in the link colour,
// with a pointing-hand cursor and its target as tooltip) and opens the target
// when clicked or, with the keyboard focus, when Space or Enter is pressed.
// The target opens with its default program; subclasses change that by
// overriding OnClick().
#include <QLabel>
#include <QString>

class CXTHyperLink : public QLabel {
  Q_OBJECT

 public:
  explicit CXTHyperLink(QWidget* parent = nullptr);
  CXTHyperLink(const QString& text, const QString& url, QWidget* parent = nullptr);

  // The target; the shown text stays as set with setText().
  void SetURL(const QString& url);
  const QString& GetURL() const { return url_; }
  bool IsVisited() const { return visited_; }

 signals:
  void Clicked();

 protected:
  // Opens the target with its default program.
  virtual void OnClick();
  // The shell's "open" on the target, as the kit does it.
  void GotoURL();

  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Activate();
  void ApplyLook();

  QString url_;
  bool pressed_ = false;
  bool visited_ = false;
};
