// A small thread for the bubble tests: it stacks items, lays them out at its width, paints them
// and maps their rectangles into the window, as the thread view does.
#pragma once

#include "features/chat/thread/chat_thread_item.h"

#include <QPainter>
#include <QWidget>
#include <memory>
#include <vector>

// Keeps items and their top offsets in two parallel vectors: relayout() rebuilds the offsets from
// the item heights at the current width, and painting, topOf() and windowRect() read them. Adding
// an item, resizing the widget and an item's report of a new size all end in relayout(), so the
// vectors have the same length whenever they are read.
class BubbleTestHost : public QWidget, public ChatThreadItemHost {
 public:
  explicit BubbleTestHost(QWidget *parent = nullptr) : QWidget(parent) { setAutoFillBackground(true); }

  template <typename T>
  T *add(std::unique_ptr<T> item) {
    T *raw = item.get();
    items_.push_back(std::move(item));
    relayout();
    return raw;
  }
  void clear() {
    items_.clear();
    tops_.clear();
  }
  void relayout() {
    tops_.clear();
    // Heights of 40 and 60 give the tops 8 and 48 and, with the 8 below, a minimum height of 116.
    int y = 8;
    for (const auto &item : items_) {
      tops_.push_back(y);
      y += item->layout(width());
    }
    setMinimumHeight(y + 8);
    update();
  }
  int topOf(const ChatThreadItem *item) const {
    for (size_t i = 0; i < items_.size(); ++i)
      if (items_[i].get() == item) return tops_[i];
    return 0;
  }
  int changes = 0;

  void itemChanged(const ChatThreadItem *) override {
    ++changes;
    update();
  }
  void itemResized(const ChatThreadItem *) override { relayout(); }
  QWidget *hostWidget() const override { return const_cast<BubbleTestHost *>(this); }
  QRect windowRect(const ChatThreadItem *item, const QRect &rect) const override {
    return rect.translated(mapTo(window(), QPoint(0, topOf(item))));
  }

 protected:
  void resizeEvent(QResizeEvent *) override { relayout(); }
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    for (size_t i = 0; i < items_.size(); ++i) {
      p.save();
      // Each item paints from its own origin; without save and restore the offsets would add up.
      p.translate(0, tops_[i]);
      items_[i]->paint(p);
      p.restore();
    }
  }

 private:
  std::vector<std::unique_ptr<ChatThreadItem>> items_;
  std::vector<int> tops_;
};
