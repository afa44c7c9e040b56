// A form field with its small muted label above it, as the dialogs lay their choices out.
#pragma once

#include <QString>

class QWidget;

QWidget *labelledField(const QString &label, QWidget *field);
// The same with a help text under the field, in the muted footnote style.
QWidget *labelledField(const QString &label, QWidget *field, const QString &help);
