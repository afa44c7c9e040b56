/*
 * Both functions build a frame over the parent's window, put the matching form in it and suspend
 * until the frame signals that it is closing.
 */
#include "shared/posting/post_dialogs.h"

#include "shared/await_dialog.h"
#include "shared/posting/load_post_form.h"
#include "shared/posting/post_dialog_frame.h"
#include "shared/posting/vehicle_post_form.h"

QCoro::Task<> showPostLoadDialog(QWidget *parent, std::optional<FreightLoad> load) {
  // The kind is read from `load` here, before the record is moved into the form.
  auto *frame = new PostDialogFrame(parent, load ? DialogKind::EditLoad : DialogKind::NewLoad);
  frame->setObjectName(QStringLiteral("postLoadDialog"));
  frame->setForm(new LoadPostForm(frame, std::move(load)));
  // The frame deletes itself in close(), so nothing here frees it or touches it afterwards.
  QCoro::Task<> closed = awaitClosed(frame, &PostDialogFrame::closing);
  co_await std::move(closed);
}

QCoro::Task<> showPostVehicleDialog(QWidget *parent, std::optional<VehiclePost> vehicle) {
  auto *frame = new PostDialogFrame(parent, vehicle ? DialogKind::EditVehicle : DialogKind::NewVehicle);
  frame->setObjectName(QStringLiteral("postVehicleDialog"));
  frame->setForm(new VehiclePostForm(frame, std::move(vehicle)));
  QCoro::Task<> closed = awaitClosed(frame, &PostDialogFrame::closing);
  co_await std::move(closed);
}
