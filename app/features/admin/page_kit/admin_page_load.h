// When a console page loads: the first time it is shown (a page in a tab nobody opened sends
// nothing), again when the console's refresh is pressed while it is on screen, and on its next
// show when that refresh was pressed on another page after it had been shown.
#pragma once

#include <QObject>
#include <QSet>
#include <functional>

class QWidget;
class ScreenLoader;

// A console page that loads its data again on the console's refresh.
class AdminReloadable {
 public:
  virtual ~AdminReloadable() = default;
  // Loads again; before the page's first show, nothing (that show loads).
  virtual void reload() = 0;
  // The page's own load, which the console's refresh waits for; none for a page without one.
  virtual const ScreenLoader *pageLoader() const { return nullptr; }
};

// The console's pages that its refresh left behind. A refresh loads the page on screen again and
// marks every other page shown before as stale; a stale page loads again when it is next shown,
// instead of showing what it held before the refresh.
class AdminStalePages : public QObject {
 public:
  using QObject::QObject;
  // Follows the shows of `page`, an AdminReloadable.
  void watch(QWidget *page);
  // The refresh loaded `current` again: every other page shown before is stale.
  void markAllBut(const QWidget *current);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QSet<const QObject *> shown_;
  QSet<const QObject *> stale_;
};

// Runs `load` the first time `page` is shown, once; never from the page's constructor, where the
// page is not yet in the console and its tab may never be opened.
void loadWhenFirstShown(QWidget *page, std::function<void()> load);
