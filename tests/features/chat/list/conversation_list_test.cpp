// test-label: chat-list
// The conversation list of the chats screen against the stand-in's long sample list: the
// debounced server search, the chip counts, what a row shows, the row merge without resets, the
// room menu's requests, the report, block and clear dialogs, the swipe panes, and a look at it.
#include "features/chat/list/conversation_list.h"
#include "backend/route_delay.h"
#include "backend/sample_chat_list.h"
#include "backend/sample_chats.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/chat/actions/chat_actions_menu.h"
#include "features/chat/actions/chat_report_dialog.h"
#include "features/chat/common/chat_display.h"
#include "features/chat/common/chat_widgets.h"
#include "features/chat/list/chat_filter_chips.h"
#include "features/chat/list/chat_search_field.h"
#include "features/chat/list/conversation_list_fixture.h"
#include "features/chat/list/conversation_list_model.h"
#include "features/chat/list/conversation_swipe.h"
#include "features/chat/screen/chat_pane_bounds.h"
#include "features/chat/screen/chat_screen.h"
#include "l10n/app_localizations_scope.h"
#include "shared/confirm_dialog.h"
#include "shared/message_bar.h"
#include "shared/modal_sheet.h"
#include "support/chat_fixture.h"
#include "support/record_fixtures.h"
#include "theme/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Triggers the entry of `menu` (or of its submenus) whose text is `text`.
bool trigger(QMenu *menu, const QString &text) {
  // A null menu yields false, so callers can pass the result of openRowMenu straight in and check
  // one value.
  if (!menu) return false;
  for (QAction *action : menu->actions()) {
    // Submenus are searched depth first, so an entry such as "8 hours" is found by its text alone
    // wherever it is nested. The first match ends the search.
    if (action->menu() && trigger(action->menu(), text)) return true;
    // A disabled entry counts as not found. The repeated-report test relies on this: it tries
    // again while "Report user" is not free.
    if (action->text() == text && action->isEnabled()) {
      action->trigger();
      // The action has already run when the menu closes. For a nested entry this closes the
      // submenu that held it.
      menu->close();
      return true;
    }
  }
  return false;
}

// The texts in menu order, separators left out. Disabled entries and submenu titles are included,
// so a test can check what is offered as well as what can be pressed.
QStringList entries(QMenu *menu) {
  QStringList out;
  for (QAction *action : menu->actions())
    if (!action->isSeparator()) out.append(action->text());
  return out;
}

// Finds the first T below `root` by polling with the event loop running, since dialogs may appear
// some turns after the click that asks for them. Callers must check the result: it is null when no
// such child existed at the last look.
template <typename T>
T *waitForDialog(QWidget *root) {
  T *dialog = nullptr;
  // The assignment inside the condition keeps the last find, so the pointer returned is the one
  // whose visibility was tested.
  QTest::qWaitFor([&] { return (dialog = root->findChild<T *>()) && dialog->isVisible(); }, 3000);
  return dialog;
}

// A drag along the row: pressed at `from`, moved sideways in `steps` moves `msPerStep` apart,
// released `releaseAfterMs` after the last move.
void drag(QWidget *viewport, QPoint from, int dx, int steps, int msPerStep, int releaseAfterMs) {
  // Time here is made up: nothing sleeps, only the event timestamps advance. The clock is static
  // and jumps 10000 ms per call, so timestamps keep rising from one drag to the next and two drags
  // never look like one gesture.
  static ulong clock = 100000;
  clock += 10000;
  const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    // sendEvent delivers at once and does not take ownership, so the event can live on the stack
    // and the drag is fully handled when drag() returns.
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
    event.setTimestamp(clock);
    QApplication::sendEvent(viewport, &event);
  };
  send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  QPoint at = from;
  for (int i = 1; i <= steps; ++i) {
    clock += msPerStep;
    // Positions are computed from the start rather than added up, so integer rounding does not
    // pile up and the last move lands exactly on dx. With dx 100 and 6 steps the offsets are 16,
    // 33, 50, 66, 83 and 100.
    at = from + QPoint(dx * i / steps, 0);
    send(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
  }
  // The pause before the release tells a drag that came to rest from a flick: slowDrag leaves 150
  // ms here, the flick in swipeThresholds 5 ms.
  clock += releaseAfterMs;
  send(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

// Swipe offsets and thresholds are shares of the card's width, not of the whole row rectangle, so
// drags are scaled by this.
int cardWidth(const ListFixture &f, qint64 id) {
  return ConversationRowDelegate::cardRect(f.list()->rowRect(id)).width();
}

// A slow drag of the row by `share` of its width, from its middle.
void slowDrag(ListFixture &f, qint64 id, double share) {
  const QRect row = f.list()->rowRect(id);
  // Six moves 80 ms apart make 480 ms of travel, then 150 ms of rest, so the distance decides the
  // outcome and not the speed. A negative share drags towards the left and uncovers the end side.
  drag(f.viewport(), QPoint(row.center().x() - 40, row.center().y()), qRound(share * cardWidth(f, id)), 6, 80, 150);
}

// Rooms are built through ChatRoom::fromJson, so the tests state them in the server's field names.
// Text that is not a JSON array gives an empty list.
QList<ChatRoom> rooms(const QString &json) {
  QList<ChatRoom> out;
  const QJsonArray array = QJsonDocument::fromJson(json.toUtf8()).array();
  for (const QJsonValue &v : array) out.append(ChatRoom::fromJson(toJsonObject(v.toObject())));
  return out;
}

}  // namespace

// Qt Test runs these slots in the order declared, and runs X once for each row of X_data. Each
// test builds its own fixture, widgets or model, so none depends on the chats another one changed.
// What they do share is application-wide, such as the theme that listScreenshot sets and puts
// back.
class ConversationListTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void searchWaitsForTheLastKeyAndClearsAtOnce();
  void chipsCountTheHeldChats();
  void rowShows_data();
  void rowShows();
  void changesMergeWithoutReset();
  void aChatNamedTwiceIsListedOnce();
  void muteEntries_data();
  void muteEntries();
  void markUnreadAndArchiveFromTheMenus();
  void moveToInboxInTheArchivedView();
  void reportSendsTrimmedDetailsAndEnglishReason_data();
  void reportSendsTrimmedDetailsAndEnglishReason();
  void aReportStillOnItsWayIsToldToTheDialogOpenedAgain();
  void aRefusedReportIsToldInItsDialog();
  void blockAndClearConfirmFirst();
  void swipeThresholds_data();
  void swipeThresholds();
  void swipeKeepsOneRowAndClosesAfterUnpin();
  void swipeFailureAndTheMoreSheets();
  void aClickedChatTakesWhatIsTypedNext_data();
  void aClickedChatTakesWhatIsTypedNext();
  void listScreenshot();
};

void ConversationListTest::searchWaitsForTheLastKeyAndClearsAtOnce() {
  ListFixture f;
  ChatSearchField *search = f.screen->chatSearchField();
  // Counts the list requests whose search text is exactly `text`. The fixture clears the request
  // log after its first load, so counting starts from zero.
  const auto searches = [&](const QString &text) {
    int n = 0;
    for (const StandinRequest &r : f.sent("GET", "/chats"))
      if (r.query.queryItemValue(QStringLiteral("search")) == text) ++n;
    return n;
  };
  QTest::keyClicks(search->field(), QStringLiteral("ber"));
  // Shorter than the search pause, so the three letters must still be waiting and no request may
  // have gone out.
  QTest::qWait(150);
  QCOMPARE(f.sent("GET", "/chats").size(), 0);
  // Not applied yet: no clear button while the letters wait.
  QVERIFY(!search->clearButton()->isVisible());
  QTRY_COMPARE(searches(QStringLiteral("ber")), 1);
  QTRY_VERIFY(search->clearButton()->isVisible());
  QTRY_VERIFY(f.screen->countLabel()->text().contains(QStringLiteral(" matching conversation")));
  // One request for three letters: "b" and "be" were never searched for.
  QCOMPARE(f.sent("GET", "/chats").size(), 1);

  // Nothing matches: the empty list says so.
  QTest::keyClicks(search->field(), QStringLiteral("zzz"));
  // The new letters are added to those already in the field, so the search is for "berzzz" and not
  // for "zzz".
  QTRY_COMPARE(searches(QStringLiteral("berzzz")), 1);
  QTRY_VERIFY(f.list()->emptyLabel()->isVisible());
  QCOMPARE(f.list()->emptyLabel()->text(), QStringLiteral("No matching chats"));

  // The clear button searches for nothing at once, without the pause.
  f.chats.server.clearLog();
  QTest::mouseClick(search->clearButton(), Qt::LeftButton);
  QCOMPARE(search->field()->text(), QString());
  QTRY_VERIFY_WITH_TIMEOUT(f.sent("GET", "/chats").size() == 1, 200);
  // An empty search leaves the parameter out altogether instead of sending it blank.
  QVERIFY(!f.sent("GET", "/chats").first().query.hasQueryItem(QStringLiteral("search")));
  QTRY_VERIFY(!search->clearButton()->isVisible());
  // Long enough for a delayed search to show itself, had clearing the field also started one: the
  // count must stay at one.
  QTest::qWait(300);
  QCOMPARE(f.sent("GET", "/chats").size(), 1);
}

void ConversationListTest::chipsCountTheHeldChats() {
  QWidget root;
  // Owned by `root` through its parent, as the chips are, so neither is deleted by hand.
  new AppLocalizationsScope(&root);
  QString selected;
  auto *chips = new ChatFilterChips([&](const QString &key) { selected = key; }, &root);
  // Chats 1 and 3 are unread by their count and chat 2 by its mark alone, so "Unread 3" counts
  // chats rather than messages. Only chat 3 is pinned, which gives "Favorites 1".
  chips->setChats(rooms(R"([{"id": 1, "unread_count": 2}, {"id": 2, "is_marked_unread": true},
      {"id": 3, "unread_count": 1, "is_pinned": true}, {"id": 4}, {"id": 5}])"),
                  QStringLiteral("all"));
  QStringList texts;
  for (const QString &key : ChatFilterChips::keys()) texts.append(chips->chip(key)->text());
  // The order follows ChatFilterChips::keys(). Just the unread and favorite chips carry a number
  // here; the others show their bare label.
  QCOMPARE(texts, (QStringList{"All", "Unread 3", "Favorites 1", "Messages via ad", "Archived"}));
  QVERIFY(chips->chip(QStringLiteral("all"))->isSelected());
  QVERIFY(!chips->chip(QStringLiteral("unread"))->isSelected());
  // A click reports the chip's key, not its label, through the callback given to the constructor.
  chips->chip(QStringLiteral("favorite"))->click();
  QCOMPARE(selected, QStringLiteral("favorite"));
}

void ConversationListTest::rowShows_data() {
  QTest::addColumn<QString>("roomJson");
  QTest::addColumn<QStringList>("typing");
  QTest::addColumn<QString>("title");
  QTest::addColumn<QString>("context");
  // The preview kind as a plain int, compared with the enum cast in rowShows: 0 is typing, 1 a
  // draft, 2 the last message or the text shown when there is none. Reordering the enum breaks
  // these rows.
  QTest::addColumn<int>("previewKind");
  QTest::addColumn<QString>("preview");
  QTest::addColumn<bool>("unread");
  QTest::addColumn<QString>("badge");
  QTest::addColumn<QString>("initials");

  // Participant 1 is the signed-in user of rowShows, so participant 7 is the partner. The company
  // name leads the title and supplies the initials "BC".
  const QString partner = R"("participants": [{"id": 1, "name": "Me"},
      {"id": 7, "name": "Elira Hoxha", "company": {"id": 3, "company_name": "Balkan Cargo"}}])";
  const QString load = R"("load": {"id": 5, "origin_city": "Prishtinë", "destination_city": "München"})";
  const QString message = R"("messages": [{"id": 9, "body": "See you at the gate", "created_at": "2026-12-14T08:00:00Z",
      "sender": {"id": 7, "name": "Elira Hoxha"}}])";
  // Builds a row that varies only in `extra` and `typing`; title and initials are the same for all
  // of them.
  const auto row = [&](const char *name, const QString &extra, const QStringList &typing, const QString &context,
                       int kind, const QString &preview, bool unread, const QString &badge) {
    // The four texts go in through one arg() call, which replaces the places in a single pass, so
    // a percent sign inside one of the JSON pieces would not be taken for a place.
    QTest::newRow(name) << QStringLiteral("{\"id\": 3, %1, %2, %3, %4}").arg(partner, load, message, extra) << typing
                        << QStringLiteral("Balkan Cargo - Elira Hoxha") << context << kind << preview << unread << badge
                        << QStringLiteral("BC");
  };
  // A chat marked unread by hand looks unread but has no number to show, so its badge stays empty.
  row("marked unread, no count", R"("unread_count": 0, "is_marked_unread": true)", {}, "Prishtinë to München", 2,
      "See you at the gate", true, "");
  row("twelve unread", R"("unread_count": 12)", {}, "Prishtinë to München", 2, "See you at the gate", true, "12");
  // The draft takes the place of the last message, and the blanks around it are trimmed.
  row("draft", R"("draft": {"body": "  I can offer 1,850  "})", {}, "Prishtinë to München", 1, "I can offer 1,850",
      false, "");
  // This room has both a draft and a message, so the row fixes the order of precedence: typing,
  // then draft, then message.
  row("typing replaces the draft", R"("draft": {"body": "I can offer"})", {"Elira"}, "Prishtinë to München", 0,
      "Elira is typing...", false, "");
  // A name of one blank counts as no name. With no company, load or message either, each text
  // falls back to its own placeholder.
  QTest::newRow("unnamed without company")
      << R"({"id": 4, "participants": [{"id": 1, "name": "Me"}, {"id": 8, "name": " "}]})" << QStringList{}
      << "Private contact"
      << "Private conversation" << 2 << "No messages yet" << false << ""
      << "?";
}

void ConversationListTest::rowShows() {
  QFETCH(QString, roomJson);
  QFETCH(QStringList, typing);
  QWidget root;
  auto *scope = new AppLocalizationsScope(&root);
  const ChatRoom chat = ChatRoom::fromJson(json(roomJson));
  const UserProfile me = UserProfile::fromJson(json(R"({"id": 1, "name": "Me"})"));
  const ConversationRow row{chat, conversationPartner(chat, me), typing, false};
  // A fixed noon in UTC on the day of the sample message, so the result depends neither on today's
  // date nor on the machine's time zone.
  const chat_display::ChatClock clock{QDateTime(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::utc()), QTimeZone::utc()};
  // The look is worked out from the row, the texts and the clock alone, so the contents of a row
  // are checked here without painting a list.
  const ConversationRowLook look = conversationRowLook(row, scope->localizations(), clock);
  QTEST(look.title, "title");
  QTEST(look.context, "context");
  QTEST(int(look.previewKind), "previewKind");
  QTEST(look.preview, "preview");
  QTEST(look.unread, "unread");
  QTEST(look.badge, "badge");
  QTEST(look.initials, "initials");
}

void ConversationListTest::changesMergeWithoutReset() {
  const auto rowsOf = [](const QList<ChatRoom> &chats) {
    QList<ConversationRow> out;
    for (const ChatRoom &c : chats) out.append(ConversationRow{c, c.startedBy, {}, false});
    return out;
  };
  // Successive arg() calls fill the lowest numbered place first, so the values follow as id,
  // message and unread count although %3 stands before %2 in the text. chat(3, 31, 1) is chat 3
  // with one unread message, id 31 and body "m31".
  const auto chat = [](qint64 id, qint64 lastMessage, int unread = 0) {
    return ChatRoom::fromJson(json(QStringLiteral(R"({"id": %1, "unread_count": %3, "messages": [{"id": %2,
        "body": "m%2", "sender": {"id": 7, "name": "A"}}]})")
                                       .arg(id)
                                       .arg(lastMessage)
                                       .arg(unread)));
  };
  ConversationListModel model;
  // The first fill comes before the spies are attached, so however the model announces it, the
  // counts below start at zero.
  model.setRows(rowsOf({chat(1, 10), chat(2, 20), chat(3, 30), chat(4, 40)}));
  QSignalSpy resets(&model, &QAbstractItemModel::modelAboutToBeReset);
  QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
  QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
  const auto ids = [&] {
    QList<qint64> out;
    for (const ConversationRow &r : model.rows()) out.append(r.chat.id);
    return out;
  };

  // A new message in chat 3 moves it to the top and changes that row alone.
  model.setRows(rowsOf({chat(3, 31, 1), chat(1, 10), chat(2, 20), chat(4, 40)}));
  QCOMPARE(ids(), (QList<qint64>{3, 1, 2, 4}));
  // From 1, 2, 3, 4 to 3, 1, 2, 4 takes a single move of chat 3 from row 2 to row 0. Chats 1 and 2
  // slide down as part of it and need no moves of their own.
  QCOMPARE(moves.size(), 1);
  QCOMPARE(changes.size(), 1);
  // The change is announced for row 0, where the chat stands after the move, not for row 2 where
  // it stood before.
  QCOMPARE(changes.first().first().value<QModelIndex>().row(), 0);
  // A chat goes, another comes.
  model.setRows(rowsOf({chat(3, 31, 1), chat(5, 50), chat(1, 10), chat(4, 40)}));
  QCOMPARE(ids(), (QList<qint64>{3, 5, 1, 4}));
  // Chat 2 is taken out and chat 5 put in at row 1; the other three keep their order.
  QCOMPARE(removes.size(), 1);
  QCOMPARE(inserts.size(), 1);
  // The spies count from the start, so this is still the change of the first merge: rows whose
  // content is the same are not announced again.
  QCOMPARE(changes.size(), 1);
  QCOMPARE(resets.size(), 0);
  // A wholly different list (the archived view) starts over.
  model.setRows(rowsOf({chat(8, 80), chat(9, 90)}));
  // The old and new lists have no chat in common, so there is nothing to merge and one reset
  // replaces them all.
  QCOMPARE(resets.size(), 1);
  QCOMPARE(ids(), (QList<qint64>{8, 9}));
}

void ConversationListTest::aChatNamedTwiceIsListedOnce() {
  // The model itself: rows naming one chat twice merge into one row each.
  const auto rowsOf = [](const QList<qint64> &ids) {
    // Rooms with nothing but an id: the merge is judged by identity alone.
    QList<ConversationRow> out;
    for (qint64 id : ids) {
      ChatRoom chat;
      chat.id = id;
      out.append(ConversationRow{chat, chat.startedBy, {}, false});
    }
    return out;
  };
  const auto idsOf = [](const ConversationListModel &model) {
    QList<qint64> out;
    for (const ConversationRow &r : model.rows()) out.append(r.chat.id);
    return out;
  };
  ConversationListModel model;
  model.setRows(rowsOf({1, 2}));
  model.setRows(rowsOf({2, 1, 1}));
  // Chat 1 was already listed and is named twice in the new rows. It keeps the place of its first
  // mention, after chat 2.
  QCOMPARE(idsOf(model), (QList<qint64>{2, 1}));
  // This time the chat named twice is new to the model, so the insert path must leave out the
  // repeat as well, while chat 1 is removed.
  model.setRows(rowsOf({3, 3, 2}));
  QCOMPARE(idsOf(model), (QList<qint64>{3, 2}));

  // The list answer that names a conversation twice (a search matching both participants).
  ListFixture f;
  QJsonArray listed;
  for (qint64 id : {kPlain, kUnread, kPlain}) listed.append(QJsonObject{{"id", id}, {"unread_count", 0}});
  // This answer replaces the sample list of the fixture. Routes are set with the full "/api/chats"
  // path, while sent() looks requests up as "/chats".
  f.chats.server.route("GET", QStringLiteral("/api/chats"), chat_json::list(listed));
  awaitTask(f.chats.state->chats().refreshChats());
  // The repeat is already gone in the chat state, before the rows reach the model; the view's own
  // count is waited for separately.
  QCOMPARE(f.chats.chatIds(), (QList<qint64>{kPlain, kUnread}));
  QTRY_COMPARE(f.list()->view()->model()->rowCount(), 2);
}

void ConversationListTest::muteEntries_data() {
  QTest::addColumn<qint64>("chatId");
  QTest::addColumn<QString>("entry");
  QTest::addColumn<QByteArray>("method");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<QString>("message");
  // The durations go out in minutes: 8 hours are 8 × 60 = 480, and a week is 7 × 24 × 60 = 10080.
  // "Always" sends a flag in place of a number, and unmuting is a DELETE with no body.
  QTest::newRow("8 hours") << kUnread << "8 hours" << QByteArray("POST") << QByteArray(R"({"duration_minutes":480})")
                           << "Notifications muted for this chat.";
  QTest::newRow("1 week") << kUnread << "1 week" << QByteArray("POST") << QByteArray(R"({"duration_minutes":10080})")
                          << "Notifications muted for this chat.";
  QTest::newRow("always") << kUnread << "Always" << QByteArray("POST") << QByteArray(R"({"forever":true})")
                          << "Notifications muted for this chat.";
  QTest::newRow("unmute") << kMuted << "Unmute notifications" << QByteArray("DELETE") << QByteArray()
                          << "Notifications unmuted.";
}

void ConversationListTest::muteEntries() {
  QFETCH(qint64, chatId);
  QFETCH(QString, entry);
  QFETCH(QByteArray, method);
  QFETCH(QByteArray, body);
  ListFixture f;
  QVERIFY(trigger(f.list()->openRowMenu(chatId), entry));
  const QString path = QStringLiteral("/chats/%1/mute").arg(chatId);
  QTRY_COMPARE(f.sent(method, path).size(), 1);
  // Compared byte for byte, so an extra field or different spacing in the JSON fails as well.
  QCOMPARE(f.sent(method, path).first().body, body);
  QTRY_COMPARE(f.bar(), QTest::currentDataTag() == QByteArray("unmute")
                            ? QStringLiteral("Notifications unmuted.")
                            : QStringLiteral("Notifications muted for this chat."));
  // The three POST rows must leave the chat muted and the DELETE row unmuted. The room is looked
  // up anew on each try, so a room replaced by the update is seen.
  QTRY_COMPARE(f.room(chatId)->isMuted, method == "POST");
}

void ConversationListTest::markUnreadAndArchiveFromTheMenus() {
  ListFixture f;
  // 41 has an unread message: the request goes out, the list stays as it is until it answers.
  QCOMPARE(f.room(41)->unreadCount, 1);
  QVERIFY(trigger(f.list()->openRowMenu(41), QStringLiteral("Mark as unread")));
  // Checked before the event loop runs again, so an early change made without waiting for the
  // answer would be caught here.
  QVERIFY(!f.room(41)->isMarkedUnread);
  QTRY_COMPARE(f.sent("POST", "/chats/41/unread").size(), 1);
  QTRY_COMPARE(f.bar(), QStringLiteral("Chat marked unread."));

  // Archiving the open chat closes it at once; a failure brings both back.
  f.list()->open(42);
  QTRY_VERIFY(f.screen->conversationColumn()->isVisible());
  // From here on the room actions fail, which lets the next steps watch the archive being undone.
  setSampleRoomActionsFailing(f.chats.server, true);
  QTest::mouseClick(f.screen->headerActions(), Qt::LeftButton);
  QMenu *menu = f.screen->headerActions()->openMenu();
  QVERIFY(menu);
  QCOMPARE(entries(menu).first(), QStringLiteral("Close chat"));
  QVERIFY(trigger(menu, QStringLiteral("Archive chat")));
  // No waiting in these two checks: the chat must be closed and gone from the list by the time the
  // menu entry returns, well before the server has answered.
  QCOMPARE(f.chats.state->chats().activeChatId(), std::nullopt);
  QVERIFY(!f.room(42));
  // The failed answer puts the room back, and with it the open conversation, so the user returns
  // to where they were.
  QTRY_VERIFY(f.room(42));
  QCOMPARE(f.chats.state->chats().activeChatId(), std::optional<qint64>(42));
  QTRY_VERIFY(f.screen->conversationColumn()->isVisible());
  // The menu says nothing of the failure.
  QCOMPARE(f.bar(), QStringLiteral("Chat marked unread."));

  setSampleRoomActionsFailing(f.chats.server, false);
  QTest::mouseClick(f.screen->headerActions(), Qt::LeftButton);
  QVERIFY(trigger(f.screen->headerActions()->openMenu(), QStringLiteral("Archive chat")));
  // Two requests in all: the failed one from before and this one.
  QTRY_COMPARE(f.sent("POST", "/chats/42/archive").size(), 2);
  // Gives the answer time to arrive, so that a room wrongly brought back after a success would be
  // seen by the checks that follow.
  QTest::qWait(100);
  QVERIFY(!f.room(42));
  QCOMPARE(f.chats.state->chats().activeChatId(), std::nullopt);
}

void ConversationListTest::moveToInboxInTheArchivedView() {
  ListFixture f;
  // The archived chats are held only after this chip has been chosen, so the test waits first for
  // the room in the state and then for its row in the list.
  f.screen->filterChips()->chip(QStringLiteral("archived"))->click();
  QTRY_VERIFY(f.room(kArchived));
  // The archived view lists it once the chip's filter has reached the list.
  QTRY_VERIFY(f.list()->rowRect(kArchived).isValid());
  QMenu *menu = f.list()->openRowMenu(kArchived);
  QVERIFY(menu);
  QVERIFY(entries(menu).contains(QStringLiteral("Move to inbox")));
  QVERIFY(!entries(menu).contains(QStringLiteral("Archive chat")));
  QVERIFY(trigger(menu, QStringLiteral("Move to inbox")));
  // The room leaves the archived list at once, as it does when archiving; the request is looked
  // for afterwards.
  QVERIFY(!f.room(kArchived));
  QTRY_COMPARE(f.sent("DELETE", "/chats/39/archive").size(), 1);
}

void ConversationListTest::reportSendsTrimmedDetailsAndEnglishReason_data() {
  QTest::addColumn<QString>("language");
  QTest::addColumn<QString>("details");
  // The position in the reason field: 0, 2 and 4 stand for the three English texts in the last
  // column.
  QTest::addColumn<int>("reason");
  QTest::addColumn<QString>("sentDetails");
  QTest::addColumn<QString>("sentReason");
  QTest::newRow("empty") << "en"
                         << "" << 0 << ""
                         << "Fake load or scam";
  // Details of blanks and a line break alone are sent as an empty text.
  QTest::newRow("blank") << "en"
                         << "   \n " << 4 << ""
                         << "Other";
  // The app runs in German here, yet the reason must arrive in English, while the user's own words
  // are only trimmed.
  QTest::newRow("trimmed, German") << "de"
                                   << "  Wrong pallets \n"
                                   << 2 << "Wrong pallets"
                                   << "Abusive messages";
}

void ConversationListTest::reportSendsTrimmedDetailsAndEnglishReason() {
  QFETCH(QString, language);
  QFETCH(QString, details);
  QFETCH(int, reason);
  // The braces matter: with round ones, `ListFixture f(QLocale(language))` would declare a
  // function instead of building the fixture.
  ListFixture f{QLocale(language)};
  // A copy, since room() returns a pointer into the state's list, which may change while the test
  // runs.
  const ChatRoom chat = *f.room(kPlain);
  const UserProfile other = conversationPartner(chat, f.chats.state->session().user());
  QVERIFY(trigger(f.list()->openRowMenu(kPlain), AppLocalizations::of(f.screen).reportUser()));
  // The dialog may be deleted once it closes. QPointer turns null then, which is why the wait at
  // the end accepts either a null or a hidden dialog.
  QPointer<ChatReportDialog> dialog = waitForDialog<ChatReportDialog>(&f.root);
  QVERIFY(dialog);
  QCOMPARE(dialog->windowTitle(), AppLocalizations::of(f.screen).reportUserNamed(other.name));
  // The first reason is preselected and shown in English in the German run too, which matches what
  // is sent.
  QCOMPARE(dialog->reasonField()->currentText(), QStringLiteral("Fake load or scam"));
  dialog->reasonField()->setCurrentIndex(reason);
  dialog->detailsField()->setPlainText(details);
  dialog->submitButton()->click();
  QTRY_COMPARE(f.sent("POST", "/reports").size(), 1);
  const QJsonObject body = f.sent("POST", "/reports").first().json();
  QTEST(body.value("details").toString(), "sentDetails");
  QTEST(body.value("reason").toString(), "sentReason");
  QCOMPARE(body.value("reported_user_id").toInteger(), other.id);
  QCOMPARE(body.value("chat_room_id").toInteger(), kPlain);
  QTRY_VERIFY(!dialog || !dialog->isVisible());
  QTRY_COMPARE(f.bar(), AppLocalizations::of(f.screen).reportSubmitted());
}

// Submit, then Escape while the report travels, then "Report user" again: the dialog opened
// again offers no second Submit, and when the first report lands it says so and closes. One
// intent files one report. The dialog that was closed says nothing, and another user's report
// is not held up meanwhile.
void ConversationListTest::aReportStillOnItsWayIsToldToTheDialogOpenedAgain() {
  ListFixture f;
  f.root.show();
  // The delay has to outlast everything done before the last dialog is checked: closing the first
  // one, opening and cancelling another user's, and opening this user's again. If it were too
  // short, the report would land early and Submit would no longer be busy.
  constexpr int kSlowMs = 3000;
  delayRoute(f.chats.server, "POST", "/api/reports", kSlowMs);
  const QString reportUser = AppLocalizations::of(f.screen).reportUser();
  // The entry is free again once the dialog before has closed (each try opens the menu, so it is
  // tried until it opens the dialog, never once more after).
  const auto reportFrom = [&](qint64 chat) {
    // Gives back whether the entry could be triggered. When it is still disabled the menu is
    // closed again, so the next try does not start with a menu left open.
    QMenu *menu = f.list()->openRowMenu(chat);
    if (trigger(menu, reportUser)) return true;
    if (menu) menu->close();
    return false;
  };
  QVERIFY(reportFrom(kPlain));
  QPointer<ChatReportDialog> first = waitForDialog<ChatReportDialog>(&f.root);
  QVERIFY(first);
  first->detailsField()->setPlainText(QStringLiteral("Asked for a deposit"));
  first->submitButton()->click();
  QTRY_COMPARE(f.sent("POST", "/reports").size(), 1);
  QTest::keyClick(first, Qt::Key_Escape);
  QTRY_VERIFY(!first || !first->isVisible());
  // Another conversation's user can be reported meanwhile.
  QVERIFY(conversationPartner(*f.room(kUnread), f.chats.state->session().user()).id !=
          conversationPartner(*f.room(kPlain), f.chats.state->session().user()).id);
  QVERIFY(QTest::qWaitFor([&] { return reportFrom(kUnread); }, 5000));
  QPointer<ChatReportDialog> other;
  // The closed dialog may remain a child of the window until it is deleted, so a find that returns
  // `first` again does not count as the new one.
  QTRY_VERIFY((other = f.root.findChild<ChatReportDialog *>()) && other != first && other->isVisible());
  QVERIFY(other->submitButton()->isEnabled() && !other->submitButton()->property("busy").toBool());
  other->cancelButton()->click();
  // Waits until the dialog is deleted and not just hidden, so the search for the next one cannot
  // find it.
  QTRY_VERIFY(!other);

  QVERIFY(QTest::qWaitFor([&] { return reportFrom(kPlain); }, 5000));
  QPointer<ChatReportDialog> again;
  QTRY_VERIFY((again = f.root.findChild<ChatReportDialog *>()) && again != first && again->isVisible());
  // Submit is busy while the first report travels: a press sends nothing.
  QVERIFY(!again->submitButton()->isEnabled() || again->submitButton()->property("busy").toBool());
  // Pressed on purpose while the first report travels. The count of requests at the end shows that
  // this press sent nothing.
  again->submitButton()->click();
  // Still empty: the first report has not landed, and the dialog that was closed leaves no message
  // on the screen.
  QCOMPARE(f.bar(), QString());

  // Up to 12 seconds, four times the delay, so a slow machine does not fail the test.
  QTRY_VERIFY_WITH_TIMEOUT(!again || !again->isVisible(), 4 * kSlowMs);
  QCOMPARE(f.bar(), AppLocalizations::of(f.screen).reportSubmitted());
  QTest::qWait(200);
  // The short wait before this leaves room for a late second request; one report is all that may
  // be logged.
  QCOMPARE(f.sent("POST", "/reports").size(), 1);
  QVERIFY(f.root.findChildren<ChatReportDialog *>().isEmpty() || !f.root.findChild<ChatReportDialog *>()->isVisible());
}

void ConversationListTest::aRefusedReportIsToldInItsDialog() {
  ListFixture f;
  f.root.show();
  const QString refusal = QStringLiteral("The selected reported user is invalid.");
  // Answers with the usual shape of a validation error, status 422 with a message and a list per
  // field. The refusal's own text must reach the user.
  f.chats.server.route(
      "POST", QStringLiteral("/api/reports"),
      StandinResponse::json(
          QJsonObject{{"message", refusal}, {"errors", QJsonObject{{"reported_user_id", QJsonArray{refusal}}}}}, 422));
  QVERIFY(trigger(f.list()->openRowMenu(kPlain), AppLocalizations::of(f.screen).reportUser()));
  QPointer<ChatReportDialog> dialog = waitForDialog<ChatReportDialog>(&f.root);
  QVERIFY(dialog);
  dialog->detailsField()->setPlainText(QStringLiteral("Asked for a deposit"));
  dialog->submitButton()->click();
  QTRY_COMPARE(f.sent("POST", "/reports").size(), 1);
  // Told where the user looks, the dialog open with what was written and Submit free again.
  QTRY_VERIFY(MessageBar::current(dialog) && MessageBar::current(dialog)->text().contains(refusal));
  QVERIFY(dialog->isVisible());
  QCOMPARE(dialog->detailsField()->toPlainText(), QStringLiteral("Asked for a deposit"));
  // Submit is held back in two ways, by being disabled and by its "busy" property, and both must
  // be released for another try.
  QTRY_VERIFY(dialog->submitButton()->isEnabled() && !dialog->submitButton()->property("busy").toBool());
  // The message belongs to the dialog alone; the screen behind it shows none.
  QCOMPARE(f.bar(), QString());
  dialog->cancelButton()->click();
}

void ConversationListTest::blockAndClearConfirmFirst() {
  ListFixture f;
  // An unnamed participant: "Block ?"; declining sends nothing.
  UserProfile nobody = conversationPartner(*f.room(kPlain), f.chats.state->session().user());
  nobody.name.clear();
  // confirmBlock waits for the user's answer, so it is run on its own while the test goes on to
  // press the dialog's buttons.
  runDetached(f.screen->confirmBlock(f.list(), nobody), QStringLiteral("block"));
  auto *confirm = waitForDialog<ConfirmDialog>(&f.root);
  QVERIFY(confirm);
  QCOMPARE(confirm->windowTitle(), QStringLiteral("Block ?"));
  confirm->cancelButton()->click();
  // Proving that nothing is sent needs a little time to pass first; the same pause follows the
  // declined "Clear chat?" below.
  QTest::qWait(100);
  QCOMPARE(f.sent("POST", QStringLiteral("/users/%1/block").arg(nobody.id)).size(), 0);
  QCOMPARE(f.bar(), QString());
  // Confirmed from the row menu: the request, then the message.
  QVERIFY(trigger(f.list()->openRowMenu(kPlain), QStringLiteral("Block")));
  QVERIFY((confirm = waitForDialog<ConfirmDialog>(&f.root)));
  confirm->confirmButton()->click();
  QTRY_COMPARE(f.sent("POST", QStringLiteral("/users/%1/block").arg(nobody.id)).size(), 1);
  QTRY_COMPARE(f.bar(), QStringLiteral("User blocked."));

  // Clearing one chat forgets the marks of every conversation.
  f.list()->open(41);
  // The conversation's messages are loaded after it opens. The test needs a real one to report,
  // star and select.
  QTRY_VERIFY(!f.chats.state->chats().isLoadingInitialChatMessages(41) && !f.room(41)->messages.isEmpty());
  const ChatMessage message = f.room(41)->messages.last();
  // Reporting one message files a report on its sender, with no dialog.
  f.screen->reportMessage(message);
  QTRY_COMPARE(f.sent("POST", "/reports").size(), 1);
  const QJsonObject report = f.sent("POST", "/reports").first().json();
  QCOMPARE(report.value("reason").toString(), QStringLiteral("Abusive messages"));
  // The details name the message by its id, followed by the same preview text the list shows, so
  // the report can be traced to it.
  QCOMPARE(report.value("details").toString(),
           QStringLiteral("Message #%1: ").arg(message.id) + chat_display::messagePreview(message));
  QCOMPARE(report.value("reported_user_id").toInteger(), message.sender.id);
  QTRY_COMPARE(f.bar(), QStringLiteral("Message reported for admin review."));
  // The marks are set on a message of chat 41, while the chat cleared below is 102. That is what
  // shows that clearing one chat drops the marks of the others too.
  f.screen->toggleStar(message);
  f.screen->toggleSelected(message);
  QVERIFY(trigger(f.list()->openRowMenu(kPlain), QStringLiteral("Clear chat")));
  QVERIFY((confirm = waitForDialog<ConfirmDialog>(&f.root)));
  QCOMPARE(confirm->windowTitle(), QStringLiteral("Clear chat?"));
  confirm->cancelButton()->click();
  QTest::qWait(100);
  QCOMPARE(f.sent("POST", "/chats/102/clear").size(), 0);
  // Declining leaves the star in place, so the marks go only with a confirmed clear.
  QCOMPARE(f.screen->starredMessageIds().size(), 1);
  QVERIFY(trigger(f.list()->openRowMenu(kPlain), QStringLiteral("Clear chat")));
  QVERIFY((confirm = waitForDialog<ConfirmDialog>(&f.root)));
  confirm->confirmButton()->click();
  QTRY_COMPARE(f.sent("POST", "/chats/102/clear").size(), 1);
  QTRY_VERIFY(f.screen->starredMessageIds().isEmpty());
  QVERIFY(f.screen->selectedMessageIds().isEmpty());
  QTRY_COMPARE(f.bar(), QStringLiteral("Chat cleared for you."));
}

void ConversationListTest::swipeThresholds_data() {
  QTest::addColumn<double>("first");   // the drag from closed, a share of the width
  QTest::addColumn<double>("second");  // a second drag, 0 for none
  QTest::addColumn<double>("expected");
  // A drag of 0.30 of the card passes the opening threshold and settles at the full extent, not at
  // 0.30. Offsets are positive when the start side is uncovered and negative for the end side.
  QTest::newRow("opens past 0.28") << 0.30 << 0.0 << ConversationSwipe::kExtent;
  QTest::newRow("closes short of 0.28") << 0.25 << 0.0 << 0.0;
  QTest::newRow("end side opens") << -0.32 << 0.0 << -ConversationSwipe::kExtent;
  // The first drag settles at kExtent, and the second starts from there. Taking 0.24 off leaves
  // the row above the closing threshold of 0.16, so it springs back open; taking 0.30 off in the
  // next row leaves it below. A change of kExtent shifts both.
  QTest::newRow("stays above 0.16 while closing") << 0.40 << -0.24 << ConversationSwipe::kExtent;
  QTest::newRow("closes below 0.16") << 0.40 << -0.30 << 0.0;
}

void ConversationListTest::swipeThresholds() {
  QFETCH(double, first);
  QFETCH(double, second);
  ListFixture f;
  slowDrag(f, kPlain, first);
  if (second != 0) slowDrag(f, kPlain, second);
  // Read right after the release: the fixture sets the swipe animation to 0 ms, so the row has
  // already settled.
  QTEST(f.list()->swipe()->offsetOf(kPlain), "expected");
  // A quick flick opens from well short of the threshold.
  f.list()->swipe()->close(false);
  const QRect row = f.list()->rowRect(kDraft);
  // Only 0.15 of the width, but in 20 ms. On a card 400 wide that is 60 pixels at 3 per ms,
  // against 0.25 per ms for a slow drag of 0.30, so speed alone opens the row.
  drag(f.viewport(), row.center(), qRound(0.15 * cardWidth(f, kDraft)), 2, 10, 5);
  QCOMPARE(f.list()->swipe()->offsetOf(kDraft), ConversationSwipe::kExtent);
  // Nothing was opened by the drags.
  QCOMPARE(f.chats.state->chats().activeChatId(), std::nullopt);
}

void ConversationListTest::swipeKeepsOneRowAndClosesAfterUnpin() {
  ListFixture f;
  ConversationSwipe *swipe = f.list()->swipe();
  slowDrag(f, kPlain, 0.35);
  QVERIFY(swipe->isOpen(kPlain));
  slowDrag(f, kDraft, -0.35);
  QVERIFY(swipe->isOpen(kDraft));
  // Only one row is open at a time: opening the draft's row has closed this one.
  QCOMPARE(swipe->offsetOf(kPlain), 0.0);
  // A click elsewhere closes the open row and opens nothing.
  QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.list()->rowRect(kUnread).center());
  // The click is used up by closing the open row, so the chat under the pointer is not opened by
  // it.
  QVERIFY(!swipe->row());
  QCOMPARE(f.chats.state->chats().activeChatId(), std::nullopt);

  // The pinned chat's start side offers "Unpin"; after unpinning its row comes back closed.
  slowDrag(f, kPinned, 0.35);
  QVERIFY(swipe->isOpen(kPinned));
  const int index = f.list()->model()->rowOf(kPinned);
  const ConversationRowLook look = conversationRowLook(f.list()->model()->row(index), AppLocalizations::of(f.screen),
                                                       chat_display::ChatClock::system());
  QCOMPARE(look.pinAction, QStringLiteral("Unpin"));
  const QRect card = ConversationRowDelegate::cardRect(f.list()->rowRect(kPinned));
  // Three quarters of the way into the uncovered strip, measured from the card's left edge, which
  // is where the pin pane lies.
  const QPoint pinPane(card.left() + qRound(0.75 * ConversationSwipe::kExtent * card.width()), card.center().y());
  // Makes sure the point hits the pin pane before it is clicked, so a changed pane layout fails
  // here and not as a missing request.
  QCOMPARE(ConversationRowDelegate::actionAt(f.list()->rowRect(kPinned), swipe->offsetOf(kPinned), pinPane),
           ConversationRowDelegate::SwipeAction::pin);
  QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, pinPane);
  QTRY_COMPARE(f.sent("DELETE", "/chats/104/pin").size(), 1);
  QTRY_VERIFY(!f.room(kPinned)->isPinned);
  QVERIFY(!swipe->row());
  QTRY_COMPARE(f.bar(), QStringLiteral("Chat unpinned."));
  // Opened again, it stays open while the list refreshes around it.
  slowDrag(f, kPlain, 0.35);
  // The refresh hands the list new rows. The open row is known by its chat id, so it survives the
  // merge.
  awaitTask(f.chats.state->chats().refreshChats());
  QVERIFY(swipe->isOpen(kPlain));
  // A click outside the list, here in the search field, closes it as well.
  QTest::mouseClick(f.screen->chatSearchField()->field(), Qt::LeftButton);
  QTRY_VERIFY(!swipe->row());
}

void ConversationListTest::swipeFailureAndTheMoreSheets() {
  ListFixture f;
  ConversationSwipe *swipe = f.list()->swipe();
  setSampleRoomActionsFailing(f.chats.server, true);
  // Runs the pane's action directly, since the drag and the click on a pane are covered by the
  // test before this one.
  f.list()->runSwipeAction(kPlain, ConversationRowDelegate::SwipeAction::pin);
  // Unlike archiving from the menu, which fails without a word, a failed swipe action is told to
  // the user.
  QTRY_COMPARE(f.bar(), QStringLiteral("Could not update this chat. Please try again."));
  QCOMPARE(MessageBar::current(f.screen)->duration(), std::chrono::milliseconds(4000));
  QTRY_VERIFY(!f.room(kPlain)->isPinned);
  // The archive pane rolls back too, with the same message.
  f.list()->runSwipeAction(kUnread, ConversationRowDelegate::SwipeAction::archive);
  // Gone at once, before the answer, and back again when the failure arrives.
  QVERIFY(!f.room(kUnread));
  QTRY_VERIFY(f.room(kUnread));
  setSampleRoomActionsFailing(f.chats.server, false);

  // "More" opens the actions sheet; its mute tile opens the mute choices once it has gone.
  f.list()->open(41);
  slowDrag(f, kUnread, -0.35);
  QVERIFY(swipe->isOpen(kUnread));
  const QRect card = ConversationRowDelegate::cardRect(f.list()->rowRect(kUnread));
  // The mirror of the pin pane: three quarters into the strip again, but measured from the card's
  // right edge, since this row is open on its end side.
  const QPoint more(card.right() - qRound(0.75 * ConversationSwipe::kExtent * card.width()), card.center().y());
  QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, more);
  auto *sheet = f.root.findChild<ModalSheet *>(QStringLiteral("chatActionsSheet"));
  QVERIFY(sheet && sheet->isVisible());
  QPushButton *mute = nullptr;
  QStringList tiles;
  // Only buttons marked as sheet entries are collected, so others in the sheet do not disturb the
  // list, whose order is compared too.
  for (QPushButton *b : sheet->findChildren<QPushButton *>())
    if (b->property("sheetEntry").toBool()) {
      tiles.append(b->text());
      if (b->text() == QStringLiteral("Mute notifications")) mute = b;
    }
  QCOMPARE(tiles, (QStringList{"Mute notifications", "Mark as unread", "Pin chat", "Archive chat", "Clear chat",
                               "Report user", "Block", "Delete chat?"}));
  mute->click();
  QVERIFY(!sheet->isVisible());
  // The two sheets follow one another: right after the click the first is hidden and the second
  // does not exist yet. It appears only once the event loop has run.
  QVERIFY(!f.root.findChild<ModalSheet *>(QStringLiteral("chatMuteSheet")));
  ModalSheet *options = nullptr;
  QTRY_VERIFY((options = f.root.findChild<ModalSheet *>(QStringLiteral("chatMuteSheet"))) && options->isVisible());
  // Escape closes the sheet, not the open conversation behind it; nothing is sent.
  QTest::keyClick(options, Qt::Key_Escape);
  QTRY_VERIFY(!f.root.findChild<ModalSheet *>(QStringLiteral("chatMuteSheet")));
  QCOMPARE(f.chats.state->chats().activeChatId(), std::optional<qint64>(41));
  QTest::qWait(100);
  // The row the sheets belonged to is chat 101, and leaving the choices by Escape must not have
  // muted it.
  QCOMPARE(f.sent("POST", "/chats/101/mute").size(), 0);
}

void ConversationListTest::aClickedChatTakesWhatIsTypedNext_data() {
  QTest::addColumn<QString>("typedInTheList");
  QTest::newRow("Tab at once") << QString();
  // A blank and letters are tried apart because an item view gives both a meaning of its own:
  // Space acts on the current row, and letters search for a row that starts with them. Either
  // could lead back to the keyboard's old row.
  QTest::newRow("a blank in the list first") << QStringLiteral(" ");
  QTest::newRow("words in the list first") << QStringLiteral("hello there");
}

// The keyboard's row was another chat when the mouse chose one: whatever is typed next, in the
// list and then in the composer after Tab, belongs to the chat that was clicked.
void ConversationListTest::aClickedChatTakesWhatIsTypedNext() {
  QFETCH(QString, typedInTheList);
  ListFixture f;
  // Keyboard focus exists only in an active window, and the test reads QApplication::focusWidget()
  // throughout.
  QApplication::setActiveWindow(&f.root);
  QVERIFY(QTest::qWaitForWindowActive(&f.root));
  QListView *rows = f.list()->view();
  // Rows 0 and 2 are both used below, so at least three are needed.
  QTRY_VERIFY(rows->model()->rowCount() > 2);
  const qint64 keyboardChat = f.list()->model()->row(0).chat.id;
  const qint64 clickedChat = f.list()->model()->row(2).chat.id;
  // Taken before anything is opened, while the row number still belongs to the chat; the header's
  // title is compared with it at the end.
  const QString clickedName = rows->model()->index(2, 0).data(Qt::AccessibleTextRole).toString();
  // The keyboard opens the first chat and stays on its row.
  rows->setFocus(Qt::TabFocusReason);
  rows->setCurrentIndex(rows->model()->index(0, 0));
  QTest::keyClick(rows, Qt::Key_Return);
  QTRY_COMPARE(f.chats.state->chats().activeChatId(), std::optional<qint64>(keyboardChat));
  const QRect clicked = f.list()->rowRect(clickedChat);
  // Mouse events of an item view arrive at its viewport, and the row's rectangle is used in the
  // same coordinates.
  QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, QPoint(clicked.center().x() - 40, clicked.center().y()));
  QTRY_COMPARE(f.chats.state->chats().activeChatId(), std::optional<qint64>(clickedChat));

  // The keys go to whichever widget has the focus after the click, as real typing would, and not
  // to the list by name.
  if (!typedInTheList.isEmpty()) QTest::keyClicks(QApplication::focusWidget(), typedInTheList);
  QTRY_VERIFY(f.screen->composer() && f.screen->composer()->isVisible());
  QWidget *field = f.screen->composer()->field();
  // Tab is pressed until the composer's field has the focus. The limit of 20 makes a broken tab
  // order fail in the comparison below instead of looping for ever.
  for (int i = 0; i < 20 && QApplication::focusWidget() != field; ++i)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget(), field);
  QTest::keyClicks(field, QStringLiteral("Sent to the clicked chat"));
  // Neither the keys typed in the list nor the Tabs may have switched the chat: the active chat,
  // the composer's text and the header must all agree on the clicked one.
  QCOMPARE(f.chats.state->chats().activeChatId(), std::optional<qint64>(clickedChat));
  QCOMPARE(f.screen->composer()->field()->toPlainText(), QStringLiteral("Sent to the clicked chat"));
  QCOMPARE(f.screen->headerTitle(), clickedName);
}

void ConversationListTest::listScreenshot() {
  // Sets the theme for the whole application, so it outlives any one fixture and has to be put
  // back at the end.
  const auto applyTheme = [](bool dark) {
    const VemtorTheme theme = dark ? buildVemtorDarkTheme() : buildVemtorTheme();
    applyThemeToApplication(theme, DesktopPreferenceTextScaler());
  };
  applyTheme(false);
  {
    // The inner block destroys the fixture and its widgets before the light theme is restored.
    ListFixture f;
    f.list()->open(42);
    QTRY_VERIFY(f.screen->conversationColumn()->isVisible());
    slowDrag(f, 45, -0.44);
    // The unread count sits on the accent colour.
    const QImage image = f.list()->grab().toImage();
    const int index = f.list()->model()->rowOf(kUnread);
    const ConversationRowLook look = conversationRowLook(f.list()->model()->row(index), AppLocalizations::of(f.screen),
                                                         chat_display::ChatClock::system());
    // badgeRect answers in the viewport's coordinates, while the picture was taken of the whole
    // list widget, so the rectangle is shifted by the viewport's place in it.
    const QRect badge = f.list()
                            ->delegate()
                            ->badgeRect(f.list()->rowRect(kUnread), look)
                            .translated(f.list()->view()->viewport()->mapTo(f.list(), QPoint()));
    // Three pixels in from the left edge at mid height lies on the badge's fill and beside its
    // digits, so the colour can be compared exactly.
    QCOMPARE(image.pixelColor(badge.left() + 3, badge.center().y()).rgb(), QColor::fromRgba(0xFF0F7B62).rgb());
    QVERIFY(f.screen->grab().save(QDir::temp().filePath(QStringLiteral("vemtor-chat-list.png"))));

    applyTheme(true);
    f.root.findChild<AppLocalizationsScope *>()->setLocale(QLocale(QLocale::German));
    // The change of language is announced by an event sent straight to the screen, so its texts
    // are already renewed when the placeholder is compared on return.
    QEvent languageChange(QEvent::LanguageChange);
    QApplication::sendEvent(f.screen, &languageChange);
    QCOMPARE(f.screen->chatSearchField()->field()->placeholderText(), AppLocalizations::of(f.screen).searchChats());
    QVERIFY(f.screen->grab().save(QDir::temp().filePath(QStringLiteral("vemtor-chat-list-dark.png"))));
  }
  applyTheme(false);
  // The theme's style sheet belongs to the application and not to the fixture, so it is emptied
  // here by hand.
  qApp->setStyleSheet(QString());
}

// The class uses Q_OBJECT inside a .cpp file, so the code moc generates for it has to be included
// in this same file, after the class is complete.
QTEST_MAIN(ConversationListTest)
#include "conversation_list_test.moc"
