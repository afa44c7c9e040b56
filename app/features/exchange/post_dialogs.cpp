#include "features/exchange/post_dialogs.h"

#include "features/exchange/load_post_form.h"
#include "features/exchange/post_dialog_frame.h"
#include "features/exchange/vehicle_post_form.h"
#include "shared/confirm_dialog.h"

#include <QCoroSignal>
#include <QPointer>

namespace {

// Completes when `frame` closes, however it closes.
QCoro::Task<> untilClosed(PostDialogFrame *frame) {
  // Deleted later, not with this frame, because the frame resumes inside its signal.
  auto *answer = new confirm_detail::Answer;
  QObject::connect(frame, &PostDialogFrame::closing, answer, [answer] { answer->send(false); });
  QObject::connect(frame, &QObject::destroyed, answer, [answer] { answer->send(false); });
  QPointer<PostDialogFrame> guard(frame);
  co_await qCoro(answer, &confirm_detail::Answer::answered);
  if (guard) QObject::disconnect(guard.data(), nullptr, answer, nullptr);
  answer->deleteLater();
}

}  // namespace

QCoro::Task<> showPostLoadDialog(QWidget *parent, std::optional<FreightLoad> load) {
  auto *frame = new PostDialogFrame(parent);
  frame->setObjectName(QStringLiteral("postLoadDialog"));
  frame->setForm(new LoadPostForm(frame, std::move(load)));
  co_await untilClosed(frame);
}

QCoro::Task<> showPostVehicleDialog(QWidget *parent, std::optional<VehiclePost> vehicle) {
  auto *frame = new PostDialogFrame(parent);
  frame->setObjectName(QStringLiteral("postVehicleDialog"));
  frame->setForm(new VehiclePostForm(frame, std::move(vehicle)));
  co_await untilClosed(frame);
}
