#pragma once
// CTreePropSheet: a modal property sheet whose pages are chosen in a tree.
// A page caption "Parent::Child" puts the page under a parent node made on
// first use; selecting a parent node shows a text that asks for a child.
// A page reads its settings when it is first shown; OK and Apply make every
// page that has been shown write its settings, a page never shown writes
// nothing, Cancel writes nothing.
#include <QDialog>
#include <QIcon>
#include <QString>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace keyward {

class CTreePropSheet;

class CPropertyPage : public QWidget {
  Q_OBJECT

 public:
  // helpContext 0: the Help button does nothing for this page.
  CPropertyPage(const QString& caption, int helpContext);

  const QString& Caption() const { return caption_; }
  int HelpContext() const { return helpContext_; }
  bool WasShown() const { return shown_; }

  // Reads the settings and shows them; once, before the page is first shown.
  void EnsureLoaded();
  // Writes the settings of a page that has been shown.
  void WriteIfShown();

 protected:
  virtual void Load() = 0;
  virtual void Write() = 0;
  // Every change in the page's controls calls it: the sheet enables Apply.
  void SetModified();

 private:
  friend class CTreePropSheet;
  QString caption_;
  int helpContext_;
  bool shown_ = false;
  CTreePropSheet* sheet_ = nullptr;
};

class CTreePropSheet : public QDialog {
  Q_OBJECT

 public:
  // parentText: shown for a parent node, its "%s" replaced by the node's text.
  CTreePropSheet(const QString& caption, const QString& parentText, QWidget* parent = nullptr);

  void SetTreeWidth(int width);
  // The sheet takes the page. The icons are the page's and, when the page
  // makes a new parent node, that node's.
  void AddPage(CPropertyPage* page, const QIcon& pageIcon = {}, const QIcon& parentIcon = {});
  void SetActivePage(CPropertyPage* page);
  CPropertyPage* ActivePage() const;

  QTreeWidget* Tree() const { return tree_; }
  void SetModified();

  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FitTree();
  void OrderTabs();
  void Apply();
  void ShowItem(QTreeWidgetItem* item);
  QTreeWidgetItem* ParentNode(const QString& text, const QIcon& icon);

  QString parentText_;
  int treeWidth_ = 160;
  QTreeWidget* tree_;
  QStackedWidget* stack_;
  QLabel* parentLabel_;
  QPushButton* apply_;
  std::vector<CPropertyPage*> pages_;
};

}  // namespace keyward
