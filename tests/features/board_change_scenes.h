// The sample user's actions that send a change from the board, the own posts and advertising,
// each as a scene against the stand-in: saved load filters, a post's status, campaigns.
#pragma once

#include "features/advertisements/advertising_fixture.h"
#include "features/change_scenes.h"
#include "features/exchange/board_column.h"
#include "features/exchange/board_filters.h"
#include "features/exchange/exchange_banner_ad.h"
#include "features/exchange/exchange_screen.h"
#include "features/exchange/post_card.h"
#include "features/exchange/post_card_view.h"
#include "features/settings/business_tools_settings.h"
#include "shared/posting/post_dialog_frame.h"
#include "shared/posting/post_dialogs.h"
#include "shared/record_actions.h"

#include <QJsonDocument>
#include <QScrollArea>
#include <QTabBar>

namespace change_scenes {

inline void publish(PostDialogFrame *frame) { confirm(frame->publishButton()); }

// The own posts as the posting form can save them again: with the ids of their cities and
// equipment and dates ahead, which the stand-in's sample posts leave out.
inline void serveEditablePosts(StandinServer &server) {
  for (const bool loads : {true, false}) {
    const QString path = loads ? QStringLiteral("/api/my/loads") : QStringLiteral("/api/my/vehicles");
    // The present handler is fetched before the route is replaced, and the new handler keeps a
    // copy, so the sample answer is still produced and only then extended.
    const StandinHandler sample = server.routeFor("GET", path);
    server.route("GET", path, [sample, loads](const StandinRequest &request) {
      StandinResponse answer = sample(request);
      QJsonObject body = QJsonDocument::fromJson(answer.body).object();
      QJsonArray posts = body.value("data").toArray();
      for (qsizetype i = 0; i < posts.size(); ++i) {
        // QJsonObject and QJsonArray are value types: this is a copy, so the changed post has to
        // be written back into the array, and the array back into the body, before the answer is
        // serialized again.
        QJsonObject post = posts.at(i).toObject();
        // Loads and vehicles carry different keys for their city and date. In both sets the
        // expiry, 19 November 18:00, falls before the pickup or available date of 20 November.
        const QJsonObject more = loads ? QJsonObject{{"origin_city_id", 102},
                                                     {"destination_city_id", 501},
                                                     {"equipment_type_id", 4},
                                                     {"pickup_at", "2030-11-20T07:00:00Z"},
                                                     {"expires_at", "2030-11-19 18:00:00"}}
                                       : QJsonObject{{"current_city_id", 101},
                                                     {"equipment_type_id", 4},
                                                     {"available_date", "2030-11-20"},
                                                     {"expires_at", "2030-11-19 18:00:00"}};
        // insert() replaces the value of a key that is already there, so a date in the sample post
        // gives way to the one above.
        for (auto it = more.begin(); it != more.end(); ++it) post.insert(it.key(), it.value());
        posts[i] = post;
      }
      body.insert("data", posts);
      answer.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
      return answer;
    });
  }
}

// An action of one of the own posts' menus: the first post of `tab` (0 loads, 1 vehicles) that
// offers `value`; `answer` answers the dialog of type Dialog it opens (none: it opens none).
template <typename Dialog = ConfirmDialog>
inline std::unique_ptr<Scene> postAction(int tab, const QString &value, const QByteArray &method, const QString &route,
                                         const QString &tail, std::function<void(Dialog *)> answer = {}) {
  auto s = std::make_unique<PostsScene>();
  // The closures below hold this raw pointer. It stays good when the unique_ptr is moved to the
  // caller, because the scene itself does not move.
  PostsScene *scene = s.get();
  MyPostsScreen *screen = s->screen;
  // The state must be refreshed after the handler is replaced: the posts it loaded earlier came
  // without the added fields.
  if (value == QLatin1String("edit")) {
    serveEditablePosts(s->chats.server);
    awaitTask(s->chats.state->ownPosts().refreshMyPosts());
  }
  // The wait's result is dropped, so a list that is still loading after 5 seconds does not end the
  // setup here.
  if (tab != 0) {
    screen->tabBar()->setCurrentIndex(tab);
    (void)QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000);
  }
  if (value == QLatin1String("restore")) {
    // The deleted posts are listed under their own status.
    QComboBox *status = screen->statusField();
    status->setCurrentIndex(status->findData(QStringLiteral("deleted")));
    // Qt emits activated() only for a choice made by the user, not for setCurrentIndex(), so the
    // signal is sent by hand for whatever listens to it.
    Q_EMIT status->activated(status->currentIndex());
    (void)QTest::qWaitFor([screen] { return !screen->isLoading(); }, 5000);
    QTest::qWait(100);
  }
  // Cleared after the refresh, the tab change and the status filter: settled looks for a GET of
  // the loads list, and one left over from the setup would satisfy it before the action has run.
  s->chats.server.clearLog();
  // Entries are matched by their data, not by their caption, so the text shown in the menu does
  // not matter. A null menu gives no entry.
  const auto entry = [value](QMenu *menu) -> QAction * {
    if (!menu) return nullptr;
    for (QAction *action : menu->actions())
      if (action->data().toString() == value) return action;
    return nullptr;
  };
  // The post: the first whose menu offers the action.
  const qsizetype count =
      tab == 0 ? s->chats.state->ownPosts().loads().size() : s->chats.state->ownPosts().vehicles().size();
  // A row of -1 means that no post has been found yet; it also keeps the loop below going, which
  // therefore stops at the first match.
  int row = -1;
  qint64 id = 0;
  for (int r = 0; r < count && row < 0; ++r) {
    QMenu *menu = screen->makeMenu(tab, r);
    if (entry(menu)) {
      row = r;
      id = tab == 0 ? s->chats.state->ownPosts().loads().at(r).id : s->chats.state->ownPosts().vehicles().at(r).id;
    }
    // The menu was built only to look at its entries. deleteLater() frees it once the event loop
    // runs again.
    if (menu) menu->deleteLater();
  }
  // No post on this tab offers the action, so there is no scene to play.
  if (row < 0) return nullptr;
  s->method = method;
  s->route = route;
  s->path = QStringLiteral("/api/") + (tab == 0 ? QStringLiteral("loads") : QStringLiteral("vehicles"));
  // Only routes under /api/my/ use the tail. With id 7, tab 0 and tail "status" the path is
  // /api/my/loads/7/status; with tab 1 and the route /api/vehicles/{id} it is /api/vehicles/7.
  s->path = route.startsWith(QLatin1String("/api/my/"))
                ? QStringLiteral("/api/my/%1/%2/%3").arg(tab == 0 ? "loads" : "vehicles").arg(id).arg(tail)
                : QStringLiteral("/api/%1/%2").arg(tab == 0 ? "loads" : "vehicles").arg(id);
  // The post by its id: the list may be drawn again between two presses.
  const auto rowNow = [scene, tab, id] {
    // The lists are read from the state on each call, so the row follows the post when a refresh
    // moves it. The result is -1 once the post has left the list.
    const auto &state = scene->chats.state->ownPosts();
    const qsizetype n = tab == 0 ? state.loads().size() : state.vehicles().size();
    for (int r = 0; r < n; ++r)
      if ((tab == 0 ? state.loads().at(r).id : state.vehicles().at(r).id) == id) return r;
    return -1;
  };
  // The menu is built anew for the post's present row and its action triggered without showing the
  // menu. If the entry is no longer offered, the press does nothing.
  s->press = [screen, tab, rowNow, entry] {
    QMenu *menu = screen->makeMenu(tab, rowNow());
    if (QAction *action = entry(menu)) action->trigger();
    if (menu) menu->deleteLater();
  };
  // Unlike press, this does not release the menu, since it is handed on to menuEntry. The point
  // given is 260 pixels in from the screen's right edge and 120 down: x is 740 on a screen 1000
  // wide.
  s->locate = [screen, tab, rowNow, entry] {
    QMenu *menu = screen->makeMenu(tab, rowNow());
    return menuEntry(menu, entry(menu), screen->mapToGlobal(QPoint(screen->width() - 260, 120)));
  };
  // Without an answer neither closure is set. The settled check below still works, as Dialog then
  // defaults to ConfirmDialog.
  if (answer) {
    s->dialogs = countOf<Dialog>(&scene->window);
    s->answer = answerEach<Dialog>(&scene->window, answer);
  }
  // Before the press nothing is loading and no dialog is open, so those two checks alone would
  // pass at once. The GET logged since the clearing shows that the list was fetched again; it is
  // the loads list that counts for either tab.
  s->settled = [screen, scene] {
    return !screen->isLoading() && openDialogs<Dialog>(&scene->window).isEmpty() &&
           !scene->server().requestsTo("GET", "/api/my/loads").isEmpty();
  };
  return s;
}

inline std::unique_ptr<Scene> postReserve() {
  auto s = std::make_unique<PostsScene>();
  MyPostsScreen *screen = s->screen;
  // A copy of the list, so the search works on one fixed set of rows.
  const QList<FreightLoad> loads = s->chats.state->ownPosts().loads();
  qsizetype row = 0;
  while (row < loads.size() && loads.at(row).status != QLatin1String("open")) ++row;
  // The loop ran off the end: none of the own loads is open, so none can be reserved.
  if (row == loads.size()) return nullptr;
  const qint64 id = loads.at(row).id;
  s->method = "POST";
  s->route = "/api/my/loads/{id}/status";
  s->path = QStringLiteral("/api/my/loads/%1/status").arg(id);
  const auto entry = [](QMenu *menu) -> QAction * {
    for (QAction *action : menu->actions())
      if (action->data().toString() == QLatin1String("reserve")) return action;
    return nullptr;
  };
  s->press = [screen, row, entry] {
    QMenu *menu = screen->makeMenu(0, int(row));
    if (QAction *reserve = entry(menu)) reserve->trigger();
    menu->deleteLater();
  };
  s->locate = [screen, row, entry] {
    QMenu *menu = screen->makeMenu(0, int(row));
    return menuEntry(menu, entry(menu), screen->mapToGlobal(QPoint(screen->width() - 260, 120)));
  };
  // The capture makes a raw pointer named s that hides the unique_ptr, which cannot be copied into
  // a std::function and is given away by the return below.
  s->settled = [screen, s = s.get()] {
    return !screen->isLoading() && !s->server().requestsTo("GET", "/api/my/loads").isEmpty();
  };
  // The load is looked up by id, because the refreshed list may hold it in another row.
  s->after = [s = s.get(), id] {
    for (const FreightLoad &load : s->chats.state->ownPosts().loads())
      if (load.id == id) QCOMPARE(load.status, "reserved");
  };
  return s;
}

// ---- Saved load filters: the board's "Saved" menu and the settings' list of them.

struct BoardScene : Scene {
  BoardScene() {
    // The timings belong to the class, not to one screen, so they are set before the screen is
    // built and would carry over to later scenes if the destructor did not put the defaults back.
    ExchangeScreen::timings() = ExchangeScreen::Timings{std::chrono::milliseconds(150), std::chrono::milliseconds(20),
                                                        std::chrono::milliseconds(4000)};
    // The localizations and the state are attached to the window before the screen is created
    // under it, so they are in place while its constructor runs.
    new AppLocalizationsScope(&window);
    AppState::provide(&window, chats.state.get());
    // The size comes first because the screen takes its geometry from window.rect() once; no
    // layout is set here that would resize it later.
    window.resize(1280, 900);
    screen = new ExchangeScreen({}, &window);
    screen->setGeometry(window.rect());
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    // The call is a toggle, so it is made only while the filters are hidden; otherwise it would
    // close the panel the scenes work in.
    if (!screen->filtersVisible()) screen->toggleFilters();
    QCoreApplication::processEvents();
    chats.server.clearLog();
  }
  ~BoardScene() override { ExchangeScreen::timings() = ExchangeScreen::Timings{}; }
  StandinServer &server() override { return chats.server; }
  QWidget *root() override { return &window; }
  // This is the loads column whichever mode the screen shows, and null while there is no such
  // column.
  BoardFilters *filters() const {
    BoardColumn *column = screen->column(ExchangeScreen::Mode::loads);
    return column ? column->filters() : nullptr;
  }
  // The entry of the "Saved" menu with that value, none once the menu no longer offers it.
  QAction *savedEntry(const QString &value) const {
    BoardFilters *panel = filters();
    if (!panel || !panel->savedMenu()) return nullptr;
    for (QAction *action : panel->savedMenu()->actions())
      if (action->data().toString() == value) return action;
    return nullptr;
  }

  // Members are destroyed in reverse order, so the window and the screen it owns go before the
  // state and server they use. Declaring chats after window would turn that round.
  ChatFixture chats;
  QWidget window;
  ExchangeScreen *screen = nullptr;
};

inline std::unique_ptr<Scene> savedFilterDelete() {
  auto s = std::make_unique<BoardScene>();
  BoardScene *board = s.get();
  s->method = "DELETE";
  s->route = "/api/saved-load-filters/{id}";
  s->path = "/api/saved-load-filters/3";
  s->press = [board] {
    if (QAction *entry = board->savedEntry("delete:3")) entry->trigger();
  };
  // The menu is placed at the lower left corner of its button, in global coordinates.
  s->locate = [board] {
    QToolButton *button = board->filters()->savedButton();
    return menuEntry(board->filters()->savedMenu(), board->savedEntry("delete:3"),
                     button->mapToGlobal(button->rect().bottomLeft()));
  };
  // The settings' list of the saved filters: its delete is off while the board's runs.
  s->pressElsewhere = [board] {
    // This check holds only while the delete is under way, so the closure has to run after the
    // press and before the answer is in.
    QVERIFY2(!board->savedEntry("delete:3"), "the Saved menu offers a filter whose delete is out");
    BusinessToolsSettings tools({}, {}, {}, &board->window);
    tools.show();
    QCoreApplication::processEvents();
    // click() on a disabled button does nothing, so a card whose delete is off sends no second
    // request.
    for (SavedFilterCard *card : tools.filterCards())
      if (card->objectName() == QLatin1String("savedFilter3")) card->deleteButton()->click();
    // A request wrongly set off by the click gets 50 ms to go out before the settings panel, a
    // local object, is destroyed.
    QTest::qWait(50);
  };
  // The sample starts with two saved filters, 2 and 3, so one must be left. The entry's absence
  // alone would not do, as the menu already drops it while the delete is still out.
  s->settled = [board] {
    return board->screen->findChild<RecordActions *>()->isIdle() && !board->savedEntry("delete:3") &&
           board->chats.state->exchange().savedLoadFilters().size() == 1;
  };
  // The other filter must still be offered: the delete took away only the one it named.
  s->after = [board] { QVERIFY(board->savedEntry("apply:2")); };
  return s;
}

// ---- New posts: the posting dialog, filled from the draft the stand-in keeps, published.

inline std::unique_ptr<Scene> postCreate(bool load) {
  auto s = std::make_unique<PostsScene>();
  PostsScene *scene = s.get();
  const QString kind = load ? QStringLiteral("load") : QStringLiteral("vehicle");
  // The dates are in order: expiry on 13 May, pickup on 14 May, delivery on 16 May. The draft is
  // stored on the server before the dialog opens, because the dialog fetches it from there.
  const QJsonObject loadDraft{{"reference_number", "KT-2030-0001"},
                              {"origin_country", "Germany"},
                              {"origin_city", "Mannheim"},
                              {"origin_city_id", 302},
                              {"destination_country", "Austria"},
                              {"destination_city", "Wien"},
                              {"destination_city_id", 501},
                              {"pickup_at", "2030-05-14 08:30:00"},
                              {"delivery_at", "2030-05-16 17:00:00"},
                              {"expires_at", "2030-05-13 18:00:00"},
                              {"equipment_type_id", 4},
                              {"weight", "12000"},
                              {"loading_meters", "13.6"},
                              {"rate", ""},
                              {"notes", "Fragile"},
                              {"urgent", true}};
  const QJsonObject vehicleDraft{{"truck_type", "Curtainsider"},
                                 {"current_city", "Prishtinë"},
                                 {"current_city_id", 101},
                                 {"destination_preference", "Germany"},
                                 {"available_date", "2030-05-14 08:00:00"},
                                 {"expires_at", "2030-05-13 18:00:00"},
                                 {"equipment_type_id", 4},
                                 {"capacity", "24000"}};
  (void)awaitTask(s->chats.state->api()->put(QStringLiteral("/drafts/%1/default").arg(kind),
                                             QJsonObject{{"payload", load ? loadDraft : vehicleDraft}}));
  // Run detached, so that the builder can go on and work with the dialog while it is open.
  runDetached(load ? showPostLoadDialog(&s->window) : showPostVehicleDialog(&s->window), "post");
  const QString name = load ? QStringLiteral("postLoadDialog") : QStringLiteral("postVehicleDialog");
  // A QPointer turns null when the dialog is destroyed, so the closures below can still ask about
  // it after publishing has closed it.
  QPointer<PostDialogFrame> frame;
  (void)QTest::qWaitFor([&] { return (frame = s->window.findChild<PostDialogFrame *>(name)) && frame->isVisible(); });
  (void)QTest::qWaitFor([&] { return !s->chats.to("GET", "/drafts/" + kind + "/default").isEmpty(); });
  // The wait above ends when the draft's request is logged, which is before the dialog has handled
  // the answer; this gives it time to fill its fields.
  QTest::qWait(100);
  if (!frame) return nullptr;
  // Drops the storing and fetching of the draft, so that the log starts with the publishing.
  s->chats.server.clearLog();
  s->method = "POST";
  s->route = load ? "/api/loads" : "/api/vehicles";
  s->path = s->route;
  s->press = [frame] {
    if (frame) frame->publishButton()->click();
  };
  s->locate = [frame] { return centreOf(frame ? frame->publishButton() : nullptr); };
  // The dialog may be gone or merely hidden; either counts as closed. The posts screen behind it
  // must have finished loading too.
  s->settled = [frame, scene] { return (!frame || !frame->isVisible()) && !scene->screen->isLoading(); };
  return s;
}

// ---- Contacting a poster, and an advertiser from the banner.

struct CardsScene : BoardScene {
  // The contact button of post `id` on the board shown, as the pointer finds it.
  Control contactOf(qint64 id) {
    // The column is that of the mode on show, so the same search serves loads and vehicles; the
    // visit below reads the id from whichever kind of post the row holds.
    BoardColumn *column = screen->column(screen->mode());
    BoardCardDelegate *delegate = column->delegate();
    for (int row = 0; row < column->list()->model()->rowCount(); ++row)
      if (std::visit([](const auto &p) { return p.id; }, delegate->postAt(row)) == id) {
        // The list scrolls inside the column: the card is brought into sight first.
        const QPoint centre = delegate->buttons(row).contact.center();
        if (QScrollArea *area = column->scrollArea(); area && area->widget()) {
          // The button's centre is in the coordinates of the list's viewport, while
          // ensureVisible() expects those of the widget being scrolled. The margins keep 40 pixels
          // beside it and 80 above and below.
          const QPoint inArea = column->list()->viewport()->mapTo(area->widget(), centre);
          area->ensureVisible(inArea.x(), inArea.y(), 40, 80);
          QCoreApplication::processEvents();
        }
        // The button's place is asked for again after the scrolling. The keyboard's way is passed
        // as a closure, so focus moves only if someone calls it.
        return {column->list()->viewport(), delegate->buttons(row).contact.center(),
                [column, row] { return contactByKeyboard(column, row); }};
      }
    return {};
  }

  // The keyboard's way to the same button: Tab into the list, which starts on the first card in
  // sight, then Tab on from button to button until the card's contact holds the keyboard.
  static Control contactByKeyboard(BoardColumn *column, int row) {
    auto *list = qobject_cast<BoardCardList *>(column->list());
    if (!list) return {};
    // A widget gets the keyboard focus only in an active window.
    list->activateWindow();
    list->setFocus(Qt::TabFocusReason);
    // The limit keeps a card that is never reached from looping forever: with 10 rows the search
    // gives up after 22 presses of Tab.
    for (int tabs = 0; tabs < 2 * list->model()->rowCount() + 2; ++tabs) {
      // Checked before the key is sent, so a focus that starts on the wanted button is not moved
      // off it.
      if (list->focusedRow() == row && list->focusedPart() == PostCardPart::contact) return {list, {}};
      // Tab has left the list, so further keys would go nowhere useful.
      if (!list->hasFocus()) return {};
      QTest::keyClick(list, Qt::Key_Tab);
    }
    return {};
  }
};

inline std::unique_ptr<Scene> contactPost(bool load) {
  auto s = std::make_unique<CardsScene>();
  CardsScene *scene = s.get();
  // The mode is switched before any card is looked for, because contactOf searches only the column
  // on show.
  if (!load) {
    scene->screen->setModeValue(ExchangeScreen::Mode::vehicles);
    QCoreApplication::processEvents();
  }
  // A load and a vehicle of other companies.
  const qint64 id = load ? 502 : 0;
  // For vehicles 0 stands for "none chosen yet": the loop takes the first one that is not the
  // user's own company's and passes over the rest.
  qint64 target = id;
  if (!load)
    for (const VehiclePost &vehicle : scene->chats.state->exchange().vehicles())
      if (target == 0 && !isOwnPost(BoardPost(vehicle), scene->chats.state->session().user()->company.id))
        target = vehicle.id;
  s->method = "POST";
  s->route = load ? "/api/chats/contact-load/{id}" : "/api/chats/contact-vehicle/{id}";
  s->path = QStringLiteral("/api/chats/contact-%1/%2").arg(load ? "load" : "vehicle").arg(target);
  s->locate = [scene, target] { return scene->contactOf(target); };
  // The button is drawn by the list's delegate and is no widget, so a mouse click is sent to the
  // viewport at its centre. It is found anew on each press, and an empty Control, for a card that
  // is not there, is left alone.
  s->press = [scene, target] {
    const Control control = scene->contactOf(target);
    if (control.widget) QTest::mouseClick(control.widget, Qt::LeftButton, {}, control.pos);
  };
  // The change is over when the contact has led to an active chat.
  s->settled = [scene] { return scene->chats.state->chats().activeChatId().has_value(); };
  return s;
}

inline std::unique_ptr<Scene> bannerChat() {
  auto s = std::make_unique<CardsScene>();
  CardsScene *scene = s.get();
  // The banner is looked up on each call rather than kept, so the closures never hold a pointer to
  // one the column has replaced.
  const auto banner = [scene]() -> ExchangeBannerAd * {
    BoardColumn *column = scene->screen->column(scene->screen->mode());
    return column ? column->bannerAd() : nullptr;
  };
  if (!banner()) return nullptr;
  s->method = "POST";
  s->route = "/api/advertisements/{id}/contact";
  s->path = QStringLiteral("/api/advertisements/%1/contact").arg(banner()->banner().id);
  s->press = [banner] {
    if (ExchangeBannerAd *ad = banner()) ad->chatButton()->click();
  };
  s->locate = [banner] { return centreOf(banner() ? banner()->chatButton() : nullptr); };
  // A missing banner does not count as settled.
  s->settled = [banner] { return banner() && !banner()->isStartingChat(); };
  return s;
}

inline std::unique_ptr<Scene> savedFilterSave() {
  auto s = std::make_unique<BoardScene>();
  BoardScene *board = s.get();
  QTest::keyClicks(board->filters()->field(BoardTextField::origin), "Mannheim");
  // Requests set off by the typing get 300 ms to go out, so that clearing the log removes them and
  // the save stands alone.
  QTest::qWait(300);
  s->chats.server.clearLog();
  s->method = "POST";
  s->route = "/api/saved-load-filters";
  s->path = "/api/saved-load-filters";
  s->presses([board] { return board->filters()->saveButton(); });
  s->dialogs = countOf<SaveLoadFilterDialog>(&board->window);
  s->answer =
      answerEach<SaveLoadFilterDialog>(&board->window, [](SaveLoadFilterDialog *d) { confirm(d->saveButton()); });
  // The sample's two filters and the new one make three; the dialog must have closed as well.
  s->settled = [board] {
    return openDialogs<SaveLoadFilterDialog>(&board->window).isEmpty() &&
           board->chats.state->exchange().savedLoadFilters().size() == 3;
  };
  return s;
}

// ---- Campaigns: a card of the advertising screen, and the campaign's details in another one.

struct AdvertisingScene : Scene {
  AdvertisingScene() {
    f.open();
    // Opening the screen loads its campaigns; those requests are not part of the action.
    f.chats.server.clearLog();
  }
  StandinServer &server() override { return f.chats.server; }
  QWidget *root() override { return &f.root; }
  advertising_fixture::Fixture f;
};

inline std::unique_ptr<Scene> campaignAction(qint64 id, const QString &action) {
  auto s = std::make_unique<AdvertisingScene>();
  AdvertisingScene *scene = s.get();
  s->method = "POST";
  s->route = QStringLiteral("/api/advertisements/{id}/") + action;
  s->path = QStringLiteral("/api/advertisements/%1/%2").arg(id).arg(action);
  // Any action other than "pause" or "resume" falls through to the end button. The same choice
  // serves the card in the list and the one in the details.
  const auto button = [action](AdvertisementCard *card) -> QPushButton * {
    if (!card) return nullptr;
    return action == QLatin1String("pause")    ? card->pauseButton()
           : action == QLatin1String("resume") ? card->resumeButton()
                                               : card->endButton();
  };
  s->press = [scene, id, button] {
    if (QPushButton *control = button(scene->f.cardOf(id))) control->click();
  };
  s->locate = [scene, id, button] { return centreOf(button(scene->f.cardOf(id))); };
  // The same campaign's details, opened in the advertising screen that settings host.
  s->pressElsewhere = [scene, id, button] {
    // A second screen over the same state, destroyed when the closure returns. A failed QVERIFY
    // leaves only this closure, not the code that called it.
    AdvertisementsScreen other({}, false, &scene->f.root);
    other.show();
    QVERIFY(QTest::qWaitFor([&other] { return !other.isLoading(); }, 5000));
    for (const JsonObject &campaign : other.campaigns())
      if (advertising::campaignId(campaign) == id) other.openDetails(campaign);
    QVERIFY(other.detail());
    QVERIFY(QTest::qWaitFor([&other] { return !other.detail()->isLoading(); }, 5000));
    // While the first change is out this button should be off, and click() then does nothing; the
    // wait after it gives a stray request time to show.
    if (QPushButton *control = button(other.detail()->card())) control->click();
    QTest::qWait(50);
  };
  s->settled = [scene] { return scene->f.screen->changes()->isIdle() && !scene->f.screen->isLoading(); };
  // The card is fetched again, since the list may have been rebuilt, and its caption must match
  // the action: pause gives "Paused", resume "Active", and anything else "Completed".
  s->after = [scene, id, action] {
    AdvertisementCard *card = scene->f.cardOf(id);
    QVERIFY(card);
    const QString status = card->statusText();
    QCOMPARE(status, action == QLatin1String("pause")    ? QStringLiteral("Paused")
                     : action == QLatin1String("resume") ? QStringLiteral("Active")
                                                         : QStringLiteral("Completed"));
  };
  return s;
}

inline std::unique_ptr<Scene> campaignCreate() {
  auto s = std::make_unique<AdvertisingScene>();
  AdvertisingScene *scene = s.get();
  AdvertisementsScreen *screen = s->f.screen;
  s->method = "POST";
  s->route = "/api/advertisements";
  s->path = "/api/advertisements";
  s->presses([screen] { return screen->newCampaignButton(); });
  s->dialogs = countOf<AdvertisementDialog>(&scene->f.root);
  s->answer = answerEach<AdvertisementDialog>(&scene->f.root, [](AdvertisementDialog *d) {
    d->titleField()->setText("Weekly groupage");
    // Picks the second entry of the box. As with the status filter of the posts, activated() has
    // to be emitted by hand, because setting the index does not send it.
    d->loadBox()->setCurrentIndex(1);
    Q_EMIT d->loadBox()->activated(1);
    confirm(d->createButton());
  });
  // Three things must be over: the dialog, the change itself and the loading of the list.
  s->settled = [scene, screen] {
    return openDialogs<AdvertisementDialog>(&scene->f.root).isEmpty() && screen->changes()->isIdle() &&
           !screen->isLoading();
  };
  return s;
}

}  // namespace change_scenes
