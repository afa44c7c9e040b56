// The posts of one board as the application state holds them, with the keys the filter and the
// sort read, worked out once per change of the list. A further page appends rows; a record
// replaced in place changes its row; anything else resets the model.
#pragma once

#include "features/exchange/board_query.h"

#include <QAbstractListModel>

class BoardPostModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit BoardPostModel(BoardKind kind, QObject *parent = nullptr);

  BoardKind kind() const { return kind_; }
  // Takes the state's list; a list shared with the one held already changes nothing.
  void setLoads(const QList<FreightLoad> &loads);
  void setVehicles(const QList<VehiclePost> &vehicles);

  const QList<BoardPostKeys> &keys() const { return keys_; }
  const FreightLoad &load(int row) const { return loads_[row]; }
  const VehiclePost &vehicle(int row) const { return vehicles_[row]; }

  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  QVariant data(const QModelIndex &index, int role) const override;

 private:
  template <typename T>
  void take(QList<T> &held, const QList<T> &next);

  BoardKind kind_;
  QList<FreightLoad> loads_;
  QList<VehiclePost> vehicles_;
  QList<BoardPostKeys> keys_;
};
