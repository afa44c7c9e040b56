#include "launch_screen.h"

#include "shared/icons.h"

#include <QPainter>
#include <QWidget>

namespace {

// Pages fill with the palette's window colour, the theme's page background, which they inherit.
class LaunchScreen : public QWidget {
 public:
  static constexpr int kIcon = 72;
  explicit LaunchScreen(QWidget *parent) : QWidget(parent), icon_(brandIconPixmap(kIcon, devicePixelRatioF())) {
    setObjectName(QStringLiteral("launchScreen"));
    setAutoFillBackground(true);
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    if (icon_.devicePixelRatio() != devicePixelRatioF()) icon_ = brandIconPixmap(kIcon, devicePixelRatioF());
    QPainter painter(this);
    painter.drawPixmap(QRect((width() - kIcon) / 2, (height() - kIcon) / 2, kIcon, kIcon), icon_);
  }

 private:
  QPixmap icon_;
};

}  // namespace

QWidget *makeLaunchScreen(QWidget *parent) { return new LaunchScreen(parent); }
