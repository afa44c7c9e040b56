// The account area of the application state: the company profile with its pictures and
// documents, device sessions, the activity log, blocking and reporting users, and the
// attachment cache figures of the settings' storage page. Each operation fails with the
// request's error and leaves the state as it was; nothing here is optimistic.
#pragma once

#include "core/media/attachment_cache_info.h"
#include "core/records/account_records.h"
#include "core/state/area_store.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <optional>

struct ApiUpload;

class AccountStore : public AreaStore {
 public:
  explicit AccountStore(AppState &state) : AreaStore(state) {}

  const QList<UserProfile> &blockedUsers() const { return blockedUsers_; }
  const QList<DeviceSession> &sessions() const { return sessions_; }
  const QList<ActivityItem> &activity() const { return activity_; }

  // Saves the company profile; returns once the user's company is replaced.
  QCoro::Task<> updateCompany(QJsonObject fields);
  QCoro::Task<> uploadProfilePicture(ApiUpload upload);
  QCoro::Task<> uploadCoverPicture(ApiUpload upload);
  QCoro::Task<> uploadCompanyDocument(QString documentType, std::optional<QString> expiresAt,
                                      std::optional<qint64> replacesDocumentId, ApiUpload upload);
  QCoro::Task<> refreshSessions();
  // Ends one session, then reloads the list.
  QCoro::Task<> revokeSession(QString sessionId);
  // Ends every session but this client's, then reloads the list.
  QCoro::Task<> revokeOtherSessions();
  // The newest 100 entries of the activity log.
  QCoro::Task<> refreshActivity();
  // Blocks the user and reloads the chat list; the blocked list follows with the next full refresh.
  QCoro::Task<> blockUser(qint64 userId);
  QCoro::Task<> unblockUser(qint64 userId);
  QCoro::Task<> reportUser(qint64 reportedUserId, qint64 chatRoomId, QString reason, QString details);
  // The process-wide attachment cache, for the settings' storage page.
  QCoro::Task<AttachmentCacheInfo> attachmentCacheInfo();
  QCoro::Task<> clearAttachmentCache();
  // The full refresh's blocked users; marks the account only when the list changed.
  void takeRefreshedBlockedUsers(const QList<UserProfile> &users);
  // Sign-out and a switch of user: the lists go.
  void reset();

 private:
  QList<UserProfile> blockedUsers_;
  QList<DeviceSession> sessions_;
  QList<ActivityItem> activity_;
};
