// Texts of a pasted log's length (120 KB and 1.2 MB) in the screens that show what other people
// wrote, against the stand-in: a support ticket on the customer's side and in the console, a
// feedback entry on both sides, the report review dialog, and the chat thread (a conversation
// whose newest messages are that long, opened, and one such message arriving in it over the
// realtime channel); and where the server's own words show: the Advertising screen with
// campaign titles of that length, and a screen (feedback) whose load failed with a message of
// that length, its Retry in sight. Each is opened from its first show
// (the load included) until its text is painted; a 1 ms timer notes the event loop's longest
// block meanwhile. Prints one line per screen and size: the worst block, and whether the text's
// beginning shows (a visible label, or the painted card, with ink in it and within the painter's
// range). Budget, of the UI thread's own work in that block: 50 ms at 120 KB and 100 ms at 1.2 MB,
// "over budget" at the end of a line past it. The stand-in answers from a thread of its
// own, so that it is not counted. A first round with short texts warms the screens up. An
// argument opens only the screens whose name holds it.
//
// And what the user pastes: 1 MB without a blank (an encoded file) and with blanks (a log)
// pasted with Ctrl+V into the chat's composer, a support ticket's reply, the feedback message and
// the console's reply to a ticket, then one key typed after it; each until the field holds it.
// Budget: 100 ms for the paste and 50 ms for the key, of the UI thread's own work.
#include "backend/sample_chats.h"
#include "backend/sample_long_texts.h"
#include "core/records/support_records.h"
#include "features/admin/lists/admin_feedback_page.h"
#include "features/admin/lists/admin_reports_page.h"
#include "features/admin/lists/admin_support_page.h"
#include "features/admin/lists/admin_ticket_detail.h"
#include "features/admin/page_kit/admin_card_list.h"
#include "features/advertisements/advertisements_screen.h"
#include "features/chat/composer/message_composer.h"
#include "features/chat/screen/chat_screen.h"
#include "features/chat/thread/message_bubble.h"
#include "features/chat/thread/message_thread.h"
#include "features/feedback/feedback_screen.h"
#include "features/support/support_screen.h"
#include "features/support/ticket_conversation.h"
#include "l10n/app_localizations_scope.h"
#include "shared/text_entry.h"
#include "support/chat_fixture.h"
#include "support/theme_switch.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

// A widget taller than this is drawn empty: the painter's coordinates are 16-bit.
constexpr int kPainterRange = 32767;
// How long a screen may take before it counts as never shown.
constexpr int kGiveUpMs = 300000;
// After the text is in place, the loop runs this long more so that its paint counts.
constexpr int kSettleMs = 300;

const QString kStaffText = QStringLiteral("Hello, we looked at the invoice you sent and need the full log.");
const QString kCustomerText = QStringLiteral("Here is everything the upload printed, it fails every time.");
const QString kFeedbackText = QStringLiteral("The board freezes when I paste our route list into the notes.");
const QString kReasonText = QStringLiteral("Asked for payment outside the platform, see the pasted chat.");
const QString kEvidenceText = QStringLiteral("Send the deposit to this account first, then I load the truck.");

QJsonObject ticketJson(qsizetype size) {
  QJsonArray messages;
  for (int i = 0; i < 3; ++i) {
    const bool staff = i % 2 == 1;
    messages.append(QJsonObject{
        {"id", 100 + i},
        {"body", sample_long_texts::lengthened(staff ? kStaffText : kCustomerText, size)},
        {"sender", QJsonObject{{"id", staff ? 900 : 1}, {"name", staff ? "Drita Berisha" : "Arben Krasniqi"}}},
        {"created_at", QStringLiteral("2026-03-05T14:0%1:00Z").arg(i)}});
  }
  return QJsonObject{{"id", 7},
                     {"reference", "SUP-2026-0007"},
                     {"subject", "Upload of the CMR fails"},
                     {"category", "technical"},
                     {"priority", "high"},
                     {"status", "waiting_for_support"},
                     {"created_at", "2026-03-05T14:00:00Z"},
                     {"user", QJsonObject{{"id", 1}, {"name", "Arben Krasniqi"}}},
                     {"messages", messages}};
}

QJsonObject feedbackJson(qsizetype size) {
  return QJsonObject{{"id", 31},
                     {"category", "bug"},
                     {"subject", "Board freezes"},
                     {"message", sample_long_texts::lengthened(kFeedbackText, size)},
                     {"status", "new"},
                     {"rating", 2},
                     {"created_at", "2026-03-05T14:00:00Z"},
                     {"user", QJsonObject{{"id", 1}, {"name", "Arben Krasniqi"}}}};
}

QJsonObject reportJson(qsizetype size) {
  QJsonArray messages;
  for (int i = 0; i < 3; ++i)
    messages.append(QJsonObject{{"id", 500 + i},
                                {"sender_name", "Ilir Sopi"},
                                {"message_type", "text"},
                                {"body", sample_long_texts::lengthened(kEvidenceText, size)},
                                {"created_at", "2026-03-04T09:00:00Z"}});
  return QJsonObject{{"id", 8},
                     {"reason", sample_long_texts::lengthened(kReasonText, size)},
                     {"details", sample_long_texts::lengthened(kReasonText, size)},
                     {"status", "pending"},
                     {"created_at", "2026-03-05T14:00:00Z"},
                     {"evidence", QJsonObject{{"recent_messages", messages}}}};
}

QByteArray compact(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// Whether `widget` draws something besides its background in its top part.
bool hasInk(QWidget *widget, QRect area) {
  area = area.intersected(QRect(0, 0, widget->width(), qMin(widget->height(), 160)));
  if (area.isEmpty()) return false;
  const QImage image = widget->grab(area).toImage();
  QSet<QRgb> colours;
  for (int y = 0; y < image.height() && colours.size() < 2; ++y)
    for (int x = 0; x < image.width() && colours.size() < 2; ++x) colours.insert(image.pixel(x, y));
  return colours.size() > 1;
}

// The visible labels under `root` that show the beginning of each of `beginnings`.
QList<QLabel *> labelsShowing(QWidget *root, const QStringList &beginnings) {
  QList<QLabel *> found;
  for (const QString &beginning : beginnings) {
    QLabel *shown = nullptr;
    for (QLabel *label : root->findChildren<QLabel *>())
      if (label->isVisible() && label->text().startsWith(beginning.left(30))) shown = label;
    if (!shown) return {};
    found.append(shown);
  }
  return found;
}

bool labelsDrawn(const QList<QLabel *> &labels) {
  if (labels.isEmpty()) return false;
  for (QLabel *label : labels)
    if (label->height() <= 0 || label->height() > kPainterRange || !hasInk(label, label->rect())) return false;
  return true;
}

struct Opening {
  qint64 worstMs = 0;
  // The UI thread's own processor time in its longest gap: what the program did, not a wait for
  // a core on a machine busy with other work.
  double worstOwnMs = 0;
  bool inPlace = false;
};

// The processor time the calling thread has used.
double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Runs `open` in the event loop and lets the loop run until `inPlace` holds (and a little more,
// for the paint), noting the loop's longest block.
Opening measure(const std::function<void()> &open, const std::function<bool()> &inPlace) {
  Opening result;
  QEventLoop loop;
  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  double lastCpu = threadCpuMs();
  QTimer ticks;
  ticks.setInterval(1);
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    const double cpu = threadCpuMs();
    result.worstMs = std::max(result.worstMs, now - last);
    result.worstOwnMs = std::max(result.worstOwnMs, cpu - lastCpu);
    last = now;
    lastCpu = cpu;
  });
  qint64 settledAt = -1;
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    if (settledAt < 0 && inPlace()) {
      settledAt = now;
      result.inPlace = true;
    }
    if ((settledAt >= 0 && now - settledAt >= kSettleMs) || now > kGiveUpMs) loop.quit();
  });
  QTimer::singleShot(0, [&] {
    last = clock.elapsed();
    lastCpu = threadCpuMs();
    open();
  });
  ticks.start();
  poll.start();
  loop.exec();
  ticks.stop();
  // The last gap, up to the moment the loop ended.
  result.worstMs = std::max(result.worstMs, clock.elapsed() - last);
  result.worstOwnMs = std::max(result.worstOwnMs, threadCpuMs() - lastCpu);
  return result;
}

// The screens to open: those whose name holds the first argument, or all.
bool wanted(const char *screen) {
  const QStringList arguments = QCoreApplication::arguments();
  return arguments.size() < 2 || QString::fromLatin1(screen).contains(arguments.at(1));
}

// The budgets of the UI thread's own work in the loop's longest block: opening a screen with
// texts of 120 KB and of 1.2 MB, a paste of a megabyte and the key after it.
constexpr double kOpeningBudgetMs = 50;
constexpr double kLongOpeningBudgetMs = 100;
constexpr double kPasteBudgetMs = 100;
constexpr double kKeyBudgetMs = 50;

const char *overBudget(double ownMs, double budgetMs) { return ownMs > budgetMs ? " over budget" : ""; }

void print(const char *screen, qsizetype size, const Opening &opening, bool shown) {
  // The first round opens every screen with short texts, so that what a first show costs (the
  // style's polish, fonts, icons) is not counted against the long texts.
  if (size == 0) return;
  const double budget = size >= 1000000 ? kLongOpeningBudgetMs : kOpeningBudgetMs;
  std::printf("%-24s %s: own work in it %3.0f ms of %3.0f ms, worst block %lld ms, text shown: %s%s\n", screen,
              size >= 1000000 ? "1.2 MB" : "120 KB", opening.worstOwnMs, budget,
              static_cast<long long>(opening.worstMs), shown && opening.inPlace ? "yes" : "no",
              overBudget(opening.worstOwnMs, budget));
  std::fflush(stdout);
}

// ---- Pastes.

// A paste of 1 MB: with a blank after every nine characters, or none at all.
QString pastedText(bool blanks) {
  QString text;
  text.reserve(1000000);
  for (int i = 0; i < 1000000; ++i) text.append(blanks && i % 10 == 9 ? QChar(u' ') : QChar(u'a' + i % 26));
  return text;
}

qsizetype lengthOf(QPlainTextEdit *field) { return field->document()->characterCount() - 1; }

// Pastes 1 MB with and without blanks into `field` (emptied first), then types a key after it,
// each until the field holds what it took; prints a line for each.
void pasteRows(const char *place, QPlainTextEdit *field) {
  if (!wanted(place)) return;
  for (const bool blanks : {false, true}) {
    field->window()->activateWindow();
    field->setFocus();
    field->clear();
    QCoreApplication::processEvents();
    QGuiApplication::clipboard()->setText(pastedText(blanks));
    const Opening paste =
        measure([&] { QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier); }, [&] { return lengthOf(field) > 0; });
    const qsizetype taken = lengthOf(field);
    const Opening key =
        measure([&] { QTest::keyClick(field, Qt::Key_Backspace); }, [&] { return lengthOf(field) == taken - 1; });
    std::printf(
        "%-24s 1 MB %s: paste: own work %3.0f ms of %3.0f ms, worst block %lld ms; next key: own work %3.0f ms "
        "of %3.0f ms, worst block %lld ms; kept %lld characters, cut told: %s%s\n",
        place, blanks ? "with blanks  " : "without blank", paste.worstOwnMs, kPasteBudgetMs,
        static_cast<long long>(paste.worstMs), key.worstOwnMs, kKeyBudgetMs, static_cast<long long>(key.worstMs),
        static_cast<long long>(taken), text_entry::cutNote(field) ? "yes" : "no",
        paste.worstOwnMs > kPasteBudgetMs || key.worstOwnMs > kKeyBudgetMs ? " over budget" : "");
    std::fflush(stdout);
    field->clear();
  }
}

// ---- The Advertising screen with long campaign titles, and a screen showing a long failure.

// The size of the campaigns' titles and of the feedback list's failure now (0: as they are).
std::atomic<qsizetype> campaignTitleSize{0};
std::atomic<qsizetype> failureSize{0};
std::atomic<bool> feedbackFails{false};

const QString kFailureText = QStringLiteral("The feedback service is unavailable, see the attached trace.");

// The sample campaigns, each titled with a pasted log of that size; the feedback list, a failure
// whose message is such a log. Installed after the other rows' routes, which they wrap.
void installAdvertisingAndFailureRoutes(StandinServer &server) {
  const StandinHandler campaigns = server.routeFor("GET", QStringLiteral("/api/advertisements"));
  server.route("GET", QStringLiteral("/api/advertisements"), [campaigns](const StandinRequest &request) {
    StandinResponse response = campaigns(request);
    const qsizetype size = campaignTitleSize.load();
    if (size == 0) return response;
    QJsonObject answer = QJsonDocument::fromJson(response.body).object();
    QJsonArray data = answer.value(QStringLiteral("data")).toArray();
    for (QJsonValueRef campaign : data) {
      QJsonObject record = campaign.toObject();
      record.insert(QStringLiteral("title"),
                    sample_long_texts::lengthened(record.value(QStringLiteral("title")).toString(), size));
      campaign = record;
    }
    answer.insert(QStringLiteral("data"), data);
    return StandinResponse::json(answer);
  });
  const StandinHandler feedbackList = server.routeFor("GET", QStringLiteral("/api/feedback"));
  server.route("GET", QStringLiteral("/api/feedback"), [feedbackList](const StandinRequest &request) {
    if (!feedbackFails.load()) return feedbackList(request);
    const QString message = sample_long_texts::lengthened(kFailureText, failureSize.load());
    return StandinResponse::json(QJsonObject{{"message", message}}, 503);
  });
}

// The Advertising screen from its first show until its first campaign's title is painted.
void openAdvertising(QWidget &root, qsizetype size) {
  if (!wanted("advertising")) return;
  campaignTitleSize = size;
  AdvertisementsScreen *screen = nullptr;
  const auto title = [&screen]() -> QLabel * {
    for (QLabel *label : screen->findChildren<QLabel *>(QStringLiteral("campaignTitle")))
      if (label->isVisible()) return label;
    return nullptr;
  };
  const Opening opening = measure(
      [&] {
        screen = new AdvertisementsScreen({}, false, &root);
        screen->setGeometry(root.rect());
        screen->show();
      },
      [&] { return title() != nullptr; });
  QLabel *shown = title();
  print("advertising titles", size, opening, shown && labelsDrawn({shown}) && shown->width() <= root.width());
  delete screen;
  campaignTitleSize = 0;
}

// The feedback screen from its first show until the failure's text and Retry are painted.
void openFailure(QWidget &root, qsizetype size) {
  if (!wanted("failure page")) return;
  failureSize = size;
  feedbackFails = true;
  FeedbackScreen *screen = nullptr;
  const auto retry = [&screen]() -> QPushButton * {
    for (QPushButton *button : screen->findChildren<QPushButton *>())
      if (button->isVisible() && button->objectName().endsWith(QStringLiteral("Retry"))) return button;
    return nullptr;
  };
  const Opening opening = measure(
      [&] {
        screen = new FeedbackScreen([] {}, false, &root);
        screen->setGeometry(root.rect());
        screen->show();
      },
      [&] { return retry() != nullptr && !labelsShowing(screen, {kFailureText}).isEmpty(); });
  QPushButton *button = retry();
  // The failure shows, and Retry stays inside the screen below it.
  const bool inSight =
      button && QRect(QPoint(), screen->size()).contains(QRect(button->mapTo(screen, QPoint()), button->size()));
  print("failure page", size, opening, inSight && labelsDrawn(labelsShowing(screen, {kFailureText})));
  delete screen;
  feedbackFails = false;
}

// ---- The chat thread.

// How many of a conversation's newest messages the stand-in lengthens, as its long-text switch
// lengthens the first texts of an answer.
constexpr int kLongMessages = 8;
const QString kChatText = QStringLiteral("The pallet count on the CMR is wrong again, here is the scanner's log.");

// The thread's bubble of the newest message whose text is at least `size` long, and its place.
std::pair<const MessageBubble *, QRect> longBubble(Messages *thread, qsizetype size) {
  for (int i = thread->itemCount() - 1; i >= 0; --i) {
    if (!thread->itemKey(i).startsWith(QLatin1String("message-"))) continue;
    const auto *bubble = dynamic_cast<const MessageBubble *>(thread->item(i));
    if (bubble && bubble->message().body.value_or(QString()).size() >= qMax<qsizetype>(size, 1))
      return {bubble, thread->itemRect(i)};
  }
  return {nullptr, {}};
}

// That bubble is laid out.
bool longBubbleLaidOut(Messages *thread, qsizetype size) {
  const auto [bubble, item] = longBubble(thread, size);
  return bubble && !bubble->bubbleRect().isEmpty();
}

// That bubble is drawn: in sight, within the painter's range and with ink where its text begins.
bool longBubbleShown(Messages *thread, qsizetype size) {
  const auto [bubble, item] = longBubble(thread, size);
  if (!bubble) return false;
  const QRect text = bubble->partRect(QStringLiteral("text")).translated(item.topLeft());
  if (item.height() <= 0 || item.height() > kPainterRange || text.isEmpty()) return false;
  // The part of the text in sight (a bubble taller than the viewport shows its end at the newest
  // end), its first lines.
  QRect start = text.intersected(thread->viewport()->rect());
  start.setHeight(qMin(start.height(), 40));
  if (start.isEmpty()) return false;
  const QImage image = thread->viewport()->grab(start).toImage();
  QSet<QRgb> colours;
  for (int y = 0; y < image.height() && colours.size() < 2; ++y)
    for (int x = 0; x < image.width() && colours.size() < 2; ++x) colours.insert(image.pixel(x, y));
  return colours.size() > 1;
}

// Whether the thread holds the message `id`, laid out.
bool threadHolds(Messages *thread, qint64 id) {
  const QString key = MessageBubble::keyOf(id);
  for (int i = thread->itemCount() - 1; i >= 0; --i)
    if (thread->itemKey(i) == key) {
      const auto *bubble = dynamic_cast<const MessageBubble *>(thread->item(i));
      return bubble && !bubble->bubbleRect().isEmpty();
    }
  return false;
}

// Opens, for each size, another of the sample account's conversations whose newest messages the
// stand-in lengthens to that size, then has the other party send a message of that size into it.
void chatThreadRows(const QList<qsizetype> &sizes) {
  const bool opening = wanted("chat thread opened");
  const bool arriving = wanted("chat thread arriving");
  if (!opening && !arriving && !wanted("composer paste")) return;
  ChatFixture f(true);
  installSampleChats(f.server, true, false);
  awaitTask(f.state->chats().refreshChats());
  // One conversation per size, so that each opening loads its first page.
  QList<qint64> chats;
  for (const ChatRoom &room : f.state->chats().list())
    if (!room.isArchived && chats.size() < sizes.size()) chats.append(room.id);
  // Their realtime channels subscribed, for the arriving messages.
  (void)QTest::qWaitFor(
      [&] {
        const QStringList sockets = f.realtimeServer.socketIds();
        if (sockets.size() != 1) return false;
        const QSet<QString> subscribed = f.realtimeServer.subscriptions(sockets.first());
        for (qint64 chat : chats)
          if (!subscribed.contains(QStringLiteral("private-chat.%1").arg(chat))) return false;
        return true;
      },
      10000);
  QHash<qint64, qsizetype> sizeOf;
  for (qsizetype i = 0; i < chats.size(); ++i) sizeOf.insert(chats[i], sizes[i]);
  // The sample's page of each of them, its newest texts lengthened.
  const StandinHandler sample = f.server.routeFor("GET", QStringLiteral("/api/chats/{id}"));
  f.server.route("GET", QStringLiteral("/api/chats/{id}"), [sample, sizeOf](const StandinRequest &request) {
    StandinResponse response = sample(request);
    const qsizetype size = sizeOf.value(request.params.value(QStringLiteral("id")).toLongLong(), -1);
    if (size <= 0) return response;
    QJsonObject answer = QJsonDocument::fromJson(response.body).object();
    QJsonObject room = answer.value(QStringLiteral("data")).toObject();
    QJsonArray messages = room.value(QStringLiteral("messages")).toArray();
    int lengthened = 0;
    for (qsizetype i = messages.size() - 1; i >= 0 && lengthened < kLongMessages; --i) {
      QJsonObject message = messages[i].toObject();
      if (message.value(QStringLiteral("body")).toString().isEmpty()) continue;
      message.insert(QStringLiteral("body"), sample_long_texts::lengthened(kChatText, size));
      messages[i] = message;
      ++lengthened;
    }
    room.insert(QStringLiteral("messages"), messages);
    answer.insert(QStringLiteral("data"), room);
    response.body = QJsonDocument(answer).toJson(QJsonDocument::Compact);
    return response;
  });
  // The arriving messages, made before anything is measured.
  QHash<qsizetype, QJsonObject> arrivals;
  for (qsizetype i = 0; i < chats.size(); ++i)
    arrivals.insert(
        sizes[i],
        QJsonObject{{"message", QJsonObject{{"id", 880000 + i},
                                            {"chat_room_id", chats[i]},
                                            {"message_type", "text"},
                                            {"body", sample_long_texts::lengthened(kChatText, sizes[i])},
                                            {"status", "sent"},
                                            {"sender", QJsonObject{{"id", 4242}, {"name", "Ilir Sopi"}}},
                                            {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                                            {"reactions", QJsonArray{}}}}});
  QThread serverThread;
  f.server.moveToThread(&serverThread);
  f.realtimeServer.moveToThread(&serverThread);
  serverThread.start();

  QWidget root;
  new AppLocalizationsScope(&root, QLocale(QLocale::English));
  AppState::provide(&root, f.state.get());
  root.resize(1280, 860);
  auto *screen = new ChatScreen({}, false, &root);
  screen->setGeometry(root.rect());
  root.show();
  QCoreApplication::processEvents();
  Messages *thread = screen->thread();

  for (qsizetype i = 0; i < chats.size(); ++i) {
    const qsizetype size = sizes[i];
    const qint64 chat = chats[i];
    const Opening opened = measure([&] { f.state->chats().selectChat(chat); },
                                   [&] {
                                     const std::optional<ChatRoom> room = f.state->chats().activeChat();
                                     return room && room->id == chat && room->messagesLoaded &&
                                            !f.state->chats().isLoadingInitialChatMessages(chat) &&
                                            longBubbleLaidOut(thread, size);
                                   });
    if (opening) print("chat thread opened", size, opened, longBubbleShown(thread, size));
    if (!arriving) continue;
    const QJsonObject event = arrivals.value(size);
    const qint64 id = 880000 + i;
    const Opening arrived = measure(
        [&] {
          QMetaObject::invokeMethod(&f.realtimeServer, [&f, chat, event] {
            f.realtimeServer.trigger(QStringLiteral("private-chat.%1").arg(chat),
                                     QStringLiteral("App\\Events\\message.sent"), event);
          });
        },
        [&] { return threadHolds(thread, id) && longBubbleLaidOut(thread, size); });
    print("chat thread arriving", size, arrived, threadHolds(thread, id) && longBubbleShown(thread, size));
  }
  pasteRows("composer paste", screen->composer()->field());
  delete screen;
  QMetaObject::invokeMethod(
      &f.server,
      [&f] {
        f.server.moveToThread(QCoreApplication::instance()->thread());
        f.realtimeServer.moveToThread(QCoreApplication::instance()->thread());
      },
      Qt::BlockingQueuedConnection);
  serverThread.quit();
  serverThread.wait();
}

}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
  applyThemeLive(false);

  // Size 0: the sample texts as they are, for the warm-up round.
  const QList<qsizetype> sizes{0, 120000, 1200000};
  // The answers of both sizes, made before the stand-in moves to its thread; `size` picks one.
  QHash<qsizetype, QByteArray> tickets, adminTickets, feedback, adminFeedback;
  for (qsizetype size : sizes) {
    tickets.insert(size, compact(QJsonObject{{"data", QJsonArray{ticketJson(size)}}}));
    adminTickets.insert(size, compact(QJsonObject{{"data", QJsonObject{{"data", QJsonArray{ticketJson(size)}}}}}));
    feedback.insert(size, compact(QJsonObject{{"data", QJsonArray{feedbackJson(size)}}}));
    adminFeedback.insert(size, compact(QJsonObject{{"data", QJsonObject{{"data", QJsonArray{feedbackJson(size)}}}}}));
  }
  static std::atomic<qsizetype> current{0};
  const auto answering = [](const QHash<qsizetype, QByteArray> &answers) {
    return [answers](const StandinRequest &) {
      return StandinResponse::raw(200, answers.value(current.load()), "application/json");
    };
  };

  ChatFixture f;
  f.server.route("GET", "/api/support/tickets", answering(tickets));
  f.server.route("GET", "/api/admin/support-tickets", answering(adminTickets));
  f.server.route("GET", "/api/feedback", answering(feedback));
  f.server.route("GET", "/api/admin/feedback", answering(adminFeedback));
  installAdvertisingAndFailureRoutes(f.server);
  QThread serverThread;
  f.server.moveToThread(&serverThread);
  serverThread.start();

  QWidget root;
  new AppLocalizationsScope(&root, QLocale(QLocale::English));
  AppState::provide(&root, f.state.get());
  root.resize(1280, 860);
  root.show();
  QCoreApplication::processEvents();

  for (qsizetype size : sizes) {
    current = size;
    if (wanted("customer support ticket") || (size == 0 && wanted("support reply paste"))) {
      SupportScreen *screen = nullptr;
      const Opening opening = measure(
          [&] {
            screen = new SupportScreen([] {}, false, &root);
            screen->setGeometry(root.rect());
            screen->show();
          },
          [&] {
            if (!screen->conversation() && !screen->tickets().isEmpty()) screen->select(screen->tickets().first().id);
            return screen->conversation() && !labelsShowing(screen, {kCustomerText, kStaffText}).isEmpty();
          });
      print("customer support ticket", size, opening, labelsDrawn(labelsShowing(screen, {kCustomerText, kStaffText})));
      if (size == 0 && screen->conversation()) pasteRows("support reply paste", screen->conversation()->replyField());
      delete screen;
    }
    if (wanted("console support ticket") || (size == 0 && wanted("console reply paste"))) {
      AdminSupportPage *page = nullptr;
      const Opening opening = measure(
          [&] {
            page = new AdminSupportPage(&root);
            page->setGeometry(root.rect());
            page->show();
          },
          [&] {
            // As a click on the first card: the ticket's number, not every ticket read whole.
            if (!page->detail() && !page->records().isEmpty())
              page->select(SupportTicket::summaryFromJson(page->records().first()).id);
            return page->detail() && !labelsShowing(page, {kCustomerText, kStaffText}).isEmpty();
          });
      print("console support ticket", size, opening, labelsDrawn(labelsShowing(page, {kCustomerText, kStaffText})));
      if (size == 0 && page->detail()) pasteRows("console reply paste", page->detail()->field());
      delete page;
    }
    if (wanted("feedback entry")) {
      FeedbackScreen *screen = nullptr;
      const Opening opening = measure(
          [&] {
            screen = new FeedbackScreen([] {}, false, &root);
            screen->setGeometry(root.rect());
            screen->show();
          },
          [&] {
            if (screen->cards().isEmpty()) return false;
            if (!screen->cards().first()->isExpanded()) screen->cards().first()->setExpanded(true);
            return !labelsShowing(screen, {kFeedbackText}).isEmpty();
          });
      print("feedback entry", size, opening, labelsDrawn(labelsShowing(screen, {kFeedbackText})));
      delete screen;
    }
    if (wanted("console feedback entry")) {
      AdminFeedbackPage *page = nullptr;
      const auto bodyRect = [&page]() -> QRect {
        AdminCardList *list = page->list();
        if (list->cardModel()->cards().isEmpty()) return {};
        const AdminCard &card = list->cardModel()->cards().first();
        const QRect row = list->visualRect(list->model()->index(0, 0));
        const QRect body = list->cardDelegate()->layoutFor(card, true, row.width()).body;
        return body.isNull() ? QRect() : body.translated(row.topLeft());
      };
      const Opening opening = measure(
          [&] {
            page = new AdminFeedbackPage(&root);
            page->setGeometry(root.rect());
            page->show();
          },
          [&] {
            AdminCardModel *model = page->list()->cardModel();
            if (model->cards().isEmpty()) return false;
            if (!model->isOpen(model->cards().first().key)) model->toggleOpen(model->cards().first().key);
            return !bodyRect().isNull();
          });
      const QRect body = bodyRect();
      const bool drawn = !body.isNull() && body.height() <= kPainterRange &&
                         hasInk(page->list()->viewport(), QRect(body.topLeft(), QSize(body.width(), 40)));
      print("console feedback entry", size, opening, drawn);
      delete page;
    }
    if (wanted("report review dialog")) {
      AdminReportReviewDialog *dialog = nullptr;
      const JsonObject json = parseJsonObject(compact(reportJson(size)));
      const Opening opening = measure(
          [&] {
            dialog = new AdminReportReviewDialog(AdminReport::fromJson(json), &root);
            dialog->show();
          },
          [&] {
            return dialog && !labelsShowing(dialog, {kReasonText, kEvidenceText}).isEmpty();
          });
      print("report review dialog", size, opening, labelsDrawn(labelsShowing(dialog, {kReasonText, kEvidenceText})));
      delete dialog;
    }
    if (size == 0 && wanted("feedback message paste")) {
      auto *dialog = new FeedbackDialog(std::nullopt, &root);
      dialog->show();
      pasteRows("feedback message paste", dialog->messageField());
      delete dialog;
    }
    openAdvertising(root, size);
    openFailure(root, size);
  }
  QMetaObject::invokeMethod(
      &f.server, [&f] { f.server.moveToThread(QCoreApplication::instance()->thread()); }, Qt::BlockingQueuedConnection);
  serverThread.quit();
  serverThread.wait();
  chatThreadRows(sizes);
  return 0;
}
