/*
 * Sends a change of one campaign to the server and then reloads the owner's view. bind() ties a
 * button to the step under the campaign's identifier as key, and a press runs send().
 */
#include "features/advertisements/campaign_changes.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "shared/message_bar.h"
#include "shared/record_actions.h"
#include "shared/step_controls.h"

#include <QAbstractButton>
#include <QWidget>

CampaignChanges::CampaignChanges(QWidget *owner, std::function<QCoro::Task<>()> reload)
    : QObject(owner), owner_(owner), reload_(std::move(reload)) {
  QPointer<QWidget> shown(owner);
  // The step gets the member reload_, because the parameter was moved into it. The message
  // callback checks the owner, which may be gone when a failure arrives.
  step_ = new RecordActions(record_kind::kCampaign,
                            {reload_,
                             [shown](const QString &text) {
                               if (shown) MessageBar::show(shown, text);
                             },
                             /*ownCopy=*/true},
                            this);
}

void CampaignChanges::bind(QAbstractButton *button, qint64 id, const QString &action) const {
  QPointer<const CampaignChanges> self(this);
  pressThroughStep(
      button, step_, QString::number(id),
      [self, id, action]() -> QCoro::Task<> { return self ? self->send(id, action) : nothingToDo(); },
      QStringLiteral("change a campaign"));
}

// Request and reload are awaited in one task, so the task the step runs ends only after the
// reload. A refused request throws and skips the reload here.
QCoro::Task<> CampaignChanges::send(qint64 id, QString action) const {
  const AppState *state = owner_ ? AppState::of(owner_) : nullptr;
  QPointer<ApiClient> api = state ? state->api() : nullptr;
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  // The reload is taken now: this object may be gone when the answer comes.
  const std::function<QCoro::Task<>()> reload = reload_;
  const QString path = QStringLiteral("/advertisements/%1/%2").arg(id).arg(action);
  const QJsonObject emptyBody;
  QCoro::Task<JsonObject> request = api->post(path, emptyBody);
  co_await std::move(request);
  QCoro::Task<> loading = reload();
  co_await std::move(loading);
}
