// When a console page loads: the first time it is shown (a page in a tab nobody opened sends
// nothing), and again when the console's refresh is pressed while it is on screen.
#pragma once

#include <functional>

class QWidget;

// A console page that loads its data again on the console's refresh.
class AdminReloadable {
 public:
  virtual ~AdminReloadable() = default;
  virtual void reload() = 0;
};

// Runs `load` the first time `page` is shown, once; never from the page's constructor, where the
// page is not yet in the console and its tab may never be opened.
void loadWhenFirstShown(QWidget *page, std::function<void()> load);
