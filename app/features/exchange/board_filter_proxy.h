// The shown posts of one board: the source model's posts that pass the criteria, in the
// board's order. A longer search text with nothing else changed tests only the rows shown
// before; rows a further page brings are inserted where they belong, so the list keeps its
// scroll position.
#pragma once

#include "features/exchange/board_query.h"

#include <QAbstractProxyModel>

class BoardPostModel;

class BoardFilterProxy : public QAbstractProxyModel {
  Q_OBJECT
 public:
  explicit BoardFilterProxy(BoardPostModel *source, QObject *parent = nullptr);

  void setCriteria(const BoardCriteria &criteria);
  const BoardCriteria &criteria() const { return criteria_; }
  BoardPostModel *posts() const { return source_; }
  // Source rows in shown order.
  const QList<int> &rows() const { return rows_; }
  // How many source rows the last criteria change tested.
  int lastTested() const { return lastTested_; }

  QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex &child) const override;
  int rowCount(const QModelIndex &parent = QModelIndex()) const override;
  int columnCount(const QModelIndex &parent = QModelIndex()) const override;
  QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
  QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;

 private:
  void recomputeFromSource();
  void sourceRowsInserted();
  void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight);
  void resetTo(QList<int> rows);
  void rebuildReverse();

  BoardPostModel *source_;
  BoardCriteria criteria_;
  QList<int> rows_;
  QList<int> shownAt_;  // source row -> shown row, or -1
  int lastTested_ = 0;
};
