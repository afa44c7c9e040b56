// A layout that puts its items in equal columns, the number of columns chosen from the width it
// is given, and wraps them in their order, `spacing` apart across and down. The dashboard's
// metric grid, its card rows and the task list each bring their own column rule.
#pragma once

#include <QLayout>
#include <QList>
#include <functional>

class AdminColumnGridLayout : public QLayout {
 public:
  using ColumnRule = std::function<int(int width)>;
  explicit AdminColumnGridLayout(ColumnRule columns, QWidget *parent = nullptr, int spacing = 10);
  ~AdminColumnGridLayout() override;

  // The columns of the width laid out last.
  int columns() const { return columns_; }

  void addItem(QLayoutItem *item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem *itemAt(int index) const override { return items_.value(index); }
  QLayoutItem *takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect &rect) override;

 private:
  int place(const QRect &rect, bool apply) const;

  ColumnRule rule_;
  int gap_;
  QList<QLayoutItem *> items_;
  int columns_ = 1;
};
