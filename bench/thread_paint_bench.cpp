// The painted message thread on a 10,000-message chat (mixed lengths, runs of photos): the time
// of the first layout (the items near the newest end), one 900 x 700 screen painted at the newest, middle and oldest
// positions (median of several paints; target 4 ms each), prepending a page of 50 older messages (only those are laid
// out; target 4 ms) with the first visible message checked at the same pixel, the bytes of the layout caches after the
// walk to the oldest end (target 4 MiB: only the items near the viewport are held), and one width step and one theme
// change at the newest end (target 16 ms).
#include "features/chat/thread/message_thread.h"
#include "l10n/app_localizations_scope.h"
#include "theme/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kMessages = 10000;
constexpr int kPage = 50;
constexpr int kRuns = 15;

const char *const kBodies[] = {
    "OK.",
    "Loading now at ramp 4.",
    "The customer asks for the ETA in Ljubljana; please call when you are past the border.",
    "Around 16:00 if the border is quiet. Batrovci had a two-hour queue yesterday, so I will take the route "
    "through Horgoš and call you from the last fuel stop before the border.",
    "Confirmed, 1,950 EUR.",
    "The pallets on the left side are not strapped well; the warehouse promised to fix it before we leave, but I "
    "would like a photo of it for the file, and another one of the seal once the doors are closed.",
};

QList<ChatMessage> thread() {
  QList<ChatMessage> messages;
  messages.reserve(kMessages);
  QDateTime at(QDate(2026, 9, 1), QTime(6, 0), Qt::UTC);
  for (int i = 0; i < kMessages; ++i) {
    ChatMessage m;
    m.id = 100000 + i;
    m.chatRoomId = 7;
    m.sender.id = (i / 3) % 2 ? 1 : 21;
    m.sender.name = m.sender.id == 1 ? QStringLiteral("Arben Krasniqi") : QStringLiteral("Elira Hoxha");
    // Runs of three photos now and then: albums.
    if (i % 97 < 3) {
      m.messageType = QStringLiteral("image");
      m.attachmentName = QStringLiteral("photo-%1.jpg").arg(i);
      m.attachmentUrl = QStringLiteral("/api/chat-media/7/photo-%1.jpg").arg(i);
      m.sender.id = 21;
      m.sender.name = QStringLiteral("Elira Hoxha");
      at = at.addSecs(30);
    } else {
      m.body = QString::fromUtf8(kBodies[(i * 7) % std::size(kBodies)]);
      at = at.addSecs(11 * 60);
    }
    m.createdAt = at.toString(Qt::ISODate);
    messages.append(m);
  }
  return messages;
}

double median(QList<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double paintAt(Messages &view, int offset) {
  view.setScrollOffset(offset);
  QImage screen(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  QList<double> times;
  for (int run = 0; run < kRuns; ++run) {
    QPainter painter(&screen);
    QElapsedTimer timer;
    timer.start();
    view.paintViewport(painter, screen.rect());
    times.append(timer.nsecsElapsed() / 1e6);
  }
  return median(times);
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const VemtorTheme theme = buildVemtorTheme();
  VemtorTheme::setCurrent(theme);
  app.setPalette(theme.palette());
  app.setFont(theme.applicationFont(DesktopPreferenceTextScaler()));

  QWidget root;
  new AppLocalizationsScope(&root);
  auto *view = new Messages({}, &root);
  root.resize(900, 700);
  view->resize(900, 700);
  root.show();

  // The records are shared as the state shares them: a page arriving leaves the messages the
  // list had as they were.
  const ChatMessageList all = thread();
  ChatRoom room;
  room.id = 7;
  room.messages = all.mid(kPage);

  // The first layout of 9,950 messages: the items near the newest end, the rest estimated.
  QElapsedTimer timer;
  timer.start();
  view->setMessages(room, {}, {}, {}, {});
  const double layoutAll = timer.nsecsElapsed() / 1e6;
  const qint64 laidOut = view->layoutCount();
  std::printf("first layout (%d messages, %d items, %lld laid out): %.1f ms\n", int(room.messages.size()),
              view->itemCount(), qlonglong(laidOut), layoutAll);

  // At the newest end: one step of the window's width, and a change of theme, each until painted.
  QImage shot(view->viewport()->size() + QSize(32, 0), QImage::Format_ARGB32_Premultiplied);
  const auto painted = [&] {
    QPainter painter(&shot);
    view->paintViewport(painter, view->viewport()->rect());
  };
  QList<double> widthSteps;
  QList<double> themeChanges;
  const VemtorTheme dark = buildVemtorDarkTheme();
  for (int run = 0; run < kRuns; ++run) {
    timer.restart();
    view->resize(view->width() + (run % 2 ? -16 : 16), view->height());
    painted();
    widthSteps.append(timer.nsecsElapsed() / 1e6);
    VemtorTheme::setCurrent(run % 2 ? theme : dark);
    timer.restart();
    QEvent styleChange(QEvent::StyleChange);
    QApplication::sendEvent(view, &styleChange);
    painted();
    themeChanges.append(timer.nsecsElapsed() / 1e6);
  }
  VemtorTheme::setCurrent(theme);
  QEvent styleChange(QEvent::StyleChange);
  QApplication::sendEvent(view, &styleChange);
  std::printf("width step of 16 px at the newest, painted: %.1f ms (target 16)\n", median(widthSteps));
  std::printf("theme change at the newest, painted: %.1f ms\n", median(themeChanges));

  const int max = view->maxScrollOffset();
  double worst = 0;
  for (const auto &[name, offset] : {std::pair("newest", 0), std::pair("middle", max / 2), std::pair("oldest", max)}) {
    const double ms = paintAt(*view, offset);
    worst = std::max(worst, ms);
    std::printf("paint one 900 x 700 screen at the %s position: %.2f ms (target 4)\n", name, ms);
  }

  // At the oldest end, the reader looks at some message; a page of older ones arrives above.
  view->setScrollOffset(max - 300);
  int first = -1;
  for (int i = 0; i < view->itemCount() && first < 0; ++i)
    if (view->itemRect(i).top() >= 0 && view->itemKey(i).startsWith(QLatin1String("message-"))) first = i;
  const QString key = view->itemKey(first);
  const int y = view->itemRect(first).top();
  room.messages = all;
  QList<double> prepends;
  qint64 prependLayouts = 0;
  for (int run = 0; run < kRuns; ++run) {
    ChatRoom older = room;
    older.messages = all.mid(kPage);
    view->setMessages(older, {}, {}, {}, {});
    view->setScrollOffset(max - 300);
    const qint64 before = view->layoutCount();
    timer.restart();
    view->setMessages(room, {}, {}, {}, {});
    prepends.append(timer.nsecsElapsed() / 1e6);
    prependLayouts = view->layoutCount() - before;
  }
  int moved = -1;
  for (int i = 0; i < view->itemCount(); ++i)
    if (view->itemKey(i) == key) moved = view->itemRect(i).top() - y;
  const double prepend = median(prepends);
  std::printf(
      "prepend a page of %d older messages: %.2f ms (target 4), %lld items laid out, first visible message "
      "moved %d px\n",
      kPage, prepend, qlonglong(prependLayouts), moved);
  // Every item was passed on the walk from the newest to the oldest; only those near the viewport
  // are held.
  const double cacheKiB = view->layoutCacheBytes() / 1024.0;
  std::printf("layout caches: %.1f KiB for %d items, %d held (%lld layouts in the first pass; target 4096 KiB)\n",
              cacheKiB, view->itemCount(), view->heldItemCount(), qlonglong(laidOut));
  const bool ok = worst <= 4 && prepend <= 4 && moved == 0 && cacheKiB <= 4096;
  std::printf("%s\n", ok ? "within target" : "OUTSIDE TARGET");
  return ok ? 0 : 1;
}
