/*
 * Builds a modal dialog with a tree on the left, a stack on the right that holds a placeholder
 * label plus one widget per page, and an OK/Cancel/Apply/Help button box. AddPage files each page
 * under a tree item and stores the page pointer in that item; items with no pointer are parent
 * nodes. Picking an item loads its page on first use and shows it, or shows the parent text for a
 * parent node. A page's change enables Apply, and Apply or OK makes every page that has been shown
 * write its settings. Each time the dialog is shown, the tree width and the tab order are worked
 * out again.
 */
#include "core/options/tree_prop_sheet.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "core/options/help.h"
#include "core/resources/ids.h"

namespace keyward {

namespace {

// Each page item keeps its page as a void* under this role. Parent nodes have no such data, so
// PageOf returns null for them, as it does for a null item.
constexpr int kPageRole = Qt::UserRole;

CPropertyPage* PageOf(const QTreeWidgetItem* item) {
  return item ? static_cast<CPropertyPage*>(item->data(0, kPageRole).value<void*>()) : nullptr;
}

}  // namespace

CPropertyPage::CPropertyPage(const QString& caption, int helpContext)
    : caption_(caption), helpContext_(helpContext) {}

// shown_ is set before Load, so an EnsureLoaded call made from inside Load returns at once instead
// of loading twice.
void CPropertyPage::EnsureLoaded() {
  if (shown_) return;
  shown_ = true;
  Load();
}

void CPropertyPage::WriteIfShown() {
  if (shown_) Write();
}

// A page not yet added to a sheet has no sheet_, and the call then does nothing.
void CPropertyPage::SetModified() {
  if (sheet_) sheet_->SetModified();
}

CTreePropSheet::CTreePropSheet(const QString& caption, const QString& parentText, QWidget* parent)
    : QDialog(parent), parentText_(parentText) {
  setObjectName(QString::number(ids::kOptionsSheet));
  setWindowTitle(caption);
  tree_ = new QTreeWidget(this);
  tree_->setObjectName(QString::number(ids::kOptionsTree));
  tree_->setHeaderHidden(true);
  tree_->setFixedWidth(160);
  stack_ = new QStackedWidget(this);
  parentLabel_ = new QLabel(stack_);
  parentLabel_->setObjectName(QString::number(ids::kOptionsParentText));
  parentLabel_->setAlignment(Qt::AlignCenter);
  parentLabel_->setWordWrap(true);
  stack_->addWidget(parentLabel_);

  auto* buttons = new QDialogButtonBox(
      QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply | QDialogButtonBox::Help,
      this);
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QString::number(ids::kOk));
  buttons->button(QDialogButtonBox::Cancel)->setObjectName(QString::number(ids::kCancel));
  apply_ = buttons->button(QDialogButtonBox::Apply);
  apply_->setObjectName(QString::number(ids::kOptionsApply));
  // Apply stays disabled until some page calls SetModified.
  apply_->setEnabled(false);
  buttons->button(QDialogButtonBox::Help)->setObjectName(QString::number(ids::kOptionsHelp));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  connect(apply_, &QPushButton::clicked, this, &CTreePropSheet::Apply);
  // Parent nodes (no page) and pages with help context 0 leave Help without effect.
  connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
    const CPropertyPage* page = ActivePage();
    if (page && page->HelpContext() != 0) ShowHelpContext(page->HelpContext());
  });
  connect(tree_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current) { ShowItem(current); });

  auto* body = new QHBoxLayout;
  body->addWidget(tree_);
  body->addWidget(stack_, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(body, 1);
  layout->addWidget(buttons);
}

void CTreePropSheet::SetTreeWidth(int width) {
  treeWidth_ = width;
  FitTree();
}

// The tree is as wide as asked, or wider when a node's text would be cut.
void CTreePropSheet::FitTree() {
  // Expanding first means the size hint also counts the child rows' texts. For example, with
  // treeWidth_ 160, a hint of 170 and a frame of 1, the width is max(160, 170+2+4) = 176.
  tree_->expandAll();
  // The call goes through QAbstractItemView, where sizeHintForColumn is public; it still
  // dispatches to the tree view's own override.
  const int needed =
      static_cast<QAbstractItemView*>(tree_)->sizeHintForColumn(0) + 2 * tree_->frameWidth() + 4;
  tree_->setFixedWidth(std::max(treeWidth_, needed));
}

// Tab goes from the tree into the pages' controls, then to the buttons.
void CTreePropSheet::OrderTabs() {
  // Walks the focus chain once, from just after the tree back round to it. Widgets outside the
  // dialog, or that take no focus, are skipped. Page controls go to inPages and everything else to
  // others, each in chain order.
  std::vector<QWidget*> inPages, others;
  QWidget* widget = tree_;
  do {
    widget = widget->nextInFocusChain();
    if (widget == tree_ || !isAncestorOf(widget) || widget->focusPolicy() == Qt::NoFocus) continue;
    (stack_->isAncestorOf(widget) ? inPages : others).push_back(widget);
  } while (widget != tree_);
  // The chain is relinked as tree, then all page controls, then the other widgets.
  QWidget* previous = tree_;
  for (auto* list : {&inPages, &others}) {
    for (QWidget* next : *list) {
      setTabOrder(previous, next);
      previous = next;
    }
  }
}

// Runs on every show, so pages added after construction are covered.
void CTreePropSheet::showEvent(QShowEvent* event) {
  FitTree();
  OrderTabs();
  QDialog::showEvent(event);
}

// Only top-level items without a page count as matches. A page whose caption equals the parent's
// text is therefore never reused as a parent node.
QTreeWidgetItem* CTreePropSheet::ParentNode(const QString& text, const QIcon& icon) {
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = tree_->topLevelItem(i);
    if (PageOf(item) == nullptr && item->text(0) == text) return item;
  }
  auto* item = new QTreeWidgetItem(tree_, QStringList{text});
  item->setIcon(0, icon);
  item->setExpanded(true);
  return item;
}

// sheet_ lets the page's SetModified reach this sheet. Adding the page to the stack reparents it,
// so the dialog's widget tree deletes it.
void CTreePropSheet::AddPage(CPropertyPage* page, const QIcon& pageIcon, const QIcon& parentIcon) {
  page->sheet_ = this;
  pages_.push_back(page);
  stack_->addWidget(page);
  const QString caption = page->Caption();
  // For example, "Security::Locks" gives split 8, the parent node "Security" and the child "Locks"
  // (mid from 10). A caption without "::" becomes a top-level item.
  const qsizetype split = caption.indexOf(QStringLiteral("::"));
  QTreeWidgetItem* item;
  if (split < 0) {
    item = new QTreeWidgetItem(tree_, QStringList{caption});
  } else {
    QTreeWidgetItem* parentNode = ParentNode(caption.left(split), parentIcon);
    item = new QTreeWidgetItem(parentNode, QStringList{caption.mid(split + 2)});
    parentNode->setExpanded(true);
  }
  item->setIcon(0, pageIcon);
  item->setData(0, kPageRole, QVariant::fromValue(static_cast<void*>(page)));
  // The first page added becomes current, so its Load runs here, during AddPage.
  if (pages_.size() == 1) SetActivePage(page);
  FitTree();
}

// A page that is not in the tree leaves the selection unchanged. ShowItem is called directly
// because setCurrentItem emits no signal when the item is already current. When the signal does
// fire, EnsureLoaded keeps the second call from loading again.
void CTreePropSheet::SetActivePage(CPropertyPage* page) {
  for (QTreeWidgetItemIterator it(tree_); *it; ++it) {
    if (PageOf(*it) == page) {
      tree_->setCurrentItem(*it);
      ShowItem(*it);
      return;
    }
  }
}

CPropertyPage* CTreePropSheet::ActivePage() const { return PageOf(tree_->currentItem()); }

void CTreePropSheet::ShowItem(QTreeWidgetItem* item) {
  if (item == nullptr) return;
  CPropertyPage* page = PageOf(item);
  if (page == nullptr) {
    // Every "%s" in parentText_ is replaced by the node's text.
    parentLabel_->setText(QString(parentText_).replace(QStringLiteral("%s"), item->text(0)));
    stack_->setCurrentWidget(parentLabel_);
    return;
  }
  page->EnsureLoaded();
  stack_->setCurrentWidget(page);
}

void CTreePropSheet::SetModified() { apply_->setEnabled(true); }

// Pages never shown are skipped by WriteIfShown.
void CTreePropSheet::Apply() {
  for (CPropertyPage* page : pages_) page->WriteIfShown();
  apply_->setEnabled(false);
}

// OK writes before closing. Cancel goes through reject and writes nothing.
void CTreePropSheet::accept() {
  Apply();
  QDialog::accept();
}

}  // namespace keyward
