// The small parts of the board column: the board switch entries, the stats strip, the
// load-more control and the "New posts available" banner.
#pragma once

#include "shared/busy_spinner.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QVariantAnimation;

// One entry of a board switch: an icon and a label on a pill that fills while it is the
// selected board.
class BoardModeItem : public QAbstractButton {
  Q_OBJECT
 public:
  BoardModeItem(const QString &icon, int height, QWidget *parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  QString icon_;
  int height_;
};

// The strip of four figures with their labels: 4 per row from 980 wide, else 2.
class BoardStatsStrip : public QWidget {
  Q_OBJECT
 public:
  struct Stat {
    qint64 value = 0;
    QString label;
  };
  explicit BoardStatsStrip(QWidget *parent = nullptr);
  void setStats(const QList<Stat> &stats);
  // The window's width and layout decide the gaps and the cards' least width.
  void setWindow(double windowWidth, bool narrowLayout);

  int perRow() const;
  int gap() const;
  int cardWidth() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  int cardHeight() const;
  int columnsFor(int width) const;
  int cardWidthFor(int width) const;

  QList<Stat> stats_;
  double windowWidth_ = 0;
  bool narrow_ = false;
};

// Under the posts: a spinner while a page loads, "Load more" while pages are left, else nothing.
class BoardLoadMore : public QWidget {
  Q_OBJECT
 public:
  explicit BoardLoadMore(QWidget *parent = nullptr);
  void setState(bool loading, bool hasMore);
  QPushButton *button() const { return button_; }
  BusySpinner *spinner() const { return spinner_; }
  bool hasContent() const { return loading_ || hasMore_; }

 Q_SIGNALS:
  void loadMore();

 private:
  QPushButton *button_;
  BusySpinner *spinner_;
  bool loading_ = false;
  bool hasMore_ = false;
};

// The raised pill that announces new posts; pressing it refreshes the board.
class BoardUpdateBanner : public QAbstractButton {
  Q_OBJECT
 public:
  explicit BoardUpdateBanner(QWidget *parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;
};
