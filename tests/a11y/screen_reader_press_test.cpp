// test-label: a11y settings
// A screen reader's press on one of our own controls does what a click does: the same request
// goes out, the owner hears the same signal, and the control reports the state it draws; what
// is not on screen cannot be pressed.
#include "features/chat/list/chat_filter_chips.h"
#include "features/exchange/board_filters.h"
#include "features/posts/my_posts_screen.h"
#include "features/posts/post_list.h"
#include "features/posts/sliding_pages.h"
#include "features/settings/general_settings.h"
#include "features/settings/settings_fixture.h"
#include "l10n/app_localizations_scope.h"
#include "shared/accessible_parts.h"
#include "shared/plain_text.h"
#include "shared/segmented_selector.h"
#include "shared/toggle_switch.h"

#include <QAccessible>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

enum class Control {
  ThemeDark,
  StartAtLogin,
  KeepRunning,
  RefusedSwitch,
  AcceptedSwitch,
  ChatChip,
  UrgentChip,
  SavedFilters,
  PostActions
};
enum class Way { Click, ScreenReader };

// Presses `widget` as a mouse click would, or through the action a screen reader calls (the
// toggle of a checkable control, else the press), which is what the accessibility bus invokes.
void press(QWidget *widget, Way way) {
  if (way == Way::Click) {
    QTest::mouseClick(widget, Qt::LeftButton);
    return;
  }
  QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
  QVERIFY(iface && iface->actionInterface());
  const QStringList actions = iface->actionInterface()->actionNames();
  // A button that only opens a menu may offer "show menu" alone, which a reader then calls.
  QString action = actions.contains(QAccessibleActionInterface::toggleAction())
                       ? QAccessibleActionInterface::toggleAction()
                       : QAccessibleActionInterface::pressAction();
  if (!actions.contains(action) && actions == QStringList{QAccessibleActionInterface::showMenuAction()})
    action = QAccessibleActionInterface::showMenuAction();
  QVERIFY2(actions.contains(action), qPrintable(actions.join(u',')));
  iface->actionInterface()->doAction(action);
}

bool reportsChecked(QWidget *widget) { return QAccessible::queryAccessibleInterface(widget)->state().checked; }

// The switch as it paints once its thumb came to rest, against a switch set to `on` directly.
bool drawsAs(ToggleSwitch *shown, bool on) {
  QTest::qWait(250);
  // A focused switch shows a halo round its thumb; the thumb's place is what is compared.
  shown->clearFocus();
  ToggleSwitch reference;
  reference.resize(shown->size());
  reference.setOn(on);
  const auto paintOf = [](QWidget *w) {
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w->render(&image, {}, {}, QWidget::DrawChildren);
    return image;
  };
  return paintOf(shown) == paintOf(&reference);
}

}  // namespace

class ScreenReaderPressTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { installAccessibleParts(); }

  void aPressDoesWhatAClickDoes_data() {
    QTest::addColumn<Control>("control");
    QTest::addColumn<Way>("way");
    const QList<std::pair<const char *, Control>> controls{{"theme Dark", Control::ThemeDark},
                                                           {"start at login", Control::StartAtLogin},
                                                           {"keep running", Control::KeepRunning},
                                                           {"switch its owner refuses", Control::RefusedSwitch},
                                                           {"switch its owner accepts", Control::AcceptedSwitch},
                                                           {"chat filter chip", Control::ChatChip},
                                                           {"urgent filter chip", Control::UrgentChip},
                                                           {"saved filters menu", Control::SavedFilters},
                                                           {"a post's actions", Control::PostActions}};
    for (const auto &[name, control] : controls) {
      QTest::newRow(qPrintable(QStringLiteral("%1, click").arg(QLatin1String(name)))) << control << Way::Click;
      QTest::newRow(qPrintable(QStringLiteral("%1, screen reader").arg(QLatin1String(name))))
          << control << Way::ScreenReader;
    }
  }

  void aPressDoesWhatAClickDoes() {
    QFETCH(Control, control);
    QFETCH(Way, way);
    switch (control) {
      case Control::ThemeDark:
      case Control::StartAtLogin:
      case Control::KeepRunning: {
        settings_fixture::Fixture f;
        f.open()->sectionTile(SettingsSection::General)->click();
        auto *general = f.pane<GeneralSettings>();
        QVERIFY(general);
        if (control == Control::ThemeDark) {
          SegmentedSelector *theme = general->themeSelector();
          QSignalSpy chosen(theme, &SegmentedSelector::selectedChanged);
          QCOMPARE(QAccessible::queryAccessibleInterface(theme->segment(2))->role(), QAccessible::RadioButton);
          press(theme->segment(2), way);
          QCOMPARE(chosen.size(), 1);
          QCOMPARE(f.chats.state->preferences().current().themeMode, QStringLiteral("dark"));
          QTRY_COMPARE(f.to("PUT", "/preferences").size(), 1);
          QCOMPARE(f.to("PUT", "/preferences").first().json().value("theme_mode").toString(), QStringLiteral("dark"));
          QCOMPARE(theme->selected(), 2);
          QVERIFY(reportsChecked(theme->segment(2)));
          QVERIFY(!reportsChecked(theme->segment(0)) && !reportsChecked(theme->segment(1)));
        } else if (control == Control::StartAtLogin) {
          ToggleSwitch *toggle = general->startAtLoginSwitch();
          f.chats.host.launchAtStartup.clear();
          f.chats.host.launchAnswer = true;
          press(toggle, way);
          // The switch moves with the desktop's answer, and says so only then.
          QTRY_COMPARE(f.chats.host.launchAtStartup, QList<bool>{true});
          QTRY_VERIFY(f.chats.state->preferences().current().startAtLogin);
          QTRY_VERIFY(toggle->isOn());
          QVERIFY(reportsChecked(toggle));
          QVERIFY(drawsAs(toggle, true));
          QTRY_COMPARE(f.to("PUT", "/preferences").size(), 1);
        } else {
          ToggleSwitch *toggle = general->keepRunningSwitch();
          QVERIFY(toggle->isOn());
          press(toggle, way);
          QCOMPARE(f.chats.state->preferences().current().minimizeToSystemTray, false);
          QTRY_VERIFY(!toggle->isOn());
          QVERIFY(!reportsChecked(toggle));
          QVERIFY(drawsAs(toggle, false));
          QTRY_COMPARE(f.to("PUT", "/preferences").size(), 1);
          QTest::qWait(100);
          QCOMPARE(f.to("PUT", "/preferences").size(), 1);
        }
        break;
      }
      case Control::RefusedSwitch:
      case Control::AcceptedSwitch: {
        QWidget root;
        auto *toggle = new ToggleSwitch(&root);
        // Away from the pointer, which rests at the window's corner: no hover halo.
        root.resize(200, 120);
        toggle->move(80, 50);
        toggle->setAccessibleName(QStringLiteral("Mobile browsers"));
        QList<bool> asked;
        connect(toggle, &ToggleSwitch::toggleRequested, toggle, [&](bool on) {
          asked.append(on);
          if (control == Control::AcceptedSwitch) toggle->setOn(on);
        });
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        const bool after = control == Control::AcceptedSwitch;
        press(toggle, way);
        QCOMPARE(asked, QList<bool>{true});
        QCOMPARE(toggle->isOn(), after);
        QCOMPARE(reportsChecked(toggle), after);
        QVERIFY(drawsAs(toggle, after));
        // The next press asks for the change again from the state shown, not for the stored one.
        press(toggle, way);
        QCOMPARE(asked, (QList<bool>{true, !after}));
        break;
      }
      case Control::ChatChip: {
        QStringList chosen;
        QWidget root;
        new AppLocalizationsScope(&root);
        auto *chips = new ChatFilterChips([&](const QString &key) { chosen.append(key); }, &root);
        chips->setChats({}, QStringLiteral("all"));
        root.resize(600, 60);
        chips->resize(root.size());
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        ChatFilterChip *unread = chips->chip(QStringLiteral("unread"));
        QVERIFY(!QAccessible::queryAccessibleInterface(unread)->text(QAccessible::Name).isEmpty());
        press(unread, way);
        QCOMPARE(chosen, QStringList{QStringLiteral("unread")});
        break;
      }
      case Control::UrgentChip: {
        QList<std::optional<bool>> urgent;
        BoardFilters::Actions actions;
        actions.setUrgentOnly = [&](std::optional<bool> on) { urgent.append(on); };
        QWidget root;
        new AppLocalizationsScope(&root);
        auto *filters = new BoardFilters(BoardKind::loads, actions, &root);
        root.resize(900, 300);
        filters->resize(root.size());
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        press(filters->urgentChip(), way);
        QCOMPARE(urgent, (QList<std::optional<bool>>{true}));
        QVERIFY(reportsChecked(filters->urgentChip()));
        break;
      }
      case Control::SavedFilters: {
        // The chip opens its menu at the press; the menu runs its own loop while it is open, so
        // it is looked at and closed from inside that loop.
        QWidget root;
        new AppLocalizationsScope(&root);
        auto *filters = new BoardFilters(BoardKind::loads, {}, &root);
        SavedLoadFilter reefer;
        reefer.id = 2;
        reefer.name = QStringLiteral("Urgent reefer loads");
        filters->setValues({}, {reefer});
        root.resize(900, 300);
        filters->resize(root.size());
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QStringList shown;
        QTimer watch;
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, &root, [&] {
          if (!filters->savedMenu()->isVisible()) return;
          for (QAction *a : filters->savedMenu()->actions()) shown.append(a->text());
          filters->savedMenu()->close();
        });
        watch.start();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(filters->savedButton());
        QCOMPARE(iface->role(), QAccessible::ButtonMenu);
        QVERIFY(iface->state().hasPopup);
        press(filters->savedButton(), way);
        QTRY_VERIFY(!shown.isEmpty());
        QVERIFY2(shown.join(u'|').contains(reefer.name), qPrintable(shown.join(u'|')));
        break;
      }
      case Control::PostActions: {
        // My posts paints its cards: the menu button of a card is a painted part, which a reader
        // finds under the card and presses.
        ChatFixture chats;
        QWidget root;
        new AppLocalizationsScope(&root);
        AppState::provide(&root, chats.state.get());
        root.resize(1200, 860);
        auto *screen = new MyPostsScreen([] {}, &root);
        screen->setGeometry(root.rect());
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        PostListView *list = screen->page(0)->list();
        QTRY_VERIFY(!screen->isLoading() && list->postModel()->postCount() > 2);
        const int row = 1;
        const QModelIndex index = list->model()->index(row, 0);
        if (way == Way::Click) {
          QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                            PostCardDelegate::menuButtonRect(list->visualRect(index)).center());
        } else {
          QAccessibleInterface *card = QAccessible::queryAccessibleInterface(list)->child(row);
          QVERIFY(card);
          QCOMPARE(card->role(), QAccessible::ListItem);
          QCOMPARE(card->text(QAccessible::Name), index.data(Qt::AccessibleTextRole).toString());
          // The card offers what its button does, and no action that does nothing.
          QVERIFY(card->actionInterface());
          QCOMPARE(card->actionInterface()->actionNames(), QStringList{QStringLiteral("Post actions")});
          QCOMPARE(card->childCount(), 1);
          QAccessibleInterface *button = card->child(0);
          QCOMPARE(button->role(), QAccessible::ButtonMenu);
          QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Post actions"));
          QCOMPARE(button->parent(), card);
          QVERIFY(card->rect().contains(button->rect()));
          QVERIFY(button->actionInterface());
          QCOMPARE(button->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
          button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        QMenu *menu = nullptr;
        QTRY_VERIFY((menu = screen->findChild<QMenu *>("postActionsMenu")) && menu->isVisible());
        // The menu of that post.
        std::unique_ptr<QMenu> expected(screen->makeMenu(0, row));
        QStringList shown, wanted;
        for (QAction *a : menu->actions()) shown.append(a->text());
        for (QAction *a : expected->actions()) wanted.append(a->text());
        QCOMPARE(shown, wanted);
        menu->close();
        break;
      }
    }
  }

  // My posts slides between its tabs' pages: the page of the tab not shown, parked beside the
  // view, says it is not showing, offers no posts, and a post's button a reader found while that
  // tab showed presses nothing now, whichever tab it is.
  void onlyTheTabShownReachesAReader_data() {
    QTest::addColumn<int>("hidden");
    QTest::newRow("vehicles while loads show") << 1;
    QTest::newRow("loads while vehicles show") << 0;
  }
  void onlyTheTabShownReachesAReader() {
    QFETCH(int, hidden);
    ChatFixture chats;
    QWidget root;
    new AppLocalizationsScope(&root);
    AppState::provide(&root, chats.state.get());
    root.resize(900, 640);
    auto *screen = new MyPostsScreen([] {}, &root);
    screen->setGeometry(root.rect());
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    const auto showTab = [&](int tab) {
      screen->tabBar()->setCurrentIndex(tab);
      if (!QTest::qWaitFor([&] { return screen->page(tab)->pos() == QPoint(0, 0); }, 5000)) return false;
      // The last steps of the slide.
      QTest::qWait(SlidingPages::kSlideMs);
      return true;
    };
    PostListView *list = screen->page(hidden)->list();
    QTRY_VERIFY(!screen->isLoading() && list->postModel()->postCount() > 0);
    QVERIFY(showTab(hidden));
    QAccessibleInterface *card = QAccessible::queryAccessibleInterface(list)->child(0);
    QVERIFY(card && card->childCount() == 1);
    const QString name = card->text(QAccessible::Name);
    const QAccessible::Id button = QAccessible::uniqueId(card->child(0));

    QVERIFY(showTab(1 - hidden));
    QAccessibleActionInterface *press = QAccessible::accessibleInterface(button)->actionInterface();
    press->doAction(QAccessibleActionInterface::pressAction());
    QTest::qWait(50);
    QMenu *menu = screen->findChild<QMenu *>("postActionsMenu");
    QVERIFY2(!menu || !menu->isVisible(), qPrintable(name + QStringLiteral(" opened its menu")));
    QVERIFY(press->actionNames().isEmpty());
    QCOMPARE(QAccessible::queryAccessibleInterface(list)->childCount(), 0);
    QAccessibleInterface *page = QAccessible::queryAccessibleInterface(screen->page(hidden));
    QVERIFY2(page->state().invisible, qPrintable(QStringLiteral("the page at x %1").arg(screen->page(hidden)->x())));
  }

  // A button's text marks its shortcut with "&"; what a screen reader hears is the text as
  // shown, with a data "&" (written "&&") kept.
  // A reader's press on a menu's entry does what a click on it does: the entry acts and its menu
  // closes (of a menu of a menu, both), rather than stay open over the dialog the entry opened.
  void aMenuEntryPressedByAReaderClosesItsMenu_data() {
    QTest::addColumn<bool>("submenu");
    QTest::addColumn<bool>("opensDialog");
    QTest::newRow("an entry of a menu that opens a dialog") << false << true;
    QTest::newRow("an entry of a menu's menu that opens a dialog") << true << true;
    QTest::newRow("an entry of a menu that acts in place") << false << false;
    QTest::newRow("an entry of a menu's menu that acts in place") << true << false;
  }
  void aMenuEntryPressedByAReaderClosesItsMenu() {
    QFETCH(bool, submenu);
    QFETCH(bool, opensDialog);
    QWidget window;
    window.resize(400, 300);
    auto *button = new QToolButton(&window);
    button->setText(QStringLiteral("Chat actions"));
    QMenu menu(button);
    QMenu *holder = submenu ? menu.addMenu(QStringLiteral("More...")) : &menu;
    QPointer<QDialog> dialog;
    int acted = 0;
    QAction *entry = holder->addAction(QStringLiteral("Report"));
    QObject::connect(entry, &QAction::triggered, &window, [&] {
      ++acted;
      if (!opensDialog) return;
      dialog = new QDialog(&window);
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      dialog->open();
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    menu.popup(button->mapToGlobal(QPoint(0, button->height())));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    if (submenu) {
      holder->popup(menu.mapToGlobal(menu.actionGeometry(holder->menuAction()).topRight()));
      QVERIFY(QTest::qWaitForWindowExposed(holder));
    }
    QAccessibleInterface *menuFace = QAccessible::queryAccessibleInterface(holder);
    QAccessibleInterface *item = nullptr;
    for (int i = 0; i < menuFace->childCount() && !item; ++i)
      if (menuFace->child(i)->text(QAccessible::Name) == QLatin1String("Report")) item = menuFace->child(i);
    QVERIFY(item && item->actionInterface());
    item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QTRY_COMPARE(acted, 1);
    if (opensDialog) QTRY_VERIFY(dialog && dialog->isVisible());
    QTest::qWait(50);
    QVERIFY(!holder->isVisible());
    QVERIFY(!menu.isVisible());
    QVERIFY(!QApplication::activePopupWidget());
    if (dialog) dialog->close();
  }

  void aButtonsSpokenNameKeepsItsAmpersand_data() {
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("heard");
    QTest::newRow("file name from data") << buttonText(QStringLiteral("R&D.pdf")) << QStringLiteral("R&D.pdf");
    QTest::newRow("shortcut mark") << QStringLiteral("&Save") << QStringLiteral("Save");
    QTest::newRow("both") << QStringLiteral("&Open A && B") << QStringLiteral("Open A & B");
  }
  void aButtonsSpokenNameKeepsItsAmpersand() {
    QFETCH(QString, shown);
    QFETCH(QString, heard);
    // A checkable push button is one of ours (a chip, a segment).
    QPushButton button;
    button.setCheckable(true);
    button.setText(shown);
    QCOMPARE(QAccessible::queryAccessibleInterface(&button)->text(QAccessible::Name), heard);
  }
};

QTEST_MAIN(ScreenReaderPressTest)
#include "screen_reader_press_test.moc"
