/*
 * Asks for a day in a modal calendar dialog and suspends the calling coroutine until it is
 * answered, so the event loop keeps running meanwhile. The dialog's finished and destroyed signals
 * both feed one answer object, whose signal resumes the coroutine. The day itself travels through
 * a local of the coroutine.
 */
#include "features/posts/expiry_picker.h"

#include "l10n/app_localizations.h"
#include "shared/confirm_dialog.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

QCoro::Task<std::optional<QDate>> pickExpiryDate(QWidget *parent, QDate first, QDate initial, QDate last) {
  const AppLocalizations &l10n = AppLocalizations::of(parent);
  auto *dialog = new QDialog(parent ? parent->window() : nullptr);
  dialog->setObjectName(QStringLiteral("expiryPicker"));
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setModal(true);
  auto *layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(20, 20, 20, 16);
  auto *calendar = new QCalendarWidget;
  calendar->setObjectName(QStringLiteral("expiryCalendar"));
  calendar->setDateRange(first, last);
  // Clamping keeps the preselected day selectable: with `first` 5 May and `initial` 2 May, 5 May
  // is selected. `first` must not be after `last`, as std::clamp requires it.
  calendar->setSelectedDate(std::clamp(initial, first, last));
  calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  layout->addWidget(calendar);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *cancel = new QPushButton(l10n.cancel());
  cancel->setProperty("variant", QStringLiteral("text"));
  auto *ok = new QPushButton(QCoreApplication::translate("QPlatformTheme", "OK"));
  ok->setObjectName(QStringLiteral("expiryOk"));
  ok->setProperty("variant", QStringLiteral("filled"));
  ok->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(calendar, &QCalendarWidget::activated, dialog, &QDialog::accept);

  // The answer outlives the dialog, which may also go away with its parent.
  auto *answer = new confirm_detail::Answer;
  QDate chosen;
  // `chosen` lives in the coroutine's frame, so this handler must not run once the coroutine has
  // ended.
  QObject::connect(dialog, &QDialog::finished, answer, [answer, calendar, &chosen](int result) {
    if (result == QDialog::Accepted) chosen = calendar->selectedDate();
    answer->send(result == QDialog::Accepted);
  });
  QObject::connect(dialog, &QObject::destroyed, answer, [answer] { answer->send(false); });
  QPointer<QDialog> guard(dialog);
  dialog->open();
  const bool accepted = co_await qCoro(answer, &confirm_detail::Answer::answered);
  // The dialog deletes itself after closing, and that deletion would otherwise send a second
  // answer.
  if (guard) QObject::disconnect(guard.data(), nullptr, answer, nullptr);
  answer->deleteLater();
  if (!accepted || !chosen.isValid()) co_return std::nullopt;
  co_return chosen;
}
