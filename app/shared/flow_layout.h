// A layout that places its items left to right and wraps onto further lines, as the balance
// tiles and the campaign buttons need; Qt has none of its own.
#pragma once

#include <QLayout>
#include <QList>

class FlowLayout : public QLayout {
 public:
  FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent = nullptr);
  ~FlowLayout() override;

  void addItem(QLayoutItem *item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem *itemAt(int index) const override { return items_.value(index); }
  QLayoutItem *takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect &rect) override;

 private:
  int arrange(const QRect &rect, bool place) const;

  QList<QLayoutItem *> items_;
  int horizontal_;
  int vertical_;
};
