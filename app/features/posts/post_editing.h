// Opening a post in its posting dialog from my posts, and waiting until the dialog closes.
#pragma once

#include "core/records/exchange_records.h"

#include <QCoro/QCoroTask>

class QWidget;

QCoro::Task<> editLoadInDialog(QWidget *context, FreightLoad load);
QCoro::Task<> editVehicleInDialog(QWidget *context, VehiclePost vehicle);
