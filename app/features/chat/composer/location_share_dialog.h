// "Share a location": a modal dialog with the city field; it answers the place picked from the
// field's suggestions, never the typed text, and only a place with map coordinates.
#pragma once

#include "core/records/exchange_records.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <optional>

class CityAutocomplete;
class QLabel;
class QPushButton;

class LocationShareDialog : public QDialog {
  Q_OBJECT
 public:
  explicit LocationShareDialog(QWidget *parent);

  CityAutocomplete *cityField() const { return city_; }
  QPushButton *shareButton() const { return share_; }
  QPushButton *cancelButton() const { return cancel_; }
  QLabel *coordinatesError() const { return error_; }
  const std::optional<LocationOption> &selected() const { return selected_; }

  // The picked place on "Share location"; none on Cancel, Escape, closing or the parent's removal.
  static QCoro::Task<std::optional<LocationOption>> ask(QWidget *parent);

 private:
  void pick(const LocationOption &place);
  bool hasCoordinates() const;

  CityAutocomplete *city_;
  QLabel *error_;
  QPushButton *cancel_;
  QPushButton *share_;
  std::optional<LocationOption> selected_;
};
