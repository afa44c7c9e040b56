// The walk of every screen: the program's root view, signed in with a saved session against the
// stand-in back end (which answers from a thread of its own, as the real server is another
// process, so its work never counts as the program's), opens every section the rail offers,
// every settings section and sub-page, every console page, a conversation with its thread, a
// post's details and every kind of dialog the program declares (shared/dialog_kind.h), each
// opened with the program's own controls where a user opens it and closed without confirming
// anything; signed out, the sign-in screen's. Its lists are the program's own (the sections' and
// sub-pages' metaobjects, the settings' list of sections, the console's factories, the dialogs'
// kinds), so a screen added to them is walked, or missed by name, without a line added here. For
// each screen or dialog reached, once it has settled, a visitor gets its name ("dialog <kind>"
// for a dialog) and its window; checks over every screen are visitors. Header only, so a test
// links the program's layers it includes.
#pragma once

#include "backend/realtime_server.h"
#include "backend/sample_admin.h"
#include "backend/sample_data.h"
#include "backend/sample_message_actions.h"
#include "backend/standin_server.h"
#include "core/app_config.h"
#include "core/net/api_client.h"
#include "core/net/realtime_service.h"
#include "core/platform/vemtor_share_service.h"
#include "core/state/app_state.h"
#include "features/admin/admin_screen.h"
#include "features/admin/console/admin_navigation.h"
#include "features/admin/console/admin_pages.h"
#include "features/admin/dialogs/admin_customer_account_dialogs.h"
#include "features/admin/dialogs/admin_plan_catalogue.h"
#include "features/admin/lists/admin_customer_accounts_page.h"
#include "features/admin/lists/admin_support_page.h"
#include "features/admin/page_kit/admin_card_list.h"
#include "features/advertisements/advertisement_cards.h"
#include "features/auth/auth_screen.h"
#include "features/auth/country_picker.h"
#include "features/chat/actions/chat_actions_menu.h"
#include "features/chat/actions/message_action_overlay.h"
#include "features/chat/composer/composer_attachments.h"
#include "features/chat/composer/message_composer.h"
#include "features/chat/screen/chat_screen.h"
#include "features/chat/thread/message_thread.h"
#include "features/exchange/post_card_view.h"
#include "features/posts/my_posts_screen.h"
#include "features/posts/post_list.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_tile.h"
#include "features/settings/two_factor_dialogs.h"
#include "features/support/support_screen.h"
#include "l10n/app_localizations.h"
#include "platform/file_panels.h"
#include "platform/memory_secure_store.h"
#include "shared/busy_spinner.h"
#include "shared/dialog_kind.h"
#include "shared/load_state_pages.h"
#include "shared/modal_sheet.h"
#include "shared/posting/post_dialog_frame.h"
#include "shared/share_dialog.h"
#include "shared/window_overlay.h"
#include "shell/app_shell.h"
#include "shell/desktop_rail.h"
#include "support/loop_watch.h"
#include "support/screen_walk_checks.h"
#include "support/standin_thread.h"
#include "support/state_fixture.h"
#include "support/test_support.h"
#include "support/walk_controls.h"
#include "support/walk_options.h"
#include "vemtor_app.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMetaEnum>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

namespace screen_walk {

class ScreenWalk {
 public:
  using Options = WalkOptions;
  // A screen or dialog reached: its name ("section Advertisements", "console 7 Reports",
  // "dialog new campaign") and the window it shows in (the program's window, or the dialog).
  using Visitor = std::function<void(const QString &name, QWidget *window)>;

  explicit ScreenWalk(Options options = WalkOptions()) : options_(std::move(options)), standin_(options_.standin) {}
  ~ScreenWalk() {
    pressesByKeyboard() = false;
    VemtorShareService::setSheet(nullptr);
    FilePanels::setInstance(nullptr);
    delete window_.data();
    state_ = nullptr;
    realtime_.reset();
    api_.reset();
  }

  // Starts the program signed in with the saved session and waits for its shell to show (without
  // a token, for the sign-in screen); false when it did not come.
  bool start() {
    QApplication::setApplicationName(QStringLiteral("Vemtor"));
    pressesByKeyboard() = options_.byKeyboard;
    // The program's own share sheet, as its start installs it.
    VemtorShareService::setSheet(&shareSheet_);
    const AppConfig config = standin_.config();
    if (!options_.token.isEmpty()) store_.values.insert(ApiClient::kTokenKey, QString::fromLatin1(options_.token));
    api_ = std::make_unique<ApiClient>(config.apiBaseUrl, &store_);
    // The stand-in builds its answers in turn on its one thread, megabytes each with the long
    // texts: on a machine running many sanitized programs at once, a request queued behind them
    // goes without a byte for longer than the client's idle time-out, which has tests of its
    // own. The walk is about the screens.
    api_->setIdleTimeout(std::chrono::minutes(10));
    realtime_ = std::make_unique<RealtimeService>(api_.get(), config);
    window_ = new QWidget;
    window_->setObjectName(QStringLiteral("walkWindow"));
    auto *layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    VemtorApp::Options options;
    options.settings = &settings_;
    options.systemTextScale = 1.0;
    root_ = new VemtorApp(api_.get(), realtime_.get(), options, window_);
    layout->addWidget(root_);
    state_ = root_->state();
    window_->resize(options_.window);
    window_->show();
    const auto started = [this] {
      return options_.token.isEmpty() ? root_->firstScreen() == FirstScreen::signIn : shell() && shell()->isWired();
    };
    if (!QTest::qWaitFor(started, options_.settleCapMs)) return false;
    settle();
    // Chosen in the settings as a user would, once the first screen is in; the save reaches the
    // stand-in's preferences.
    if (options_.textScale != 100) {
      awaitTask(state_->preferences().setFontScale(options_.textScale),
                std::chrono::milliseconds(options_.settleCapMs));
      settle();
    }
    return true;
  }

  // Presses what `press` presses and waits for the dialog it opens, settled; null when none opened.
  QWidget *dialogOpenedBy(const std::function<bool()> &press) {
    const QList<QWidget *> before = openDialogs();
    if (!press()) return nullptr;
    QPointer<QWidget> dialog;
    (void)QTest::qWaitFor(
        [&] {
          for (QWidget *d : openDialogs())
            if (!before.contains(d)) dialog = d;
          return bool(dialog);
        },
        kDialogWaitMs);
    settle();
    return dialog;
  }
  // Whether `dialog` is still open.
  bool isOpen(QWidget *dialog) const { return dialog && openDialogs().contains(dialog); }
  // The dialogs open now (windows, and the kit's layers over the program's window).
  QList<QWidget *> dialogsOpen() const { return openDialogs(); }

  QWidget *window() const { return window_; }
  VemtorApp *root() const { return root_; }
  AppState *state() const { return state_; }
  AppShell *shell() const { return window_ ? window_->findChild<AppShell *>() : nullptr; }
  StandinThread &standin() { return standin_; }

  // Lets the program finish what the last step started: until every request has its answer, no
  // visible page is loading and the loop has been idle (each short wait ended on time) for the
  // quiet time, at most the cap.
  void settle() {
    QElapsedTimer clock;
    clock.start();
    qint64 quietSince = 0;
    int seen = standin_.received();
    while (clock.elapsed() < options_.settleCapMs) {
      const qint64 before = clock.elapsed();
      QTest::qWait(20);
      const qint64 after = clock.elapsed();
      const int received = standin_.received();
      if (after - before > 60 || received != seen || received != standin_.answered() || anyLoading()) {
        seen = received;
        quietSince = after;
      } else if (after - quietSince >= options_.quietMs) {
        return;
      }
    }
    // The whole cap went by: said, as it is the walk's time lost.
    qWarning().noquote() << QStringLiteral("the walk waited %1 s for a step to settle: %2")
                                .arg(options_.settleCapMs / 1000)
                                .arg(busyNow());
  }

  // Walks every screen the rail offers and the dialogs of the main actions; `wanted`, when
  // given, leaves out the sections it refuses (those an earlier walk went through). Returns the
  // sections walked.
  QList<ShellSection> walk(const Visitor &visit, const std::function<bool(ShellSection)> &wanted = {}) {
    QList<ShellSection> walked;
    AppShell *frame = shell();
    if (!frame) return walked;
    const QMetaEnum sections = QMetaEnum::fromType<ShellSection>();
    for (int i = 0; i < sections.keyCount(); ++i) {
      const auto section = ShellSection(sections.value(i));
      if (wanted && !wanted(section)) continue;
      // A section the rail does not offer this account (the console) is not walked.
      if (RailButton *entry = frame->rail()->entryFor(section); entry && entry->isHidden()) continue;
      walked.append(section);
      frame->setSection(section);
      settle();
      visit(QStringLiteral("section ") + QString::fromLatin1(sections.key(i)), window_);
      walkInside(section, visit);
    }
    frame->setSection(ShellSection::Exchange);
    settle();
    return walked;
  }

  // Signed out (started without a token): the sign-in screen's dialogs.
  void walkSignedOut(const Visitor &visit) {
    auto *screen = qobject_cast<AuthScreen *>(root_->firstScreenWidget());
    if (!screen) return;
    settle();
    for (QPushButton *button : screen->findChildren<QPushButton *>())
      if (button->isVisible() && button->text() == QLatin1String("Log in with phone number")) button->click();
    settle();
    openDialog(visit, [screen] {
      for (CountrySearchField *field : screen->findChildren<CountrySearchField *>())
        if (field->isVisible()) {
          pressButton(field);
          return true;
        }
      return false;
    });
  }

 private:
  // What a section holds beyond its first view.
  void walkInside(ShellSection section, const Visitor &visit) {
    switch (section) {
      case ShellSection::Exchange:
        if (const std::optional<qint64> load = firstLoad()) {
          shell()->handleDeepLink(QStringLiteral("/exchange/loads/%1").arg(*load));
          settle();
          visit(QStringLiteral("post details"), window_);
          // The card's share.
          openDialog(visit, [this] {
            auto *card = shown<PostCardView>();
            if (!card) return false;
            if (pressesByKeyboard()) {
              // Left is the card's share; Return presses it.
              takeKeyboardFor(card);
              QTest::keyClick(card, Qt::Key_Left);
              press_kinds::keys(card, Qt::Key_Return, 1, false);
              return true;
            }
            QTest::mouseClick(card, Qt::LeftButton, {}, card->buttons().share.center());
            return true;
          });
          closeOverlays();
        }
        // The board's filter panel (a screen of its own only when asked for), and saving a filter.
        if (clickNamed(QStringLiteral("filtersToggle"))) {
          settle();
          if (options_.boardFilters) visit(QStringLiteral("board filters"), window_);
          // A filter is saved once one is chosen: "Urgent only", chosen for it and left again.
          bool chosen = false;
          openDialog(visit, [this, &chosen] {
            if (auto *save = shown<QAbstractButton>(QStringLiteral("saveFilterButton")); save && !save->isEnabled()) {
              chosen = clickNamed(QStringLiteral("urgentChip"));
              settle();
            }
            return clickNamed(QStringLiteral("saveFilterButton"));
          });
          if (chosen) clickNamed(QStringLiteral("urgentChip"));
          settle();
          clickNamed(QStringLiteral("filtersToggle"));
          settle();
        }
        // The rail's posting actions; in the load's form, its calendar.
        openDialog(
            visit, [this] { return clickNamed(QStringLiteral("rail_postLoad")); },
            [this, &visit](QWidget *form) {
              openDialog(visit, [form] {
                for (PostDateField *field : form->findChildren<PostDateField *>())
                  if (field->isVisible()) {
                    if (pressesByKeyboard()) {
                      takeKeyboardFor(field->lineEdit());
                      press_kinds::keys(field->lineEdit(), Qt::Key_Space, 1, false);
                      return true;
                    }
                    QTest::mouseClick(field->lineEdit(), Qt::LeftButton);
                    return true;
                  }
                return false;
              });
            });
        openDialog(visit, [this] { return clickNamed(QStringLiteral("rail_postVehicle")); });
        break;
      case ShellSection::Chats:
        if (!state_->chats().list().isEmpty()) {
          shell()->handleDeepLink(QStringLiteral("/chats/%1").arg(state_->chats().list().first().id));
          settle();
          visit(QStringLiteral("conversation"), window_);
          walkChatActions(visit);
        }
        break;
      case ShellSection::Advertisements:
        openDialog(visit, [this] { return clickNamed(QStringLiteral("newCampaign")); });
        if (auto *card = shown<AdvertisementCard>()) {
          card->press();
          settle();
          visit(QStringLiteral("campaign details"), window_);
        }
        break;
      case ShellSection::Feedback:
        openDialog(visit, [this] { return clickNamed(QStringLiteral("feedbackSend")); });
        break;
      case ShellSection::Notifications:
        openDialog(visit, [this] { return clickNamed(QStringLiteral("deleteAll")); });
        break;
      case ShellSection::Profile:
        walkProfilePicture(visit);
        break;
      case ShellSection::Settings:
        walkSettings(visit);
        break;
      case ShellSection::Admin:
        walkConsole(visit);
        break;
      case ShellSection::MyPosts:
        // The first stored post of each tab, edited from its actions.
        for (const int tab : {0, 1}) openDialog(visit, [this, tab] { return editOwnPost(tab); });
        break;
    }
  }

  void walkSettings(const Visitor &visit) {
    auto *settings = shell()->findChild<SettingsScreen *>();
    if (!settings) return;
    for (const SettingsSection section : kSettingsSections) {
      settings->openSection(section);
      settle();
      const QString title = settings->sectionTile(section) ? settings->sectionTile(section)->text() : QString();
      visit(QStringLiteral("settings ") + title, window_);
      if (section == SettingsSection::Account) {
        for (const char *entry : {"passwordEntry", "devicesEntry", "twoFactorEntry"})
          openDialog(visit, [this, entry] { return clickNamed(QString::fromLatin1(entry)); });
        // The passkeys, and the name a new one gets.
        openDialog(
            visit, [this] { return clickNamed(QStringLiteral("passkeysEntry")); },
            [this, &visit](QWidget *passkeys) {
              openDialog(visit, [passkeys] { return clickIn(passkeys, QStringLiteral("createPasskey")); });
            });
      }
      openDialog(visit, [this] { return clickNamed(QStringLiteral("deletionAction")); });
    }
    const QMetaEnum pages = QMetaEnum::fromType<SettingsSubPage>();
    for (int i = 0; i < pages.keyCount(); ++i) {
      const auto page = SettingsSubPage(pages.value(i));
      settings->openSubPage(page);
      settle();
      visit(QStringLiteral("settings page ") + QString::fromLatin1(pages.key(i)), window_);
      if (page == SettingsSubPage::Support) {
        openDialog(visit, [this] { return clickNamed(QStringLiteral("supportNewTicket")); });
        auto *support = qobject_cast<SupportScreen *>(settings->subPage());
        if (support && !support->tickets().isEmpty()) {
          support->select(support->tickets().first().id);
          settle();
          visit(QStringLiteral("support ticket"), window_);
          // "Show all" of a message longer than the conversation shows at once.
          openDialog(visit, [this] { return clickNamed(QStringLiteral("showAllText")); });
        }
      }
      if (page == SettingsSubPage::CompanyTeam) {
        openDialog(visit, [this] { return clickNamed(QStringLiteral("inviteMember")); });
        // A member's role, from the member's menu.
        openDialog(visit, [this] {
          for (auto *menuButton : window_->findChildren<QAbstractButton *>(QStringLiteral("memberActions")))
            if (menuButton->isVisible() && chooseInMenu(menuButton, QStringLiteral("Change role"))) return true;
          return false;
        });
      }
      settings->closeSubPage();
    }
  }

  void walkConsole(const Visitor &visit) {
    auto *console = shell()->findChild<AdminScreen *>();
    if (!console) return;
    for (int tab = 0; tab < kAdminPageCount; ++tab) {
      console->tabs()->setIndex(tab);
      settle();
      const QString label = console->page(tab) ? console->page(tab)->objectName() : QString();
      visit(QStringLiteral("console %1 %2").arg(tab).arg(label), window_);
      // The console's editors.
      for (const char *editor :
           {"adminReviewEdit", "adminPublicContentEdit", "adminDownloadsEdit", "adminPlansNew", "adRatesEdit"})
        if (shownIn(console->page(tab), QString::fromLatin1(editor)))
          openDialog(visit, [this, editor] { return clickNamed(QString::fromLatin1(editor)); });
      // A stored plan's editor, from its card.
      if (tab == kAdminPlansTab)
        openDialog(visit, [console, tab] { return pressCard(console->page(tab), admin_plans::kEditPlan); });
      if (auto *support = qobject_cast<AdminSupportPage *>(console->page(tab));
          support && !support->tickets().isEmpty()) {
        support->select(support->tickets().first().id);
        settle();
        visit(QStringLiteral("console support ticket"), window_);
      }
      // A card's own buttons: the report review, an audit entry, a company member's actions.
      if (tab == kAdminReportsTab)
        openDialog(visit, [console, tab] { return pressCard(console->page(tab), QStringLiteral("review")); });
      if (tab == kAdminAuditTab)
        openDialog(visit, [console, tab] { return pressCard(console->page(tab), QStringLiteral("open")); });
      if (tab == kAdminCompaniesTab)
        // A member other than the owner, whose actions are all on, where the card has one.
        openDialog(visit, [console, tab] {
          return pressCard(console->page(tab), QStringLiteral("member:1")) ||
                 pressCard(console->page(tab), QStringLiteral("member:0"));
        });
      // The forms that edit a stored record from a card's actions: a company's verification, and
      // a user's company, administrator role and business type.
      if (tab == kAdminCompaniesTab)
        openDialog(visit, [console, tab] { return pressCard(console->page(tab), QStringLiteral("verification")); });
      if (tab == kAdminUsersTab) {
        for (const char *entry : {"verify", "user_type"})
          openDialog(visit,
                     [console, tab, entry] { return pressCard(console->page(tab), QString::fromLatin1(entry)); });
        // The role's form for a user who holds a role (its card shows it), which the form keeps.
        openDialog(visit, [console, tab] {
          return pressCard(console->page(tab), QStringLiteral("admin_role"), QStringLiteral("admin_panel_settings"));
        });
      }
      // A customer's advertising credit: its form, and once the form is filled, the fresh code
      // the change asks for; cancelled there, nothing goes out.
      if (tab == kAdminAccessTab)
        openDialog(
            visit, [console, tab] { return pressCard(console->page(tab), AdminCustomerAccountsPage::kBalanceButton); },
            [this, &visit](QWidget *form) {
              auto *balance = qobject_cast<AdminBalanceDialog *>(form);
              if (!balance) return;
              balance->amountField()->setText(QStringLiteral("10"));
              balance->findChild<QPlainTextEdit *>()->setPlainText(
                  QStringLiteral("Credit for the launch campaign agreed on the phone"));
              // The form closes as the code is asked for: pressed again, it is gone.
              openDialog(visit, [balance = QPointer<AdminBalanceDialog>(balance)] {
                if (!balance || !balance->primaryButton()->isEnabled()) return false;
                pressButton(balance->primaryButton());
                return true;
              });
            });
    }
    walkAdministratorsOwn(visit);
  }

  // What only the administrator's account has beyond the console: two-step verification turned
  // on, whose management asks for a fresh code before new recovery codes.
  void walkAdministratorsOwn(const Visitor &visit) {
    shell()->setSection(ShellSection::Settings);
    settle();
    auto *settings = shell()->findChild<SettingsScreen *>();
    if (!settings) return;
    settings->openSection(SettingsSection::Account);
    settle();
    openDialog(visit, [this] { return clickNamed(QStringLiteral("twoFactorEntry")); });
    openDialog(visit, [this] {
      if (!clickNamed(QStringLiteral("twoFactorEntry"))) return false;
      TwoFactorManagementDialog *management = nullptr;
      if (!QTest::qWaitFor([&] { return (management = shownTop<TwoFactorManagementDialog>()); }, kDialogWaitMs))
        return false;
      pressButton(management->entry(TwoFactorManagementDialog::Choice::NewRecoveryCodes));
      return true;
    });
  }

  // In the conversation shown: the chat actions' dialogs (reporting, blocking), an own
  // message's (forwarding, its info, deleting, a note, editing) and the composer's location.
  void walkChatActions(const Visitor &visit) {
    // A conversation with an own message that can still be edited, when the list has it.
    const QList<ChatRoom> chats = state_->chats().list();
    if (std::any_of(chats.cbegin(), chats.cend(),
                    [](const ChatRoom &chat) { return chat.id == sample_message_actions::kChatId; })) {
      shell()->handleDeepLink(QStringLiteral("/chats/%1").arg(sample_message_actions::kChatId));
      settle();
    }
    auto *chat = shown<ChatScreen>();
    if (!chat) return;
    const AppLocalizations &texts = AppLocalizations::of(chat);
    for (const QString &entry : {texts.reportUser(), texts.block()})
      openDialog(visit, [this, entry] {
        for (ChatActionsMenu *actions : window_->findChildren<ChatActionsMenu *>())
          if (actions->isVisible() && actions->isEnabled() && actions->config().showCloseChat)
            return chooseInMenu(actions, entry);
        return false;
      });
    const QString more = QStringLiteral("More...");
    // Deleting goes last: a walk that sends it twice while the first answer travels takes two
    // own messages (the second press reaches the next one), and editing needs one still in its
    // time, which a slow machine's walk may otherwise have deleted.
    const QList<QStringList> paths{{texts.forward()},
                                   {texts.messageInfo()},
                                   {more, texts.addTextToNote()},
                                   {more, QStringLiteral("Edit")},
                                   {texts.delete_()}};
    // Each path looks from the newest message for an own one; where none is near, the others
    // look no more.
    bool ownNear = true;
    for (const QStringList &path : paths)
      openDialog(visit, [this, chat, path, &ownNear] { return pressMessageAction(chat, path, ownNear); });
    openDialog(visit, [this, chat] {
      QAbstractButton *attach = chat->composer()->findChild<QAbstractButton *>(QStringLiteral("composerAttach"));
      if (!attach || !attach->isVisible()) return false;
      pressButton(attach);
      QMenu *menu = nullptr;
      if (!QTest::qWaitFor([&] { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }, 3000))
        return false;
      for (QAction *action : menu->actions())
        if (action->data().toString() == composer_attachments::kLocation) {
          QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
          return true;
        }
      menu->close();
      return false;
    });
  }

  // Opens an own message's actions from the keyboard (the Menu key on the message), from the
  // newest towards the older ones, and presses `path`'s entries in turn; `ownNear` goes false
  // when none of a dozen was an own message.
  bool pressMessageAction(ChatScreen *chat, const QStringList &path, bool &ownNear) {
    Messages *thread = chat->thread();
    const QString info = AppLocalizations::of(chat).messageInfo();
    window_->activateWindow();
    if (!ownNear) return false;
    bool ownSeen = false;
    // A layer dismissed fades out while still shown: the next message's layer must not be taken
    // for it, nor be left open behind it (a slow machine's settling can end within the fade).
    const auto noLayerLeft = [this] {
      return QTest::qWaitFor([&] { return window_->findChildren<MessageActionOverlay *>().isEmpty(); },
                             kLayerWaitMs);
    };
    for (int back = 0; back < thread->itemCount() && back < 12; ++back) {
      const int index = thread->itemCount() - 1 - back;
      if (!noLayerLeft()) return false;
      thread->setFocus(Qt::TabFocusReason);
      thread->keyboard().setIndex(index);
      QTest::keyClick(thread, Qt::Key_Menu);
      QPointer<MessageActionOverlay> overlay;
      if (!QTest::qWaitFor([&] { return bool(overlay = shown<MessageActionOverlay>()); }, kLayerWaitMs)) continue;
      // The layer shows before its tiles are laid out in it; an own message offers its info.
      (void)QTest::qWaitFor([&] { return !overlay || tilesShown(overlay); }, kLayerWaitMs);
      if (!tileIn(overlay, info)) {
        if (overlay) overlay->dismiss();
        settle();
        continue;
      }
      ownSeen = true;
      // The dialog an entry opens gives the keyboard back to the message, where the overlay
      // gave it back.
      keyboardOpener() = {thread, thread->window(), thread->metaObject()->className(), thread->objectName(),
                          thread->accessibleName()};
      // An entry a message does not offer (an edit past its time) may be another's.
      const QList<QWidget *> before = openDialogs();
      bool pressed = true;
      for (const QString &step : path) {
        QAbstractButton *tile = nullptr;
        if (!QTest::qWaitFor([&] { return (tile = tileIn(overlay, step)); }, kLayerWaitMs) || !tile->isEnabled()) {
          pressed = false;
          break;
        }
        tile->click();
        QTest::qWait(20);
      }
      // An entry offered that opens nothing for this message (forwarding one deleted for
      // everyone) leaves the search going on with an older one.
      if (pressed && QTest::qWaitFor(
                         [&] {
                           const QList<QWidget *> now = openDialogs();
                           return std::any_of(now.cbegin(), now.cend(),
                                              [&](QWidget *d) { return !before.contains(d) && d != overlay; });
                         },
                         3 * kLayerWaitMs))
        return true;
      if (overlay) overlay->dismiss();
      settle();
    }
    ownNear = ownSeen;
    return false;
  }

  // Opens the first post of My posts' `tab` (0 loads, 1 vehicles) for editing, as its actions do.
  bool editOwnPost(int tab) {
    auto *posts = shown<MyPostsScreen>();
    if (!posts) return false;
    posts->selectTab(tab);
    settle();
    QMenu *menu = posts->makeMenu(tab, 0);
    if (!menu) return false;
    // From the keyboard, the post is the list's current card, as Return opens its actions.
    if (pressesByKeyboard()) {
      PostListView *list = posts->page(tab)->list();
      takeKeyboardFor(list);
      list->setCurrentIndex(list->model()->index(0, 0));
    }
    bool pressed = false;
    for (QAction *action : menu->actions())
      if (!pressed && action->isEnabled() && action->data().toString() == QLatin1String("edit")) {
        action->trigger();
        pressed = true;
      }
    menu->deleteLater();
    return pressed;
  }

  // The profile's picture: the open panel (scripted, with a picture on disk) and the crop that
  // follows; cancelled there, nothing is uploaded.
  void walkProfilePicture(const Visitor &visit) {
    const QString path = home_.filePath(QStringLiteral("walk-picture.png"));
    QImage picture(QSize(640, 480), QImage::Format_RGB32);
    picture.fill(QColor(0x2A, 0x6F, 0x5B));
    if (!picture.save(path, "PNG")) return;
    FakeFilePanels panels;
    panels.picked = {PickedFile{QStringLiteral("walk-picture.png"), path, {}, QFileInfo(path).size()}};
    FilePanels::setInstance(&panels);
    openDialog(visit, [this] { return clickNamed(QStringLiteral("editProfilePicture")); });
    FilePanels::setInstance(nullptr);
  }

  // Presses what `press` presses and visits the dialog that opens (a dialog window, or a layer
  // over the program's window such as the posting forms) as "dialog <its kind>", runs `within`
  // on it (the dialogs it opens in turn), then closes it as Cancel or Escape would.
  void openDialog(const Visitor &visit, const std::function<bool()> &press,
                  const std::function<void(QWidget *)> &within = {}) {
    const QList<QWidget *> before = openDialogs();
    bool pressed = false;
    keyboardOpener() = {};
    // A press that opens nothing leaves the dialog unvisited, which the declared kinds show.
    const QPointer<QWidget> dialog = dialogOpenedBy([&] { return pressed = press(); });
    const Opener opener = keyboardOpener();
    if (!pressed) return;
    QString name;
    if (dialog) {
      const std::optional<DialogKind> kind = dialogKindOf(dialog);
      name = kind ? QStringLiteral("dialog ") + dialogKindName(*kind)
                  : QStringLiteral("dialog of no kind ") + QString::fromLatin1(dialog->metaObject()->className());
      visit(name, dialog->isWindow() ? dialog.data() : window_.data());
      if (dialog && dialog->isVisible() && within) within(dialog);
      if (dialog && dialog->isVisible() && kind && options_.storedRecord && dialogKindInfo(*kind).editsStoredRecord)
        options_.storedRecord(dialog, *kind, press);
      if (kind && options_.anyDialog) {
        // One that its own dialogs closed (a form that asks for a code) is opened again for it.
        QPointer<QWidget> shown = dialog;
        if (!shown || !shown->isVisible()) shown = dialogOpenedBy(press);
        if (shown && shown->isVisible() && dialogKindOf(shown) == kind) options_.anyDialog(shown, *kind, press);
      }
      if (dialog && isOpen(dialog) && kind && options_.close) {
        options_.close(dialog, *kind);
        settle();
      }
    }
    for (QWidget *d : openDialogs()) {
      if (before.contains(d)) continue;
      if (auto *box = qobject_cast<QDialog *>(d))
        box->reject();
      else if (!QMetaObject::invokeMethod(d, "dismiss"))
        QMetaObject::invokeMethod(d, "close");
    }
    settle();
    if (options_.closed && !name.isEmpty()) options_.closed(name, opener);
  }

  // The dialogs open now: dialog windows, and the layers over the program's window that the
  // kit's frame built (not a menu's or a sheet's layer).
  QList<QWidget *> openDialogs() const {
    QList<QWidget *> dialogs;
    for (QWidget *top : QApplication::topLevelWidgets())
      if (qobject_cast<QDialog *>(top) && top->isVisible()) dialogs.append(top);
    for (WindowOverlay *layer : window_->findChildren<WindowOverlay *>())
      if (layer->isVisible() && dialogKindOf(layer)) dialogs.append(layer);
    return dialogs;
  }

  // Closes the sheets laid over the window.
  void closeOverlays() {
    for (ModalSheet *sheet : window_->findChildren<ModalSheet *>()) sheet->dismiss();
    settle();
  }

  bool clickNamed(const QString &name) { return clickIn(window_, name); }
  template <typename T>
  T *shown(const QString &name = {}) const {
    for (T *widget : window_->findChildren<T *>(name))
      if (widget->isVisible()) return widget;
    return nullptr;
  }

  std::optional<qint64> firstLoad() const {
    const QList<FreightLoad> &loads = state_->exchange().loads();
    if (loads.isEmpty()) return std::nullopt;
    return loads.first().id;
  }

  // A page still loading, or any spinner in sight (a board's first page, a button's step).
  bool anyLoading() const { return !loadingNow().isEmpty(); }
  // What loads now, or nothing. With a modal dialog open, the spinners of the windows behind it
  // are left out: there a spinner stands for a change waiting on the dialog's answer (the
  // account deletion's request while its question is open), which no wait ends.
  QString loadingNow() const {
    for (const LoadStatePages *pages : window_->findChildren<LoadStatePages *>())
      if (pages->isVisible() && pages->page() == LoadStatePages::Page::Loading)
        return QStringLiteral("a page loading in ") + describe(pages->parentWidget());
    const QWidget *modal = QApplication::activeModalWidget();
    const auto behindModal = [modal](const QWidget *top) {
      for (const QWidget *up = modal ? modal->parentWidget() : nullptr; up; up = up->parentWidget())
        if (up == top) return true;
      return false;
    };
    for (QWidget *top : QApplication::topLevelWidgets()) {
      if (behindModal(top)) continue;
      for (const BusySpinner *spinner : top->findChildren<BusySpinner *>())
        if (spinner->isVisible()) return QStringLiteral("a spinner in ") + describe(spinner->parentWidget());
    }
    return {};
  }
  QString busyNow() const {
    if (standin_.received() != standin_.answered())
      return QStringLiteral("%1 requests unanswered").arg(standin_.received() - standin_.answered());
    const QString loading = loadingNow();
    return loading.isEmpty() ? QStringLiteral("requests kept coming or the event loop kept busy") : loading;
  }

  Options options_;
  StandinThread standin_;
  ShareDialogSheet shareSheet_;
  QTemporaryDir home_;
  QSettings settings_{home_.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat};
  MemorySecureStore store_;
  std::unique_ptr<ApiClient> api_;
  std::unique_ptr<RealtimeService> realtime_;
  QPointer<QWidget> window_;
  QPointer<VemtorApp> root_;
  AppState *state_ = nullptr;
};

}  // namespace screen_walk
