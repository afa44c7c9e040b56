#include "features/posts/post_editing.h"

#include "features/exchange/post_dialogs.h"

#include <QCoroSignal>
#include <QDialog>
#include <QPointer>

namespace {

// The posting dialogs open without handing their window back; the one they just opened is
// the newest dialog of that name over the context's window.
QCoro::Task<> awaitDialog(QWidget *context, const QString &objectName) {
  QPointer<QDialog> dialog;
  for (QDialog *candidate : context->window()->findChildren<QDialog *>(objectName, Qt::FindDirectChildrenOnly))
    dialog = candidate;
  if (!dialog || !dialog->isVisible()) co_return;
  co_await qCoro(dialog.data(), &QObject::destroyed);
}

}  // namespace

QCoro::Task<> editLoadInDialog(QWidget *context, FreightLoad) {
  showPostLoadDialog(context);
  co_await awaitDialog(context, QStringLiteral("postLoadDialog"));
}

QCoro::Task<> editVehicleInDialog(QWidget *context, VehiclePost) {
  showPostVehicleDialog(context);
  co_await awaitDialog(context, QStringLiteral("postVehicleDialog"));
}
