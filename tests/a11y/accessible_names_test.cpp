// test-label: a11y
// What a screen reader meets on the sign-in screen, the forced password reset, the signed-in
// screens, each settings pane, the posting dialogs and each page of the console: every control it
// can press, tick or type into, and every other stop of Tab, has a name, in English and after a
// live switch to German; and every switch, segment and checkable chip changes through its toggle
// action as through a click.
#include "core/state/app_state.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/page_kit/admin_card_list.h"
#include "features/auth/auth_screen.h"
#include "features/auth/forced_password_reset_screen.h"
#include "features/exchange/post_card_view.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_sections.h"
#include "features/settings/settings_tile.h"
#include "features/support/support_screen.h"
#include "l10n/app_localizations_scope.h"
#include "shared/accessible_parts.h"
#include "shared/posting/post_dialog_frame.h"
#include "shared/posting/post_dialogs.h"
#include "shell/app_shell.h"
#include "shell/hosted_screens.h"
#include "shell/shell_hooks.h"
#include "support/chat_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

namespace {

// The views of the board cards, the conversation list and the thread paint their items and
// speak for them on their own; the controls around them are checked here.
bool isPaintedItemView(const QObject *object) {
  static const QStringList names{QStringLiteral("Messages"), QStringLiteral("BoardCardList")};
  for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass())
    if (names.contains(QLatin1String(meta->className()))) return true;
  return false;
}

bool isControl(QAccessible::Role role) {
  switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::Slider:
    case QAccessible::PageTab:
      return true;
    default:
      return false;
  }
}

QString describe(QAccessibleInterface *iface) {
  QObject *object = iface->object();
  QStringList chain;
  for (QObject *o = object; o && chain.size() < 5; o = o->parent())
    chain.append(QString::fromLatin1(o->metaObject()->className()) +
                 (o->objectName().isEmpty() ? QString() : QLatin1Char('#') + o->objectName()));
  return QStringLiteral("role %1 in %2").arg(int(iface->role())).arg(chain.join(QStringLiteral(" < ")));
}

struct Walk {
  int controls = 0;
  QStringList unnamed;
  QList<QAbstractButton *> checkable;  // shown and enabled
};

// A stop of Tab that is shown: a screen reader reads its name when the focus lands there.
bool isTabStop(QObject *object) {
  auto *widget = qobject_cast<QWidget *>(object);
  return widget && (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled();
}

// Every control below `root`, shown or not (a hidden step of a flow is named before it shows),
// and every shown stop of Tab, and those whose accessible name is empty.
void walk(QAccessibleInterface *iface, Walk &out, int depth = 0) {
  if (!iface || depth > 80) return;
  QObject *object = iface->object();
  if (object && isPaintedItemView(object)) return;
  if (isControl(iface->role()) || isTabStop(object)) {
    ++out.controls;
    if (iface->text(QAccessible::Name).trimmed().isEmpty()) out.unnamed.append(describe(iface));
  }
  if (auto *button = qobject_cast<QAbstractButton *>(object);
      button && button->isCheckable() && button->isVisible() && button->isEnabled())
    out.checkable.append(button);
  // An item view's cells are its model's rows; their names come from the model.
  if (iface->role() == QAccessible::List || iface->role() == QAccessible::Table || iface->role() == QAccessible::Tree)
    return;
  for (int i = 0; i < iface->childCount(); ++i) walk(iface->child(i), out, depth + 1);
}

Walk walkControls(QWidget *root) {
  Walk out;
  walk(QAccessible::queryAccessibleInterface(root), out);
  return out;
}

enum class Screen {
  SignIn,
  SignInWithPhone,
  ForcedPasswordReset,
  Board,
  Chats,
  MyPosts,
  Advertising,
  Support,
  Feedback,
  Notifications,
  Settings,
  PostLoad,
  PostVehicle
};

// The parts of the console's painted cards: each named, and each that applies pressable.
QStringList unnamedOrDeadCardParts(QWidget *root, int &parts) {
  QStringList faults;
  for (QListView *list : root->findChildren<QListView *>()) {
    if (!list->inherits("AdminCardList") || !list->isVisible()) continue;
    QAccessibleInterface *cards = QAccessible::queryAccessibleInterface(list);
    for (int c = 0; cards && c < cards->childCount(); ++c) {
      QAccessibleInterface *card = cards->child(c);
      if (card->text(QAccessible::Name).trimmed().isEmpty()) faults.append(QStringLiteral("card %1").arg(c));
      for (int p = 0; p < card->childCount(); ++p) {
        QAccessibleInterface *part = card->child(p);
        ++parts;
        const QString name = part->text(QAccessible::Name);
        const bool pressable = part->actionInterface() && !part->actionInterface()->actionNames().isEmpty();
        if (name.trimmed().isEmpty() || pressable == bool(part->state().disabled))
          faults.append(QStringLiteral("card %1 part %2 \"%3\"").arg(c).arg(p).arg(name));
      }
    }
  }
  return faults;
}

// The sample account signed in (or not, for the sign-in screen), under a language scope that
// follows a switch, and the accessibility parts installed, the way the program's root does.
struct Fixture {
  explicit Fixture(bool signedIn) {
    installAccessibleParts();
    ShellHooks::reset();
    ShellHooks::instance()->applicationActive = [] { return std::optional<bool>(); };
    if (signedIn) {
      chats = std::make_unique<ChatFixture>();
      state = chats->state.get();
    } else {
      signedOut = std::make_unique<StateFixture>();
      state = signedOut->state.get();
    }
    scope = new AppLocalizationsScope(&root);
    AppState::provide(&root, state);
    root.resize(1280, 820);
  }
  ~Fixture() { ShellHooks::reset(); }

  void switchLanguage(const QLocale &locale) {
    scope->setLocale(locale);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(qApp, &change);
    QTest::qWait(50);
  }

  QWidget *open(Screen screen) {
    QWidget *content = nullptr;
    switch (screen) {
      case Screen::SignIn:
      case Screen::SignInWithPhone: {
        auto *auth = new AuthScreen(
            state, [] {}, &root);
        if (screen == Screen::SignInWithPhone) auth->showPhoneMode();
        content = auth;
        break;
      }
      case Screen::ForcedPasswordReset:
        content = new ForcedPasswordResetScreen(state, &root);
        break;
      case Screen::Support:
        content = new SupportScreen([] {}, false, &root);
        break;
      case Screen::Settings:
        settings = new SettingsScreen([] {}, [] {}, makeSettingsSubPage, &root);
        content = settings;
        break;
      case Screen::PostLoad:
      case Screen::PostVehicle: {
        root.setGeometry(0, 0, 1280, 820);
        root.show();
        dialogDone = std::make_shared<test_detail::Outcome>();
        test_detail::driveVoid(screen == Screen::PostLoad ? showPostLoadDialog(&root) : showPostVehicleDialog(&root),
                               dialogDone);
        QTest::qWait(400);
        return root.findChild<PostDialogFrame *>();
      }
      default: {
        auto *shell = new AppShell(&root);
        content = shell;
        static const QHash<Screen, ShellSection> sections{
            {Screen::Board, ShellSection::Exchange},    {Screen::Chats, ShellSection::Chats},
            {Screen::MyPosts, ShellSection::MyPosts},   {Screen::Advertising, ShellSection::Advertisements},
            {Screen::Feedback, ShellSection::Feedback}, {Screen::Notifications, ShellSection::Notifications}};
        content->setGeometry(root.rect());
        root.show();
        if (!QTest::qWaitFor([shell] { return shell->isWired(); }, 5000)) qWarning("The shell was not wired");
        shell->setSection(sections.value(screen));
      }
    }
    content->setGeometry(root.rect());
    root.show();
    // The screens load their data from the stand-in; their rows and cards come with it.
    QTest::qWait(400);
    return content;
  }

  std::unique_ptr<ChatFixture> chats;
  std::unique_ptr<StateFixture> signedOut;
  SettingsScreen *settings = nullptr;
  std::shared_ptr<test_detail::Outcome> dialogDone;
  AppState *state = nullptr;
  AppLocalizationsScope *scope = nullptr;
  QWidget root;
};

}  // namespace

class AccessibleNamesTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void everyControlIsNamedInBothLanguages_data();
  void everyControlIsNamedInBothLanguages();
  void everySettingsPaneIsNamedAndItsTogglesAct_data();
  void everySettingsPaneIsNamedAndItsTogglesAct();
  void everyConsolePageIsNamedInBothLanguages();
};

void AccessibleNamesTest::everyControlIsNamedInBothLanguages_data() {
  QTest::addColumn<Screen>("screen");
  QTest::newRow("sign-in, QR") << Screen::SignIn;
  QTest::newRow("sign-in, phone") << Screen::SignInWithPhone;
  QTest::newRow("forced password reset") << Screen::ForcedPasswordReset;
  QTest::newRow("board") << Screen::Board;
  QTest::newRow("chats") << Screen::Chats;
  QTest::newRow("my posts") << Screen::MyPosts;
  QTest::newRow("advertising") << Screen::Advertising;
  QTest::newRow("support") << Screen::Support;
  QTest::newRow("feedback") << Screen::Feedback;
  QTest::newRow("notifications") << Screen::Notifications;
  QTest::newRow("posting a load") << Screen::PostLoad;
  QTest::newRow("posting a vehicle") << Screen::PostVehicle;
}

void AccessibleNamesTest::everyControlIsNamedInBothLanguages() {
  QFETCH(Screen, screen);
  Fixture f(screen != Screen::SignIn && screen != Screen::SignInWithPhone);
  QWidget *content = f.open(screen);
  QVERIFY(content);
  const Walk english = walkControls(content);
  // The walk met the screen's controls, not an empty frame.
  QVERIFY2(english.controls >= 3, qPrintable(QString::number(english.controls)));
  QVERIFY2(english.unnamed.isEmpty(), qPrintable(english.unnamed.join(QLatin1Char('\n'))));

  f.switchLanguage(QLocale(QLocale::German));
  const Walk german = walkControls(content);
  QCOMPARE(german.controls, english.controls);
  QVERIFY2(german.unnamed.isEmpty(), qPrintable(german.unnamed.join(QLatin1Char('\n'))));
  if (screen == Screen::Board) {
    // The painted cards' buttons speak German too, as they are painted.
    const AppLocalizations &texts = AppLocalizations::of(content);
    auto *cards = content->findChild<BoardCardList *>();
    QVERIFY(cards);
    QAccessibleInterface *card = QAccessible::queryAccessibleInterface(cards)->child(0);
    QVERIFY(card && card->childCount() == 2);
    QCOMPARE(card->child(0)->text(QAccessible::Name), texts.shareLoad());
    QCOMPARE(card->child(0)->text(QAccessible::Name), QStringLiteral("Ladung teilen"));
    QVERIFY2(
        QStringList({texts.contactPrivately(), texts.yourLoad()}).contains(card->child(1)->text(QAccessible::Name)),
        qPrintable(card->child(1)->text(QAccessible::Name)));
  }
}

void AccessibleNamesTest::everySettingsPaneIsNamedAndItsTogglesAct_data() {
  QTest::addColumn<SettingsSection>("section");
  QTest::newRow("business tools") << SettingsSection::BusinessTools;
  QTest::newRow("general") << SettingsSection::General;
  QTest::newRow("account") << SettingsSection::Account;
  QTest::newRow("privacy") << SettingsSection::Privacy;
  QTest::newRow("chats") << SettingsSection::Chats;
  QTest::newRow("notifications") << SettingsSection::Notifications;
  QTest::newRow("help") << SettingsSection::Help;
}

void AccessibleNamesTest::everySettingsPaneIsNamedAndItsTogglesAct() {
  QFETCH(SettingsSection, section);
  Fixture f(true);
  f.open(Screen::Settings);
  f.settings->sectionTile(section)->click();
  QTest::qWait(300);
  QWidget *pane = f.settings->sectionPane();
  QVERIFY(pane);
  for (const bool german : {false, true}) {
    if (german) f.switchLanguage(QLocale(QLocale::German));
    const Walk seen = walkControls(f.settings);
    QVERIFY2(seen.controls >= 3, qPrintable(QString::number(seen.controls)));
    QVERIFY2(seen.unnamed.isEmpty(), qPrintable(seen.unnamed.join(QLatin1Char('\n'))));
  }
  // A screen reader's toggle reaches the owner as a click does: none of them is a dead action.
  for (QAbstractButton *button : walkControls(pane).checkable) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(button);
    const QString name = iface->text(QAccessible::Name);
    QVERIFY2(iface->actionInterface() &&
                 iface->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()),
             qPrintable(name));
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QVERIFY2(clicked.size() == 1, qPrintable(name));
    QTest::qWait(50);
  }
}

void AccessibleNamesTest::everyConsolePageIsNamedInBothLanguages() {
  installAccessibleParts();
  admin_fixture::Fixture f;
  auto *scope = f.root.findChild<AppLocalizationsScope *>();
  AdminScreen *screen = f.open();
  int cardParts = 0;
  // A card's part as a reader found it on the page shown before.
  QAccessible::Id kept = 0;
  QString keptName;
  for (const bool german : {false, true}) {
    if (german) {
      scope->setLocale(QLocale(QLocale::German));
      QEvent change(QEvent::LanguageChange);
      QCoreApplication::sendEvent(qApp, &change);
    }
    for (int tab = 0; tab < kAdminPageCount; ++tab) {
      screen->tabs()->setIndex(tab);
      // The page loads its list from the stand-in; its cards come with it.
      QTest::qWait(300);
      const QString where = QStringLiteral("page %1%2").arg(tab).arg(german ? " (German)" : "");
      const Walk seen = walkControls(screen);
      QVERIFY2(seen.controls >= 3, qPrintable(where));
      QVERIFY2(seen.unnamed.isEmpty(), qPrintable(where + ":\n" + seen.unnamed.join(QLatin1Char('\n'))));
      const QStringList cards = unnamedOrDeadCardParts(screen, cardParts);
      QVERIFY2(cards.isEmpty(), qPrintable(where + ":\n" + cards.join(QLatin1Char('\n'))));
      // Only the cards on screen reach a reader: the lists of the other pages offer none, and a
      // part found before this page was shown presses nothing.
      for (AdminCardList *list : screen->findChildren<AdminCardList *>())
        if (!list->isVisible())
          QVERIFY2(QAccessible::queryAccessibleInterface(list)->childCount() == 0, qPrintable(where));
      if (QAccessibleInterface *part = kept ? QAccessible::accessibleInterface(kept) : nullptr) {
        QAccessibleActionInterface *actions = part->actionInterface();
        QVERIFY2(actions->actionNames().isEmpty(), qPrintable(where + ": " + keptName));
        actions->doAction(QAccessibleActionInterface::pressAction());
        actions->doAction(QAccessibleActionInterface::toggleAction());
        QTest::qWait(50);
        for (QWidget *window : QApplication::topLevelWidgets())
          QVERIFY2(!window->isVisible() || !(window->inherits("QDialog") || window->inherits("QMenu")),
                   qPrintable(where + ": " + keptName + " opened " + window->metaObject()->className()));
      }
      kept = 0;
      for (AdminCardList *list : screen->findChildren<AdminCardList *>()) {
        QAccessibleInterface *cards = list->isVisible() ? QAccessible::queryAccessibleInterface(list) : nullptr;
        for (int c = 0; cards && !kept && c < cards->childCount(); ++c)
          for (int p = 0; !kept && p < cards->child(c)->childCount(); ++p) {
            QAccessibleInterface *part = cards->child(c)->child(p);
            if (part->actionInterface() && !part->actionInterface()->actionNames().isEmpty()) {
              kept = QAccessible::uniqueId(part);
              keptName = part->text(QAccessible::Name);
            }
          }
      }
    }
  }
  // The walk met the cards' buttons, menus and check boxes.
  QVERIFY2(cardParts >= 20, qPrintable(QString::number(cardParts)));
}

QTEST_MAIN(AccessibleNamesTest)
#include "accessible_names_test.moc"
