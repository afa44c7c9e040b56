// test-label: a11y
// The program with the keyboard alone: Tab walks the posting dialog and the console's list pages
// in reading order and stays on My posts' tab shown, a city suggestion is picked with the arrows
// and Enter, a support ticket, a feedback entry and a campaign open with Enter, a settings entry
// opens with its keys, and Ctrl+F finds a list's search field. Where typing lands first (the
// sign-in screen, dialogs, the forced password reset) is keyboard_first_keys_test's. A message's
// reaction is chosen from its overlay, and from the full picker, with the keys alone.
#include "a11y/a11y_screen_fixture.h"
#include "backend/sample_chats.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/console/admin_navigation.h"
#include "features/admin/console/admin_pages.h"
#include "features/admin/page_kit/admin_card_list.h"
#include "features/admin/page_kit/admin_list_page.h"
#include "features/advertisements/advertisements_screen.h"
#include "features/auth/auth_screen.h"
#include "features/auth/country_picker.h"
#include "features/auth/phone_card.h"
#include "features/chat/actions/message_action_overlay.h"
#include "features/chat/composer/message_composer.h"
#include "features/chat/list/chat_filter_chips.h"
#include "features/chat/list/chat_search_field.h"
#include "features/chat/list/conversation_list.h"
#include "features/chat/screen/chat_screen.h"
#include "features/exchange/board_column.h"
#include "features/exchange/board_parts.h"
#include "features/exchange/exchange_screen.h"
#include "features/feedback/feedback_screen.h"
#include "features/notifications/notification_inbox_screen.h"
#include "features/posts/my_posts_screen.h"
#include "features/posts/post_list.h"
#include "features/posts/sliding_pages.h"
#include "features/settings/settings_fixture.h"
#include "features/settings/settings_sections.h"
#include "features/support/new_ticket_dialog.h"
#include "features/support/support_screen.h"
#include "features/support/ticket_conversation.h"
#include "shared/accessible_parts.h"
#include "shared/button_variant.h"
#include "shared/item_activation.h"
#include "shared/posting/post_form_base.h"
#include "shared/posting/posting_fixture.h"
#include "shared/reaction_picker.h"
#include "shell/app_shell.h"
#include "shell/desktop_rail.h"
#include "shell/shell_hooks.h"
#include "support/theme_switch.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QStyleHints>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

enum class CardList { Feedback, Campaigns, Inbox };

QString reactionOf(int index) { return reaction_catalogue::quickReactions().at(index); }
QString reactionName(int index) { return reaction_catalogue::optionFor(reactionOf(index))->name; }

}  // namespace

class KeyboardUseTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { installKeyboardParts(); }

  void tabWalksThePostingDialogInReadingOrder() {
    PostingFixture f;
    f.openLoad();
    QVERIFY(f.frame);
    // The dialog opens with the keyboard in its first field.
    const QStringList expected{QStringLiteral("Reference"),
                               QStringLiteral("Origin city"),
                               QStringLiteral("Origin country"),
                               QStringLiteral("Destination city"),
                               QStringLiteral("Destination country"),
                               QStringLiteral("Pickup date and time *"),
                               QStringLiteral("Delivery date and time"),
                               QStringLiteral("Post expires *"),
                               QStringLiteral("Equipment"),
                               QStringLiteral("Weight kg"),
                               QStringLiteral("Loading meters"),
                               QStringLiteral("Rate"),
                               QStringLiteral("Notes"),
                               QStringLiteral("Mark urgent"),
                               QStringLiteral("Cancel"),
                               QStringLiteral("Publish load"),
                               QStringLiteral("Reference")};
    QCOMPARE(tabWalk(int(expected.size()) - 1), expected);
  }

  // Closing the dialog gives the keyboard back to where it was when the dialog opened, as a
  // window's dialog does, instead of leaving it at the start of the window.
  void theFocusGoesBackWhereItWasWhenThePostingDialogCloses() {
    PostingFixture f;
    auto *before = new QPushButton(QStringLiteral("Post a load"), &f.root);
    auto *other = new QPushButton(QStringLiteral("Other"), &f.root);
    other->move(0, 40);
    before->show();
    other->show();
    before->setFocus(Qt::TabFocusReason);
    f.openLoad();
    QVERIFY(f.frame && f.frame->isAncestorOf(QApplication::focusWidget()));
    // Escape in the field closes the dialog.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(f.closed->done);
    QTRY_COMPARE(QApplication::focusWidget(), before);
  }

  // A console list page is walked as it is drawn: from the navigation to the header's search and
  // filters, its refresh, and then the cards under them.
  void tabWalksAConsoleListPageAsItIsDrawn_data() {
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("companies") << kAdminCompaniesTab
                               << QStringList{QStringLiteral("Search company, VAT or EORI"),
                                              QStringLiteral("Verification status"),
                                              QStringLiteral("Refresh companies"), QStringLiteral("Companies")};
    QTest::newRow("verification") << kAdminVerificationTab
                                  << QStringList{QStringLiteral("Status"), QStringLiteral("Refresh"),
                                                 QStringLiteral("Verification")};
    QTest::newRow("support, beside its ticket")
        << kAdminSupportTab << QStringList{QStringLiteral("Refresh"), QStringLiteral("Support")};
    QTest::newRow("users") << kAdminUsersTab << QStringList{QStringLiteral("Refresh users"), QStringLiteral("Users")};
  }
  void tabWalksAConsoleListPageAsItIsDrawn() {
    QFETCH(int, tab);
    QFETCH(QStringList, expected);
    admin_fixture::Fixture f;
    AdminScreen *screen = f.open();
    QApplication::setActiveWindow(&f.root);
    QVERIFY(QTest::qWaitForWindowActive(&f.root));
    screen->navigation()->selectDestination(tab);
    auto *page = qobject_cast<AdminListPage *>(screen->page(tab));
    QVERIFY(page);
    QTRY_VERIFY(!page->isLoading() && page->list()->isVisible());
    // From the last chip of the navigation, the next stops are the page's.
    screen->navigation()->destinationChips().last()->setFocus(Qt::TabFocusReason);
    QCOMPARE(tabWalk(int(expected.size())).mid(1), expected);
  }

  void aSuggestionIsPickedWithTheArrowsAndEnter_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("picked");  // the row, or -1 for none
    QTest::newRow("Down, Enter: the first") << QList<int>{Qt::Key_Down, Qt::Key_Return} << 0;
    QTest::newRow("Down, Down, Enter: the second") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter} << 1;
    QTest::newRow("Up wraps to the last") << QList<int>{Qt::Key_Up, Qt::Key_Return} << -2;
    QTest::newRow("Enter alone picks nothing") << QList<int>{Qt::Key_Return} << -1;
    QTest::newRow("Escape closes the list") << QList<int>{Qt::Key_Down, Qt::Key_Escape, Qt::Key_Return} << -1;
  }
  void aSuggestionIsPickedWithTheArrowsAndEnter() {
    QFETCH(QList<int>, keys);
    QFETCH(int, picked);
    PostingFixture f;
    f.openLoad();
    CityAutocomplete *city = f.city(QStringLiteral("Origin city"));
    QVERIFY(city);
    city->lineEdit()->setFocus();
    QTest::keyClicks(city->lineEdit(), QStringLiteral("Pri"));
    QVERIFY(QTest::qWaitFor([&] { return city->suggestionList()->isVisible() && !city->isLoading(); }, 3000));
    const QList<LocationOption> offered = city->suggestions();
    QVERIFY(offered.size() >= 2);
    for (int key : keys) QTest::keyClick(city->lineEdit(), Qt::Key(key));
    // Neither Enter nor Escape reached the dialog: it is still open.
    QVERIFY(!f.isClosed());
    QVERIFY(f.frame && f.frame->isVisible());
    if (picked == -1) {
      QCOMPARE(city->lineEdit()->text(), QStringLiteral("Pri"));
      return;
    }
    const LocationOption &chosen = offered.at(picked >= 0 ? picked : offered.size() + 1 + picked);
    QCOMPARE(city->lineEdit()->text(), chosen.name);
    QTRY_COMPARE(f.edit(QStringLiteral("Origin country"))->text(), chosen.countryName);
    QVERIFY(!city->suggestionList()->isVisible());
    // Nor does the picked name open the list again once the search's pause is over.
    QTest::qWait(int(CityAutocomplete::timings().debounce.count()) + 400);
    QVERIFY(!city->suggestionList()->isVisible());
    // The keyboard stays in the form: the field keeps the focus and Tab goes on from there.
    QVERIFY(city->lineEdit()->hasFocus());
    QTest::keyClick(city->lineEdit(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), f.edit(QStringLiteral("Origin country")));
  }

  void aTicketOpensWithEnterAndIsAnsweredFromTheKeyboard() {
    ScreenFixture f;
    auto *screen = f.show(new SupportScreen({}, false, &f.root));
    QTRY_VERIFY(!screen->isLoading() && screen->tickets().size() > 2);
    // An answerable ticket below the first.
    int target = 1;
    while (target < screen->tickets().size() && screen->tickets().at(target).status == QLatin1String("closed"))
      ++target;
    QVERIFY(target < screen->tickets().size());
    QListView *list = screen->ticketList();
    // The current row shows the focus as a ring.
    const QColor ring = VemtorTheme::current().scheme.primary;
    const int unfocused = pixelsNear(list->viewport(), ring);
    list->setFocus(Qt::TabFocusReason);
    QCOMPARE(list->currentIndex().row(), 0);
    QVERIFY(pixelsNear(list->viewport(), ring) > unfocused + list->viewport()->width());
    for (int i = 0; i < target; ++i) QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(screen->selectedTicketId(), std::nullopt);
    QTest::keyClick(list, Qt::Key_Return);
    const SupportTicket ticket = screen->tickets().at(target);
    QCOMPARE(screen->selectedTicketId(), std::optional<qint64>(ticket.id));
    QVERIFY(screen->conversation());
    // The row speaks its subject, and its reference and state beside it.
    const QModelIndex row = list->model()->index(target, 0);
    QCOMPARE(row.data(Qt::AccessibleTextRole).toString(), ticket.subject);
    QVERIFY(row.data(Qt::AccessibleDescriptionRole).toString().contains(ticket.reference));

    // Tab leads on from the list into the conversation's reply box, and on to Send.
    QPlainTextEdit *reply = screen->conversation()->replyField();
    QVERIFY(reply);
    for (int i = 0; i < 12 && QApplication::focusWidget() != reply; ++i)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), reply);
    QTest::keyClicks(reply, QStringLiteral("Sent with the keys"));
    for (int i = 0; i < 4 && QApplication::focusWidget() != screen->conversation()->sendButton(); ++i)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), screen->conversation()->sendButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    const QString path = QStringLiteral("/support/tickets/%1/messages").arg(ticket.id);
    QTRY_COMPARE(f.chats.to("POST", path).size(), 1);

    // A screen reader's own press on a row opens its ticket as a click does.
    QAccessibleInterface *rows = QAccessible::queryAccessibleInterface(list);
    QCOMPARE(rows->childCount(), list->model()->rowCount());
    QAccessibleInterface *first = rows->child(0);
    QCOMPARE(first->role(), QAccessible::ListItem);
    QCOMPARE(first->text(QAccessible::Name), screen->tickets().at(0).subject);
    QVERIFY(first->actionInterface());
    QVERIFY(first->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(screen->selectedTicketId(), std::optional<qint64>(screen->tickets().at(0).id));
    QCOMPARE(list->currentIndex().row(), 0);
  }

  // With a screen reader running, Qt makes a list's interface as soon as the list takes its
  // model, before its rows learn to open: a reader's press on a row still opens it.
  void aRowAskedForEarlyOpensOnAScreenReadersPress() {
    QStringListModel model({QStringLiteral("Alpha"), QStringLiteral("Beta")});
    QListView view;
    view.setModel(&model);
    QVERIFY(QAccessible::queryAccessibleInterface(&view));
    QModelIndex opened;
    activateRowsWithKeys(&view, [&](const QModelIndex &index) { opened = index; });
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(&view)->child(1);
    QVERIFY(row);
    QCOMPARE(row->text(QAccessible::Name), QStringLiteral("Beta"));
    QVERIFY(row->actionInterface());
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(opened.row(), 1);
  }

  // A conversation opens with Enter on its row and with a screen reader's press, as a click does.
  void aConversationOpensWithEnterOrAScreenReadersPress() {
    ScreenFixture f;
    auto *screen = f.showSampleChats();
    QListView *rows = screen->conversationList()->view();
    QTRY_VERIFY(rows->model()->rowCount() > 2);
    const auto nameOf = [rows](int row) {
      return rows->model()->index(row, 0).data(Qt::AccessibleTextRole).toString();
    };
    const QString second = nameOf(1), third = nameOf(2);
    QVERIFY(!second.isEmpty() && !third.isEmpty() && second != third);
    rows->setFocus(Qt::TabFocusReason);
    rows->setCurrentIndex(rows->model()->index(1, 0));
    QTest::keyClick(rows, Qt::Key_Return);
    QTRY_COMPARE(screen->headerTitle(), second);
    QAccessibleInterface *row = QAccessible::queryAccessibleInterface(rows)->child(2);
    QVERIFY(row && row->actionInterface());
    QCOMPARE(row->text(QAccessible::Name), third);
    row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(screen->headerTitle(), third);
  }

  // The composer is left with Tab to the paperclip and the send button, both named, and the
  // next stops are visible, named controls: attaching and sending need no mouse.
  void tabLeadsFromTheComposerToItsButtons() {
    ScreenFixture f;
    auto *screen = f.showSampleChats();
    QListView *rows = screen->conversationList()->view();
    QTRY_VERIFY(rows->model()->rowCount() > 1);
    rows->setFocus(Qt::TabFocusReason);
    rows->setCurrentIndex(rows->model()->index(0, 0));
    QTest::keyClick(rows, Qt::Key_Return);
    QTRY_VERIFY(screen->composer() && screen->composer()->isVisible());
    MessageComposer *composer = screen->composer();
    composer->field()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(composer->field(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), composer->attachButton());
    QCOMPARE(focusedName(), QStringLiteral("Attach"));
    QTest::keyClick(composer->attachButton(), Qt::Key_Tab);
    const QStringList walk = tabWalk(3);
    QCOMPARE(walk.first(), QStringLiteral("Write a private message"));
    QCOMPARE(walk.at(1), QStringLiteral("Send"));
    for (const QString &name : walk) QVERIFY2(!name.startsWith(u"<"), qPrintable(walk.join(u'|')));
    // The paperclip opens its menu from the keyboard.
    composer->attachButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(composer->attachButton(), Qt::Key_Space);
    auto *menu = composer->findChild<QMenu *>(QStringLiteral("composerAttachMenu"));
    QTRY_VERIFY(menu && menu->isVisible());
    // A screen reader walking down from the application finds the open menu and its named entries.
    QAccessibleInterface *app = QAccessible::queryAccessibleInterface(qApp);
    QAccessibleInterface *found = nullptr;
    for (int i = 0; i < app->childCount() && !found; ++i)
      if (app->child(i) && app->child(i)->object() == menu) found = app->child(i);
    QVERIFY(found);
    QCOMPARE(app->indexOfChild(found) >= 0, true);
    QCOMPARE(found->childCount(), int(menu->actions().size()));
    for (int i = 0; i < found->childCount(); ++i) QVERIFY(!found->child(i)->text(QAccessible::Name).isEmpty());
    menu->close();
    for (int i = 0; i < app->childCount(); ++i) QVERIFY(app->child(i) && app->child(i)->object() != menu);
    // The send button speaks the user's language.
    f.root.findChild<AppLocalizationsScope *>()->setLocale(QLocale(QLocale::German));
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(qApp, &change);
    QTRY_COMPARE(composer->sendButton()->accessibleName(), QStringLiteral("Senden"));
  }

  // From the chat search, Tab goes straight to the filter chips (their scrolling row is no stop
  // of its own), and the selected chip, filled with the primary colour, shows the focus too.
  void tabLeadsFromTheChatSearchToTheFilterChips() {
    ScreenFixture f;
    auto *screen = f.showSampleChats();
    ChatFilterChips *chips = screen->filterChips();
    ChatFilterChip *all = chips->chip(QStringLiteral("all"));
    QVERIFY(all->isSelected());
    screen->chatSearchField()->field()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), all);
    QTest::keyClick(all, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), chips->chip(QStringLiteral("unread")));
    for (const bool dark : {false, true}) {
      applyThemeLive(dark);
      const QColor ink = VemtorTheme::current().scheme.onPrimary;
      QTest::qWait(20);
      const int unfocused = pixelsNear(all, ink);
      all->setFocus(Qt::TabFocusReason);
      QTest::qWait(20);
      const int focused = pixelsNear(all, ink);
      QVERIFY2(focused > unfocused + all->width(),
               qPrintable(QStringLiteral("%1 ring pixels, %2 without").arg(focused).arg(unfocused)));
      chips->chip(QStringLiteral("unread"))->setFocus(Qt::TabFocusReason);
    }
    applyThemeLive(false);
  }

  void cardsOpenWithEnterAndStepWithTheArrows_data() {
    QTest::addColumn<CardList>("list");
    QTest::newRow("feedback") << CardList::Feedback;
    QTest::newRow("campaigns") << CardList::Campaigns;
    QTest::newRow("inbox") << CardList::Inbox;
  }
  void cardsOpenWithEnterAndStepWithTheArrows() {
    QFETCH(CardList, list);
    ScreenFixture f;
    QStringList openedLinks;
    QList<PressableCard *> cards;
    std::function<bool()> opened;
    switch (list) {
      case CardList::Feedback: {
        auto *screen = f.show(new FeedbackScreen({}, false, &f.root));
        QTRY_VERIFY(!screen->isLoading() && screen->cards().size() > 1);
        for (FeedbackCard *card : screen->cards()) cards.append(card);
        opened = [card = screen->cards().at(1)] { return card->isExpanded(); };
        break;
      }
      case CardList::Campaigns: {
        auto *screen = f.show(new AdvertisementsScreen({}, false, &f.root));
        QTRY_VERIFY(!screen->isLoading() && screen->cards().size() > 1);
        for (AdvertisementCard *card : screen->cards()) cards.append(card);
        opened = [screen] { return screen->detail() != nullptr; };
        break;
      }
      case CardList::Inbox: {
        auto *screen =
            f.show(new NotificationInboxScreen([&](const QString &link) { openedLinks.append(link); }, &f.root));
        QTRY_VERIFY(screen->findChildren<NotificationTile *>().size() > 1);
        const QList<NotificationTile *> tiles = screen->findChildren<NotificationTile *>();
        for (NotificationTile *tile : tiles) cards.append(tile);
        std::sort(cards.begin(), cards.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
        const QString id = static_cast<NotificationTile *>(cards.at(1))->notification().id;
        opened = [&f, id] { return !f.chats.to("POST", QStringLiteral("/notifications/%1/read").arg(id)).isEmpty(); };
        break;
      }
    }
    QVERIFY(cards.first()->focusPolicy() & Qt::TabFocus);
    // The focus shows as a ring in the theme's primary colour, in light and in dark.
    for (const bool dark : {false, true}) {
      applyThemeLive(dark);
      cards.first()->setFocus(Qt::TabFocusReason);
      QTest::qWait(20);
      const QColor ring = VemtorTheme::current().scheme.primary;
      const int unfocused = pixelsNear(cards.at(1), ring);
      QTest::keyClick(cards.first(), Qt::Key_Down);
      QCOMPARE(QApplication::focusWidget(), cards.at(1));
      const int focused = pixelsNear(cards.at(1), ring);
      QVERIFY2(focused > unfocused + cards.at(1)->width(),
               qPrintable(QStringLiteral("%1 ring pixels, %2 without").arg(focused).arg(unfocused)));
      saveLook(cards.at(1)->parentWidget(),
               QStringLiteral("focused-card-%1-%2")
                   .arg(QLatin1String(QTest::currentDataTag()), QLatin1String(dark ? "dark" : "light")));
    }
    applyThemeLive(false);
    QVERIFY(!opened());
    // A screen reader presents the card as a button named by it, whose press opens it.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(cards.at(1));
    QCOMPARE(iface->role(), QAccessible::Button);
    QVERIFY(!iface->text(QAccessible::Name).isEmpty());
    QVERIFY(iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
    QTest::keyClick(cards.at(1), Qt::Key_Return);
    QTRY_VERIFY(opened());
  }

  // My posts by the keyboard: the list shows which card is current, the arrows move it, and
  // Enter opens that post's actions.
  void myPostsShowTheCurrentCardAndEnterOpensItsActions() {
    ScreenFixture f;
    auto *screen = f.show(new MyPostsScreen([] {}, &f.root));
    PostListView *list = screen->page(0)->list();
    QTRY_VERIFY(!screen->isLoading() && list->postModel()->postCount() > 2);
    // The stop of Tab before the list.
    QWidget *previous = list->previousInFocusChain();
    while (!(previous->focusPolicy() & Qt::TabFocus) || !previous->isVisible())
      previous = previous->previousInFocusChain();
    for (const bool dark : {false, true}) {
      applyThemeLive(dark);
      previous->setFocus(Qt::TabFocusReason);
      QTest::qWait(20);
      const QColor ring = VemtorTheme::current().scheme.primary;
      const int unfocused = pixelsNear(list->viewport(), ring);
      QTest::keyClick(previous, Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), list);
      QTest::qWait(20);
      QCOMPARE(list->currentIndex().row(), 0);
      const int focused = pixelsNear(list->viewport(), ring);
      QVERIFY2(focused > unfocused + list->viewport()->width(),
               qPrintable(QStringLiteral("%1 ring pixels, %2 without").arg(focused).arg(unfocused)));
      saveLook(list, QStringLiteral("focused-post-%1").arg(QLatin1String(dark ? "dark" : "light")));
    }
    applyThemeLive(false);
    // The ring moves with the current card.
    const auto ringAt = [&](int row) {
      const QRect card = list->visualRect(list->model()->index(row, 0));
      const QImage image = list->viewport()->grab(card).toImage();
      const QColor ring = VemtorTheme::current().scheme.primary;
      int count = 0;
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
          const QColor c = image.pixelColor(x, y);
          if (std::abs(c.red() - ring.red()) + std::abs(c.green() - ring.green()) + std::abs(c.blue() - ring.blue()) <
              24)
            ++count;
        }
      return count;
    };
    const int before = ringAt(1);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->currentIndex().row(), 1);
    QVERIFY2(ringAt(1) > before + list->viewport()->width(), qPrintable(QString::number(ringAt(1))));
    QTest::keyClick(list, Qt::Key_Return);
    QMenu *menu = nullptr;
    QTRY_VERIFY((menu = screen->findChild<QMenu *>("postActionsMenu")) && menu->isVisible());
    std::unique_ptr<QMenu> expected(screen->makeMenu(0, 1));
    QCOMPARE(menu->actions().size(), expected->actions().size());
    for (qsizetype i = 0; i < menu->actions().size(); ++i)
      QCOMPARE(menu->actions().at(i)->text(), expected->actions().at(i)->text());
    menu->close();
  }

  // Tab walks what is on screen: the page of My posts' other tab, parked beside the view, has no
  // stop, whichever tab shows.
  void tabStaysOnTheTabShown_data() {
    QTest::addColumn<int>("shown");
    QTest::newRow("loads") << 0;
    QTest::newRow("vehicles") << 1;
  }
  void tabStaysOnTheTabShown() {
    QFETCH(int, shown);
    ScreenFixture f;
    auto *screen = f.show(new MyPostsScreen([] {}, &f.root));
    QWidget *parked = screen->page(1 - shown);
    QTRY_VERIFY(!screen->isLoading() && screen->page(0)->list()->postModel()->postCount() > 0 &&
                screen->page(1)->list()->postModel()->postCount() > 0);
    screen->tabBar()->setCurrentIndex(shown);
    QTRY_COMPARE(screen->page(shown)->pos(), QPoint(0, 0));
    QTest::qWait(SlidingPages::kSlideMs);
    screen->tabBar()->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 30; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QWidget *focus = QApplication::focusWidget();
      const QRect at(focus->mapTo(&f.root, QPoint()), focus->size());
      QVERIFY2(!parked->isAncestorOf(focus) && f.root.rect().intersects(at),
               qPrintable(QStringLiteral("stop %1: %2 at %3,%4 in %5x%6")
                              .arg(i)
                              .arg(focusedName())
                              .arg(at.x())
                              .arg(at.y())
                              .arg(f.root.width())
                              .arg(f.root.height())));
    }
  }

  // A settings entry opens with Enter or Return as with Space: each section of the hub.
  void aSettingsEntryOpensWithItsKeys_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
  }
  void aSettingsEntryOpensWithItsKeys() {
    QFETCH(int, key);
    settings_fixture::Fixture f;
    SettingsScreen *screen = f.open();
    QApplication::setActiveWindow(&f.root);
    QVERIFY(QTest::qWaitForWindowActive(&f.root));
    int opened = 0;
    for (const SettingsSection section : kSettingsSections) {
      SettingsTile *tile = screen->sectionTile(section);
      if (!tile || !tile->isVisible()) continue;
      tile->setFocus(Qt::TabFocusReason);
      // A press of its own: presses of one key within the double-click interval are one intent,
      // and the section's page opening spends it.
      QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 20);
      QTest::keyClick(tile, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
      QCOMPARE(screen->selectedSection(), std::optional<SettingsSection>(section));
      QVERIFY(screen->sectionTile(section)->isSelected());
      ++opened;
    }
    QCOMPARE(opened, int(kSettingsSections.size()));
  }

  // The overlay of a message by the keyboard alone: Tab reaches its quick reactions and "More
  // reactions", the arrows step along them (and through the picker's grid), Space, Return or
  // Enter chooses, and Tab never leaves the overlay for the chat under it.
  void aReactionIsChosenFromTheMessageOverlayByKeys_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("reaction");  // empty: none is chosen, the overlay stays open
    const QList<int> toMore(8, Qt::Key_Tab);
    QTest::newRow("Tab, Space: the first") << QList<int>{Qt::Key_Tab, Qt::Key_Space} << reactionOf(0);
    QTest::newRow("Tab, Right, Return: the second")
        << QList<int>{Qt::Key_Tab, Qt::Key_Right, Qt::Key_Return} << reactionOf(1);
    QTest::newRow("Tab, Tab, Tab, Enter: the third")
        << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Enter} << reactionOf(2);
    QTest::newRow("Tab around and around stays inside") << QList<int>(40, Qt::Key_Tab) << QString();
    QTest::newRow("Backtab around stays inside") << QList<int>(25, Qt::Key_Backtab) << QString();
    // "More reactions" with Return, then in the picker: past the search and the seven categories
    // to the first emoji of "Recent", a row down and Return.
    QTest::newRow("More reactions, then the picker's grid")
        << (toMore + QList<int>{Qt::Key_Return} + QList<int>(9, Qt::Key_Tab) + QList<int>{Qt::Key_Down, Qt::Key_Return})
        << reaction_catalogue::recentEmoji().at(7);
  }
  void aReactionIsChosenFromTheMessageOverlayByKeys() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, reaction);
    MessageActionOverlay::setAnimationDuration(0);
    ScreenFixture f;
    auto *page = new QWidget(&f.root);
    page->setGeometry(f.root.rect());
    auto *before = new QPushButton(QStringLiteral("Under the overlay"), page);
    f.show(page);
    before->setFocus(Qt::TabFocusReason);
    ChatMessage message;
    message.id = 41;
    message.status = QStringLiteral("sent");
    message.messageType = QStringLiteral("text");
    message.body = QStringLiteral("Loading at 7:30");
    MessageActionOverlay::Options options;
    options.look = MessagePreviewLook{.message = message, .isMine = false};
    options.bubbleRect = QRect(300, 360, 260, 60);
    QStringList reacted;
    QStringList ran;
    MessageActions actions;
    actions.onReact = [&](const QString &emoji) { reacted.append(emoji); };
    actions.onReply = [&] { ran.append(QStringLiteral("reply")); };
    actions.onCopy = [&] { ran.append(QStringLiteral("copy")); };
    QPointer<MessageActionOverlay> overlay = MessageActionOverlay::open(page, options, actions);
    QVERIFY(overlay);
    QStringList met;
    for (int key : keys) {
      QWidget *focus = QApplication::focusWidget();
      QVERIFY2(focus, qPrintable(met.join(u'|')));
      QTest::keyClick(focus, Qt::Key(key));
      if (!overlay || !overlay->isVisible()) break;
      // Every stop is a named control of the overlay, or of the picker opened over it.
      auto *picker = f.root.findChild<QWidget *>(QStringLiteral("reactionPickerOverlay"));
      QWidget *now = QApplication::focusWidget();
      QVERIFY2(now && (overlay->isAncestorOf(now) || (picker && picker->isAncestorOf(now))),
               qPrintable(QStringLiteral("%1 left the overlay after %2").arg(focusedName(), met.join(u'|'))));
      met.append(focusedName());
    }
    if (reaction.isEmpty()) {
      QVERIFY(overlay && overlay->isVisible());
      // The walk met the reactions, "More reactions" and the entries, and came round again.
      QVERIFY2(met.contains(QStringLiteral("More reactions")) && met.contains(QStringLiteral("Reply")) &&
                   met.count(reactionName(0)) >= 2,
               qPrintable(met.join(u'|')));
      overlay->dismiss();
      QTRY_VERIFY(!overlay);
      return;
    }
    QTRY_COMPARE(reacted, QStringList{reaction});
    QVERIFY(!overlay);
    QCOMPARE(ran, QStringList());
    // Closed, the overlay gave the keyboard back to what held it when it opened.
    QCOMPARE(QApplication::focusWidget(), before);
  }

  void ctrlFFindsTheSearchField() {
    ScreenFixture f;
    auto *screen = f.show(new MyPostsScreen([] {}, &f.root));
    QTRY_VERIFY(!screen->searchField()->text().isNull());
    screen->setFocus();
    QVERIFY(!screen->searchField()->hasFocus());
    QTest::keyClick(&f.root, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(screen->searchField()->hasFocus());
  }

  // The board and the chats docked beside it each have a search field: Ctrl+F goes to the list
  // the user is in, and to the board while the focus is in neither.
  void ctrlFFindsTheSearchFieldOfTheListInUse() {
    ShellHooks::reset();
    ShellHooks::instance()->applicationActive = [] { return std::optional<bool>(); };
    ScreenFixture f;
    f.root.resize(1700, 900);
    auto *shell = f.show(new AppShell(&f.root));
    QTRY_VERIFY(shell->isWired());
    shell->setSection(ShellSection::Exchange);
    ExchangeScreen *board = nullptr;
    QTRY_VERIFY((board = shell->findChild<ExchangeScreen *>()) && board->isChatPaneShown());
    auto *chats = board->chatPane()->findChild<ChatScreen *>();
    QVERIFY(chats);
    QLineEdit *boardSearch = board->searchField();
    QLineEdit *chatSearch = chats->chatSearchField()->field();
    QVERIFY(boardSearch->isVisible() && chatSearch->isVisible());

    shell->rail()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(&f.root, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(boardSearch->hasFocus());
    // Twice: Qt hands an ambiguous key to each of the shortcuts in turn.
    for (int i = 0; i < 2; ++i) {
      chats->conversationList()->setFocus(Qt::TabFocusReason);
      QTest::keyClick(&f.root, Qt::Key_F, Qt::ControlModifier);
      QVERIFY(chatSearch->hasFocus());
    }
    board->column(ExchangeScreen::Mode::loads)->list()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(&f.root, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(boardSearch->hasFocus());
    ShellHooks::reset();
  }
};

QTEST_MAIN(KeyboardUseTest)
#include "keyboard_use_test.moc"
