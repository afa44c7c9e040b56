/*
 * Keeps the posts of one board and a parallel list of keys, and turns each new list into the
 * smallest model signal that describes it. Both setters run through take, which decides between
 * nothing, row changes with added rows, and a reset. The keys list is shared by both kinds, so a
 * model must be fed only through the setter that matches its kind.
 */
#include "features/exchange/board_post_model.h"

BoardPostModel::BoardPostModel(BoardKind kind, QObject *parent) : QAbstractListModel(parent), kind_(kind) {}

// Counts keys, not posts, which matters for the order of steps in take.
int BoardPostModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(keys_.size()); }

QVariant BoardPostModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= keys_.size()) return {};
  if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
    if (kind_ == BoardKind::loads) {
      const FreightLoad &l = loads_[index.row()];
      return QStringLiteral("%1 → %2").arg(l.originCity, l.destinationCity);
    }
    const VehiclePost &v = vehicles_[index.row()];
    return QStringLiteral("%1, %2").arg(v.truckType, v.currentCity);
  }
  return {};
}

template <typename T>
void BoardPostModel::take(QList<T> &held, const QList<T> &next) {
  // The state replaces a list whenever it changes it, so a shared one is the one we hold.
  if (held.isSharedWith(next) || (held.isEmpty() && next.isEmpty())) return;
  const qsizetype kept = held.size();
  bool appended = next.size() >= kept;
  // Held ids 1, 2 followed by 1, 2, 3 count as a further page; 2, 1 or just 1 lead to a reset.
  for (qsizetype i = 0; appended && i < kept; ++i) appended = next[i].id == held[i].id;
  if (!appended) {
    beginResetModel();
    held = next;
    keys_.clear();
    keys_.reserve(held.size());
    for (const T &post : held) keys_.append(BoardPostKeys::of(post));
    endResetModel();
    return;
  }
  // A further page: posts already listed may have been replaced in place, the rest are new.
  const QList<T> before = held;
  // Replaced before the signals go out, so that listeners read the new posts. The row count still
  // follows the old keys until the insertion below.
  held = next;
  for (qsizetype i = 0; i < kept; ++i) {
    if (before[i] == next[i]) continue;
    keys_[i] = BoardPostKeys::of(next[i]);
    Q_EMIT dataChanged(index(int(i)), index(int(i)));
  }
  if (next.size() == kept) return;
  beginInsertRows(QModelIndex(), int(kept), int(next.size() - 1));
  // Keys grow between the begin and end calls, so the row count changes exactly where views expect
  // it.
  for (qsizetype i = kept; i < next.size(); ++i) keys_.append(BoardPostKeys::of(next[i]));
  endInsertRows();
}

void BoardPostModel::setLoads(const QList<FreightLoad> &loads) { take(loads_, loads); }

void BoardPostModel::setVehicles(const QList<VehiclePost> &vehicles) { take(vehicles_, vehicles); }
