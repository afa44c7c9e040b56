// Keeps the keyboard with the record while a view builds a list's rows again. Before the rows
// change, RecordFocus notes which control of which record holds the keyboard of the list's
// window (the window may be inactive under a dialog); once the new rows are in place, the
// keyboard is on the same control of the same record, or, when that record left the list, on the
// row that took its place (the last row when it was last; the list itself when none is left).
// Never on another record's change, a whole-list action or the rail: Qt hands the keyboard of a
// hidden or deleted control to the next one in the chain. The rows' controls then follow the
// screen's tab order again: a row made anew would otherwise come last in the window's chain.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class RecordFocus {
 public:
  // Marks `row` as the row of the record `key` among the rows of its list.
  static void markRow(QWidget *row, const QString &key);
  static bool isRow(const QWidget *widget);
  // The record of a row marked so.
  static QString keyOf(const QWidget *row);

  // Before the change: `rows` are the rows of `list` in their order, each marked.
  RecordFocus(QWidget *list, const QList<QWidget *> &rows);
  // After it: `rows` are the list's rows now, in their order.
  void restore(const QList<QWidget *> &rows);

  // A view that hides its rows for a while (a spinner over a reload) parks the keyboard on
  // `holder` rather than let Qt hand it to the next control: a rebuild meanwhile finds the record
  // that held it, and unpark() gives it back to that record's control once the rows show again.
  static void park(QWidget *holder, QWidget *from);
  // With `from`, only the keyboard parked from that control comes back.
  static void unpark(QWidget *holder, const QWidget *from = nullptr);

  // A view that hides `from` for `to`, which takes its place (the ticket that opens over its list
  // in a narrow window, an empty list's text for its last row), calls this before hiding it: the
  // keyboard held in `from` goes to `to` when it is a control, else to the first control of `to`
  // that Tab reaches (`to` itself when it has none), rather than to where Qt would hand it, the
  // next control of the window (often the rail). Nothing happens while the keyboard is elsewhere.
  static void handOver(QWidget *from, QWidget *to);

  // The same for a list whose rows are QWidget subclasses.
  template <typename Row>
  static QList<QWidget *> widgets(const QList<Row *> &rows) {
    return QList<QWidget *>(rows.cbegin(), rows.cend());
  }

 private:
  QPointer<QWidget> list_;
  QPointer<QWidget> focus_;
  bool kept_ = false;
  QString key_;
  qsizetype row_ = -1;
  QString objectName_;
  QString accessibleName_;
  QByteArray className_;
  qsizetype index_ = -1;
};
