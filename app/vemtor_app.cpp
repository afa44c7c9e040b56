#include "vemtor_app.h"

#include "core/app_state.h"
#include "core/task_util.h"

#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

// The launch screen: the brand icon, 72 by 72, centred on a plain page.
QWidget *makeLaunchScreen(QWidget *parent) {
  auto *page = new QWidget(parent);
  page->setObjectName(QStringLiteral("launchScreen"));
  page->setAutoFillBackground(true);
  auto *layout = new QVBoxLayout(page);
  auto *icon = new QLabel(page);
  const qreal dpr = page->devicePixelRatioF();
  QPixmap pixmap(QSize(72, 72) * dpr);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  QSvgRenderer(QStringLiteral(":/brand/favicon.svg")).render(&painter);
  painter.end();
  pixmap.setDevicePixelRatio(dpr);
  icon->setPixmap(pixmap);
  icon->setFixedSize(72, 72);
  layout->addWidget(icon, 0, Qt::AlignCenter);
  return page;
}

}  // namespace

VemtorApp::VemtorApp(ApiClient *api, RealtimeService *realtime, QWidget *parent)
    : QWidget(parent), api_(api), realtime_(realtime) {
  // The host side of the desktop channel and the notification service are not wired yet;
  // the state runs without them until they are.
  state_ = new AppState(api_, nullptr, realtime_, nullptr, nullptr, this);
  runDetached(state_->bootstrap(), QStringLiteral("start the application"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(makeLaunchScreen(this));
}
