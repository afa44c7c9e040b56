/*
 * Holds the shown posts as a list of source row numbers and keeps its inverse beside it, so
 * lookups in both directions need no search. New criteria, a source reset, inserted rows and
 * changed data all lead to a new row list, which is then applied as a full model reset, as
 * inserted runs or as plain data changes. Both lists must change together inside the begin and end
 * calls, because views map indexes through them.
 */
#include "features/exchange/board_filter_proxy.h"

#include "features/exchange/board_post_model.h"

BoardFilterProxy::BoardFilterProxy(BoardPostModel *source, QObject *parent)
    : QAbstractProxyModel(parent), source_(source) {
  criteria_.kind = source->kind();
  QAbstractProxyModel::setSourceModel(source);
  connect(source, &QAbstractItemModel::modelReset, this, &BoardFilterProxy::recomputeFromSource);
  connect(source, &QAbstractItemModel::rowsInserted, this, &BoardFilterProxy::sourceRowsInserted);
  connect(source, &QAbstractItemModel::dataChanged, this, &BoardFilterProxy::sourceDataChanged);
  recomputeFromSource();
}

void BoardFilterProxy::setCriteria(const BoardCriteria &criteria) {
  if (criteria == criteria_) return;
  // Asked before criteria_ is overwritten, since it compares the new criteria with the old ones.
  const bool narrowing = criteria.narrows(criteria_);
  criteria_ = criteria;
  const QList<BoardPostKeys> &keys = source_->keys();
  lastTested_ = int(narrowing ? rows_.size() : keys.size());
  resetTo(narrowing ? narrowRows(keys, rows_, criteria_) : filterAndSort(keys, criteria_));
}

void BoardFilterProxy::recomputeFromSource() {
  lastTested_ = int(source_->keys().size());
  resetTo(filterAndSort(source_->keys(), criteria_));
}

void BoardFilterProxy::resetTo(QList<int> rows) {
  beginResetModel();
  rows_ = std::move(rows);
  rebuildReverse();
  endResetModel();
}

// Sized by the source, not by the shown rows. With five source rows and rows_ {4, 1} it becomes
// {-1, 1, -1, -1, 0}.
void BoardFilterProxy::rebuildReverse() {
  shownAt_.fill(-1, source_->keys().size());
  for (int i = 0; i < rows_.size(); ++i) shownAt_[rows_[i]] = i;
}

void BoardFilterProxy::sourceRowsInserted() {
  const QList<int> next = filterAndSort(source_->keys(), criteria_);
  // The rows shown so far keep their order among the new ones; each run of new rows is
  // inserted where it stands, so a view keeps its place.
  QList<std::pair<int, int>> runs;  // (shown position, length) in the final list
  // With {2, 0} shown and {2, 5, 6, 0, 7} wanted, the runs are (1, 2) and (4, 1).
  qsizetype old = 0;
  for (int i = 0; i < next.size(); ++i) {
    if (old < rows_.size() && next[i] == rows_[old]) {
      ++old;
      continue;
    }
    if (!runs.isEmpty() && runs.last().first + runs.last().second == i)
      ++runs.last().second;
    else
      runs.append({i, 1});
  }
  // A shown row that left or changed places cannot be told as insertions.
  if (old != rows_.size()) {
    resetTo(next);
    return;
  }
  // Runs go in from the top, so everything before `at` is already final and the old rows follow
  // from there.
  for (const auto &[at, length] : runs) {
    beginInsertRows(QModelIndex(), at, at + length - 1);
    rows_ = next.mid(0, at + length) + rows_.mid(at);
    rebuildReverse();
    endInsertRows();
  }
  // The source grew although nothing new is shown, so the inverse still needs its new size.
  if (runs.isEmpty()) rebuildReverse();
}

void BoardFilterProxy::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight) {
  const QList<int> next = filterAndSort(source_->keys(), criteria_);
  if (next != rows_) {
    resetTo(next);
    return;
  }
  for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
    const int shown = shownAt_.value(row, -1);
    if (shown >= 0) Q_EMIT dataChanged(index(shown, 0), index(shown, 0));
  }
}

QModelIndex BoardFilterProxy::index(int row, int column, const QModelIndex &parent) const {
  if (parent.isValid() || column != 0 || row < 0 || row >= rows_.size()) return {};
  return createIndex(row, column);
}

QModelIndex BoardFilterProxy::parent(const QModelIndex &) const { return {}; }

int BoardFilterProxy::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int BoardFilterProxy::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 1; }

QModelIndex BoardFilterProxy::mapToSource(const QModelIndex &proxyIndex) const {
  if (!proxyIndex.isValid() || proxyIndex.row() >= rows_.size()) return {};
  return source_->index(rows_[proxyIndex.row()], 0);
}

QModelIndex BoardFilterProxy::mapFromSource(const QModelIndex &sourceIndex) const {
  if (!sourceIndex.isValid()) return {};
  const int shown = shownAt_.value(sourceIndex.row(), -1);
  return shown < 0 ? QModelIndex() : index(shown, 0);
}
