/*
 * Fills a tree widget with object rows read from the library's text records, in one of four modes:
 * a folder's own columns, every object, search hits, or nothing. The Show methods and SetSession
 * set the mode and its inputs, then call Reload, which clears the rows, runs the one loader for
 * the mode and puts the previous selection back by object id. Extra columns are appended after a
 * folder's columns and filled from per-object summary records. The user's hidden columns are kept
 * in QSettings under the database user's name. Column widths changed in a folder are queued and
 * written 500 ms after the last change, or before the list changes. The loading_ flag stops the
 * list's own resizes, sort changes and selection changes from being written back or reported while
 * rows are filled.
 */
#include "host/window/object_list.h"

#include <algorithm>

#include <QCollator>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QUrl>

#include "host/window/settings.h"
#include "host/window/view_support.h"
#include "keyward/keyward.h"
#include "platform/gui/report_list.h"
#include "platform/text.h"

namespace host {
namespace {

// Both ids are stored as item data on column 0, so a row can be matched to its object and folder
// whatever its text shows.
constexpr int kObjectIdRole = Qt::UserRole;
constexpr int kFolderIdRole = Qt::UserRole + 1;
constexpr int kFieldTemplateMarker = 2;  // the template id as text
constexpr int kDefaultRowColor = 0xFFFFFF;
constexpr int kDefaultFontColor = 0;
constexpr int kWidthSaveDelayMs = 500;

// Field positions of the lines.
enum ColumnField { kColField, kColCaption, kColWidth, kColAlign, kColSorted, kColAsc };
// Field positions of an object record; values for the folder's columns start at kObjFirstValue,
// one field per column in column order.
enum ObjectField {
  kObjId,
  kObjTemplate,
  kObjIcon,
  kObjRowColor,
  kObjFontColor,
  kObjBookmark,
  kObjFirstValue
};
// Field positions of a summary record; FillOptionalColumns skips records with no field at
// kSumModified, so every index here can be read.
enum SummaryField {
  kSumId,
  kSumFolder,
  kSumFolderName,
  kSumTemplate,
  kSumIcon,
  kSumRowColor,
  kSumFontColor,
  kSumBookmark,
  kSumName,
  kSumUserName,
  kSumAddress,
  kSumModified
};
// Field positions of a search hit; LoadSearch skips records without all eight fields.
enum FoundField {
  kFoundId,
  kFoundFolder,
  kFoundTemplate,
  kFoundIcon,
  kFoundName,
  kFoundFolderName,
  kFoundField,
  kFoundValue
};

// The optional columns: caption, key in the settings, the field a folder may
// show itself, width, and the summary field that fills it.
struct OptionalColumn {
  ObjectList::Optional kind;
  const char* caption;
  const char* key;
  int fieldId;  // 0: no field of its own
  int width;
  int summaryField;
};
constexpr int kFieldModified = 5;
constexpr int kFieldUserName = 9;
constexpr int kFieldUrl = 11;
const OptionalColumn kOptionalColumns[] = {
    {ObjectList::Optional::UserName, QT_TRANSLATE_NOOP("host::ObjectList", "User Name"), "UserName",
     kFieldUserName, 150, kSumUserName},
    {ObjectList::Optional::Address, QT_TRANSLATE_NOOP("host::ObjectList", "Address"), "Address", kFieldUrl,
     220, kSumAddress},
    {ObjectList::Optional::Folder, QT_TRANSLATE_NOOP("host::ObjectList", "Folder"), "Folder", 0, 140,
     kSumFolderName},
    {ObjectList::Optional::Modified, QT_TRANSLATE_NOOP("host::ObjectList", "Modified"), "Modified",
     kFieldModified, 130, kSumModified},
};

// Falls back to the first entry for a kind the table does not list.
const OptionalColumn& OptionalInfo(ObjectList::Optional kind) {
  for (const OptionalColumn& column : kOptionalColumns) {
    if (column.kind == kind) return column;
  }
  return kOptionalColumns[0];
}

// A colour stored as 0x00BBGGRR.
QColor StoredColor(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// The row's own colours; the defaults stand for the list's own (a dark
// desktop keeps its look).
void ApplyRowColours(QTreeWidgetItem& item, int columns, int rowColor, int fontColor) {
  // A row colour below zero or equal to white leaves the background unset, and a font colour of 0
  // leaves black unset, so these rows follow the list's own palette.
  for (int column = 0; column < columns; ++column) {
    if (rowColor >= 0 && rowColor != kDefaultRowColor) item.setBackground(column, StoredColor(rowColor));
    if (fontColor > 0) item.setForeground(column, StoredColor(fontColor));
  }
}

// 1 is right, 2 is centred and any other value is left, with every cell vertically centred.
Qt::Alignment ColumnAlignment(int align) {
  switch (align) {
    case 1:
      return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
      return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
      return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// Rows sort as people read them: case aside, numbers by value.
class ObjectItem : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // The collator is built once and shared by all rows. In numeric mode "Item 2" sorts before "Item
  // 10". Rows whose text compares equal fall back to object id, so their order stays the same
  // across reloads.
  bool operator<(const QTreeWidgetItem& other) const override {
    static const QCollator collator = [] {
      QCollator c;
      c.setCaseSensitivity(Qt::CaseInsensitive);
      c.setNumericMode(true);
      return c;
    }();
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    const int order = collator.compare(text(column), other.text(column));
    if (order != 0) return order < 0;
    return data(0, kObjectIdRole).toInt() < other.data(0, kObjectIdRole).toInt();
  }
};

// Paints a row's own background under the cell: the list's look draws its
// items through a style sheet, which leaves item backgrounds out.
class RowColourDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QVariant background = index.data(Qt::BackgroundRole);
    // Selected rows get no fill, so the selection highlight is not covered.
    if (background.isValid() && !(option.state & QStyle::State_Selected)) {
      painter->fillRect(option.rect, background.value<QBrush>());
    }
    QStyledItemDelegate::paint(painter, option, index);
  }
};

}  // namespace

ObjectList::ObjectList(const Library& lib, QWidget* parent) : QTreeWidget(parent), lib_(lib) {
  // Runs while session_ is still null, so grid lines are on. gridLines_ starts at -1, so this
  // first call always applies the look.
  ApplyGridLines();
  setItemDelegate(new RowColourDelegate(this));
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setIconSize(QSize(16, 16));
  header()->setSectionsMovable(false);
  setSortingEnabled(true);
  icons_ = LoadLibraryStrip(lib_, "BitmapAccountsIco");
  header()->setContextMenuPolicy(Qt::CustomContextMenu);
  // The menu is rebuilt on every request. With no optional columns, as in a search or an empty
  // list, nothing pops up.
  connect(header(), &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    if (QMenu* menu = ColumnChooser(); !menu->isEmpty()) menu->exec(header()->mapToGlobal(pos));
  });

  // Each resize restarts the single-shot timer, so a drag of a column edge causes one write, 500
  // ms after the last move.
  widthTimer_.setSingleShot(true);
  widthTimer_.setInterval(kWidthSaveDelayMs);
  connect(&widthTimer_, &QTimer::timeout, this, &ObjectList::SaveColumnWidths);
  connect(header(), &QHeaderView::sectionResized, this,
          [this](int column, int, int newWidth) { OnSectionResized(column, newWidth); });
  connect(header(), &QHeaderView::sortIndicatorChanged, this, &ObjectList::OnSortChanged);
  // Rows selected while Reload fills the list are not reported one by one; Reload emits once when
  // it is done.
  connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
    if (!loading_) emit selectionChanged();
  });
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
    // Rows with no object id (0) do not activate.
    if (const int id = item->data(0, kObjectIdRole).toInt()) emit objectActivated(id);
  });
}

// Queued widths are written here; they carry their own file and user, so this does not need the
// session.
ObjectList::~ObjectList() { SaveColumnWidths(); }

void ObjectList::SetSession(const DatabaseSession* session) {
  // Widths queued for the old session are written before it is replaced.
  SaveColumnWidths();
  session_ = session;
  mode_ = Mode::None;
  folderId_ = 0;
  searchText_.clear();
  bookmarkedIcons_.clear();
  // Must come before Reload, since loading applies hidden_ to the new columns.
  LoadHiddenColumns();
  Reload();
}

void ObjectList::ShowFolder(int folderId) {
  SaveColumnWidths();
  // A folder id of 0 or below shows an empty list rather than a folder.
  mode_ = folderId > 0 ? Mode::Folder : Mode::None;
  folderId_ = folderId;
  searchText_.clear();
  Reload();
}

void ObjectList::ShowAllObjects() {
  SaveColumnWidths();
  mode_ = Mode::All;
  folderId_ = 0;
  searchText_.clear();
  Reload();
}

void ObjectList::ShowSearch(const QString& text) {
  SaveColumnWidths();
  // folderId_ is kept, and ShownFolder reports 0 while a search is shown.
  mode_ = Mode::Search;
  searchText_ = text;
  Reload();
}

void ObjectList::Reload() {
  SaveColumnWidths();
  loading_ = true;
  // The selection comes back when its rows are still there.
  const QList<int> selected = SelectedObjects();
  // Current and selected rows are remembered by object id, since clear() deletes the items.
  const int current = CurrentObject();
  clear();
  columns_.clear();
  optional_.clear();
  // Each mode puts the optional columns at different indexes, so hiding is reset here and applied
  // again by the loader.
  for (int column = 0; column < columnCount(); ++column) setColumnHidden(column, false);
  ApplyGridLines();
  // A missing or closed session always ends in the empty one-column list.
  if (session_ == nullptr || !session_->IsOpen()) mode_ = Mode::None;
  // Loaders never change mode_, so only one of these three runs.
  if (mode_ == Mode::Folder) LoadFolder();
  if (mode_ == Mode::All) LoadAllObjects();
  if (mode_ == Mode::Search) LoadSearch();
  if (mode_ == Mode::None) {
    setColumnCount(1);
    setHeaderLabels({QString()});
  }
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = topLevelItem(i);
    const int id = item->data(0, kObjectIdRole).toInt();
    if (selected.contains(id)) item->setSelected(true);
    // NoUpdate moves the current row without clearing the selection just restored.
    if (id == current) setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
  }
  loading_ = false;
  // Emitted even when the selection is unchanged, so listeners refresh after every reload.
  emit selectionChanged();
}

void ObjectList::ApplyGridLines() {
  // Lines unless the options turn them off.
  const int gridLines = session_ == nullptr || ReadIntSetting(lib_, "Options", "gridline", 1) != 0 ? 1 : 0;
  // The style is only reset when the setting changes, not on every reload.
  if (gridLines == gridLines_) return;
  gridLines_ = gridLines;
  if (gridLines) {
    platform::SetReportListLook(*this);
  } else {
    setStyleSheet(QString());
  }
  // Set after the look, since the shared list look may set the selection mode too.
  setSelectionMode(QAbstractItemView::ExtendedSelection);
}

// Reads the folder's column records, then its object records, then the summaries for the optional
// columns; the folder's sort indicator is set last.
void ObjectList::LoadFolder() {
  const char* path = session_->path.c_str();
  OutString columnLines(lib_);
  lib_.Find<KwListFolderColumnsFn>("KwListFolderColumns")(path, session_->userId, folderId_,
                                                          columnLines.get());
  QStringList captions;
  std::vector<int> widths;
  int sortColumn = -1;
  Qt::SortOrder sortOrder = Qt::AscendingOrder;
  for (const auto& record : SplitRecords(columnLines.str())) {
    // Column records need all six fields. If more than one is marked sorted, the last one wins.
    if (record.size() <= kColAsc) continue;
    if (FieldInt(record, kColSorted) != 0) {
      sortColumn = static_cast<int>(columns_.size());
      sortOrder = FieldInt(record, kColAsc, 1) != 0 ? Qt::AscendingOrder : Qt::DescendingOrder;
    }
    columns_.push_back({FieldInt(record, kColField), FieldInt(record, kColAlign)});
    captions.push_back(DecodeField(record[kColCaption]));
    // A missing width reads as 100; a zero or negative width is also replaced by 100 below.
    widths.push_back(FieldInt(record, kColWidth, 100));
  }
  // The optional columns the folder does not show already.
  for (const OptionalColumn& optional : kOptionalColumns) {
    // The Folder column (field 0) is never added here, so in a folder the optional columns are at
    // most user name, address and modified.
    if (optional.fieldId == 0) continue;  // the folder is the one chosen
    const bool shown = std::any_of(columns_.begin(), columns_.end(),
                                   [&](const Column& c) { return c.fieldId == optional.fieldId; });
    // Example: a folder whose columns show field 9 gets no extra User Name column; Address and
    // Modified are appended at indexes n and n+1 after its n columns.
    if (!shown) AddOptionalColumn(optional.kind, captions);
  }
  // The column count is set before the labels and widths, so the indexes collected in optional_
  // already exist.
  setColumnCount(static_cast<int>(columns_.size() + optional_.size()));
  setHeaderLabels(captions);
  for (size_t i = 0; i < columns_.size(); ++i) {
    const int column = static_cast<int>(i);
    header()->resizeSection(column, widths[i] > 0 ? widths[i] : 100);
    headerItem()->setTextAlignment(column, ColumnAlignment(columns_[i].align));
  }
  for (const auto& [column, kind] : optional_) header()->resizeSection(column, OptionalInfo(kind).width);

  // The template column names the template rather than its number.
  QHash<QString, QString> templateNames;
  for (const Column& column : columns_) {
    // Template names are fetched only if some column shows the template field, and only once.
    if (column.fieldId != kFieldTemplateMarker) continue;
    OutString templates(lib_);
    lib_.Find<KwListTemplatesFn>("KwListTemplates")(path, templates.get());
    for (const auto& record : SplitRecords(templates.str())) {
      if (record.size() >= 2) templateNames.insert(DecodeField(record[0]), DecodeField(record[1]));
    }
    break;
  }

  OutString objectLines(lib_);
  lib_.Find<KwListFolderObjectsFn>("KwListFolderObjects")(path, session_->userKey.c_str(), session_->userId,
                                                          folderId_, objectLines.get());
  // Sorting is off while rows go in, so the tree does not re-sort on each insert.
  setSortingEnabled(false);
  QList<QTreeWidgetItem*> items;
  for (const auto& record : SplitRecords(objectLines.str())) {
    if (record.size() < kObjFirstValue) continue;
    auto* item = new ObjectItem;
    item->setData(0, kObjectIdRole, FieldInt(record, kObjId));
    item->setData(0, kFolderIdRole, folderId_);
    // A bookmark field that is missing or -1 means the object is not bookmarked.
    const bool bookmarked = FieldInt(record, kObjBookmark, -1) != -1;
    item->setIcon(0, ObjectIcon(FieldInt(record, kObjIcon, -1), bookmarked));
    const int rowColor = FieldInt(record, kObjRowColor, kDefaultRowColor);
    const int fontColor = FieldInt(record, kObjFontColor, kDefaultFontColor);
    for (size_t i = 0; i < columns_.size(); ++i) {
      const int column = static_cast<int>(i);
      const size_t field = kObjFirstValue + i;
      // A record with fewer value fields than columns leaves the trailing cells empty.
      if (field < record.size()) {
        const QString value = DecodeField(record[field]);
        item->setText(
            column, columns_[i].fieldId == kFieldTemplateMarker ? templateNames.value(value, value) : value);
      }
      item->setTextAlignment(column, ColumnAlignment(columns_[i].align));
    }
    // Colours cover the optional columns as well, since columnCount() already includes them.
    ApplyRowColours(*item, columnCount(), rowColor, fontColor);
    if (bookmarked) item->setToolTip(0, tr("Bookmarked"));
    items.push_back(item);
  }
  addTopLevelItems(items);
  // Only fills rows already present; objects listed only in the summaries are not added.
  if (!optional_.empty()) FillOptionalColumns(folderId_, false);
  ApplyHiddenColumns();
  // A column index of -1, when no column was marked sorted, keeps the library's order.
  header()->setSortIndicator(sortColumn, sortOrder);
  setSortingEnabled(true);  // sorts by the indicator
}

void ObjectList::LoadAllObjects() {
  QStringList captions{tr("Name")};
  // Every optional column is added here, the Folder column included, at indexes 1 to 4 after Name.
  for (const OptionalColumn& optional : kOptionalColumns) AddOptionalColumn(optional.kind, captions);
  setColumnCount(static_cast<int>(captions.size()));
  setHeaderLabels(captions);
  setSortingEnabled(false);
  // Rows come from the summaries alone, so every object the summaries list gets a row.
  FillOptionalColumns(0, true);
  ApplyHiddenColumns();
  // Every shown column fits the list's width, each by its share.
  std::vector<std::pair<int, int>> widths{{0, 220}};
  for (const auto& [column, kind] : optional_) {
    // Hidden columns take no share of the width.
    if (IsColumnShown(kind)) widths.emplace_back(column, OptionalInfo(kind).width);
  }
  int total = 0;
  for (const auto& entry : widths) total += entry.second;
  const int room = viewport()->width();
  for (const auto& [column, width] : widths) {
    header()->resizeSection(column, room > 0 && total > room ? width * room / total : width);
  }
  header()->setSortIndicator(0, Qt::AscendingOrder);
  setSortingEnabled(true);
}

int ObjectList::AddOptionalColumn(Optional column, QStringList& captions) {
  // The index is the caption's position, so this must be called after every caption that comes
  // before it.
  const int index = static_cast<int>(captions.size());
  optional_.emplace_back(index, column);
  captions.push_back(tr(OptionalInfo(column).caption));
  return index;
}

void ObjectList::FillOptionalColumns(int folderId, bool addRows) {
  OutString lines(lib_);
  lib_.Find<KwListObjectSummariesFn>("KwListObjectSummaries")(
      session_->path.c_str(), session_->userKey.c_str(), session_->userId, folderId, lines.get());
  // Rows are matched to summary records by object id.
  QHash<int, QTreeWidgetItem*> rows;
  for (int i = 0; i < topLevelItemCount(); ++i) {
    rows.insert(topLevelItem(i)->data(0, kObjectIdRole).toInt(), topLevelItem(i));
  }
  QList<QTreeWidgetItem*> added;
  for (const auto& record : SplitRecords(lines.str())) {
    // Records must reach kSumModified so that each summaryField index below can be read.
    if (record.size() <= kSumModified) continue;
    const int id = FieldInt(record, kSumId);
    QTreeWidgetItem* item = rows.value(id);
    if (item == nullptr && addRows) {
      item = new ObjectItem;
      item->setData(0, kObjectIdRole, id);
      item->setData(0, kFolderIdRole, FieldInt(record, kSumFolder));
      const bool bookmarked = FieldInt(record, kSumBookmark, -1) != -1;
      item->setIcon(0, ObjectIcon(FieldInt(record, kSumIcon, -1), bookmarked));
      if (bookmarked) item->setToolTip(0, tr("Bookmarked"));
      item->setText(0, DecodeField(record[kSumName]));
      ApplyRowColours(*item, columnCount(), FieldInt(record, kSumRowColor, kDefaultRowColor),
                      FieldInt(record, kSumFontColor, kDefaultFontColor));
      added.push_back(item);
    }
    // Summaries for objects that are not shown are skipped unless rows are being added.
    if (item == nullptr) continue;
    for (const auto& [column, kind] : optional_) {
      item->setText(column, DecodeField(record[static_cast<size_t>(OptionalInfo(kind).summaryField)]));
    }
  }
  addTopLevelItems(added);
}

void ObjectList::ApplyHiddenColumns() {
  for (const auto& [column, kind] : optional_) setColumnHidden(column, !IsColumnShown(kind));
}

QMenu* ObjectList::ColumnChooser() {
  // The previous menu is deleted, so a pointer from an earlier call must not be kept.
  delete chooser_;
  chooser_ = new QMenu(this);
  for (const auto& [column, kind] : optional_) {
    QAction* action = chooser_->addAction(headerItem()->text(column));
    action->setCheckable(true);
    action->setChecked(IsColumnShown(kind));
    // The object name is the settings key of the column, which identifies the entry.
    action->setObjectName(QString::fromLatin1(OptionalInfo(kind).key));
    connect(action, &QAction::toggled, this,
            [this, kind = kind](bool shown) { SetColumnShown(kind, shown); });
  }
  return chooser_;
}

void ObjectList::SetColumnShown(Optional column, bool shown) {
  if (shown) {
    hidden_.remove(static_cast<int>(column));
  } else {
    hidden_.insert(static_cast<int>(column));
  }
  // The choice is written at once, then the columns are shown or hidden to match it.
  SaveHiddenColumns();
  ApplyHiddenColumns();
}

void ObjectList::LoadHiddenColumns() {
  hidden_.clear();
  settingsKey_.clear();
  if (session_ == nullptr || !session_->IsOpen()) return;
  // Kept for the database user by her name: the same person, the same list
  // in every file.
  OutString name(lib_);
  // Used when the library does not return 1 or gives an empty name.
  QString user = QStringLiteral("user%1").arg(session_->userId);
  if (lib_.Find<KwGetUserNameFn>("KwGetUserName")(session_->path.c_str(), session_->userId, name.get()) ==
          1 &&
      !name.str().empty()) {
    user = DecodeField(name.str());
  }
  // Percent-encoding keeps a '/' in the name from opening a nested QSettings group.
  settingsKey_ = QStringLiteral("HiddenListColumns/") + QString::fromLatin1(QUrl::toPercentEncoding(user));
  QSettings settings(QString::fromLatin1(kWindowSettingsCompany),
                     QString::fromLatin1(kWindowSettingsProduct));
  settings.beginGroup(QString::fromLatin1(kWindowSettingsGroup));
  const QStringList keys = settings.value(settingsKey_).toStringList();
  for (const OptionalColumn& optional : kOptionalColumns) {
    // Keys this table does not know are ignored.
    if (keys.contains(QString::fromLatin1(optional.key))) hidden_.insert(static_cast<int>(optional.kind));
  }
}

void ObjectList::SaveHiddenColumns() const {
  // Without an open session there is no key, and the choice is not kept.
  if (settingsKey_.isEmpty()) return;
  QStringList keys;
  for (const OptionalColumn& optional : kOptionalColumns) {
    if (hidden_.contains(static_cast<int>(optional.kind))) keys.push_back(QString::fromLatin1(optional.key));
  }
  QSettings settings(QString::fromLatin1(kWindowSettingsCompany),
                     QString::fromLatin1(kWindowSettingsProduct));
  settings.beginGroup(QString::fromLatin1(kWindowSettingsGroup));
  settings.setValue(settingsKey_, keys);
}

void ObjectList::LoadSearch() {
  setColumnCount(4);
  setHeaderLabels({tr("Name"), tr("Folder"), tr("Found in"), tr("Value")});
  const int widths[] = {220, 140, 120, 260};
  for (int column = 0; column < 4; ++column) header()->resizeSection(column, widths[column]);
  const std::string text = platform::EncodeText(searchText_);
  OutString lines(lib_);
  // An empty search text makes no call and leaves the list empty.
  if (!text.empty()) {
    lib_.Find<KwSearchObjectsFn>("KwSearchObjects")(session_->path.c_str(), session_->userKey.c_str(),
                                                    session_->userId, text.c_str(), kMaxSearchRows,
                                                    lines.get());
  }
  setSortingEnabled(false);
  QList<QTreeWidgetItem*> items;
  for (const auto& record : SplitRecords(lines.str())) {
    if (record.size() <= kFoundValue) continue;
    auto* item = new ObjectItem;
    item->setData(0, kObjectIdRole, FieldInt(record, kFoundId));
    item->setData(0, kFolderIdRole, FieldInt(record, kFoundFolder));
    item->setIcon(0, ObjectIcon(FieldInt(record, kFoundIcon, -1), false));
    item->setText(0, DecodeField(record[kFoundName]));
    item->setText(1, DecodeField(record[kFoundFolderName]));
    item->setText(2, DecodeField(record[kFoundField]));
    // One line of a long value is enough to recognise it.
    item->setText(3, DecodeField(record[kFoundValue]).section(QLatin1Char('\n'), 0, 0));
    items.push_back(item);
  }
  addTopLevelItems(items);
  // -1 clears the indicator, so the hits keep the library's order until a header is clicked.
  header()->setSortIndicator(-1, Qt::AscendingOrder);  // in the order found: by name
  setSortingEnabled(true);
}

QIcon ObjectList::ObjectIcon(int icon, bool bookmarked) {
  // Plain icons come from the strip; only bookmarked ones are drawn and cached.
  if (!bookmarked) return icons_.Icon(icon);
  const auto cached = bookmarkedIcons_.constFind(icon);
  if (cached != bookmarkedIcons_.constEnd()) return *cached;
  // The bookmark: a red ribbon over the upper right corner.
  QImage picture(icons_.ImageSize(), QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::transparent);
  {
    // The painter is scoped, so painting ends before the image is turned into a pixmap.
    QPainter painter(&picture);
    painter.drawImage(0, 0, icons_.Image(icon));
    const int w = picture.width(), h = picture.height();
    const QPointF ribbon[] = {
        {w - 6.5, 0.5}, {w - 0.5, 0.5}, {w - 0.5, h * 0.6}, {w - 3.5, h * 0.6 - 3}, {w - 6.5, h * 0.6}};
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xa4, 0x00, 0x00), 1));
    painter.setBrush(QColor(0xef, 0x29, 0x29));
    painter.drawPolygon(ribbon, 5);
  }
  const QIcon marked(QPixmap::fromImage(picture));
  bookmarkedIcons_.insert(icon, marked);
  return marked;
}

void ObjectList::OnSectionResized(int column, int newWidth) {
  // Only the folder's own columns are kept; optional columns and resizes made while loading are
  // not.
  if (loading_ || mode_ != Mode::Folder || column < 0 || column >= static_cast<int>(columns_.size())) return;
  // Pending widths share one file and user, so the ones queued for another session are written
  // first.
  if (widthPath_ != session_->path || widthUser_ != session_->userId) {
    SaveColumnWidths();
    widthPath_ = session_->path;
    widthUser_ = session_->userId;
  }
  // Keyed by folder and field, so resizing the same column again replaces the queued width.
  pendingWidths_[{folderId_, columns_[static_cast<size_t>(column)].fieldId}] = newWidth;
  widthTimer_.start();
}

void ObjectList::SaveColumnWidths() {
  // Stopped first, so a queued timeout does not run after an explicit write.
  widthTimer_.stop();
  if (pendingWidths_.empty()) return;
  const auto setWidth = lib_.Find<KwSetColumnWidthFn>("KwSetColumnWidth");
  for (const auto& [key, width] : pendingWidths_) {
    // Written with the stored file and user rather than session_, which may have changed since.
    setWidth(widthPath_.c_str(), widthUser_, key.first, key.second, width);
  }
  pendingWidths_.clear();
}

void ObjectList::OnSortChanged(int column, Qt::SortOrder order) {
  // The sort set by LoadFolder during loading is not written back; optional columns have no folder
  // field to store.
  if (loading_ || mode_ != Mode::Folder || column < 0 || column >= static_cast<int>(columns_.size())) return;
  lib_.Find<KwSetFolderSortFn>("KwSetFolderSort")(session_->path.c_str(), session_->userId, folderId_,
                                                  columns_[static_cast<size_t>(column)].fieldId,
                                                  order == Qt::AscendingOrder ? 1 : 0);
}

QList<int> ObjectList::SelectedObjects() const {
  QList<int> ids;
  // In the order shown, not the order picked.
  for (int i = 0; i < topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = topLevelItem(i);
    if (item->isSelected()) ids.push_back(item->data(0, kObjectIdRole).toInt());
  }
  return ids;
}

int ObjectList::CurrentObject() const {
  const QTreeWidgetItem* item = currentItem();
  return item ? item->data(0, kObjectIdRole).toInt() : 0;
}

bool ObjectList::SelectObject(int objectId) {
  for (int i = 0; i < topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = topLevelItem(i);
    // The first row with the id is used.
    if (item->data(0, kObjectIdRole).toInt() != objectId) continue;
    // ClearAndSelect leaves this row as the only one selected.
    setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollToItem(item);
    return true;
  }
  return false;
}

int ObjectList::ObjectCount() const { return topLevelItemCount(); }

void ObjectList::keyPressEvent(QKeyEvent* event) {
  // Enter with no current object falls through to the default key handling.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && CurrentObject() != 0) {
    emit objectActivated(CurrentObject());
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

// The view's allowed actions are ignored; the drag always offers move and copy.
void ObjectList::startDrag(Qt::DropActions) {
  const QList<int> ids = SelectedObjects();
  if (ids.isEmpty()) return;
  QDrag drag(this);
  drag.setMimeData(MakeObjectDrag(ids));
  // The drag image is the current row's icon, even when several rows are dragged.
  if (const QTreeWidgetItem* item = currentItem()) drag.setPixmap(item->icon(0).pixmap(16, 16));
  // The folder tree moves them; the list then shows its folder without them.
  if (drag.exec(Qt::MoveAction | Qt::CopyAction) != Qt::IgnoreAction) Reload();
}

}  // namespace host
