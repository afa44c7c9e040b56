// The conversation list's hot paths with 1,000 chats: painting one screen of rows, the chip
// counts plus the filter after a change, and a new message that moves one row to the top
// (merged into the model as one move, never a reset). Prints the median of several runs of each.
#include "features/chat/list/chat_filter_chips.h"
#include "features/chat/list/conversation_list.h"
#include "features/chat/list/conversation_list_model.h"
#include "features/chat/screen/chat_screen.h"
#include "l10n/app_localizations_scope.h"
#include "support/chat_fixture.h"
#include "theme/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QPainter>
#include <QSignalSpy>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kChats = 1000;
// An odd count, so the median is a measured run: the eighth of the 15 sorted times.
constexpr int kRuns = 15;

// Derives every id from the chat's own, so the records don't collide: chat 4 gets partner 1004,
// company 5004 and message 40. Message ids lie ten apart, which leaves 41 free for the message
// that main() appends later. The day is 1 + id % 28, so it stays between 01 and 28.
QJsonObject room(qint64 id) {
  const QJsonObject partner{
      {"id", 1000 + id},
      {"name", QStringLiteral("Partner %1").arg(id)},
      {"company", QJsonObject{{"id", 5000 + id}, {"company_name", QStringLiteral("Cargo %1").arg(id)}}}};
  const QJsonObject message{
      {"id", id * 10},
      {"chat_room_id", id},
      {"body", QStringLiteral("Loading in Prishtinë at 07:30, 22 t on 33 pallets, chat %1").arg(id)},
      {"sender", partner},
      {"created_at", QStringLiteral("2026-12-%1T08:00:00Z").arg(1 + id % 28, 2, 10, QLatin1Char('0'))}};
  // The unread count needs both remainders: chat 4 gets 4 and chat 5 gets 0, but chat 28 also gets
  // 0, because 28 % 7 is 0.
  return QJsonObject{{"id", id},
                     {"context_type", "load"},
                     {"load", QJsonObject{{"id", id}, {"origin_city", "Prishtinë"}, {"destination_city", "München"}}},
                     {"participants", QJsonArray{QJsonObject{{"id", 1}, {"name", "Arben Krasniqi"}}, partner}},
                     {"started_by", partner},
                     {"unread_count", int(id % 4 == 0 ? id % 7 : 0)},
                     {"is_pinned", id % 50 == 0},
                     {"is_marked_unread", id % 9 == 0},
                     {"messages", QJsonArray{message}},
                     {"message_pagination", QJsonObject{{"loaded", false}, {"has_older", true}}}};
}

// Sorts its own copy, so the caller's list keeps its run order. The list must not be empty, since
// the middle element is read unchecked.
double median(QList<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Goes through nanoseconds because elapsed() gives whole milliseconds, too coarse for targets of 2
// and 4 ms.
double ms(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char **argv) {
  // Must come before QApplication, which picks its platform plugin while it is constructed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const VemtorTheme theme = buildVemtorTheme();
  VemtorTheme::setCurrent(theme);
  app.setPalette(theme.palette());
  app.setStyleSheet(theme.styleSheet(DesktopPreferenceTextScaler()));
  ChatFixture f;
  QJsonArray rooms;
  for (qint64 id = 1; id <= kChats; ++id) rooms.append(room(id));
  f.server.route("GET", "/api/chats", StandinResponse::json(QJsonObject{{"data", rooms}}));
  awaitTask(f.state->chats().refreshChats());

  // Declared after the fixture, so it is destroyed first and its child widgets are gone before the
  // state they were given.
  QWidget root;
  new AppLocalizationsScope(&root);
  AppState::provide(&root, f.state.get());
  root.resize(1200, 800);
  auto *screen = new ChatScreen({}, false, &root);
  screen->resize(root.size());
  root.show();
  // Delivers the pending show and layout events before the viewport is measured and painted below.
  QApplication::processEvents();
  ConversationList *list = screen->conversationList();
  QListView *view = list->view();

  // One screen of rows, painted as the view paints them.
  QList<double> paints;
  QPixmap canvas(view->viewport()->size());
  for (int i = 0; i < kRuns; ++i) {
    QElapsedTimer timer;
    timer.start();
    // The clear is inside the timed span, so it counts towards the paint figure.
    canvas.fill(Qt::transparent);
    view->viewport()->render(&canvas);
    paints.append(ms(timer));
  }
  // Rounds down and adds one for a row cut off at the edge: 700 px of 72 px rows gives 9 + 1 = 10.
  const int visibleRows = view->viewport()->height() / list->delegate()->rowHeight() + 1;

  // The chip counts and the filter, as a rebuild after a change runs them.
  screen->selectChatFilter(QStringLiteral("unread"));
  QList<double> filters;
  qsizetype kept = 0;
  for (int i = 0; i < kRuns; ++i) {
    QElapsedTimer timer;
    timer.start();
    const ChatFilterChips::Counts counts = ChatFilterChips::countsOf(f.state->chats().list());
    // The zero product uses the counts without changing the number of chats kept.
    kept = screen->filteredChats().size() + counts.unread * 0;
    filters.append(ms(timer));
  }
  screen->selectChatFilter(QStringLiteral("all"));
  awaitTask(f.state->chats().refreshChats());

  // A new message in the last chat moves its row to the top.
  QSignalSpy resets(list->model(), &QAbstractItemModel::modelAboutToBeReset);
  // Both spies are attached after the filter changes and the refresh, so they count only what the
  // merges below cause.
  QSignalSpy moves(list->model(), &QAbstractItemModel::rowsMoved);
  QList<double> merges;
  QList<ChatRoom> chats = f.state->chats().list();
  for (int i = 0; i < kRuns; ++i) {
    // Each run takes the chat now at the end and puts it in front, so the 15 runs move 15
    // different chats.
    const ChatRoom last = chats.takeLast();
    QList<ChatMessage> messages = last.messages;
    ChatMessage fresh = messages.last();
    fresh.id += 1;
    messages.append(fresh);
    chats.prepend(last.copyWith({.messages = messages, .unreadCount = last.unreadCount + 1}));
    // Started once the new list is built, so only the merge into the model is timed.
    QElapsedTimer timer;
    timer.start();
    list->setChats(chats, std::nullopt, f.state->session().user(), false);
    merges.append(ms(timer));
  }

  std::printf("chat list, %d chats\n", kChats);
  std::printf("  paint one screen (%d rows): %.3f ms (target <= 4 ms)\n", visibleRows, median(paints));
  std::printf("  chip counts + filter:        %.3f ms (target <= 2 ms), %lld unread chats kept\n", median(filters),
              static_cast<long long>(kept));
  // One move per message without a reset shows as 15 moves and 0 resets.
  std::printf("  new message moves a row:     %.3f ms, %lld moves, %lld resets over %d messages\n", median(merges),
              static_cast<long long>(moves.size()), static_cast<long long>(resets.size()), kRuns);
  // The targets are only printed, so the exit code is 0 even when a figure exceeds them.
  return 0;
}
