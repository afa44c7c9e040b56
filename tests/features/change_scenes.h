// The scenes of the tests that press an action twice: one action that sends a change, reached as a
// user reaches it on a screen against the stand-in, with the dialogs it opens answered.
#pragma once

#include "backend/route_delay.h"
#include "backend/sample_passkeys.h"
#include "core/task_util.h"
#include "features/admin/admin_fixture.h"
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

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace change_scenes {

// How long the stand-in holds the answer of the change.
constexpr int kSlowAnswerMs = 600;

// One action that sends a change, as a user reaches it, on a screen against the stand-in.
struct Scene {
  virtual ~Scene() = default;
  virtual StandinServer &server() = 0;
  virtual QWidget *root() = 0;

  // The change's route (as the stand-in declares it) and the path of this record's request.
  QByteArray method;
  QString route;
  QString path;
  // Presses the control once, as the user does.
  std::function<void()> press;
  // Answers the dialogs the presses opened, every one of them; none for an action without one.
  std::function<void()> answer;
  // How many of its dialogs are open now.
  std::function<int()> dialogs;
  // The screen holds the answer: no change runs and no load is under way.
  std::function<bool()> settled;
  // Once settled: a dialog opened now (or, without one, the record) shows the answer.
  std::function<void()> after;

  int sent() const { return int(const_cast<Scene *>(this)->server().requestsTo(method, path).size()); }
};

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

inline std::function<void()> confirmEach(QWidget *root) {
  return answerEach<ConfirmDialog>(root, [](ConfirmDialog *d) { d->confirmButton()->click(); });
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
    settled = [page] { return page->changes()->isIdle() && !page->isLoading(); };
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
