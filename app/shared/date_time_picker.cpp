/*
 * Lets the user choose a day or a time in a modal dialog and hands the answer back through a
 * coroutine. Callers go through current(), which gives the installed picker or else one shared
 * default that builds the matching dialog and awaits it. Each dialog sets up its own chooser
 * widget first, then buildDialog puts the heading and buttons around it. The choice lives in that
 * widget alone, and date() and time() read it from there.
 */
#include "shared/date_time_picker.h"

#include "shared/await_dialog.h"
#include "shared/dialog_layout.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"
#include "theme/app_typography.h"
#include "theme/theme.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

namespace {

// The heading, the chooser and Cancel / OK under it.
void buildDialog(QDialog *dialog, const QString &title, QWidget *chooser) {
  setPlainWindowTitle(dialog, title);
  dialog->setModal(true);
  keepDialogOnScreen(dialog, DialogKind::DatePicker);
  auto *layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(24, 24, 24, 20);
  layout->setSpacing(16);
  auto *heading = plainLabel(title);
  applyTextStyle(heading, &AppTypography::sectionTitle);
  layout->addWidget(heading);
  chooser->setAccessibleName(title);
  // The layout makes the chooser a child of the dialog, as it does the heading and buttons, which
  // is why the constructors can create the chooser without a parent.
  layout->addWidget(chooser);
  // Both labels are looked up in the context of Qt's own standard buttons, so Qt's translations
  // serve them; where no translation is loaded, the English text given here shows.
  auto *cancel = new QPushButton(QCoreApplication::translate("QPlatformTheme", "Cancel"));
  auto *ok = new QPushButton(QCoreApplication::translate("QPlatformTheme", "OK"));
  cancel->setObjectName(QStringLiteral("pickerCancel"));
  ok->setObjectName(QStringLiteral("pickerOk"));
  layout->addLayout(dialogButtonRow({.secondary = {cancel}, .primary = ok}));
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

class DialogPicker : public DateTimePicker {
 public:
  QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QString title, QDate initial, QDate first,
                                             QDate last) override {
    auto *dialog = new DatePickerDialog(title, initial, first, last, context);
    auto read = [](DatePickerDialog *d) { return std::optional<QDate>(d->date()); };
    QCoro::Task<std::optional<QDate>> answer = awaitDialog(dialog, read);
    co_return co_await std::move(answer);
  }
  QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QString title, QTime initial) override {
    auto *dialog = new TimePickerDialog(title, initial, context);
    auto read = [](TimePickerDialog *d) { return std::optional<QTime>(d->time()); };
    QCoro::Task<std::optional<QTime>> answer = awaitDialog(dialog, read);
    co_return co_await std::move(answer);
  }
};

// Not owned, so whoever installs a picker keeps it alive until another one or null takes its
// place.
DateTimePicker *installed = nullptr;

}  // namespace

DateTimePicker &DateTimePicker::current() {
  // Built at the first call and kept until the program ends. It has no fields, so one question
  // leaves nothing behind for the next.
  static DialogPicker dialogs;
  return installed ? *installed : dialogs;
}

void DateTimePicker::setCurrent(DateTimePicker *picker) { installed = picker; }

DatePickerDialog::DatePickerDialog(const QString &title, QDate initial, QDate first, QDate last, QWidget *parent)
    : QDialog(parent), calendar_(new QCalendarWidget) {
  setObjectName(QStringLiteral("datePickerDialog"));
  // A date already chosen outside the offered range (an older post being edited) widens the
  // range instead of being lost.
  if (initial.isValid()) {
    // With 10 to 20 June offered and 5 June given, the range becomes 5 to 20 June and 5 June
    // starts selected.
    first = std::min(first, initial);
    last = std::max(last, initial);
  }
  calendar_->setDateRange(first, last);
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar_->setGridVisible(false);
  // An invalid `initial` leaves the offered range as it came and starts on its first day.
  calendar_->setSelectedDate(initial.isValid() ? initial : first);
  // The days' grid takes the keyboard: a screen reader names it by the dialog's question.
  if (auto *days = calendar_->findChild<QAbstractItemView *>(QStringLiteral("qt_calendar_calendarview")))
    days->setAccessibleName(long_text::lineOf(title));
  buildDialog(this, title, calendar_);
  // A double click or Enter on a day chooses it at once.
  connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);
}

QDate DatePickerDialog::date() const { return calendar_->selectedDate(); }

TimePickerDialog::TimePickerDialog(const QString &title, QTime initial, QWidget *parent)
    : QDialog(parent), editor_(new QTimeEdit) {
  setObjectName(QStringLiteral("timePickerDialog"));
  editor_->setDisplayFormat(QStringLiteral("HH:mm"));
  // Stepping past the end of a section starts it over: 23 hours goes to 00, 59 minutes to 00.
  editor_->setWrapping(true);
  // Seconds are dropped, so 14:35:50 starts as 14:35. An invalid `initial` makes an invalid time
  // here, which the editor ignores, staying at 00:00.
  editor_->setTime(QTime(initial.hour(), initial.minute()));
  buildDialog(this, title, editor_);
  setMinimumWidth(280);
}

QTime TimePickerDialog::time() const { return QTime(editor_->time().hour(), editor_->time().minute()); }
