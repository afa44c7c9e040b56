// The scenes of the tests that press an action twice: one action that sends a change, reached as a
// user reaches it on a screen against the stand-in, with the dialogs it opens answered.
#pragma once

#include "backend/route_delay.h"
#include "backend/sample_passkeys.h"
#include "core/task_util.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/page_kit/admin_card_list.h"
#include "features/posts/my_posts_screen.h"
#include "features/settings/account_dialogs.h"
#include "features/settings/account_settings.h"
#include "features/settings/company_team_cards.h"
#include "features/settings/company_team_dialogs.h"
#include "features/settings/company_team_settings.h"
#include "features/settings/passkeys_dialog.h"
#include "features/settings/privacy_settings.h"
#include "features/settings/settings_fixture.h"
#include "shared/confirm_dialog.h"
#include "shared/toggle_switch.h"
#include "support/user_clicks.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace change_scenes {

// How long the stand-in holds the answer of the change.
constexpr int kSlowAnswerMs = 600;

// Where a user's pointer finds a control: the widget and the point of it.
struct Control {
  QPointer<QWidget> widget;
  QPoint pos;
  // How the keyboard reaches the same control where the pointer's way is not the keyboard's (a
  // painted card's button is an entry of the card's menu for the keyboard); none: the same way.
  std::function<Control()> keyboard;
};

// One request that a press sends: its route as the stand-in declares it, and its path.
struct SentRequest {
  QByteArray method;
  QString route;
  QString path;
};

// One action that sends a change, as a user reaches it, on a screen against the stand-in.
// The centre of a widget, as the pointer finds it.
inline Control centreOf(QWidget *widget) { return {widget, widget ? widget->rect().center() : QPoint()}; }

struct Scene {
  virtual ~Scene() = default;
  virtual StandinServer &server() = 0;
  virtual QWidget *root() = 0;

  // The change's route (as the stand-in declares it) and the path of this record's request.
  QByteArray method;
  QString route;
  QString path;
  // What the same press sends besides, once each (a request that fetches what the change needs
  // first, say).
  QList<SentRequest> alongside;
  // Presses the control once, as the user does.
  std::function<void()> press;
  // The control as the pointer finds it, after opening what holds it (a menu): what the
  // double-click lands on.
  std::function<Control()> locate;
  // Presses the same action on the same record in a second view of it (another dialog opened on
  // it, another tab or screen), where one exists; answers any dialog it opens.
  std::function<void()> pressElsewhere;
  // Answers the dialogs the presses opened, every one of them; none for an action without one.
  std::function<void()> answer;
  // How many of its dialogs are open now.
  std::function<int()> dialogs;
  // The screen holds the answer: no change runs and no load is under way.
  std::function<bool()> settled;
  // Once settled: a dialog opened now (or, without one, the record) shows the answer.
  std::function<void()> after;
  // Where a burst of keys leaves the keyboard, and why, when it does not stay with the record
  // pressed: moving on is what the press is for (the code's field once the code is sent), the
  // session switched, or the control went off with nothing left to act on.
  std::function<QWidget *()> keyboardMovesTo;
  const char *keyboardMovesBecause = nullptr;

  int sent() const { return int(const_cast<Scene *>(this)->server().requestsTo(method, path).size()); }

  // The control is a button that `find` answers when asked (it may be made again meanwhile):
  // pressed by a click, found at its centre.
  template <typename Find>
  void presses(Find find) {
    press = [find] { find()->click(); };
    locate = [find] { return centreOf(find()); };
  }
};

// The entry `action` of `menu`, opened at `where` (the menu's button) without waiting in a loop of
// its own, as the pointer finds it.
inline Control menuEntry(QMenu *menu, QAction *action, QPoint where) {
  if (!menu || !action) return {};
  menu->popup(where);
  if (!QTest::qWaitForWindowExposed(menu)) return {};
  return {menu, menu->actionGeometry(action).center()};
}

// The entry of `box` whose data is `value`, in its list opened as the pointer opens it.
inline Control comboEntry(QComboBox *box, const QString &value) {
  const int row = box->findData(value);
  if (row < 0) return {};
  box->showPopup();
  QAbstractItemView *list = box->view();
  if (!QTest::qWaitFor([list] { return list->isVisible(); }, 3000)) return {};
  const QModelIndex index = box->model()->index(row, box->modelColumn());
  list->scrollTo(index);
  return {list->viewport(), list->visualRect(index).center()};
}

// The popup menu open now, once one is.
inline QMenu *openMenu() {
  QMenu *menu = nullptr;
  (void)QTest::qWaitFor([&menu] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }, 3000);
  return menu;
}

// Whether `path` is one of the stand-in's `pattern` ("{name}" one segment, a trailing "*" the rest).
inline bool routeMatches(const QString &pattern, const QString &path) {
  QStringList want = pattern.split(QLatin1Char('/'));
  const QStringList have = path.split(QLatin1Char('/'));
  const bool rest = want.last() == QLatin1String("*");
  if (rest) want.removeLast();
  if (rest ? have.size() < want.size() : have.size() != want.size()) return false;
  for (qsizetype i = 0; i < want.size(); ++i)
    if (!(want[i].startsWith(QLatin1Char('{')) && !have[i].isEmpty()) && want[i] != have[i]) return false;
  return true;
}

template <typename Dialog>
inline QList<Dialog *> openDialogs(QWidget *root, const QString &name = {}) {
  QList<Dialog *> out;
  for (Dialog *dialog : root->findChildren<Dialog *>())
    if (dialog->isVisible() && (name.isEmpty() || dialog->objectName() == name)) out.append(dialog);
  return out;
}

template <typename Dialog>
inline std::function<int()> countOf(QWidget *root, const QString &name = {}) {
  return [root, name] { return int(openDialogs<Dialog>(root, name).size()); };
}

// Waits for at least one dialog of that type, then answers each with `fill`.
template <typename Dialog>
inline std::function<void()> answerEach(QWidget *root, std::function<void(Dialog *)> fill, const QString &name = {}) {
  return [root, fill, name] {
    QVERIFY(QTest::qWaitFor([&] { return !openDialogs<Dialog>(root, name).isEmpty(); }, 5000));
    for (Dialog *dialog : openDialogs<Dialog>(root, name)) fill(dialog);
  };
}

// How the scenes' answers press a dialog's confirm: a click, unless a test presses it its own way
// (double-clicked by the pointer, say) for as long as a ConfirmedBy lives.
inline std::function<void(QAbstractButton *)> &confirmWay() {
  static std::function<void(QAbstractButton *)> way;
  return way;
}

struct ConfirmedBy {
  explicit ConfirmedBy(std::function<void(QAbstractButton *)> way) { confirmWay() = std::move(way); }
  ~ConfirmedBy() { confirmWay() = {}; }
  ConfirmedBy(const ConfirmedBy &) = delete;
  ConfirmedBy &operator=(const ConfirmedBy &) = delete;
};

// Presses a dialog's confirm, the button that sends the change.
inline void confirm(QAbstractButton *button) {
  if (!button) return;
  if (confirmWay())
    confirmWay()(button);
  else
    button->click();
}

inline std::function<void()> confirmEach(QWidget *root) {
  return answerEach<ConfirmDialog>(root, [](ConfirmDialog *d) { confirm(d->confirmButton()); });
}

// A button, menu entry, team chip or the click of a painted card, as the pointer finds it; a
// menu entry in the card's menu, which the pointer opens first.
inline Control cardControl(AdminCardList *list, const QString &key, const QString &button) {
  const QList<AdminCard> &cards = list->cardModel()->cards();
  qsizetype row = 0;
  while (row < cards.size() && cards.at(row).key != key) ++row;
  if (row == cards.size()) return {};
  const QModelIndex index = list->cardModel()->index(int(row));
  list->scrollTo(index);
  const AdminCard card = cards.at(row);
  const QRect place = list->visualRect(index);
  const AdminCardLayout layout = list->cardDelegate()->layoutFor(card, list->cardModel()->isOpen(key), place.width());
  // The keyboard's way: the card made current, its menu of every button and entry opened with
  // the menu key, the entry made active.
  qsizetype entry = -1;
  QList<AdminCard::Button> entries = card.buttons + card.menu;
  for (const AdminCard::Button &chip : card.groupChips)
    if (!chip.key.isEmpty()) entries.append(chip);
  for (qsizetype i = 0; i < entries.size() && entry < 0; ++i)
    if (entries.at(i).key == button) entry = i;
  const QPersistentModelIndex persistent(index);
  const auto keyboard = [list, persistent, entry]() -> Control {
    if (!persistent.isValid()) return {};
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(persistent);
    QKeyEvent menuKey(QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
    QApplication::sendEvent(list, &menuKey);
    QMenu *menu = openMenu();
    if (!menu || menu->actions().size() <= entry) return {};
    return {menu, menu->actionGeometry(menu->actions().at(entry)).center()};
  };
  const auto at = [&](const QRect &rect) {
    return Control{list->viewport(), place.topLeft() + rect.center(),
                   entry < 0 ? std::function<Control()>() : std::function<Control()>(keyboard)};
  };
  for (qsizetype i = 0; i < card.buttons.size() && i < layout.buttons.size(); ++i)
    if (card.buttons.at(i).key == button) return at(layout.buttons.at(i));
  for (qsizetype i = 0; i < card.groupChips.size() && i < layout.groupChips.size(); ++i)
    if (card.groupChips.at(i).key == button) return at(layout.groupChips.at(i));
  for (qsizetype i = 0; i < card.menu.size(); ++i) {
    if (card.menu.at(i).key != button) continue;
    user_clicks::click(list->viewport(), place.topLeft() + layout.menu.center());
    QMenu *menu = openMenu();
    if (!menu || menu->actions().size() <= i) return {};
    return {menu, menu->actionGeometry(menu->actions().at(i)).center(), keyboard};
  }
  if (card.clickKey == button) return at(layout.title);
  return {};
}

// The console as the sample administrator, on one of its pages.
struct ConsoleScene : Scene {
  ConsoleScene() { f.open(); }
  StandinServer &server() override { return f.server; }
  QWidget *root() override { return &f.root; }

  template <typename Page>
  Page *page(int tab) {
    f.screen->tabs()->setIndex(tab);
    auto *shown = qobject_cast<Page *>(f.screen->page(tab));
    if (shown) (void)QTest::qWaitFor([shown] { return !shown->isLoading(); }, 8000);
    f.server.clearLog();
    return shown;
  }
  // The press of a card's button (or menu entry, or the card's click), as the list reports it.
  template <typename Page>
  void onCard(Page *page, const QString &key, const QString &button) {
    press = [page, key, button] { Q_EMIT page->list()->buttonClicked(key, button); };
    locate = [page, key, button] { return cardControl(page->list(), key, button); };
    settled = [page] { return page->isIdle() && !page->isLoading(); };
  }

  admin_fixture::Fixture f;
};

// The sample user's settings.
struct SettingsScene : Scene {
  SettingsScene() { f.open(); }
  StandinServer &server() override { return f.chats.server; }
  QWidget *root() override { return &f.root; }
  settings_fixture::Fixture f;
};

// The sample user's own posts.
struct PostsScene : Scene {
  PostsScene() {
    MyPostsScreen::resetDialogs();
    new AppLocalizationsScope(&window);
    AppState::provide(&window, chats.state.get());
    window.resize(1100, 760);
    screen = new MyPostsScreen([] {}, &window);
    screen->resize(window.size());
    window.show();
    (void)QTest::qWaitFor([this] { return !screen->isLoading(); }, 5000);
    chats.server.clearLog();
  }
  StandinServer &server() override { return chats.server; }
  QWidget *root() override { return &window; }
  ChatFixture chats;
  QWidget window;
  MyPostsScreen *screen = nullptr;
};

inline QString shownMessage(QWidget *context) {
  MessageBar *bar = MessageBar::current(context);
  return bar ? bar->text() : QString();
}

inline const AdminCard *cardOf(AdminCardList *list, const QString &key) {
  for (const AdminCard &card : list->cardModel()->cards())
    if (card.key == key) return &card;
  return nullptr;
}

}  // namespace change_scenes
