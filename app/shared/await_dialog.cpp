#include "shared/await_dialog.h"

#include "shared/press_burst.h"
#include "shared/session_scope.h"
#include "shared/step_controls.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QPointer>

namespace {

// Carries the one answer of a wait. Its own object, deleted later, because the waiting frame
// resumes inside the signal that answered (the dialog's `finished` or its destruction).
class Waiter : public QObject {
  Q_OBJECT
 public:
  Waiter() {
    // Parented to the application so that nothing outlives it, even a wait that never resumes.
    setParent(QCoreApplication::instance());
    setObjectName(QStringLiteral("dialogWait"));
  }
  // Only the first answer counts: closing sends one, the removal that follows another.
  void send(bool yes) {
    if (sent_) return;
    sent_ = true;
    Q_EMIT answered(yes);
  }

 Q_SIGNALS:
  void answered(bool yes);

 private:
  bool sent_ = false;
};

QCoro::Task<bool> waitFor(Waiter *waiter, QObject *watched) {
  QPointer<QObject> guard(watched);
  const bool yes = co_await qCoro(waiter, &Waiter::answered);
  if (guard) QObject::disconnect(guard.data(), nullptr, waiter, nullptr);
  waiter->deleteLater();
  co_return yes;
}

}  // namespace

namespace dialog_wait {

QCoro::Task<bool> open(QDialog *dialog, std::function<void()> onAccepted) {
  installSessionScope();
  // An answer that comes once another session is signed in is none: what follows it would act
  // for the new session.
  std::function<bool()> sameSession = session_scope::sameSessionLater(dialog);
  auto *waiter = new Waiter;
  // The control that opened the dialog has the keyboard back when it closes, however it closed;
  // a control made anew meanwhile has it from its list already (record_focus.h).
  QPointer<QWidget> opener = QApplication::focusWidget();
  QObject::connect(dialog, &QDialog::finished, waiter, [waiter, dialog, onAccepted, sameSession, opener](int result) {
    const bool accepted = result == QDialog::Accepted && sameSession();
    if (accepted && onAccepted) onAccepted();
    if (opener && opener->isVisible() && !dialog->isAncestorOf(opener) && takeKeyboardWhileBusy(opener))
      opener->setFocus(Qt::OtherFocusReason);
    dialog->deleteLater();
    waiter->send(accepted);
  });
  QObject::connect(dialog, &QObject::destroyed, waiter, [waiter] { waiter->send(false); });
  dialog->setModal(true);
  dialog->open();
  QCoro::Task<bool> waiting = waitFor(waiter, dialog);
  co_return co_await std::move(waiting);
}

QCoro::Task<> untilClosed(QObject *object, ConnectClosing connectClosing) {
  auto *waiter = new Waiter;
  // As a dialog's: the overlay's closing spends the presses that closed it, and the keyboard goes
  // back to the control that opened it.
  QPointer<QWidget> opener = QApplication::focusWidget();
  QPointer<QWidget> overlay = qobject_cast<QWidget *>(object);
  connectClosing(waiter, [waiter, opener, overlay] {
    press_burst::spend();
    if (opener && opener->isVisible() && !(overlay && overlay->isAncestorOf(opener)) && takeKeyboardWhileBusy(opener))
      opener->setFocus(Qt::OtherFocusReason);
    waiter->send(false);
  });
  QObject::connect(object, &QObject::destroyed, waiter, [waiter] { waiter->send(false); });
  QCoro::Task<bool> waiting = waitFor(waiter, object);
  co_await std::move(waiting);
}

}  // namespace dialog_wait

QCoro::Task<bool> awaitDialog(QDialog *dialog) {
  QCoro::Task<bool> waiting = dialog_wait::open(dialog, {});
  co_return co_await std::move(waiting);
}

#include "await_dialog.moc"
