// The changes of campaigns, one way for every view of them: through the kit's step on campaigns
// (record_actions.h), so a campaign is busy on its card, in its details and in any other view of
// it from the press until the view holds the answer, and a double-click acts once. Each screen
// that shows campaigns owns one, with its own reload.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAbstractButton;
class QWidget;
class RecordActions;

class CampaignChanges : public QObject {
  Q_OBJECT
 public:
  // `reload` loads `owner`'s view again once the server took a change (or after a failure,
  // which is told in a message bar over `owner`).
  CampaignChanges(QWidget *owner, std::function<QCoro::Task<>()> reload);

  RecordActions *step() const { return step_; }
  // Binds `button` to `action` ("pause", "resume", "complete") of the campaign `id`: each click
  // sends POST /advertisements/{id}/{action} on the campaign's key, then the reload.
  void bind(QAbstractButton *button, qint64 id, const QString &action) const;

 private:
  QCoro::Task<> send(qint64 id, QString action) const;

  QPointer<QWidget> owner_;
  std::function<QCoro::Task<>()> reload_;
  RecordActions *step_;
};
