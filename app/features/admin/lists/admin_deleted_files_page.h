// The console's deleted files page: the files users deleted that the storage disk still keeps,
// with a summary, a search and a status filter. Every administrator can look at them in the
// file viewer; a super administrator also removes one, a selection or every waiting file for
// good. The page loads its own data when first shown.
#pragma once

#include "core/net/json.h"
#include "features/admin/console/admin_page_load.h"
#include "features/admin/lists/admin_card_list.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <optional>

class AdminListBody;
class AppState;
class ApiClient;
struct AppFileViewerItem;
class ButtonSpinner;
class ElidedText;
class LoadStatePages;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class ScreenLoader;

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

class AdminDeletedFilesPage : public QWidget, public AdminReloadable {
  Q_OBJECT
 public:
  // The console's refresh while the page is on screen.
  void reload() override;
  const ScreenLoader *pageLoader() const override { return loader_; }
  explicit AdminDeletedFilesPage(QWidget *parent = nullptr);

  const QList<DeletedFileRecord> &records() const { return records_; }
  const QSet<qint64> &selection() const { return selected_; }
  QString statusFilter() const { return status_; }
  bool isLoading() const;
  bool isPurging() const { return purging_; }
  bool isSuperAdmin() const;
  // The files that may be selected: those still waiting, in list order.
  QList<DeletedFileRecord> shownFiles() const;

  QLineEdit *searchField() const { return search_; }
  QComboBox *statusBox() const { return statusBox_; }
  QToolButton *refreshButton() const { return refresh_; }
  QLabel *hint() const { return hint_; }
  QWidget *bulkPanel() const { return bulk_; }
  QCheckBox *bulkCheck() const { return bulkCheck_; }
  QPushButton *selectButton() const { return selectVisible_; }
  QPushButton *deleteSelectedButton() const { return deleteSelected_; }
  QPushButton *purgeAllButton() const { return purgeAll_; }
  LoadStatePages *body() const { return body_; }
  QLabel *emptyLabel() const;
  AdminCardList *list() const;

  // Loads the list and the summary again with the current search and filter.
  QCoro::Task<> load();
  // Opens the file in the viewer (nothing without a download address); a super administrator
  // gets "Delete permanently" there.
  QCoro::Task<> preview(DeletedFileRecord file);
  // Removes one file for good after asking.
  QCoro::Task<> purge(DeletedFileRecord file);
  QCoro::Task<> purgeSelected();
  QCoro::Task<> purgeAll();
  // Adds the shown files to the selection, or takes them out of it.
  void toggleSelectVisible(bool select);

 protected:
  void showEvent(QShowEvent *event) override;

 private:
  struct Loaded {
    QList<DeletedFileRecord> records;
    qint64 pendingCount = 0;
    qint64 pendingBytes = 0;
    qint64 purgedCount = 0;
  };
  static QCoro::Task<Loaded> fetch(QPointer<ApiClient> api, QString status, QString search);
  QCoro::Task<> purgeBulk(qint64 bytes, qint64 count, QString scope, QList<qint64> ids);
  void showLoaded(Loaded loaded);
  QWidget *makeToolbar();
  QWidget *makeBulkPanel();
  void cardButton(const QString &cardKey, const QString &button);
  void cardChecked(const QString &cardKey, bool checked);
  std::optional<DeletedFileRecord> recordFor(const QString &cardKey) const;
  bool busy() const;
  bool allShownSelected() const;
  void sync();
  void startLoad();

  QPointer<AppState> state_;
  bool started_ = false;
  QList<DeletedFileRecord> records_;
  QString status_ = QStringLiteral("pending");
  qint64 pendingCount_ = 0;
  qint64 pendingBytes_ = 0;
  qint64 purgedCount_ = 0;
  QSet<qint64> selected_;
  bool purging_ = false;

  QList<ElidedText *> metrics_;
  QLineEdit *search_ = nullptr;
  QComboBox *statusBox_ = nullptr;
  QToolButton *refresh_ = nullptr;
  QLabel *hint_ = nullptr;
  QWidget *bulk_ = nullptr;
  QCheckBox *bulkCheck_ = nullptr;
  QPushButton *selectVisible_ = nullptr;
  QPushButton *deleteSelected_ = nullptr;
  QPushButton *purgeAll_ = nullptr;
  ButtonSpinner *purgeSpinner_ = nullptr;
  LoadStatePages *body_ = nullptr;
  AdminListBody *listBody_ = nullptr;
  ScreenLoader *loader_ = nullptr;
};

namespace admin_deletion {
// The purge question with Cancel and a red confirm button carrying the delete-forever icon;
// true only for the confirm button.
QCoro::Task<bool> confirmPurge(QWidget *parent, QString title, QString text, QString confirmLabel);
}  // namespace admin_deletion
