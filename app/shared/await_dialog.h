// The one way to wait for a dialog's answer without a nested event loop. Safe when the dialog,
// or its parent with it, goes away while open: the wait then ends as cancelled, and the dialog
// and the wait's own helper are deleted in every case.
#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace dialog_wait {

// Opens `dialog` modally; true when it was accepted. `onAccepted` runs while the dialog still
// exists (read its answer there). The dialog is deleted afterwards.
QCoro::Task<bool> open(QDialog *dialog, std::function<void()> onAccepted);

// Completes once `object` closes or goes away, whichever comes first; `connectClosing(context,
// slot)` connects the object's closing signal to `slot` in `context`.
using ConnectClosing = std::function<void(QObject *context, std::function<void()> slot)>;
QCoro::Task<> untilClosed(QObject *object, ConnectClosing connectClosing);

}  // namespace dialog_wait

// Opens `dialog` modally; true only when it was accepted (not when it was cancelled, closed,
// escaped or went away with its parent).
QCoro::Task<bool> awaitDialog(QDialog *dialog);

// Waits for an overlay that is no QDialog (a window overlay with a `closing` signal) to close or
// go away.
template <typename Object, typename Signal>
QCoro::Task<> awaitClosed(Object *object, Signal closing) {
  dialog_wait::ConnectClosing connect = [object, closing](QObject *context, std::function<void()> slot) {
    QObject::connect(object, closing, context, std::move(slot));
  };
  QCoro::Task<> waiting = dialog_wait::untilClosed(object, std::move(connect));
  co_await std::move(waiting);
}

// Opens `dialog` modally and gives `read(dialog)` when it was accepted, none otherwise. `read`
// gives a std::optional, so an accepted dialog may still answer none.
template <typename Dialog, typename Read>
requires std::is_base_of_v<QDialog, Dialog>
auto awaitDialog(Dialog *dialog, Read read) -> QCoro::Task<std::invoke_result_t<Read, Dialog *>> {
  using Answer = std::invoke_result_t<Read, Dialog *>;
  auto answer = std::make_shared<Answer>();
  std::function<void()> onAccepted = [dialog, answer, read] { *answer = read(dialog); };
  QCoro::Task<bool> waiting = dialog_wait::open(dialog, std::move(onAccepted));
  co_await std::move(waiting);
  co_return std::move(*answer);
}
