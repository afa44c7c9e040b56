// test-label: shell layout
// The screens at the smallest window the host allows (900 x 640) and with the largest text
// (125 %) in German, light and dark: no text is cut where the screen does not shorten it on
// purpose, and no part runs past the right edge of what holds it. Support inside the settings
// gives its conversation room at 1200 px and shows a sent reply.
#include "core/state/app_state.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/admin_screen.h"
#include "features/admin/console/admin_navigation.h"
#include "features/admin/console/admin_pages.h"
#include "features/profile/image_crop_dialog.h"
#include "features/settings/account_deletion_tile.h"
#include "features/settings/privacy_settings.h"
#include "features/settings/settings_screen.h"
#include "features/settings/two_factor_dialogs.h"
#include "features/support/support_screen.h"
#include "features/support/ticket_conversation.h"
#include "l10n/app_localizations_scope.h"
#include "shell/app_shell.h"
#include "shell/shell_hooks.h"
#include "support/chat_fixture.h"
#include "support/screen_checks.h"
#include "support/theme_switch.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

// One appearance of the program. applyLook() reads only the text size and the darkness; the
// language takes effect through the localizations scope FitFixture sets up, so it has to be known
// before the shell is built.
struct Look {
  QString language;
  int textPercent;
  bool dark;
};

// Sets theme and text size for the whole application, not just for `root`, so a look stays in
// force for later rows until another call replaces it. `root` must have its final size already, as
// that size is handed on in the MediaData.
void applyLook(const Look &look, QWidget *root) {
  const VemtorTheme theme = look.dark ? buildVemtorDarkTheme() : buildVemtorTheme();
  const DesktopPreferenceTextScaler scaler = DesktopPreferenceTextScaler::fromFontScalePercent(look.textPercent);
  applyThemeToApplication(theme, scaler);
  MediaData::provide(root, MediaData{QSizeF(root->size()), scaler});
}

// A small picture for the crop dialog.
QByteArray samplePicture() {
  // At 640 x 400 the picture is wider than the square the crop dialog is asked for.
  QImage image(640, 400, QImage::Format_RGB32);
  image.fill(QColor(0x2E, 0x7D, 0x5B));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// The program's window for one row: a bare root widget that carries language, state and look, with
// the shell built under it on demand. It lives on the test's stack, so the destructor puts hooks
// and look back even when a QVERIFY returns early.
struct FitFixture {
  FitFixture(const Look &look, QSize size) {
    ShellHooks::reset();
    // An empty optional: the hook says neither that the application is active nor that it is not.
    ShellHooks::instance()->applicationActive = [] { return std::optional<bool>(); };
    // Language and state go on the root before openShell() puts any widget under it.
    new AppLocalizationsScope(&root, QLocale(look.language));
    AppState::provide(&root, chats.state.get());
    // Comes before applyLook(), which passes the root's size on.
    root.resize(size);
    applyLook(look, &root);
  }
  ~FitFixture() {
    ShellHooks::reset();
    // The root still exists here, since members are destroyed only after this body. Without this
    // call a 125 % dark row would leave its theme to the next one.
    applyLook(Look{QStringLiteral("en"), 100, false}, &root);
  }

  // Builds the shell, shows the root and waits up to 5 s for the wiring. The result of the wait is
  // dropped, so callers rely on their own checks of what they open.
  AppShell *openShell() {
    shell = new AppShell(&root);
    // The root is given no layout here, so the shell gets its size by hand, before it is first
    // shown.
    shell->resize(root.size());
    root.show();
    (void)QTest::qWaitFor([this] { return shell->isWired(); }, 5000);
    return shell;
  }
  // Reuses the shell if there is one. Gives null when no settings screen has appeared under it
  // after the short pause, so callers check the result.
  SettingsScreen *openSettings() {
    if (!shell) openShell();
    shell->setSection(ShellSection::Settings);
    QTest::qWait(50);
    return shell->findChild<SettingsScreen *>();
  }

  // Support in Settings with its first ticket open; null when it did not open.
  SupportScreen *openSupportTicket() {
    SettingsScreen *settings = openSettings();
    if (!settings) return nullptr;
    // The sub-page has to be opened first, as subPage() is then cast to the support screen;
    // another page there would give null.
    settings->openSubPage(SettingsSubPage::Support);
    auto *support = qobject_cast<SupportScreen *>(settings->subPage());
    if (!support || !QTest::qWaitFor([support] { return !support->isLoading(); }, 5000)) return nullptr;
    auto *list = support->findChild<QAbstractItemView *>(QStringLiteral("ticketList"));
    if (!QTest::qWaitFor([list] { return list->model()->rowCount() > 0; }, 5000)) return nullptr;
    // Emits the view's signal directly, as a click on the first row would, with no mouse event.
    // That is why the rows are waited for above.
    list->clicked(list->model()->index(0, 0));
    if (!QTest::qWaitFor([support] { return support->findChild<TicketConversation *>() != nullptr; }, 5000))
      return nullptr;
    return support;
  }

  // Declared before `root` and therefore destroyed after it: the widgets under the root are gone
  // before the state they were given.
  ChatFixture chats;
  QWidget root;
  AppShell *shell = nullptr;
};

// Each value needs a row in screensFitTheSmallestWindow_data() and a case in the switch of the
// test, which sets `shown` for it.
enum class Screen {
  Documents,
  MyPosts,
  Advertising,
  Support,
  CropDialog,
  RecoveryCodes,
  Board,
  Chats,
  Inbox,
  Profile,
  Feedback,
  Privacy
};

}  // namespace

// Lets a Screen be a column of the test data. The macro has to stand at global scope, hence after
// the unnamed namespace.
Q_DECLARE_METATYPE(Screen)

class ScreenFitTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Qt Test calls a _data slot first and then the test of the same name once for each of its rows.
  void screensFitTheSmallestWindow_data();
  void screensFitTheSmallestWindow();
  void supportInSettingsGivesTheConversationRoom();
  void everyConsolePageFitsTheSmallestWindow_data();
  void everyConsolePageFitsTheSmallestWindow();
  void everySettingsPageFitsTheSmallestWindow_data();
  void everySettingsPageFitsTheSmallestWindow();
};

// Twelve screens in two looks make 24 rows. Text size, language and darkness change together, so a
// failure in the German row alone does not tell which of them caused it.
void ScreenFitTest::screensFitTheSmallestWindow_data() {
  QTest::addColumn<Screen>("screen");
  QTest::addColumn<QString>("language");
  QTest::addColumn<int>("textPercent");
  QTest::addColumn<bool>("dark");
  const QList<std::pair<const char *, Screen>> screens{{"verification documents", Screen::Documents},
                                                       {"my posts", Screen::MyPosts},
                                                       {"advertising", Screen::Advertising},
                                                       {"support", Screen::Support},
                                                       {"crop dialog", Screen::CropDialog},
                                                       {"recovery codes", Screen::RecoveryCodes},
                                                       {"board", Screen::Board},
                                                       {"chats", Screen::Chats},
                                                       {"inbox", Screen::Inbox},
                                                       {"profile", Screen::Profile},
                                                       {"feedback", Screen::Feedback},
                                                       {"privacy with a long name", Screen::Privacy}};
  for (const auto &[name, screen] : screens) {
    // addRow() formats like printf, so "%%" gives one percent sign: "board, English 100 %". The
    // test turns the blanks into dashes for the picture's name: "board,-English-100-%".
    QTest::addRow("%s, English 100 %%", name) << screen << QStringLiteral("en") << 100 << false;
    QTest::addRow("%s, German 125 %%, dark", name) << screen << QStringLiteral("de") << 125 << true;
  }
}

// Each case opens its screen, waits until its content is there and sets `shown` to the widget to
// measure. The checks after the switch then work on `shown` alone, whichever case set it.
void ScreenFitTest::screensFitTheSmallestWindow() {
  QFETCH(Screen, screen);
  QFETCH(QString, language);
  QFETCH(int, textPercent);
  QFETCH(bool, dark);
  FitFixture f(Look{language, textPercent, dark}, QSize(900, 640));
  QWidget *shown = nullptr;
  switch (screen) {
    case Screen::Documents: {
      SettingsScreen *settings = f.openSettings();
      QVERIFY(settings);
      settings->openSubPage(SettingsSubPage::VerificationDocuments);
      // The condition is evaluated again on each try, so `shown` takes the sub-page as it is at
      // that moment. The resubmit button is the sign that the documents have arrived.
      QTRY_VERIFY((shown = settings->subPage()) && shown->findChild<QWidget *>(QStringLiteral("documentResubmit")));
      break;
    }
    case Screen::MyPosts:
      f.openShell()->setSection(ShellSection::MyPosts);
      QTRY_VERIFY((shown = f.shell->findChild<QWidget *>(QStringLiteral("myPostsScreen"))));
      QTest::qWait(300);
      break;
    case Screen::Board:
    case Screen::Chats:
    case Screen::Inbox:
    case Screen::Profile:
    case Screen::Feedback: {
      // Feedback is the fallback at the end of the chain: a further case label on this block needs
      // its own arm, or it would open Feedback under another row's name.
      const ShellSection section = screen == Screen::Board     ? ShellSection::Exchange
                                   : screen == Screen::Chats   ? ShellSection::Chats
                                   : screen == Screen::Inbox   ? ShellSection::Notifications
                                   : screen == Screen::Profile ? ShellSection::Profile
                                                               : ShellSection::Feedback;
      f.openShell()->setSection(section);
      // The section loads its lists from the stand-in.
      QTest::qWait(600);
      shown = f.shell;
      break;
    }
    case Screen::Advertising:
      f.openShell()->setSection(ShellSection::Advertisements);
      // The card only tells that the section has loaded; `shown` is then set to the shell, so that
      // the whole window is measured and not the card alone.
      QTRY_VERIFY((shown = f.shell->findChild<QWidget *>(QStringLiteral("balanceCard"))));
      shown = f.shell;
      break;
    case Screen::Support:
      // Null from the helper, at whichever step it gave up, fails the row here.
      QVERIFY((shown = f.openSupportTicket()));
      break;
    case Screen::CropDialog: {
      f.openShell();
      // The title is the same German text in both looks, whatever the localizations passed in.
      auto *dialog = new ImageCropDialog(
          ImageCropDialog::Options{[](const AppLocalizations &) { return QStringLiteral("Logo zuschneiden"); },
                                   samplePicture(), CropTarget{1.0, QSize(512, 512)}},
          f.shell);
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      // open() returns at once, where exec() would block until the dialog is closed and the checks
      // below would not run while it is shown.
      dialog->open();
      QTRY_VERIFY(dialog->preview()->hasPicture());
      shown = dialog;
      break;
    }
    case Screen::Privacy: {
      // A blocked user whose name and company are far longer than the card is wide.
      QJsonObject user{{"id", 57},
                       {"name", "Aleksandar-Maksimilijan Hohenzollern-Sigmaringen Petrović-Njegoš Karađorđević"},
                       {"company", QJsonObject{{"id", 19},
                                               {"company_name",
                                                "Međunarodna Transportna i Špediterska Kompanija "
                                                "Ibar Logistika Kraljevo-Beograd-Priština DOO"}}}};
      // The order matters: first the answer, then the refresh that fetches it, then the settings,
      // so that the privacy page has the blocked user to show.
      f.chats.server.route("GET", "/api/blocked-users", StandinResponse::json(QJsonObject{{"data", QJsonArray{user}}}));
      awaitTask(f.chats.state->refreshAll());
      SettingsScreen *settings = f.openSettings();
      QVERIFY(settings);
      settings->openSection(SettingsSection::Privacy);
      auto *privacy = qobject_cast<PrivacySettings *>(settings->sectionPane());
      QVERIFY(privacy);
      // The row's object name ends in the id from the answer above, 57.
      QTRY_VERIFY(privacy->blockedList()->findChild<QWidget *>(QStringLiteral("blockedUser57")));
      // Measuring waits for the tile too, since its content can still change while it loads.
      QTRY_VERIFY(!privacy->deletionTile()->loading());
      shown = settings;
      break;
    }
    case Screen::RecoveryCodes: {
      f.openShell();
      QStringList codes;
      // Gives codes of nine characters, from 1234-5011 for i = 1 to 8234-5088 for i = 8.
      for (int i = 1; i <= 8; ++i) codes << QStringLiteral("%1-%2").arg(1000 * i + 234).arg(5000 + 11 * i);
      auto *dialog = new RecoveryCodesDialog(codes, f.shell);
      dialog->setAttribute(Qt::WA_DeleteOnClose);
      dialog->open();
      QVERIFY(QTest::qWaitForWindowExposed(dialog));
      // All eight codes show without scrolling.
      auto *body = dialog->findChild<QScrollArea *>();
      QVERIFY(body);
      // A maximum of 0 means the scroll bar has no range, so the whole body fits. It is tried
      // repeatedly because the range is only right once the layout has settled.
      QTRY_COMPARE(body->verticalScrollBar()->maximum(), 0);
      shown = dialog;
      break;
    }
  }
  QTest::qWait(100);
  // Comes before the check, because QVERIFY2 leaves the function on a failure and would skip it.
  saveLook(shown->window(), QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
  const QStringList found = screen_checks::fitProblems(shown);
  QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
  if (screen == Screen::Support) {
    // Too narrow for both panes: the open ticket alone, and back leads to the list first.
    QWidget *listPane = shown->findChild<QWidget *>(QStringLiteral("ticketListPane"));
    QVERIFY(!listPane->isVisible());
    shown->findChild<QToolButton *>(QStringLiteral("supportBack"))->click();
    QVERIFY(listPane->isVisible());
    QVERIFY(!shown->findChild<QWidget *>(QStringLiteral("conversationPane"))->isVisible());
    // Back went one step only: the settings still hold the same support page, now with its list.
    QCOMPARE(f.shell->findChild<SettingsScreen *>()->subPage(), shown);
  }
  // Depends on what `shown` contains and not on the row's value.
  if (auto *privacy = shown->findChild<PrivacySettings *>()) {
    // The page is no wider than its pane, however long a blocked user's name: Unblock and every
    // drop-down stay in view.
    const int room = privacy->viewport()->width();
    // The minimum is compared, not the present width: content that cannot get narrower than the
    // viewport would have its right end out of view.
    QVERIFY2(
        privacy->widget()->minimumSizeHint().width() <= room,
        qPrintable(
            QStringLiteral("%1 px wide in a pane of %2").arg(privacy->widget()->minimumSizeHint().width()).arg(room)));
    auto *unblock = privacy->blockedList()->findChild<QPushButton *>(QStringLiteral("unblock"));
    // In the viewport's coordinates, so 0 is the left edge of what is visible and `room` the first
    // column beyond it.
    const QRect shownAt(unblock->mapTo(privacy->viewport(), QPoint()), unblock->size());
    // QRect::right() is left + width - 1: a button 100 wide at x 600 ends at 699 and just fits a
    // pane of 700.
    QVERIFY2(
        shownAt.left() >= 0 && shownAt.right() < room,
        qPrintable(QStringLiteral("Unblock at x %1..%2 of %3").arg(shownAt.left()).arg(shownAt.right()).arg(room)));
  }
  if (auto *list = shown->findChild<QScrollArea *>(QStringLiteral("documentsList"))) {
    // Takes a second picture with the list scrolled to its end; nothing more is verified here.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    QTest::qWait(50);
    saveLook(shown->window(),
             QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')) + "-end");
  }
}

void ScreenFitTest::supportInSettingsGivesTheConversationRoom() {
  FitFixture f(Look{QStringLiteral("en"), 100, false}, QSize(1200, 800));
  SupportScreen *support = f.openSupportTicket();
  QVERIFY(support);
  TicketConversation *conversation = support->findChild<TicketConversation *>();
  QTest::qWait(50);
  // The conversation is the wider pane and its reply field shows its whole hint.
  auto *field = conversation->findChild<QPlainTextEdit *>(QStringLiteral("replyField"));
  QVERIFY2(conversation->width() >= 420, qPrintable(QString::number(conversation->width())));
  // Compares with the hint's width on a single line, so it has to fit without wrapping.
  QVERIFY(field->viewport()->width() >= field->fontMetrics().horizontalAdvance(field->placeholderText()));
  saveLook(f.root.window(), QStringLiteral("support-in-settings-1200"));

  // A sent reply is in view below the earlier messages.
  const QString reply = QStringLiteral("The invoice number is 2026-0042.");
  field->setPlainText(reply);
  conversation->findChild<QPushButton *>(QStringLiteral("replySend"))->click();
  QLabel *sent = nullptr;
  QTRY_VERIFY_WITH_TIMEOUT(
      [&] {
        // The conversation is looked up anew on each try, as the one that sent the reply may have
        // been replaced; null in between just means another try.
        auto *now = support->findChild<TicketConversation *>();
        if (!now) return false;
        for (QLabel *body : now->findChildren<QLabel *>(QStringLiteral("bubbleBody")))
          if (body->text() == reply) sent = body;
        return sent != nullptr;
      }(),
      5000);
  QTest::qWait(100);
  // Looked up again for the same reason, instead of through `conversation`.
  auto *messages =
      support->findChild<TicketConversation *>()->findChild<QScrollArea *>(QStringLiteral("ticketMessages"));
  const QRect inView = messages->viewport()->rect();
  // Brought into the viewport's coordinates, so contains() asks for the whole bubble: one scrolled
  // half out of view fails.
  const QRect bubble(sent->mapTo(messages->viewport(), QPoint()), sent->size());
  QVERIFY2(
      inView.contains(bubble),
      qPrintable(QStringLiteral("bubble at %1..%2 of %3").arg(bubble.top()).arg(bubble.bottom()).arg(inView.height())));
  saveLook(f.root.window(), QStringLiteral("support-in-settings-sent"));
}

// The one flag stands for both text size and darkness; the language is English in both rows.
void ScreenFitTest::everyConsolePageFitsTheSmallestWindow_data() {
  QTest::addColumn<bool>("large");
  QTest::newRow("100 %, light") << false;
  QTest::newRow("125 %, dark") << true;
}

// Uses the admin fixture and not FitFixture, so it sets the look itself and has to restore it
// itself. The pages' problems are gathered first, so one run reports them all.
void ScreenFitTest::everyConsolePageFitsTheSmallestWindow() {
  QFETCH(bool, large);
  admin_fixture::Fixture f;
  // The console beside the rail of a 900 x 640 window.
  f.root.resize(900 - 72, 640);
  applyLook(Look{QStringLiteral("en"), large ? 125 : 100, large}, &f.root);
  AdminScreen *screen = f.open();
  QStringList found;
  for (int tab = 0; tab < kAdminPageCount; ++tab) {
    screen->tabs()->setIndex(tab);
    // The page loads its list from the stand-in.
    QTest::qWait(300);
    saveLook(screen, QStringLiteral("console-%1-%2").arg(tab).arg(large ? "125-dark" : "100"));
    for (const QString &misfit : screen_checks::fitProblems(screen))
      found << QStringLiteral("page %1: %2").arg(tab).arg(misfit);
  }
  // Must precede the QVERIFY2, which returns on a failure and would leave the large dark look to
  // the tests after it.
  applyLook(Look{QStringLiteral("en"), 100, false}, &f.root);
  QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
}

void ScreenFitTest::everySettingsPageFitsTheSmallestWindow_data() {
  QTest::addColumn<QString>("language");
  QTest::addColumn<int>("textPercent");
  QTest::addColumn<bool>("dark");
  QTest::newRow("English 100 %") << QStringLiteral("en") << 100 << false;
  QTest::newRow("German 125 %, dark") << QStringLiteral("de") << 125 << true;
}

// One settings screen goes through all sections and then all sub-pages, one after the other, and
// the verdict falls only at the end, with each problem under its page's name.
void ScreenFitTest::everySettingsPageFitsTheSmallestWindow() {
  QFETCH(QString, language);
  QFETCH(int, textPercent);
  QFETCH(bool, dark);
  FitFixture f(Look{language, textPercent, dark}, QSize(900, 640));
  SettingsScreen *settings = f.openSettings();
  QVERIFY(settings);
  QStringList found;
  const auto look = [&](const QString &page) {
    // The page loads what it shows from the stand-in, and lays out what arrived.
    QTest::qWait(300);
    // Delivers the layout requests still queued, for all widgets, so that the check measures
    // current geometry and not that from before the content came.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The picture shows the whole window, while the check below looks at the settings only. Page
    // "section-2" in German gives "settings-section-2-de".
    saveLook(&f.root, QStringLiteral("settings-%1-%2").arg(page, language));
    for (const QString &misfit : screen_checks::fitProblems(settings))
      found << QStringLiteral("%1: %2").arg(page, misfit);
  };
  for (const SettingsSection section : kSettingsSections) {
    settings->openSection(section);
    look(QStringLiteral("section-%1").arg(int(section)));
  }
  // Takes the sub-pages from the enum's meta-object, so a value added to the enum is visited
  // without a change here.
  const QMetaEnum pages = QMetaEnum::fromType<SettingsSubPage>();
  for (int i = 0; i < pages.keyCount(); ++i) {
    // Goes through value(i), as an enum's value need not equal its position.
    const auto page = SettingsSubPage(pages.value(i));
    settings->openSubPage(page);
    look(QStringLiteral("page-%1").arg(int(page)));
  }
  QVERIFY2(found.isEmpty(), qPrintable(found.join(QStringLiteral("\n  "))));
}

// Supplies main() with the QApplication the widgets need. The test class is declared in a .cpp, so
// its moc output has to be included after it.
QTEST_MAIN(ScreenFitTest)
#include "screen_fit_test.moc"
