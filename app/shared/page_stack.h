// Full-window pages laid over the window's content (the file viewer, the gallery): the last
// page pushed shows; Escape or pop() goes back one page. The layer shows while it has pages.
#pragma once

#include "shared/window_overlay.h"

#include <QList>
#include <QPointer>

class PageStack : public WindowOverlay {
  Q_OBJECT
 public:
  // The stack over `context`'s window, made when missing.
  static PageStack *of(QWidget *context);
  // The stack over `context`'s window, or null.
  static PageStack *find(QWidget *context);
  ~PageStack() override;

  // Shows `page` over the others; the stack takes ownership.
  void push(QWidget *page);
  // Removes and deletes the top page; the layer hides with its last page.
  void pop();
  int depth() const { return int(pages_.size()); }
  QWidget *top() const { return pages_.isEmpty() ? nullptr : pages_.last(); }

 Q_SIGNALS:
  void depthChanged(int depth);

 protected:
  void keyPressEvent(QKeyEvent *event) override;
  void windowResized() override;

 private:
  explicit PageStack(QWidget *context);

  QList<QPointer<QWidget>> pages_;
};
