/*
 * Lists deleted files and lets a super administrator remove them for good, singly, by selection or
 * all at once. A load fills the records and the three summary figures; sync then brings the tiles,
 * the bulk panel and the cards in line with them, the selection, the running changes and the
 * signed-in role. A changed selection therefore shows only once sync has run. Single removals go
 * through press to askPurge, bulk ones through purgeBulk to askBulk, and both ask for confirmation
 * before they return an AdminChange. The selection is held as file ids and is cut back after a
 * load to files that are still listed and not purged.
 */
#include "features/admin/lists/admin_deleted_files_page.h"
#include "features/admin/page_kit/admin_search_field.h"
#include "shared/plain_text.h"
#include "shared/step_controls.h"

#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/admin/format/admin_format.h"
#include "features/admin/page_kit/admin_views.h"
#include "shared/app_file_viewer.h"
#include "shared/await_dialog.h"
#include "shared/busy_spinner.h"
#include "shared/button_variant.h"
#include "shared/confirm_dialog.h"
#include "shared/elided_text.h"
#include "shared/find_shortcut.h"
#include "shared/flow_layout.h"
#include "shared/icons.h"
#include "shared/labelled_field.h"
#include "theme/theme.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kDeletedFilesPath = QStringLiteral("/admin/deleted-files");
// An icon name, not a button key; the key of the same action is kPurge.
const QString kDeleteForever = QStringLiteral("delete_forever_outlined");
const QString kPreview = QStringLiteral("preview");
const QString kPurge = QStringLiteral("purge");
// These raw words are what the status query sends; the drop-down shows them humanised, in this
// order.
const QStringList kDeletedFileStatuses{QStringLiteral("pending"), QStringLiteral("purged"), QStringLiteral("all")};

// A name that is present wins even when it is empty; the email is read only when the name is
// absent. With neither, the result is empty and ownerPart then writes nothing.
QString personName(const JsonValue &value) {
  const JsonObject person = admin_format::asMap(value);
  const JsonValue name = person.value(QStringLiteral("name"));
  if (!json_read::isAbsent(name)) return json_read::textForm(name);
  const JsonValue email = person.value(QStringLiteral("email"));
  return json_read::isAbsent(email) ? QString() : json_read::textForm(email);
}

// Only exactly 1 takes the singular, so a count of 0 reads "files".
QString filesWord(qint64 count) { return count == 1 ? QStringLiteral("file") : QStringLiteral("files"); }

// Brings its own leading space and "by", so callers append it directly and an unknown person
// leaves no dangling word.
QString ownerPart(const QString &name) { return name.isEmpty() ? QString() : QStringLiteral(" by ") + name; }

// The bulk panel: the highest surface colour in a box of radius 14.
class BulkPanel : public QWidget {
 public:
  BulkPanel() { setObjectName(QStringLiteral("adminDeletedFilesBulk")); }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 14, 14);
    painter.fillPath(path, VemtorTheme::current().scheme.surfaceContainerHighest);
  }
};

// The three-state box of the bulk panel, drawn with the card list's check icons.
class SelectAllBox : public QCheckBox {
 public:
  SelectAllBox() {
    // A click moves a three-state box to its next state by itself. The page's click handler ends
    // in sync, which sets the state again from the selection.
    setTristate(true);
    setCursor(Qt::PointingHandCursor);
  }
  // The widget is 44 by 44 so that the area to hit is larger than the 24-pixel icon in its middle.
  QSize sizeHint() const override { return {44, 44}; }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent *) override {
    const VemtorTheme &theme = VemtorTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isEnabled() && underMouse()) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(theme.scheme.surfaceContainerHigh);
      painter.drawEllipse(rect().adjusted(2, 2, -2, -2));
    }
    const Qt::CheckState state = checkState();
    const QString icon = state == Qt::Checked            ? QStringLiteral("check_box")
                         : state == Qt::PartiallyChecked ? QStringLiteral("indeterminate_check_box")
                                                         : QStringLiteral("check_box_outline_blank");
    QColor colour = state == Qt::Unchecked ? theme.muted : theme.scheme.primary;
    if (!isEnabled()) colour.setAlphaF(0.38f);
    // Centres the icon: at a width of 44, 44 / 2 - 12 = 10 leaves 10 pixels on each side of it.
    const QRect box(width() / 2 - 12, height() / 2 - 12, 24, 24);
    // The icon is requested at the screen's pixel ratio, so it stays sharp on dense displays.
    painter.drawPixmap(box, tintedIcon(icon, 24, colour, devicePixelRatioF()));
    if (hasFocus()) {
      painter.setPen(QPen(theme.scheme.primary, 2));
      painter.setBrush(Qt::NoBrush);
      // The 2-pixel pen reaches one pixel outside the ellipse's edge; the inset of 2 keeps the
      // ring from being cut off at the widget's border.
      painter.drawEllipse(rect().adjusted(2, 2, -2, -2));
    }
  }
  // A QCheckBox normally takes clicks only where the style places its indicator and label. This
  // one paints itself, so the whole widget has to count.
  bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

}  // namespace

// Reads one listed record. For the category, name and type, the struct's own defaults are passed
// as fallbacks, so those defaults are set in one place only.
DeletedFileRecord DeletedFileRecord::fromJson(const JsonObject &json) {
  const json_read::Reader r(json);
  DeletedFileRecord file;
  file.id = r.integerFromText(QLatin1StringView("id"));
  file.category = r.text(QLatin1StringView("category"), file.category);
  file.originalName = r.text(QLatin1StringView("original_name"), file.originalName);
  file.mimeType = r.text(QLatin1StringView("mime_type"), file.mimeType);
  file.sizeBytes = r.integerFromText(QLatin1StringView("size_bytes"));
  file.deletedAt = r.textOrNone(QLatin1StringView("deleted_at"));
  file.purgedAt = r.textOrNone(QLatin1StringView("purged_at"));
  file.ownerName = personName(r.value(QLatin1StringView("owner")));
  file.purgedByName = personName(r.value(QLatin1StringView("purged_by")));
  // Stays optional because its presence decides whether the card offers a preview and whether
  // preview opens anything.
  file.downloadUrl = r.textOrNone(QLatin1StringView("download_url"));
  return file;
}

// The type is lower-cased first, so "IMAGE/PNG" gets the image icon too. Images and videos match
// by prefix but PDF by the whole type; anything else, an empty type included, gets the plain file
// icon.
QString deletedFileIcon(const QString &mimeType) {
  const QString type = mimeType.toLower();
  if (type.startsWith(QLatin1String("image/"))) return QStringLiteral("image_outlined");
  if (type.startsWith(QLatin1String("video/"))) return QStringLiteral("video_file_outlined");
  if (type == QLatin1String("application/pdf")) return QStringLiteral("picture_as_pdf");
  return QStringLiteral("insert_drive_file_outlined");
}

// Builds the card for one of two roles and one of two states. The value of selected counts only
// where a check box is shown, that is for a super administrator and a file not yet purged; other
// cards lead with the type icon.
AdminCard deletedFileCard(const DeletedFileRecord &file, bool superAdmin, bool selected) {
  AdminCard card;
  // The id in decimal is the card's key. preview and purge build the same text to press this card,
  // so the three have to stay alike.
  card.key = QString::number(file.id);
  if (superAdmin && !file.isPurged()) {
    card.leading = AdminCard::Leading::Check;
    card.checked = selected;
  } else {
    card.leading = AdminCard::Leading::Icon;
    card.leadingText = deletedFileIcon(file.mimeType);
  }
  card.title = file.originalName;
  card.subtitles = {admin_format::humanize(file.category) + QStringLiteral("  •  ") + formatFileSize(file.sizeBytes),
                    QStringLiteral("Deleted ") + admin_format::shortDate(file.deletedAt) + ownerPart(file.ownerName)};
  if (file.isPurged()) {
    card.subtitles.append(QStringLiteral("Purged ") + admin_format::shortDate(file.purgedAt) +
                          ownerPart(file.purgedByName));
    card.trailingChip = AdminCard::Chip{QStringLiteral("check"), QStringLiteral("Purged")};
    // A purged file's card ends here, with no buttons and no click action.
    return card;
  }
  const bool previewable = file.downloadUrl.has_value();
  card.buttons.append({kPreview, QStringLiteral("visibility_outlined"), QStringLiteral("Preview"), previewable});
  // Leaving the button out is not the only check of the role; askPurge tests it again at the
  // press.
  if (superAdmin)
    card.buttons.append({kPurge, kDeleteForever, QStringLiteral("Permanently delete from server"), true, true});
  if (previewable) card.clickKey = kPreview;
  return card;
}

// The confirmation shared by single and bulk purges. The callers supply the wording, and a false
// answer makes them return no change.
QCoro::Task<bool> admin_deletion::confirmPurge(QWidget *parent, QString title, QString text, QString confirmLabel) {
  auto *dialog = new ConfirmDialog(title, text, confirmLabel, QStringLiteral("Cancel"), parent);
  dialog->setObjectName(QStringLiteral("adminPurgeDialog"));
  QPushButton *confirm = dialog->confirmButton();
  setButtonVariant(confirm, ButtonVariant::Filled);
  confirm->setProperty("tone", QStringLiteral("error"));
  confirm->setIcon(themedIcon(kDeleteForever, 18, [] { return QColor(Qt::white); }));
  confirm->setIconSize(QSize(18, 18));
  QCoro::Task<bool> answer = awaitDialog(dialog);
  co_return co_await std::move(answer);
}

// Describes the file for the viewer. The bytes are fetched only when loadBytes is called, not
// while the item is built.
AppFileViewerItem deletedFileViewerItem(const DeletedFileRecord &file, QPointer<ApiClient> api) {
  const QString url = file.downloadUrl.value_or(QString());
  AppFileViewerItem item;
  item.name = file.originalName;
  item.mimeType = file.mimeType;
  item.size = file.sizeBytes;
  item.subtitle =
      admin_format::humanize(file.category) + QStringLiteral("  •  Deleted ") + admin_format::shortDate(file.deletedAt);
  item.shareText = QStringLiteral("Vemtor deleted file review");
  // A video also gets a resolved address and the headers for it, so it can be played by address.
  // Without a client both stay unset.
  if (file.isVideo() && api) {
    const QUrl address = api->resolveUri(url);
    item.videoUrl = address.toString();
    item.headers = api->mediaHeadersFor(address);
  }
  // May run long after this function has returned, so it holds the url by value and the client by
  // QPointer. With the client gone it throws a readable error instead of calling through a null
  // pointer.
  item.loadBytes = [api, url]() -> QCoro::Task<QByteArray> {
    if (!api) throw AppError(QStringLiteral("Not signed in."));
    return api->getBytes(url);
  };
  return item;
}

// Runs before the page's own members are built, so the lambdas only store the pointer and read the
// members when they are called.
AdminListPage::Tab AdminDeletedFilesPage::tab(AdminDeletedFilesPage *page) {
  AdminListPage::Tab tab;
  tab.name = QStringLiteral("adminDeletedFiles");
  tab.what = QStringLiteral("load the deleted files");
  tab.emptyText = QStringLiteral("No deleted files in this view.");
  // Only called once the page is built.
  tab.fetch = [page](QPointer<ApiClient> api) {
    // The filter and the search are read when a load starts. Trimming makes a search of blanks
    // count as no search.
    return fetch(std::move(api), page->status_, page->search_->text().trimmed());
  };
  tab.read = readAs<DeletedFileRecord>();
  tab.card = [page](const AdminRecord &record) {
    const DeletedFileRecord &file = record.as<DeletedFileRecord>();
    // The role and the selection are read as the card is made; a later change of either appears
    // only after the cards are redrawn.
    return deletedFileCard(file, page->isSuperAdmin(), page->selected_.contains(file.id));
  };
  tab.takeBeside = [page](const JsonObject &summary) {
    // The figures come from the server's summary, not from counting the records, which are
    // narrowed by the search, the status and the page size.
    page->pendingCount_ = admin_format::number(summary.value(QStringLiteral("pending_count")));
    page->pendingBytes_ = admin_format::number(summary.value(QStringLiteral("pending_bytes")));
    page->purgedCount_ = admin_format::number(summary.value(QStringLiteral("purged_count")));
  };
  // Preview is declared a view and opens through tab.view; kPurge makes a change and is handled by
  // tab.act.
  tab.views = {kPreview};
  tab.view = [page](const AdminRecord &record, const QString &) {
    runDetached(page->preview(record.as<DeletedFileRecord>()), QStringLiteral("preview a deleted file"));
  };
  tab.act = [page](AdminRecord record, QString button) {
    return page->askPurge(record.as<DeletedFileRecord>(), button);
  };
  return tab;
}

AdminDeletedFilesPage::AdminDeletedFilesPage(QWidget *parent) : AdminListPage(tab(this), parent) {
  setObjectName(QStringLiteral("admin-page-deleted-files"));
  list()->setObjectName(QStringLiteral("adminDeletedFileList"));
  emptyLabel()->setObjectName(QStringLiteral("adminDeletedFileListEmpty"));
  // This only takes the button out of the header's layout. It stays alive, and makeToolbar places
  // it again at the end of the control row.
  header()->removeWidget(refreshButton());
  header()->addWidget(makeToolbar(), 1);
  hint_ = plainLabel();
  hint_->setObjectName(QStringLiteral("adminDeletedFilesHint"));
  hint_->setWordWrap(true);
  applyTextStyle(hint_, &AppTypography::bodySmall, TextTone::muted);
  // The hint goes in before the panel, so that index 2 puts the panel directly below it.
  column()->insertWidget(1, hint_);
  column()->insertWidget(2, makeBulkPanel());

  connect(this, &AdminListPage::loaded, this, [this] {
    // Only files still listed and still waiting stay selected.
    QSet<qint64> kept;
    // With ids 3, 5 and 9 selected and a load that lists 3 and a purged 5, only 3 stays selected.
    for (const DeletedFileRecord &file : files())
      if (!file.isPurged() && selected_.contains(file.id)) kept.insert(file.id);
    selected_ = kept;
  });
  connect(changes(), &RecordActions::busyChanged, this, &AdminDeletedFilesPage::sync);
  connect(list(), &AdminCardList::checkToggled, this, &AdminDeletedFilesPage::cardChecked);
  // Has to come after makeToolbar and makeBulkPanel, because sync writes to the widgets they
  // create.
  sync();
}

QWidget *AdminDeletedFilesPage::makeToolbar() {
  auto *bar = new QWidget;
  auto *flow = new FlowLayout(12, 12, bar);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const QString &label :
       {QStringLiteral("Waiting for cleanup"), QStringLiteral("Space recoverable"), QStringLiteral("Already purged")}) {
    auto *metric = new AdminMetric(label, JsonValue(0));
    metric->setAccessibleName(label);
    metricTiles_.append(metric);
    // sync writes the figures straight into this inner text by position: 0 the waiting files, 1
    // their size, 2 the purged ones. The labels above must keep that order.
    metrics_.append(metric->findChild<ElidedText *>(QStringLiteral("adminMetricValue")));
    flow->addWidget(metric);
  }

  search_ = plainField();
  search_->setObjectName(QStringLiteral("adminDeletedFilesSearch"));
  focusOnFind(search_);
  search_->setAccessibleName(QStringLiteral("Search deleted files"));
  search_->setPlaceholderText(QStringLiteral("Search deleted files"));
  search_->setFixedWidth(240);
  search_->addAction(themedIcon(QStringLiteral("search"), 18, icon_colour::muted), QLineEdit::LeadingPosition);
  QAction *clear =
      search_->addAction(themedIcon(QStringLiteral("close"), 18, icon_colour::muted), QLineEdit::TrailingPosition);
  clear->setObjectName(QStringLiteral("adminDeletedFilesClear"));
  clear->setToolTip(QStringLiteral("Clear"));
  clear->setText(QStringLiteral("Clear"));
  clear->setVisible(false);
  connect(search_, &QLineEdit::textChanged, clear,
          [clear](const QString &text) { clear->setVisible(!text.isEmpty()); });
  // Clearing reloads at once. Typing alone starts no load here; otherwise it takes Return.
  connect(clear, &QAction::triggered, this, [this] {
    search_->clear();
    start();
  });
  connect(search_, &QLineEdit::returnPressed, this, &AdminListPage::start);
  // The search, the filter and refresh wrap as one group.
  auto *controls = new QWidget;
  auto *controlRow = new QHBoxLayout(controls);
  controlRow->setContentsMargins(0, 0, 0, 0);
  controlRow->setSpacing(12);
  controlRow->addWidget(labelledField(QStringLiteral("Search"), search_), 0, Qt::AlignVCenter);

  statusBox_ = new QComboBox;
  statusBox_->setObjectName(QStringLiteral("adminDeletedFilesStatus"));
  statusBox_->setAccessibleName(QStringLiteral("Status"));
  fitDropDown(statusBox_, 170);
  for (const QString &status : kDeletedFileStatuses) statusBox_->addItem(admin_format::humanize(status), status);
  // activated comes only from the user's choice, so filling the box in code starts no load.
  // Choosing the current entry again also reports, and so reloads.
  connect(statusBox_, &QComboBox::activated, this, [this](int index) {
    status_ = statusBox_->itemData(index).toString();
    start();
  });
  controlRow->addWidget(labelledField(QStringLiteral("Status"), statusBox_), 0, Qt::AlignVCenter);

  controlRow->addWidget(refreshButton(), 0, Qt::AlignBottom);
  flow->addWidget(controls);
  return bar;
}

// Creates the panel with its buttons still without text: sync writes their labels, since these
// carry counts, and decides whether the panel is visible.
QWidget *AdminDeletedFilesPage::makeBulkPanel() {
  bulk_ = new BulkPanel;
  auto *row = new FlowLayout(12, 8, bulk_);
  row->setContentsMargins(14, 10, 14, 10);
  bulkCheck_ = new SelectAllBox;
  bulkCheck_->setObjectName(QStringLiteral("adminDeletedFilesSelectAll"));
  // The box only reports a tap; what it shows follows the selection.
  connect(bulkCheck_, &QCheckBox::clicked, this, [this] { toggleSelectVisible(!allShownSelected()); });
  row->addWidget(bulkCheck_);
  selectVisible_ = new QPushButton;
  selectVisible_->setObjectName(QStringLiteral("adminDeletedFilesSelectVisible"));
  setButtonVariant(selectVisible_, ButtonVariant::Text);
  // Does the same as the box: it clears when all shown files are selected and otherwise selects
  // them all, so a partial selection is completed first.
  connect(selectVisible_, &QPushButton::clicked, this, [this] { toggleSelectVisible(!allShownSelected()); });
  row->addWidget(selectVisible_);
  deleteSelected_ = new QPushButton;
  deleteSelected_->setObjectName(QStringLiteral("adminDeletedFilesDeleteSelected"));
  deleteSelected_->setIcon(themedIcon(QStringLiteral("delete_sweep_outlined"), 18, icon_colour::primary));
  connect(deleteSelected_, &QPushButton::clicked, this,
          [this] { runDetached(purgeSelected(), QStringLiteral("purge the selected files")); });
  row->addWidget(deleteSelected_);
  purgeAll_ = new QPushButton;
  purgeAll_->setObjectName(QStringLiteral("adminDeletedFilesPurgeAll"));
  setButtonVariant(purgeAll_, ButtonVariant::Filled);
  purgeAll_->setProperty("tone", QStringLiteral("error"));
  purgeAll_->setIcon(themedIcon(kDeleteForever, 18, [] { return QColor(Qt::white); }));
  purgeSpinner_ = new ButtonSpinner(purgeAll_, 16);
  connect(purgeAll_, &QPushButton::clicked, this,
          [this] { runDetached(purgeAll(), QStringLiteral("purge every deleted file")); });
  row->addWidget(purgeAll_);
  return bulk_;
}

// False until the page has been shown, since showEvent is what finds state_, and false with nobody
// signed in.
bool AdminDeletedFilesPage::isSuperAdmin() const {
  if (!state_) return false;
  const std::optional<UserProfile> user = state_->session().user();
  return user && user->adminRole == QLatin1String("super_admin");
}

QList<DeletedFileRecord> AdminDeletedFilesPage::files() const { return recordsAs<DeletedFileRecord>(); }

// True only during a bulk purge, which runs under the whole-list key; purging a single file does
// not count.
bool AdminDeletedFilesPage::isPurging() const { return changes()->runs(RecordActions::kWholeList); }

// Covers a load and a running change of either kind, single or bulk.
bool AdminDeletedFilesPage::busy() const { return isLoading() || !changes()->isIdle(); }

// The files a selection can apply to. Purged files may be on the list as well but are left out
// here.
QList<DeletedFileRecord> AdminDeletedFilesPage::shownFiles() const {
  QList<DeletedFileRecord> shown;
  for (const DeletedFileRecord &file : files())
    if (!file.isPurged()) shown.append(file);
  return shown;
}

bool AdminDeletedFilesPage::allShownSelected() const {
  const QList<DeletedFileRecord> shown = shownFiles();
  // all_of is true for an empty range; without this check an empty list would show a ticked box
  // and offer to clear a selection.
  if (shown.isEmpty()) return false;
  return std::all_of(shown.cbegin(), shown.cend(),
                     [this](const DeletedFileRecord &file) { return selected_.contains(file.id); });
}

void AdminDeletedFilesPage::toggleSelectVisible(bool select) {
  for (const DeletedFileRecord &file : shownFiles()) {
    if (select)
      selected_.insert(file.id);
    else
      selected_.remove(file.id);
  }
  sync();
}

void AdminDeletedFilesPage::showEvent(QShowEvent *event) {
  AdminListPage::showEvent(event);
  // Keeps a later show from connecting a second time. If no state was found, the next show tries
  // again.
  if (state_) return;
  state_ = AppState::of(this);
  // Who may purge follows the signed-in profile.
  if (state_)
    connect(state_, &AppState::changed, this, [this](const StateChanges &changes) {
      // sync redraws the cards, so changes in other areas, which cannot alter the role, are passed
      // over.
      if (changes.touches(StateArea::Session)) sync();
    });
  sync();
}

// Loads up to 100 files for the status and search given. It asks for one page only, so the totals
// have to come from the summary that travels beside the records.
QCoro::Task<AdminListAnswer> AdminDeletedFilesPage::fetch(QPointer<ApiClient> api, QString status, QString search) {
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  QueryMap query{{QStringLiteral("status"), status}, {QStringLiteral("per_page"), QStringLiteral("100")}};
  if (!search.isEmpty()) query.insert(QStringLiteral("search"), search);
  QCoro::Task<JsonObject> request = api->get(kDeletedFilesPath, query);
  const JsonObject answer = co_await std::move(request);
  AdminListAnswer loaded;
  const json_read::Reader r(answer);
  for (const JsonValue &item : r.strictArray(QLatin1StringView("data"))) {
    // One entry that is not an object fails the whole load instead of being skipped unnoticed.
    if (!item.isMap()) throw AppError(QStringLiteral("A deleted file must be an object."));
    loaded.records.append(admin_format::asMap(item));
  }
  // This is the object takeBeside receives.
  loaded.beside = admin_format::asMap(answer.value(QStringLiteral("summary")));
  co_return loaded;
}

void AdminDeletedFilesPage::loadStateChanged() {
  AdminListPage::loadStateChanged();
  // sync reads isLoading and showsLoaded, so it has to run again whenever the state of the load
  // changes.
  sync();
}

// Sets everything on screen that depends on the role, the load, the selection and running changes
// in one pass. It reads that state without altering it, so it can be called after any change, and
// repeatedly.
void AdminDeletedFilesPage::sync() {
  const bool superAdmin = isSuperAdmin();
  const bool isBusy = busy();
  // The summary of a load that failed, or of none yet, is no figure to show.
  for (QWidget *tile : std::as_const(metricTiles_)) tile->setVisible(showsLoaded());
  metrics_[0]->setText(QString::number(pendingCount_));
  metrics_[1]->setText(formatFileSize(pendingBytes_));
  metrics_[2]->setText(QString::number(purgedCount_));
  hint_->setText(superAdmin ? QStringLiteral("Files remain on the configured storage disk until you permanently "
                                             "delete them here.")
                            : QStringLiteral("You can inspect retained files. Only a super administrator can "
                                             "permanently delete them."));

  // Depends on the server's count, not on the list. With only purged files listed the panel can
  // still be there: selecting is off, but all waiting files can be purged.
  bulk_->setVisible(superAdmin && showsLoaded() && pendingCount_ > 0);
  const QList<DeletedFileRecord> shownList = shownFiles();
  const qsizetype shown = shownList.size();
  qsizetype selectedShown = 0;
  for (const DeletedFileRecord &file : shownList) selectedShown += selected_.contains(file.id) ? 1 : 0;
  const bool all = allShownSelected();
  const bool canSelect = !isBusy && shown > 0;
  // With 5 files shown, 5 selected gives a tick, 2 the partial mark and 0 an empty box. Setting
  // the state in code emits no clicked signal, so this does not toggle the selection.
  bulkCheck_->setCheckState(all ? Qt::Checked : selectedShown > 0 ? Qt::PartiallyChecked : Qt::Unchecked);
  bulkCheck_->setEnabled(canSelect);
  bulkCheck_->setAccessibleName(all ? QStringLiteral("Clear visible selection") : QStringLiteral("Select all shown"));
  selectVisible_->setText(all ? QStringLiteral("Clear visible selection")
                              : QStringLiteral("Select all shown (%1)").arg(shown));
  selectVisible_->setEnabled(canSelect);
  deleteSelected_->setText(QStringLiteral("Delete selected (%1)").arg(selected_.size()));
  showBusy(deleteSelected_, isBusy);
  // Comes after showBusy so that an empty selection has the last word on the button.
  if (selected_.isEmpty()) turnOffForNothingLeft(deleteSelected_, list());
  purgeAll_->setText(QStringLiteral("Purge all (%1)").arg(pendingCount_));
  showBusy(purgeAll_, isBusy);
  const bool purging = isPurging();
  // sync runs often, so the spinner is touched only when its state really changes. When it stops,
  // the delete icon is put back on the button.
  if (purgeSpinner_->spinning() != purging) {
    purgeSpinner_->setSpinning(purging);
    if (!purging) purgeAll_->setIcon(themedIcon(kDeleteForever, 18, [] { return QColor(Qt::white); }));
  }
  // Cards carry the tick and the buttons from the time they were made, so they have to follow the
  // new state.
  redrawCards();
}

void AdminDeletedFilesPage::cardChecked(const QString &cardKey, bool checked) {
  const std::optional<AdminRecord> record = recordFor(cardKey);
  // Ticks are ignored during a load or a change, so the selection stays as it was when that began.
  // A card whose record is no longer listed is ignored too.
  if (busy() || !record || !isSuperAdmin()) return;
  const DeletedFileRecord &file = record->as<DeletedFileRecord>();
  if (file.isPurged()) return;
  if (checked)
    selected_.insert(file.id);
  else
    selected_.remove(file.id);
  sync();
}

// Opens the file in the viewer. The record is taken by value, since a reload can replace the list
// while the viewer is open.
QCoro::Task<> AdminDeletedFilesPage::preview(DeletedFileRecord file) {
  if (!file.downloadUrl) co_return;
  QPointer<AdminDeletedFilesPage> self(this);
  QPointer<ApiClient> api = adminApi(this);
  if (!api) co_return;
  const AppFileViewerItem item = deletedFileViewerItem(file, api);
  QList<AppFileViewerAction> actions;
  if (isSuperAdmin() && !file.isPurged()) {
    // The action keeps the card's key and goes through press like the card's own button, so
    // askPurge still checks the file and asks for confirmation.
    const QString key = QString::number(file.id);
    actions.append({kDeleteForever, QStringLiteral("Delete permanently"),
                    [self, key] {
                      // The page may be gone by the time the action is chosen.
                      if (self) runDetached(self->press(key, kPurge), QStringLiteral("delete a file permanently"));
                    },
                    true});
  }
  const QList<AppFileViewerItem> items{item};
  const QString title = QStringLiteral("Deleted file");
  QCoro::Task<> viewing = showAppFileViewer(this, items, title, actions);
  co_await std::move(viewing);
}

// Presses the card's purge button from code, so the same checks and confirmation apply.
QCoro::Task<> AdminDeletedFilesPage::purge(DeletedFileRecord file) {
  QCoro::Task<> pressing = press(QString::number(file.id), kPurge);
  co_await std::move(pressing);
}

QCoro::Task<std::optional<AdminChange>> AdminDeletedFilesPage::askPurge(DeletedFileRecord file, QString button) {
  QPointer<AdminDeletedFilesPage> self(this);
  // Tested again at the press, because the role may have changed since the card was drawn. A key
  // other than kPurge makes no change.
  if (button != kPurge || file.isPurged() || !isSuperAdmin()) co_return std::nullopt;
  const QString title = QStringLiteral("Delete file permanently?");
  const QString text = file.originalName + QStringLiteral(" will be removed from the server and cannot be recovered.");
  const QString confirmLabel = QStringLiteral("Delete permanently");
  QCoro::Task<bool> asking = admin_deletion::confirmPurge(this, title, text, confirmLabel);
  const bool confirmed = co_await std::move(asking);
  // Cancelling and the page's destruction during the dialog both leave the file alone.
  if (!confirmed || !self) co_return std::nullopt;
  const QString path = admin_format::adminPath({QStringLiteral("deleted-files"), QString::number(file.id)});
  AdminChange change = AdminChange::of(AdminMethod::Delete, path);
  change.sayingAnswerOr(QStringLiteral("File permanently deleted."));
  co_return change;
}

// Walks the records instead of selected_, because the sizes are in the records. Two selected files
// of 1000 and 2500 bytes give 3500 bytes, a count of 2 and their ids in list order.
QCoro::Task<> AdminDeletedFilesPage::purgeSelected() {
  qint64 bytes = 0;
  QList<qint64> ids;
  for (const DeletedFileRecord &file : files()) {
    if (!selected_.contains(file.id)) continue;
    bytes += file.sizeBytes;
    ids.append(file.id);
  }
  if (ids.isEmpty()) co_return;
  QCoro::Task<> purging = purgeBulk(bytes, ids.size(), QStringLiteral("selected"), ids);
  co_await std::move(purging);
}

// Passes the server's totals and no ids, since it also covers files the current search or page
// does not show.
QCoro::Task<> AdminDeletedFilesPage::purgeAll() {
  QCoro::Task<> purging = purgeBulk(pendingBytes_, pendingCount_, QStringLiteral("all"), {});
  co_await std::move(purging);
}

QCoro::Task<> AdminDeletedFilesPage::purgeBulk(qint64 bytes, qint64 count, QString scope, QList<qint64> ids) {
  // With nothing waiting, this ends before any dialog opens.
  if (count <= 0) co_return;
  Ask ask = [this, bytes, count, scope, ids] { return askBulk(bytes, count, scope, ids); };
  // A change of every listed file: no file's own action runs beside it.
  QCoro::Task<bool> running = change(RecordActions::kWholeList, std::move(ask));
  // The whole-list key used here is the one isPurging looks for, which is what turns the spinner
  // on the purge button.
  co_await std::move(running);
}

// Confirms a bulk purge and builds its request. The bytes and the count serve only the wording;
// scope and ids decide what the server is asked to remove.
QCoro::Task<std::optional<AdminChange>> AdminDeletedFilesPage::askBulk(qint64 bytes, qint64 count, QString scope,
                                                                       QList<qint64> ids) {
  QPointer<AdminDeletedFilesPage> self(this);
  const bool all = scope == QLatin1String("all");
  const QString size = formatFileSize(bytes);
  const QString title = all ? QStringLiteral("Purge every deleted file?")
                            : QStringLiteral("Delete %1 selected %2?").arg(count).arg(filesWord(count));
  // In the second wording the last arg call fills %2 and %3 together, so a count of 1 reads "1
  // selected file" followed by the size in brackets.
  const QString text =
      all ? QStringLiteral(
                "All %1 files waiting for cleanup (%2) will be permanently removed from the server. This "
                "includes files outside the current search and cannot be undone.")
                .arg(count)
                .arg(size)
          : QStringLiteral("%1 selected %2 (%3) will be permanently removed from the server and cannot be recovered.")
                .arg(count)
                .arg(filesWord(count), size);
  const QString confirmLabel = all ? QStringLiteral("Purge all files") : QStringLiteral("Delete selected");
  QCoro::Task<bool> asking = admin_deletion::confirmPurge(this, title, text, confirmLabel);
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !self) co_return std::nullopt;
  QJsonObject body{{QStringLiteral("scope"), scope}};
  // The body takes one of two shapes: scope "all" with confirm_all and no ids, or scope "selected"
  // with the list of ids.
  if (all) {
    body.insert(QStringLiteral("confirm_all"), true);
  } else {
    QJsonArray idList;
    for (qint64 id : ids) idList.append(id);
    body.insert(QStringLiteral("ids"), idList);
  }
  AdminChange change = AdminChange::of(AdminMethod::Post, QStringLiteral("/admin/deleted-files/purge"), body);
  // The server's own message wins whatever the failure count. Without one, a count of 0 reads as
  // full success and a count of 3 gives "Cleanup completed with 3 failures."
  change.message = [](const JsonObject &answer) {
    const qint64 failed = admin_format::number(
        admin_format::asMap(answer.value(QStringLiteral("data"))).value(QStringLiteral("failed_count")));
    const JsonValue message = answer.value(QStringLiteral("message"));
    if (!json_read::isAbsent(message)) return json_read::textForm(message);
    if (failed < 1) return QStringLiteral("Files permanently deleted.");
    return QStringLiteral("Cleanup completed with %1 failures.").arg(failed);
  };
  // A failure keeps the selection, so the administrator can try again.
  change.took = [self](const JsonObject &) {
    // Runs once the request has been answered, when the page may no longer exist.
    if (self) self->selected_.clear();
  };
  co_return change;
}
