// The rows of a short list as widgets in a column, kept per key: showing a new list reuses the
// row of every key still listed (updated in place, or replaced when it cannot show its item
// any more), makes rows for new keys, drops the rows of keys that left and puts the rows in the
// list's order. A reload or a theme change thus leaves an open row open and builds nothing. The
// keyboard stays with its record meanwhile (record_focus.h).
#pragma once

#include "shared/record_focus.h"

#include <QBoxLayout>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

template <typename Row>
class KeyedRows {
 public:
  // The rows go into `column` from `first` on; what lies before them stays.
  explicit KeyedRows(QBoxLayout *column, int first = 0) : column_(column), first_(first) {}

  const QList<Row *> &rows() const { return rows_; }

  // `keyOf(item)` names an item's row; `make(item)` builds a row; `reuse(row, item)` makes an
  // existing row show `item` and answers false when the row must be built anew instead.
  template <typename Item, typename KeyOf, typename Make, typename Reuse>
  void show(const QList<Item> &items, KeyOf keyOf, Make make, Reuse reuse) {
    RecordFocus focus(column_->parentWidget(), RecordFocus::widgets(rows_));
    QHash<QString, QList<Row *>> spare;
    for (qsizetype i = 0; i < rows_.size(); ++i) spare[keys_[i]].append(rows_[i]);
    QList<Row *> rows;
    QStringList keys;
    for (const Item &item : items) {
      const QString key = keyOf(item);
      QList<Row *> &candidates = spare[key];
      Row *row = candidates.isEmpty() ? nullptr : candidates.takeFirst();
      if (row && !reuse(row, item)) {
        drop(row);
        row = nullptr;
      }
      if (!row) row = make(item);
      RecordFocus::markRow(row, key);
      rows.append(row);
      keys.append(key);
    }
    for (const QList<Row *> &left : std::as_const(spare))
      for (Row *row : left) drop(row);
    if (rows != rows_) {
      for (Row *row : std::as_const(rows)) column_->removeWidget(row);
      for (qsizetype i = 0; i < rows.size(); ++i) column_->insertWidget(first_ + int(i), rows[i]);
    }
    rows_ = rows;
    keys_ = keys;
    focus.restore(RecordFocus::widgets(rows_));
  }

 private:
  // Hidden at once so that it takes no room; deleted later, as a button of it may be what led here.
  void drop(Row *row) {
    column_->removeWidget(row);
    row->hide();
    row->deleteLater();
  }

  QBoxLayout *column_;
  int first_;
  QList<Row *> rows_;
  QStringList keys_;
};
