/*
 * Opens the posting dialogs for a load and a vehicle. Both functions build a frame under `parent`,
 * give it the matching form and suspend until the frame's closing signal, so a caller that awaits
 * them continues after the dialog.
 */
#include "features/exchange/post_dialogs.h"

#include "features/exchange/load_post_form.h"
#include "features/exchange/post_dialog_frame.h"
#include "features/exchange/vehicle_post_form.h"
#include "shared/await_dialog.h"

QCoro::Task<> showPostLoadDialog(QWidget *parent, std::optional<FreightLoad> load) {
  auto *frame = new PostDialogFrame(parent);
  frame->setObjectName(QStringLiteral("postLoadDialog"));
  // The optional is moved into the form; `load` must not be read after this.
  frame->setForm(new LoadPostForm(frame, std::move(load)));
  QCoro::Task<> closed = awaitClosed(frame, &PostDialogFrame::closing);
  co_await std::move(closed);
}

QCoro::Task<> showPostVehicleDialog(QWidget *parent, std::optional<VehiclePost> vehicle) {
  auto *frame = new PostDialogFrame(parent);
  frame->setObjectName(QStringLiteral("postVehicleDialog"));
  frame->setForm(new VehiclePostForm(frame, std::move(vehicle)));
  QCoro::Task<> closed = awaitClosed(frame, &PostDialogFrame::closing);
  co_await std::move(closed);
}
