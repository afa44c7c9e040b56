#include "host/main_window.h"

#include "host/app_delegate.h"
#include "host/chat_notifications.h"
#include "host/desktop_notifications.h"
#include "host/dock_badge.h"
#include "host/login_item.h"
#include "host/remote_notifications.h"

#include "engine/method_channel.h"

#include <QCloseEvent>
#include <QIcon>
#include <QScreen>
#include <QSettings>
#include <QShowEvent>
#include <QVBoxLayout>
#include <QWindow>

MainWindow::MainWindow(engine::Messenger *messenger, QSettings *settings, QWidget *parent)
    : QMainWindow(parent),
      messenger_(messenger),
      settings_(settings ? settings : new QSettings),
      ownsSettings_(!settings),
      content_(new QWidget(this)),
      desktopNotifications_(new DesktopNotifications(QDBusConnection::sessionBus(), this)),
      chatNotifications_(new ChatNotifications(desktopNotifications_, this)),
      loginItem_(new LoginItem),
      badge_(new DockBadge),
      remote_(new RemoteNotifications) {
  setWindowTitle(QStringLiteral("Vemtor"));
  setObjectName(QString::fromLatin1(kFrameKey));
  content_->setObjectName(QStringLiteral("appContainer"));
  auto *layout = new QVBoxLayout(content_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setCentralWidget(content_);

  restoreFrame();

  QPalette background = palette();
  background.setColor(QPalette::Window, QColor(0x0D, 0x13, 0x11));
  setPalette(background);
  setAutoFillBackground(true);

  facilities_ = {chatNotifications_, loginItem_, badge_, remote_};
  registerDesktopChannel();

  // Moves and resizes are kept, a moment after they settle.
  saveTimer_.setSingleShot(true);
  saveTimer_.setInterval(500);
  connect(&saveTimer_, &QTimer::timeout, this, &MainWindow::saveFrame);
  placed_ = true;
}

MainWindow::~MainWindow() {
  if (saveTimer_.isActive()) saveFrame();
  // The handler refers to this window.
  messenger_->setHandler(engine::Side::Host, QStringLiteral("vemtor/macos_desktop"), {});
  delete loginItem_;
  delete badge_;
  delete remote_;
  if (ownsSettings_) delete settings_;
}

void MainWindow::restoreFrame() {
  const QByteArray saved = settings_->value(QString::fromLatin1(kFrameKey)).toByteArray();
  restored_ = !saved.isEmpty() && restoreGeometry(saved);
  if (!restored_) resize(1200, 800);
  const QRect frame = geometry();
  const bool tooSmall = frame.width() < kMinimumWidth || frame.height() < kMinimumHeight;
  setMinimumSize(kMinimumWidth, kMinimumHeight);
  resize(std::max(frame.width(), kMinimumWidth), std::max(frame.height(), kMinimumHeight));
  // A frame the user chose stays where it was, even when it had to grow.
  if (tooSmall && !restored_) {
    if (const QScreen *screen = this->screen()) {
      QRect centred(QPoint(), size());
      centred.moveCenter(screen->availableGeometry().center());
      move(centred.topLeft());
    }
  }
  // A frame saved on a larger screen, or before the desktop's text scale grew (which shrinks
  // the screen in logical pixels), never opens beyond the screen.
  fitIntoScreen();
}

void MainWindow::fitIntoScreen() {
  const QScreen *screen = this->screen();
  if (!screen || isMaximized() || isFullScreen()) return;
  const QRect outer = frameGeometry();
  const QRect inner = geometry();
  QMargins decoration(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                      outer.bottom() - inner.bottom());
  // Until the window manager has framed the window its title bar is not known. A restored frame
  // is placed where it was, not by the window manager, so it keeps room for a title bar above
  // it: a frame that filled the screen at a smaller scale never opens with its title bar above
  // the screen's top edge. The first exposure fits it again with the real decoration.
  if (decoration.isNull() && restored_ && !windowFlags().testFlag(Qt::FramelessWindowHint))
    decoration.setTop(kAssumedTitleBarHeight);
  const QRect room = screen->availableGeometry().marginsRemoved(decoration);
  setMinimumSize(std::min(kMinimumWidth, room.width()), std::min(kMinimumHeight, room.height()));
  QRect frame(inner.topLeft(), inner.size().boundedTo(room.size()));
  if (frame.right() > room.right()) frame.moveRight(room.right());
  if (frame.bottom() > room.bottom()) frame.moveBottom(room.bottom());
  if (frame.left() < room.left()) frame.moveLeft(room.left());
  if (frame.top() < room.top()) frame.moveTop(room.top());
  if (frame != inner) setGeometry(frame);
}

void MainWindow::saveFrame() {
  saveTimer_.stop();
  settings_->setValue(QString::fromLatin1(kFrameKey), saveGeometry());
  settings_->sync();
}

void MainWindow::registerDesktopChannel() {
  AppDelegate::desktopChannel.emplace(messenger_, QStringLiteral("vemtor/macos_desktop"), engine::Side::Host);
  AppDelegate::desktopChannel->setMethodCallHandler([this](const engine::MethodCall &call, const engine::Reply &reply) {
    handleDesktopCall(facilities_, call, reply);
  });
}

void MainWindow::closeEvent(QCloseEvent *event) {
  saveFrame();
  if (AppDelegate::minimizeToDock) {
    // The application keeps running behind the hidden window; a second start shows it again.
    hide();
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void MainWindow::moveEvent(QMoveEvent *event) {
  QMainWindow::moveEvent(event);
  if (placed_ && isVisible()) saveTimer_.start();
}

void MainWindow::showEvent(QShowEvent *event) {
  QMainWindow::showEvent(event);
  // The window manager's title bar and borders are known from here on.
  if (!event->spontaneous()) fitIntoScreen();
  if (!iconSet_ && windowHandle()) windowHandle()->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
  if (watched == windowHandle() && event->type() == QEvent::Expose && windowHandle()->isExposed()) {
    watched->removeEventFilter(this);
    iconSet_ = true;
    // Framed by now: the title bar and borders are known.
    fitIntoScreen();
    // The brand icon (which the desktop entry and the notifications name as "vemtor" too) is
    // drawn from its vector source, which the first frame need not wait for.
    QTimer::singleShot(0, this, [this] { setWindowIcon(QIcon(QStringLiteral(":/host/vemtor.svg"))); });
  }
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::resizeEvent(QResizeEvent *event) {
  QMainWindow::resizeEvent(event);
  if (placed_ && isVisible()) saveTimer_.start();
}
