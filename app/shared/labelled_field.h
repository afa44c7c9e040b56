// A form field with its small muted label above it, as the dialogs lay their choices out.
#pragma once

#include <QString>

class QWidget;

QWidget *labelledField(const QString &label, QWidget *field);
