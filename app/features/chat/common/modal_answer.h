// Opens a dialog modally and waits for its answer without a nested event loop. The answer is
// read while the dialog still exists; its removal with the parent answers none.
#pragma once

#include "shared/confirm_dialog.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

template <typename T, typename Dialog>
QCoro::Task<std::optional<T>> awaitDialogAnswer(Dialog *dialog, std::function<std::optional<T>(Dialog *, int)> read) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto value = std::make_shared<std::optional<T>>();
  // Deleted later, not with this frame, because the frame resumes inside its signal.
  auto *answer = new confirm_detail::Answer;
  QObject::connect(dialog, &QDialog::finished, answer, [answer, dialog, value, read](int result) {
    *value = read(dialog, result);
    answer->send(value->has_value());
  });
  QObject::connect(dialog, &QObject::destroyed, answer, [answer] { answer->send(false); });
  QPointer<Dialog> guard(dialog);
  dialog->open();
  co_await qCoro(answer, &confirm_detail::Answer::answered);
  if (guard) QObject::disconnect(guard.data(), nullptr, answer, nullptr);
  answer->deleteLater();
  co_return *value;
}
