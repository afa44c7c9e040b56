// A post drawn as one plain row of the board: the route, the dates, the equipment and the
// rate (or capacity). The list's delegate and the shared-post sheet draw with it.
#pragma once

#include "core/records/exchange_records.h"

#include <QFont>
#include <QRect>
#include <QStyledItemDelegate>

class QPainter;
class BoardFilterProxy;

// Fonts and colours of a row, read from the widget that shows it when its style changes.
struct BoardRowStyle {
  QFont title;
  QFont body;
  QFont badge;
  QColor card, border, ink, muted, accent, urgent, onUrgent;

  static BoardRowStyle of(const QWidget *widget);
  // The card's height (the gap below it not included).
  int cardHeight() const;
};

// "16 Dec 2026" for a stored day; the text as stored when it is not a day.
QString boardDayText(const QString &day);
// "2,350 EUR"; empty without a rate.
QString boardRateText(const FreightLoad &load);

void paintBoardPost(QPainter &painter, const QRect &card, const FreightLoad &load, const BoardRowStyle &style);
void paintBoardPost(QPainter &painter, const QRect &card, const VehiclePost &vehicle, const BoardRowStyle &style);

// Paints the rows of a board list; the gap between two cards belongs to the row above.
class BoardPostDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kGap = 10;

  BoardPostDelegate(BoardFilterProxy *proxy, QWidget *view);
  // Reads fonts and colours again (theme, text size).
  void restyle();
  int rowHeight() const { return style_.cardHeight() + kGap; }

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

 private:
  BoardFilterProxy *proxy_;
  QWidget *view_;
  BoardRowStyle style_;
};

// One post drawn as its row, for places outside the list (the shared-post sheet).
class BoardPostView : public QWidget {
  Q_OBJECT
 public:
  explicit BoardPostView(FreightLoad load, QWidget *parent = nullptr);
  explicit BoardPostView(VehiclePost vehicle, QWidget *parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  std::optional<FreightLoad> load_;
  std::optional<VehiclePost> vehicle_;
  BoardRowStyle style_;
};
