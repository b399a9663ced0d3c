#pragma once
// CTemplatePgCustom: the "Custom field" page of the object editor: the
// object's custom fields as name and value, with New, Edit and Delete, and a
// context menu that also copies a value and opens one that is an address.
// Loads on first focus. Every change goes to the database at once, so there
// is nothing to save when the editor closes. Values of password fields show
// masked; copying gives the real value. One-time code fields show their
// current code and its seconds left instead of the secret, and copy the
// code (Ctrl+T).
#include <QTimer>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/editor/template_page.h"
#include "core/webforms/webforms_list.h"

class QMenu;
class QPushButton;

namespace keyward {

struct CustomFieldRow;
struct OtpSecret;

// The page's list: the web form dialogs' sortable two-column list, each row
// carrying its field id, type and real value, with a tooltip for texts the
// columns cut off and a context menu only at the selected row. A one-time
// code field's row keeps its secret parsed, not as text, and shows the code
// of the moment, renewed every second.
class CCustomFieldsListCtrl : public CWebFormsListCtrl {
  Q_OBJECT

 public:
  explicit CCustomFieldsListCtrl(QWidget* parent = nullptr);
  ~CCustomFieldsListCtrl() override;

  // Adds a row (value masked for a secret field) and returns it.
  QTreeWidgetItem* AddField(const CustomFieldRow& row);
  // Replaces the selected row's value.
  void SetSelectedValue(const std::string& value, const std::string& type);
  // The selected row's field id, or -1; its name and real value ("" for a
  // one-time code field).
  int SelectedFieldId() const;
  QString SelectedName() const;
  QString SelectedValue() const;
  // Whether the selected row is a one-time code field, and its code now
  // (digits only; "" when its secret cannot be used).
  bool SelectedIsOneTimeCode() const;
  QString SelectedCode() const;

  // Shows the one-time code fields' codes as of now; a timer calls it at
  // each second while the list has such a field.
  void RefreshCodes();

  // The whole text of the cell at a point of the viewport when the column
  // cuts it off, else "".
  QString TooltipTextAt(const QPoint& at) const;

 signals:
  // A right click on the selected row, or the menu key with a row selected.
  void ContextMenuAt(const QPoint& globalPos);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  void ShowValue(QTreeWidgetItem& item, const std::string& value);
  void ShowCode(QTreeWidgetItem& item, int64_t now);
  void ScheduleCodeRefresh();

  QTimer tooltipTimer_;
  QString tooltipText_;
  // The one-time code fields' secrets by field id (none for a secret that
  // cannot be used).
  std::map<int, std::unique_ptr<OtpSecret>> otpSecrets_;
  QTimer codeTimer_;
};

class CTemplatePgCustom : public CTemplatePage {
  Q_OBJECT

 public:
  explicit CTemplatePgCustom(QWidget* parent = nullptr);

  void Initialise() override;
  // Everything was written when it was done.
  void SaveObject(int /*isNew*/) override {}

  CCustomFieldsListCtrl* List() const { return list_; }

  // The context menu (menu 159) as the selection makes it now; each action
  // carries its command in data().
  std::unique_ptr<QMenu> MakeContextMenu();
  void OnCommand(int command);

 protected:
  void SetControlsTextAndLoadObject() override;

 private:
  void OnContextMenu(const QPoint& globalPos);
  void OnBnClickedNew();
  void OnBnClickedEdit();
  void OnBnClickedPwdTmplp3Btn2();  // Delete
  void OnCopyValue();
  void OnCopyCode();
  void OnOpenUrl();
  bool SelectedIsUrl();
  void ApplySavedSort();
  void OnSortChosen(int column, Qt::SortOrder order);

  CCustomFieldsListCtrl* list_;
  QPushButton* new_;
  QPushButton* delete_;
  QPushButton* edit_;
  bool sorting_ = false;  // a sort of ours, not the user's click
};

}  // namespace keyward
