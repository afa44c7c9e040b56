// test-label: plain-text
// Names, titles, messages and file names from the server and from other people hold tags and a
// picture of a local file (the stand-in's markup switch): every screen shows them as typed, no
// label or tooltip renders them as markup, and no screen reads the local file. Our own markup
// around such texts (the recovery codes, the tooltips) holds them escaped.
#include "backend/sample_markup.h"
#include "features/settings/account_dialogs.h"
#include "features/settings/account_settings.h"
#include "features/settings/company_team_settings.h"
#include "features/settings/privacy_settings.h"
#include "features/settings/profile_summary.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_tile.h"
#include "features/settings/two_factor_dialogs.h"
#include "features/settings/verification_documents_settings.h"
#include "features/support/support_screen.h"
#include "l10n/app_localizations_scope.h"
#include "shared/confirm_dialog.h"
#include "shared/plain_text.h"
#include "shell/app_shell.h"
#include "shell/hosted_screens.h"
#include "shell/shell_hooks.h"
#include "support/chat_fixture.h"

#include <sys/inotify.h>
#include <unistd.h>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

namespace {

// The local picture the texts' `<img src>` names, and whether anything opened it since the last
// look: rich text loads such pictures while it lays itself out.
class ImageProbe {
 public:
  ImageProbe() {
    path_ = QDir(dir_.path()).filePath(QStringLiteral("probe.png"));
    QFile::copy(QStringLiteral(":/standin/media/route_map.png"), path_);
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0 || inotify_add_watch(fd_, QFile::encodeName(path_).constData(), IN_OPEN | IN_ACCESS) < 0)
      qFatal("Unable to watch the probe picture");
  }
  ~ImageProbe() { ::close(fd_); }
  const QString &path() const { return path_; }
  bool opened() const {
    char events[4096];
    bool any = false;
    while (::read(fd_, events, sizeof events) > 0) any = true;
    return any;
  }

 private:
  QTemporaryDir dir_;
  QString path_;
  int fd_ = -1;
};

ImageProbe &probe() {
  static ImageProbe instance;
  return instance;
}

// Tags the stand-in puts into texts; our own markup never holds these.
bool holdsDataTags(const QString &text) {
  static const QRegularExpression tags(QStringLiteral(R"(<b>|<i>|<a href=|<img src=)"));
  return text.contains(tags);
}

bool rendersRichText(const QLabel *label) {
  return label->textFormat() == Qt::RichText ||
         (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
}

QString describe(const QWidget *widget) {
  QStringList chain;
  for (const QObject *o = widget; o && chain.size() < 4; o = o->parent())
    chain.append(QString::fromLatin1(o->metaObject()->className()) +
                 (o->objectName().isEmpty() ? QString() : QLatin1Char('#') + o->objectName()));
  return chain.join(QStringLiteral(" < "));
}

struct Look {
  QStringList rendered;  // labels and tooltips that turned data into markup
  int shownAsTyped = 0;  // labels, and parts that screen readers meet, that show the data's tags
};

// Painted views (the lists of cards, conversations, tickets) show data too; what they speak of
// to screen readers tells that the screen met the marked texts.
void countSpokenData(QAccessibleInterface *iface, Look &look, int depth = 0) {
  if (!iface || depth > 40) return;
  if (iface->text(QAccessible::Name).contains(QLatin1String("<b>")) ||
      iface->text(QAccessible::Description).contains(QLatin1String("<b>")))
    ++look.shownAsTyped;
  for (int i = 0, n = qMin(iface->childCount(), 60); i < n; ++i) countSpokenData(iface->child(i), look, depth + 1);
}

// Every widget of the program, so that dialogs and popups count as well as the screen.
Look lookAtEveryWidget() {
  Look look;
  for (QWidget *widget : QApplication::allWidgets()) {
    if (holdsDataTags(widget->toolTip()))
      look.rendered.append(QStringLiteral("tooltip of ") + describe(widget) + QStringLiteral(": ") + widget->toolTip());
    auto *label = qobject_cast<QLabel *>(widget);
    if (!label || !holdsDataTags(label->text())) continue;
    if (rendersRichText(label)) {
      look.rendered.append(QStringLiteral("label ") + describe(label) + QStringLiteral(": ") + label->text());
      continue;
    }
    ++look.shownAsTyped;
    // What a screen reader reads is the text as typed as well.
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(label);
    if (iface && !iface->text(QAccessible::Name).contains(QLatin1String("<b>")) &&
        label->text().contains(QLatin1String("<b>")))
      look.rendered.append(QStringLiteral("accessible name of ") + describe(label));
  }
  for (QWidget *window : QApplication::topLevelWidgets())
    if (window->isVisible()) countSpokenData(QAccessible::queryAccessibleInterface(window), look);
  return look;
}

enum class Screen {
  Board,
  Chats,
  MyPosts,
  Advertising,
  Support,
  Feedback,
  Notifications,
  Profile,
  ProfileSummary,
  Devices,
  Privacy,
  Team,
  Verification,
  PurgeConfirmation
};

// The sample account signed in, its answers holding markup from the sign-in's refresh on.
struct Fixture {
  Fixture() {
    ShellHooks::reset();
    ShellHooks::instance()->applicationActive = [] { return std::optional<bool>(); };
    sample_markup::install(chats.server, &chats.realtimeServer, probe().path());
    awaitTask(chats.state->refreshAll());
    scope = new AppLocalizationsScope(&root, QLocale(QLocale::English));
    AppState::provide(&root, chats.state.get());
    root.resize(1280, 860);
  }
  ~Fixture() { ShellHooks::reset(); }

  void show(QWidget *content) {
    content->setGeometry(root.rect());
    root.show();
  }
  SettingsScreen *settings() {
    auto *screen = new SettingsScreen([] {}, [] {}, makeSettingsSubPage, &root);
    show(screen);
    return screen;
  }
  void open(Screen screen) {
    static const QHash<Screen, ShellSection> sections{
        {Screen::Board, ShellSection::Exchange},    {Screen::Chats, ShellSection::Chats},
        {Screen::MyPosts, ShellSection::MyPosts},   {Screen::Advertising, ShellSection::Advertisements},
        {Screen::Feedback, ShellSection::Feedback}, {Screen::Notifications, ShellSection::Notifications},
        {Screen::Profile, ShellSection::Profile}};
    if (sections.contains(screen)) {
      auto *shell = new AppShell(&root);
      show(shell);
      if (!QTest::qWaitFor([shell] { return shell->isWired(); }, 5000)) qWarning("The shell was not wired");
      shell->setSection(sections.value(screen));
      // The open conversation's header names the other side.
      if (screen == Screen::Chats && !chats.state->chats().list().isEmpty())
        chats.state->chats().selectChat(chats.state->chats().list().first().id);
      return;
    }
    switch (screen) {
      case Screen::Support: {
        auto *support = new SupportScreen([] {}, false, &root);
        show(support);
        // The opened ticket's conversation: its subject and the messages people wrote.
        if (QTest::qWaitFor([support] { return !support->tickets().isEmpty(); }, 5000))
          support->select(support->tickets().first().id);
        break;
      }
      case Screen::ProfileSummary:
        settings();
        break;
      case Screen::Devices: {
        SettingsScreen *hub = settings();
        hub->openSection(SettingsSection::Account);
        QTest::qWait(50);
        auto *pane = qobject_cast<AccountSettings *>(hub->sectionPane());
        if (pane) pane->devicesEntry()->click();
        break;
      }
      case Screen::Privacy:
        settings()->openSection(SettingsSection::Privacy);
        break;
      case Screen::Team:
        settings()->openSubPage(SettingsSubPage::CompanyTeam);
        break;
      case Screen::Verification:
        settings()->openSubPage(SettingsSubPage::VerificationDocuments);
        break;
      case Screen::PurgeConfirmation: {
        const QString file =
            sample_markup::withMarkup(QStringLiteral("file_name"), QStringLiteral("rate.pdf"), probe().path());
        auto *dialog = new ConfirmDialog(QStringLiteral("Delete permanently?"),
                                         QStringLiteral("“%1” and its copies will be deleted permanently.").arg(file),
                                         QStringLiteral("Delete"), QStringLiteral("Cancel"), &root);
        show(new QWidget(&root));
        dialog->show();
        break;
      }
      default:
        break;
    }
  }

  ChatFixture chats;
  QWidget root;
  AppLocalizationsScope *scope = nullptr;
};

}  // namespace

class PlainTextScreensTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void everyScreenShowsPeoplesTextsAsTyped_data();
  void everyScreenShowsPeoplesTextsAsTyped();
  void ownMarkupHoldsDataEscaped();
};

void PlainTextScreensTest::everyScreenShowsPeoplesTextsAsTyped_data() {
  QTest::addColumn<Screen>("screen");
  QTest::newRow("board and its sponsored banner") << Screen::Board;
  QTest::newRow("chats") << Screen::Chats;
  QTest::newRow("my posts") << Screen::MyPosts;
  QTest::newRow("advertising") << Screen::Advertising;
  QTest::newRow("support ticket") << Screen::Support;
  QTest::newRow("feedback") << Screen::Feedback;
  QTest::newRow("notifications") << Screen::Notifications;
  QTest::newRow("profile") << Screen::Profile;
  QTest::newRow("profile summary") << Screen::ProfileSummary;
  QTest::newRow("devices dialog") << Screen::Devices;
  QTest::newRow("privacy") << Screen::Privacy;
  QTest::newRow("team") << Screen::Team;
  QTest::newRow("verification documents") << Screen::Verification;
  QTest::newRow("purge confirmation") << Screen::PurgeConfirmation;
}

void PlainTextScreensTest::everyScreenShowsPeoplesTextsAsTyped() {
  QFETCH(Screen, screen);
  (void)probe().opened();  // what an earlier row read is that row's finding
  Fixture f;
  f.open(screen);
  // The screens load their data from the stand-in; a label that renders markup lays out the
  // picture at once.
  QTest::qWait(500);
  const Look look = lookAtEveryWidget();
  if (!qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR"))
    for (QWidget *window : QApplication::topLevelWidgets())
      if (window->isVisible())
        window->grab().save(QDir(qEnvironmentVariable("VEMTOR_SCREENSHOT_DIR"))
                                .filePath(QStringLiteral("plain-%1-%2.png")
                                              .arg(QTest::currentDataTag())
                                              .arg(quintptr(window))
                                              .replace(QLatin1Char(' '), QLatin1Char('-'))));
  QVERIFY2(look.rendered.isEmpty(), qPrintable(look.rendered.join(QLatin1Char('\n'))));
  // The screen met the marked texts: the check above looked at data, not at an empty frame.
  QVERIFY2(look.shownAsTyped > 0, "no label showed a text from the server");
  QVERIFY2(!probe().opened(), "a screen read the local picture a text names");
}

void PlainTextScreensTest::ownMarkupHoldsDataEscaped() {
  (void)probe().opened();
  const QString marked =
      sample_markup::withMarkup(QStringLiteral("name"), QStringLiteral("Balkan Trans"), probe().path());
  QWidget root;
  // The recovery codes are laid out in our own markup around the codes the server sent.
  auto *codes = new RecoveryCodesDialog({marked, QStringLiteral("x&y <br> z")}, &root);
  static_cast<QWidget *>(codes)->show();
  auto *label = codes->findChild<QLabel *>(QStringLiteral("recoveryCodes"));
  QVERIFY(label);
  QTextDocument shown;
  shown.setHtml(label->text());
  QCOMPARE(shown.toPlainText().split(QRegularExpression(QStringLiteral("[\\n\\x{2028}]"))),
           QStringList({marked, QStringLiteral("x&y <br> z")}));
  // A tooltip is rich text: it shows the data as typed, and screen readers read it as typed.
  auto *button = new QWidget(&root);
  setPlainToolTip(button, marked);
  shown.setHtml(button->toolTip());
  QCOMPARE(shown.toPlainText(), marked);
  QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description), marked);
  QCOMPARE(plainToolTip(QString()), QString());
  QTest::qWait(50);
  QVERIFY2(!probe().opened(), "our own markup read the local picture a text names");
}

QTEST_MAIN(PlainTextScreensTest)
#include "plain_text_screens_test.moc"
