// Choosing a calendar date or an hour and minute in a small modal dialog. Screens ask through
// DateTimePicker::current(), so tests can answer in place of a person.
#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDialog>
#include <QTime>
#include <optional>

class QCalendarWidget;
class QTimeEdit;

class DateTimePicker {
 public:
  virtual ~DateTimePicker() = default;

  // A date between `first` and `last` (both selectable), starting at `initial` (moved into the
  // range); none when the person cancels.
  virtual QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QString title, QDate initial, QDate first,
                                                     QDate last) = 0;
  // An hour and minute starting at `initial`; none when the person cancels.
  virtual QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QString title, QTime initial) = 0;

  // The picker in use: the dialogs below unless a test installed another.
  static DateTimePicker &current();
  // Installs `picker` (not owned); null puts the dialogs back.
  static void setCurrent(DateTimePicker *picker);
};

// The calendar dialog behind the default picker.
class DatePickerDialog : public QDialog {
  Q_OBJECT
 public:
  DatePickerDialog(const QString &title, QDate initial, QDate first, QDate last, QWidget *parent);
  QDate date() const;
  QCalendarWidget *calendar() const { return calendar_; }

 private:
  QCalendarWidget *calendar_;
};

// The hour-and-minute dialog behind the default picker.
class TimePickerDialog : public QDialog {
  Q_OBJECT
 public:
  TimePickerDialog(const QString &title, QTime initial, QWidget *parent);
  QTime time() const;
  QTimeEdit *editor() const { return editor_; }

 private:
  QTimeEdit *editor_;
};
