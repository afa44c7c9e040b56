// Which records of one kind have a change under way, and the views that hold their own copy of
// them. The marks belong to the application state, not to a view: a dialog opened again, another
// tab or another screen showing the same record sees it busy, and once a change has ended every
// other view that loaded these records itself loads them again, so that no editor starts from a
// value older than the last answer. Views reach them through the kit's step (RecordActions).
#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>

// The kinds of records that views change, each named once: two views of one record name it alike.
namespace record_kind {
inline const QString kSession = QStringLiteral("session");
inline const QString kBlockedUser = QStringLiteral("blockedUser");
inline const QString kSavedLoadFilter = QStringLiteral("savedLoadFilter");
inline const QString kCampaign = QStringLiteral("campaign");
inline const QString kCompany = QStringLiteral("company");
inline const QString kCompanyDocument = QStringLiteral("companyDocument");
inline const QString kTeamMember = QStringLiteral("teamMember");
inline const QString kPasskey = QStringLiteral("passkey");
inline const QString kOwnPost = QStringLiteral("ownPost");
inline const QString kChatMessage = QStringLiteral("chatMessage");
inline const QString kSupportReply = QStringLiteral("supportReply");
inline const QString kAccount = QStringLiteral("account");
inline const QString kAccountDeletion = QStringLiteral("accountDeletion");
inline const QString kPushDevice = QStringLiteral("pushDevice");
// The signed-in user's preferences and notification preferences, each field a record's key.
inline const QString kPreferences = QStringLiteral("preferences");
inline const QString kNotificationPreferences = QStringLiteral("notificationPreferences");
// The console's records.
inline const QString kAdminUser = QStringLiteral("admin.user");
inline const QString kAdminCompany = QStringLiteral("admin.company");
inline const QString kAdminPlatformSettings = QStringLiteral("admin.platformSettings");
}  // namespace record_kind

class RecordMarks : public QObject {
  Q_OBJECT
 public:
  // The key of a change of the whole list (a bulk purge): while it runs every record is busy,
  // and it begins only while no record is.
  static inline const QString kWholeList = QStringLiteral("*");

  explicit RecordMarks(QObject *parent = nullptr);

  // An action on the record, or on the whole list, runs.
  bool isBusy(const QString &key) const;
  // The action on exactly `key` runs.
  bool runs(const QString &key) const { return busy_.contains(key); }
  bool isIdle() const { return busy_.isEmpty(); }
  // Marks the record busy; false, with nothing marked, while it is busy already.
  bool mark(const QString &key);
  void unmark(const QString &key);
  // The change on `key` went through (told before its mark goes).
  void land(const QString &key) { Q_EMIT landed(key); }
  // What the change on `key` sends, as its view put it (the texts of a form): a view of the
  // record opened while it travels shows that rather than the record from before it. Forgotten
  // when the mark goes.
  void setSending(const QString &key, QVariant what);
  QVariant sending(const QString &key) const { return sending_.value(key); }

  // `view` holds its own copy of these records, which `reload` loads again; forgotten once
  // `view` is gone.
  void addView(QObject *view, std::function<QCoro::Task<>()> reload);
  // Loads every view but `except` again and returns once each has answered; a failed load is
  // logged (the view shows its own failure).
  QCoro::Task<> reloadViews(const QObject *except);

 Q_SIGNALS:
  // A record turned busy or idle: views draw its controls again.
  void busyChanged();
  // The change on `key` went through; its record is still marked.
  void landed(const QString &key);

 private:
  struct View {
    QPointer<QObject> object;
    std::function<QCoro::Task<>()> reload;
  };

  QSet<QString> busy_;
  QHash<QString, QVariant> sending_;
  QList<View> views_;
};
