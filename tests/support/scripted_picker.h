// Answers the date picker in place of a person and remembers what it was asked.
#pragma once

#include "shared/date_time_picker.h"

#include <QList>

class ScriptedPicker : public DateTimePicker {
 public:
  QCoro::Task<std::optional<QDate>> pickDate(QWidget *, QString title, QDate initial, QDate first,
                                             QDate last) override {
    asked.append({title, initial, first, last});
    co_return next;
  }
  QCoro::Task<std::optional<QTime>> pickTime(QWidget *, QString, QTime) override { co_return std::nullopt; }

  std::optional<QDate> next;
  struct Asked {
    QString title;
    QDate initial, first, last;
  };
  QList<Asked> asked;
};
