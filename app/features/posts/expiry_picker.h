// The date picker of a post's new expiry: a modal calendar limited to the selectable range.
#pragma once

#include <QCoro/QCoroTask>
#include <QDate>
#include <optional>

class QWidget;

// The chosen day, or none when the user dismisses the picker (or `parent` goes away).
QCoro::Task<std::optional<QDate>> pickExpiryDate(QWidget *parent, QDate first, QDate initial, QDate last);
