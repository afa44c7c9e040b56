// The console's deleted files page: the files users deleted that the storage disk still keeps,
// with a summary, a search and a status filter. Every administrator can look at them in the
// file viewer; a super administrator also removes one, a selection or every waiting file for
// good. The page is the console's list page with the summary beside its list.
#pragma once

#include "core/net/json.h"
#include "features/admin/page_kit/admin_card_list.h"
#include "features/admin/page_kit/admin_list_page.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <optional>

class AppState;
class ApiClient;
struct AppFileViewerItem;
class ButtonSpinner;
class ElidedText;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One retained file as the server lists it.
struct DeletedFileRecord {
  qint64 id = 0;
  QString category = QStringLiteral("file");
  QString originalName = QStringLiteral("Deleted file");
  QString mimeType = QStringLiteral("application/octet-stream");
  qint64 sizeBytes = 0;
  std::optional<QString> deletedAt;
  std::optional<QString> purgedAt;
  QString ownerName;
  QString purgedByName;
  std::optional<QString> downloadUrl;

  static DeletedFileRecord fromJson(const JsonObject &json);
  bool isPurged() const { return purgedAt.has_value() && !purgedAt->isEmpty(); }
  bool isVideo() const { return mimeType.toLower().startsWith(QLatin1String("video/")); }
};

// The icon of a file's media type: image, video, PDF or a plain file.
QString deletedFileIcon(const QString &mimeType);
// The file's card: a check box for a super administrator on a file still waiting (else the
// type's avatar), the subtitle lines, and the "Purged" chip or the preview and delete buttons.
AdminCard deletedFileCard(const DeletedFileRecord &file, bool superAdmin, bool selected);

// The viewer's item of a file with a download address: its bytes through `api`; a video also
// streams from the resolved address with the headers fit for it (the token only to the API).
AppFileViewerItem deletedFileViewerItem(const DeletedFileRecord &file, QPointer<ApiClient> api);

class AdminDeletedFilesPage : public AdminListPage {
  Q_OBJECT
 public:
  explicit AdminDeletedFilesPage(QWidget *parent = nullptr);

  QList<DeletedFileRecord> files() const;
  const QSet<qint64> &selection() const { return selected_; }
  QString statusFilter() const { return status_; }
  // A purge of the selection or of every waiting file runs.
  bool isPurging() const;
  bool isSuperAdmin() const;
  // The files that may be selected: those still waiting, in list order.
  QList<DeletedFileRecord> shownFiles() const;

  QLineEdit *searchField() const { return search_; }
  QComboBox *statusBox() const { return statusBox_; }
  QLabel *hint() const { return hint_; }
  QWidget *bulkPanel() const { return bulk_; }
  QCheckBox *bulkCheck() const { return bulkCheck_; }
  QPushButton *selectButton() const { return selectVisible_; }
  QPushButton *deleteSelectedButton() const { return deleteSelected_; }
  QPushButton *purgeAllButton() const { return purgeAll_; }

  // Opens the file in the viewer (nothing without a download address); a super administrator
  // gets "Delete permanently" there, which is the card's delete.
  QCoro::Task<> preview(DeletedFileRecord file);
  // Removes one file for good after asking, as its card's delete button does.
  QCoro::Task<> purge(DeletedFileRecord file);
  // Remove the selection, or every waiting file, for good after asking: a change of the whole
  // list, which waits for no file's own action and lets none run beside it.
  QCoro::Task<> purgeSelected();
  QCoro::Task<> purgeAll();
  // Adds the shown files to the selection, or takes them out of it.
  void toggleSelectVisible(bool select);

 protected:
  void showEvent(QShowEvent *event) override;
  void loadStateChanged() override;

 private:
  static AdminListPage::Tab tab(AdminDeletedFilesPage *page);
  // The files of the filter and search, with the summary beside them.
  static QCoro::Task<AdminListAnswer> fetch(QPointer<ApiClient> api, QString status, QString search);
  QCoro::Task<std::optional<AdminChange>> askPurge(DeletedFileRecord file, QString button);
  QCoro::Task<> purgeBulk(qint64 bytes, qint64 count, QString scope, QList<qint64> ids);
  QCoro::Task<std::optional<AdminChange>> askBulk(qint64 bytes, qint64 count, QString scope, QList<qint64> ids);
  QWidget *makeToolbar();
  QWidget *makeBulkPanel();
  void cardChecked(const QString &cardKey, bool checked);
  // Loading, or a change runs: the selection and the bulk controls wait.
  bool busy() const;
  bool allShownSelected() const;
  void sync();

  QPointer<AppState> state_;
  QString status_ = QStringLiteral("pending");
  qint64 pendingCount_ = 0;
  qint64 pendingBytes_ = 0;
  qint64 purgedCount_ = 0;
  QSet<qint64> selected_;

  QList<QWidget *> metricTiles_;
  QList<ElidedText *> metrics_;
  QLineEdit *search_ = nullptr;
  QComboBox *statusBox_ = nullptr;
  QLabel *hint_ = nullptr;
  QWidget *bulk_ = nullptr;
  QCheckBox *bulkCheck_ = nullptr;
  QPushButton *selectVisible_ = nullptr;
  QPushButton *deleteSelected_ = nullptr;
  QPushButton *purgeAll_ = nullptr;
  ButtonSpinner *purgeSpinner_ = nullptr;
};

namespace admin_deletion {
// The purge question with Cancel and a red confirm button carrying the delete-forever icon;
// true only for the confirm button.
QCoro::Task<bool> confirmPurge(QWidget *parent, QString title, QString text, QString confirmLabel);
}  // namespace admin_deletion
