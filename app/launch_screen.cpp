/*
 * Paints the brand icon in the middle of an otherwise unpainted widget, which belongs to the
 * parent it is given.
 */
#include "launch_screen.h"

#include "shared/icons.h"

#include <QPainter>
#include <QWidget>

namespace {

// The canvas beneath already shows the page background; the screen only draws the mark.
class LaunchScreen : public QWidget {
 public:
  static constexpr int kIcon = 72;
  explicit LaunchScreen(QWidget *parent) : QWidget(parent), icon_(brandIconPixmap(kIcon, devicePixelRatioF())) {
    setObjectName(QStringLiteral("launchScreen"));
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    // A move to a screen with another scale would leave the icon blurred, so it is made again at
    // the new ratio.
    if (icon_.devicePixelRatio() != devicePixelRatioF()) icon_ = brandIconPixmap(kIcon, devicePixelRatioF());
    QPainter painter(this);
    painter.drawPixmap(QRect((width() - kIcon) / 2, (height() - kIcon) / 2, kIcon, kIcon), icon_);
  }

 private:
  QPixmap icon_;
};

}  // namespace

QWidget *makeLaunchScreen(QWidget *parent) { return new LaunchScreen(parent); }
