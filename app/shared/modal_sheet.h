// The modal bottom sheet: a panel with a drag handle that rises from the bottom of the window
// over a dimmed page. A press on the dimmed page or Escape closes it.
#pragma once

#include "shared/window_overlay.h"

class QPushButton;
class QVBoxLayout;

class ModalSheet : public WindowOverlay {
  Q_OBJECT
 public:
  // Opens an empty sheet over `context`'s window; add entries or any content, then it shows.
  // The sheet holds the keyboard while it is open: `name` is what a screen reader says of it.
  ModalSheet(QWidget *context, const QString &name);
  // A sheet that goes without dismiss() (its window closing) still says so.
  ~ModalSheet() override;

  void addContent(QWidget *content);
  // An entry with an icon (name of the shared icon set) and a label; choosing it closes the sheet
  // and then runs `action`.
  QPushButton *addEntry(const QString &icon, const QString &label, std::function<void()> action);
  QWidget *panel() const { return panel_; }
  // Caps the panel at this share of the window's height (it always leaves 72 at the top).
  void setMaxHeightFraction(double fraction);

 public Q_SLOTS:
  // Closes and deletes the sheet.
  void dismiss();

 Q_SIGNALS:
  void dismissed();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void windowResized() override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void place();

  QWidget *panel_;
  QVBoxLayout *content_;
  bool dismissed_ = false;
  double maxHeightFraction_ = 1.0;
};
