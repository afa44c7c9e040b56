#include "shared/date_time_picker.h"

#include "shared/confirm_dialog.h"
#include "theme/app_typography.h"
#include "theme/theme.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QCoroSignal>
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
  dialog->setWindowTitle(title);
  dialog->setModal(true);
  auto *layout = new QVBoxLayout(dialog);
  layout->setContentsMargins(24, 24, 24, 20);
  layout->setSpacing(16);
  auto *heading = new QLabel(title);
  applyTextStyle(heading, &AppTypography::sectionTitle);
  layout->addWidget(heading);
  chooser->setAccessibleName(title);
  layout->addWidget(chooser);
  auto *buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto *cancel = new QPushButton(QCoreApplication::translate("QPlatformTheme", "Cancel"));
  auto *ok = new QPushButton(QCoreApplication::translate("QPlatformTheme", "OK"));
  cancel->setObjectName(QStringLiteral("pickerCancel"));
  ok->setObjectName(QStringLiteral("pickerOk"));
  cancel->setProperty("variant", QStringLiteral("text"));
  ok->setProperty("variant", QStringLiteral("filled"));
  ok->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  layout->addLayout(buttons);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
}

// Opens `dialog` modally and gives `read()` of it when accepted, none otherwise (also when
// the dialog goes away with its parent).
template <typename T, typename Dialog, typename Read>
QCoro::Task<std::optional<T>> runDialog(Dialog *dialog, Read read) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto result = std::make_shared<std::optional<T>>();
  QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, result, read] { *result = read(dialog); });
  // Deleted later, not with this frame, because the frame resumes inside its signal.
  auto *answer = new confirm_detail::Answer;
  QObject::connect(dialog, &QDialog::finished, answer, [answer](int r) { answer->send(r == QDialog::Accepted); });
  QObject::connect(dialog, &QObject::destroyed, answer, [answer] { answer->send(false); });
  QPointer<Dialog> guard(dialog);
  dialog->open();
  co_await qCoro(answer, &confirm_detail::Answer::answered);
  if (guard) QObject::disconnect(guard.data(), nullptr, answer, nullptr);
  answer->deleteLater();
  co_return *result;
}

class DialogPicker : public DateTimePicker {
 public:
  QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QString title, QDate initial, QDate first,
                                             QDate last) override {
    auto *dialog = new DatePickerDialog(title, initial, first, last, context);
    co_return co_await runDialog<QDate>(dialog, [](DatePickerDialog *d) { return d->date(); });
  }
  QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QString title, QTime initial) override {
    auto *dialog = new TimePickerDialog(title, initial, context);
    co_return co_await runDialog<QTime>(dialog, [](TimePickerDialog *d) { return d->time(); });
  }
};

DateTimePicker *installed = nullptr;

}  // namespace

DateTimePicker &DateTimePicker::current() {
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
    first = std::min(first, initial);
    last = std::max(last, initial);
  }
  calendar_->setDateRange(first, last);
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar_->setGridVisible(false);
  calendar_->setSelectedDate(initial.isValid() ? initial : first);
  buildDialog(this, title, calendar_);
  // A double click or Enter on a day chooses it at once.
  connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);
}

QDate DatePickerDialog::date() const { return calendar_->selectedDate(); }

TimePickerDialog::TimePickerDialog(const QString &title, QTime initial, QWidget *parent)
    : QDialog(parent), editor_(new QTimeEdit) {
  setObjectName(QStringLiteral("timePickerDialog"));
  editor_->setDisplayFormat(QStringLiteral("HH:mm"));
  editor_->setWrapping(true);
  editor_->setTime(QTime(initial.hour(), initial.minute()));
  buildDialog(this, title, editor_);
  setMinimumWidth(280);
}

QTime TimePickerDialog::time() const { return QTime(editor_->time().hour(), editor_->time().minute()); }
