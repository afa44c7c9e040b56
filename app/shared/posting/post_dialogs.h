// The load and vehicle posting dialogs: modal over the window of `parent`, for a new post
// (none given) or one of the user's posts to edit. Each completes when its dialog closes.
#pragma once

#include "core/records/exchange_records.h"

#include <QCoro/QCoroTask>
#include <optional>

class QWidget;

QCoro::Task<> showPostLoadDialog(QWidget *parent, std::optional<FreightLoad> load = std::nullopt);
QCoro::Task<> showPostVehicleDialog(QWidget *parent, std::optional<VehiclePost> vehicle = std::nullopt);
