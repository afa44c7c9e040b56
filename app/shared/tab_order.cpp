#include "shared/tab_order.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

// The widgets of `layout` in its order, those of its inner layouts in their places.
void blocksOf(const QLayout *layout, QList<QWidget *> &blocks) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem *item = layout->itemAt(i);
    if (QWidget *widget = item->widget())
      blocks.append(widget);
    else if (const QLayout *inner = item->layout())
      blocksOf(inner, blocks);
  }
}

bool takesTab(const QWidget *widget) { return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy(); }

class DrawnOrder : public QObject {
 public:
  explicit DrawnOrder(QBoxLayout *column) : QObject(column->parentWidget()), column_(column) {
    column->parentWidget()->installEventFilter(this);
    again_.setSingleShot(true);
    again_.setInterval(0);
    connect(&again_, &QTimer::timeout, this, &DrawnOrder::order);
    again_.start();
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (watched == parent() && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ChildAdded))
      again_.start();
    return false;
  }

 private:
  void order() {
    if (!column_) return;
    QWidget *owner = column_->parentWidget();
    QWidget *window = owner->window();
    QList<QWidget *> blocks;
    blocksOf(column_, blocks);
    QHash<const QWidget *, qsizetype> place;
    for (qsizetype i = 0; i < blocks.size(); ++i) place.insert(blocks.at(i), i);
    const auto blockOf = [&](const QWidget *w) -> qsizetype {
      for (; w && w != owner && !w->isWindow(); w = w->parentWidget())
        if (const auto found = place.constFind(w); found != place.cend()) return *found;
      return -1;
    };
    // The column's stops by block, in the chain's order within each, and the stop before them.
    // Qt orders stops only: the rest keep their places.
    QList<QList<QWidget *>> parts(blocks.size());
    QWidget *before = nullptr;
    QList<QWidget *> met;
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
      if (!takesTab(w) || w->isWindow() || w->window() != window) continue;
      const qsizetype block = blockOf(w);
      if (block < 0) {
        if (met.isEmpty()) before = w;
        continue;
      }
      parts[block].append(w);
      met.append(w);
    }
    QList<QWidget *> chain;
    for (const QList<QWidget *> &part : std::as_const(parts)) chain += part;
    // Tab goes round: the stops in order from any one of them are in order.
    if (const qsizetype start = met.indexOf(chain.value(0)); start > 0) met = met.mid(start) + met.first(start);
    if (chain == met) return;
    // Pulled in order right after the stop before them; the others keep their order around.
    if (before) chain.prepend(before);
    for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
  }

  QPointer<QBoxLayout> column_;
  QTimer again_;
};

}  // namespace

void keepTabsInDrawnOrder(QBoxLayout *column) {
  if (column && column->parentWidget()) new DrawnOrder(column);
}
