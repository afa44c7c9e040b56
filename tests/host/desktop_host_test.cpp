// test-label: host
// The host program's end of the desktop channel against a recording notification server on the
// private session bus: every method's answers and argument checks, chat notifications with
// their replacement, withdrawal and pictures, responses coming back to the application side,
// the autostart entry, the launcher badge and the window frame.
#include "core/desktop/desktop_integration_service.h"
#include "engine/method_channel.h"
#include "host/app_delegate.h"
#include "host/chat_notifications.h"
#include "host/desktop_notifications.h"
#include "host/dock_badge.h"
#include "host/login_item.h"
#include "host/main_window.h"
#include "host/notification_image.h"
#include "support/fake_notification_server.h"
#include "support/https_test_server.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include "support/test_support.h"

using engine::MethodResponse;

// Lets the struct travel in a QVariant, which addColumn and QFETCH rely on for the picture table.
// The macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(HttpsTestServer::Answer)

namespace {

const QString kChannel = QStringLiteral("vemtor/macos_desktop");

// What the application side of the channel hears from the host, in order.
struct AppSide {
  // The handler captures this, so an AppSide must stay at one address while its channel lives; the
  // fixture keeps it behind a unique_ptr. Each call is recorded before it is answered, and each is
  // answered with success.
  explicit AppSide(engine::Messenger *messenger) : channel(messenger, kChannel, engine::Side::App) {
    channel.setMethodCallHandler([this](const engine::MethodCall &call, const engine::Reply &reply) {
      calls.append(call);
      reply(MethodResponse::success(true));
    });
  }
  // Makes the asynchronous channel look synchronous: qWaitFor keeps the event loop running until
  // the reply arrives. After 3 seconds without one the result is an error with the code "timeout",
  // so the test fails on its own comparison instead of reading an empty optional.
  MethodResponse call(const QString &method, const QVariant &argument = {}) {
    std::optional<MethodResponse> answer;
    channel.invokeMethod(method, argument, [&](const MethodResponse &r) { answer = r; });
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 3000)) return MethodResponse::error("timeout", "");
    return *answer;
  }
  engine::MethodChannel channel;
  // In order of arrival. Tests rely on this to show that the deep link comes before the action.
  QList<engine::MethodCall> calls;
};

// Listens for the launcher badge's signal on the bus.
class BadgeListener : public QObject {
  Q_OBJECT
 public:
  // The empty service name accepts the signal from any sender on the bus, so the filtering is left
  // to onUpdate. The slot's parameters have to match the signal's, a string followed by a
  // string-to-variant map, or it is not delivered.
  BadgeListener() {
    QDBusConnection::sessionBus().connect(QString(), QString::fromLatin1(DockBadge::kPath),
                                          QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"),
                                          this, SLOT(onUpdate(QString, QVariantMap)));
  }
  QList<QVariantMap> updates;
 public Q_SLOTS:
  // Other programs may announce their own badges on the same path and interface. Only updates that
  // carry this application's URI are kept.
  void onUpdate(const QString &uri, const QVariantMap &properties) {
    if (uri == QLatin1String(DockBadge::kAppUri)) updates.append(properties);
  }
};

// A short sample is enough here: the picture tests look at the content type, the size and the
// file's name, and do not draw the picture.
QByteArray pngBytes() {
  static const QByteArray bytes = QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010806000000");
  return bytes;
}

}  // namespace

// Each private slot is a test, except initTestCase, init, cleanup and the _data slots that supply
// rows. QTest runs init and cleanup around every row, so each row meets a new server, window and
// channel.
class DesktopHostTest : public QObject {
  Q_OBJECT

  QTemporaryDir config_;
  // Declared in the order in which they are built, so that even the implicit destruction, which
  // runs backwards, takes the users down before what they use.
  std::unique_ptr<FakeNotificationServer> server_;
  std::unique_ptr<engine::Messenger> messenger_;
  // Left alone by stopHost, because a test may call startHost a second time and the new window
  // takes the same settings pointer.
  std::unique_ptr<QSettings> settings_;
  std::unique_ptr<MainWindow> window_;
  std::unique_ptr<AppDelegate> delegate_;
  std::unique_ptr<AppSide> app_;

  // Runs opposite to the building order in startHost: the delegate was given objects of the
  // window, and the window was given the messenger. Resetting an empty pointer does nothing, so
  // the first startHost can call this too.
  void stopHost() {
    app_.reset();
    delegate_.reset();
    window_.reset();
    messenger_.reset();
    server_.reset();
  }

  // Builds the whole host again around a server that announces the given capabilities. init uses
  // the defaults; tests for markup and inline replies call it again with a longer list.
  void startHost(QStringList capabilities = {QStringLiteral("actions"), QStringLiteral("body")}) {
    stopHost();
    server_ = std::make_unique<FakeNotificationServer>(capabilities);
    // The server is on the bus before the window exists. A failing QVERIFY returns from this
    // helper only, not from the caller, and leaves the window and the channel unset.
    QVERIFY(server_->start());
    // One messenger carries both ends: the window receives it for the host side and AppSide opens
    // the application side on it.
    messenger_ = std::make_unique<engine::Messenger>();
    window_ = std::make_unique<MainWindow>(messenger_.get(), settings_.get());
    delegate_ = std::make_unique<AppDelegate>(window_->desktopNotifications(), window_->remoteNotifications());
    app_ = std::make_unique<AppSide>(messenger_.get());
  }

  // Posts through the channel and waits until the server has it.
  FakeNotificationServer::Posted post(const QVariantMap &arguments) {
    // The count is taken before the call, so an earlier notification cannot be mistaken for the
    // new one. A successful answer does not yet mean that the server has the notification, since a
    // picture may be fetched first; hence the second, longer wait. Either failure gives a default
    // Posted.
    const qsizetype before = server_->notified.size();
    const MethodResponse answer = app_->call(QStringLiteral("showNotification"), arguments);
    if (!answer.isSuccess() || answer.value != QVariant(true)) return {};
    if (!QTest::qWaitFor([&] { return server_->notified.size() > before; }, 5000)) return {};
    return server_->notified.last();
  }

  // Chooses Reply on the notification `id` where the server has no field of its own, and waits
  // for the reply window it opens.
  QDialog *replyWindow(uint id) {
    // The dialog is created inside the host and no pointer to it comes back, so it is looked up
    // among the top-level widgets by its object name. The visibility check passes over a window
    // that is closed but not yet deleted. Without a match before the wait ends, the result is
    // null.
    server_->invokeAction(id, "CHAT_REPLY");
    QDialog *dialog = nullptr;
    (void)QTest::qWaitFor([&] {
      for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("notificationReplyDialog") && w->isVisible())
          dialog = qobject_cast<QDialog *>(w);
      return dialog != nullptr;
    });
    return dialog;
  }

 private Q_SLOTS:
  // Runs once, before the first test. The configuration directory is redirected into the temporary
  // one so that the autostart entry is not written to the real user's configuration.
  void initTestCase() {
    QVERIFY(config_.isValid());
    qputenv("XDG_CONFIG_HOME", config_.filePath(QStringLiteral("config")).toUtf8());
    HttpsTestServer::trustTestCertificate();
  }

  void init() {
    settings_ = std::make_unique<QSettings>(config_.filePath(QStringLiteral("host.ini")), QSettings::IniFormat);
    // The ini file lies in the directory shared by the whole run, so a window frame saved by an
    // earlier test would otherwise be restored here.
    settings_->clear();
    // This setting is static and outlives the host objects. closeHidesWhileCloseToDockIsOn ends
    // with it off, and later tests expect a closing window to hide.
    AppDelegate::setMinimizeToDock(true);
    startHost();
  }

  void cleanup() {
    // The window holds the settings pointer, so the host goes first and the settings after it.
    stopHost();
    settings_.reset();
    // An entry left behind would make the next test see startup as already enabled, and
    // malformedArgumentsAreRefused checks that none exists.
    QFile::remove(LoginItem::entryPath());
  }

  // Each method is given a missing value, a value of the wrong type, or both. The messages are
  // compared word for word, so a change of wording in the host needs the same change here.
  void malformedArgumentsAreRefused_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<QString>("message");
    QTest::newRow("startup value missing") << "setLaunchAtStartup" << QVariant() << "Expected a boolean startup value.";
    QTest::newRow("startup value as text")
        << "setLaunchAtStartup" << QVariant("true") << "Expected a boolean startup value.";
    QTest::newRow("close value missing") << "setMinimizeToTray" << QVariant() << "Expected a boolean close value.";
    QTest::newRow("close value as number") << "setMinimizeToTray" << QVariant(1) << "Expected a boolean close value.";
    QTest::newRow("notification as text")
        << "showNotification" << QVariant("hello") << "Expected notification title and body.";
    QTest::newRow("notification missing")
        << "showNotification" << QVariant() << "Expected notification title and body.";
    QTest::newRow("conversation as number")
        << "cancelConversationNotification" << QVariant(42) << "Expected a conversation ID.";
    QTest::newRow("count as text") << "setUnreadBadge" << QVariant("5") << "Expected an integer unread count.";
    // The value is whole, but its type is double. The host judges the type and not whether the
    // number could be converted.
    QTest::newRow("count as decimal") << "setUnreadBadge" << QVariant(5.0) << "Expected an integer unread count.";
    QTest::newRow("count as bool") << "setUnreadBadge" << QVariant(true) << "Expected an integer unread count.";
  }
  void malformedArgumentsAreRefused() {
    QFETCH(QString, method);
    QFETCH(QVariant, argument);
    QFETCH(QString, message);
    // A known label to begin with. A refused setUnreadBadge that still changed something, for
    // example to 5, would then show in the comparison with "3" below.
    window_->dockBadge()->setCount(3);
    const MethodResponse answer = app_->call(method, argument);
    QCOMPARE(answer.kind, MethodResponse::Kind::Error);
    QCOMPARE(answer.code, QStringLiteral("invalid_arguments"));
    QCOMPARE(answer.message, message);
    // An invalid QVariant stands for an error without details.
    QVERIFY(!answer.details.isValid());
    // Nothing happened.
    QVERIFY(AppDelegate::minimizeToDock);
    QCOMPARE(window_->dockBadge()->label(), QStringLiteral("3"));
    QVERIFY(!QFile::exists(LoginItem::entryPath()));
    // Posting reaches the server later than the answer reaches the caller, so an immediate check
    // for nothing posted would prove little.
    QTest::qWait(50);
    QVERIFY(server_->notified.isEmpty());
  }

  void unknownMethodsAreNotImplemented_data() {
    QTest::addColumn<QString>("method");
    // Differs from the real name only in its first letter, which shows that names are matched with
    // their case.
    QTest::newRow("other case") << "SetUnreadBadge";
    QTest::newRow("unknown") << "setDockIcon";
    // The host sends this one to the application; it is not accepted in the opposite direction.
    QTest::newRow("application's own") << "notificationDeepLink";
  }
  void unknownMethodsAreNotImplemented() {
    QFETCH(QString, method);
    // The argument 3 would be a valid unread count, so the refusal can only come from the name.
    QCOMPARE(app_->call(method, 3).kind, MethodResponse::Kind::NotImplemented);
  }

  // The label stops at 99, so 250 gives "99". Zero and negative counts give an empty label and a
  // hidden badge.
  void badgeShowsTheCountUpToNinetyNine_data() {
    QTest::addColumn<qint64>("count");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("visible");
    QTest::newRow("none") << qint64(0) << "" << false;
    QTest::newRow("negative") << qint64(-3) << "" << false;
    QTest::newRow("seven") << qint64(7) << "7" << true;
    QTest::newRow("ninety-nine") << qint64(99) << "99" << true;
    QTest::newRow("above") << qint64(250) << "99" << true;
  }
  void badgeShowsTheCountUpToNinetyNine() {
    QFETCH(qint64, count);
    QFETCH(QString, label);
    QFETCH(bool, visible);
    // Has to exist before the call, because a signal sent before the connection is not delivered
    // later.
    BadgeListener listener;
    const MethodResponse answer = app_->call(QStringLiteral("setUnreadBadge"), count);
    QVERIFY(answer.isSuccess());
    QCOMPARE(answer.value, QVariant(true));
    QCOMPARE(window_->dockBadge()->label(), label);
    // The signal crosses the bus and may arrive after the channel's answer.
    QTRY_COMPARE(listener.updates.size(), 1);
    QCOMPARE(listener.updates[0].value("count-visible").toBool(), visible);
    // The bus carries the limited number and not the one passed in: 250 arrives as 99, and -3 as
    // 0.
    QCOMPARE(listener.updates[0].value("count").toLongLong(), label.isEmpty() ? 0 : label.toLongLong());
  }

  // Only the answer is checked; whether a sound is heard depends on the machine.
  void alertSoundIsPlayedByTheHost() {
    const MethodResponse answer = app_->call(QStringLiteral("playAlertSound"));
    QVERIFY(answer.isSuccess());
    QCOMPARE(answer.value, QVariant(true));
  }

  // The setter answers with the resulting state, so switching off answers false and not a success
  // flag. Off means that the file is gone, not that it is marked as disabled.
  void loginItemIsTheAutostartEntry() {
    QCOMPARE(app_->call(QStringLiteral("getLaunchAtStartup")).value, QVariant(false));
    QCOMPARE(app_->call(QStringLiteral("setLaunchAtStartup"), true).value, QVariant(true));
    QFile entry(LoginItem::entryPath());
    QVERIFY(entry.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entry.readAll());
    entry.close();
    QVERIFY(text.startsWith(QLatin1String("[Desktop Entry]\n")));
    QVERIFY(text.contains(QStringLiteral("Exec=\"%1\"\n").arg(QCoreApplication::applicationFilePath())));
    QCOMPARE(app_->call(QStringLiteral("getLaunchAtStartup")).value, QVariant(true));

    QCOMPARE(app_->call(QStringLiteral("setLaunchAtStartup"), false).value, QVariant(false));
    QVERIFY(!QFile::exists(LoginItem::entryPath()));
    QCOMPARE(app_->call(QStringLiteral("getLaunchAtStartup")).value, QVariant(false));
  }

  void loginItemQuotesTheProgramPath() {
    // The path holds the characters that need care in an Exec line: a space, quotes, a percent
    // sign and a dollar sign.
    LoginItem item(QStringLiteral("/opt/my \"apps\"/100%/$HOME/vemtor"));
    QVERIFY(item.setEnabled(true));
    QFile entry(LoginItem::entryPath());
    QVERIFY(entry.open(QIODevice::ReadOnly));
    // Two layers of escaping meet. Inside a quoted argument a quote or dollar sign takes a
    // backslash, and the desktop file's own string rules double that backslash, so the file holds
    // two before each. A percent sign is doubled because a single one starts a field code. The C++
    // literal doubles the backslashes once more.
    QVERIFY(entry.readAll().contains("Exec=\"/opt/my \\\\\"apps\\\\\"/100%%/\\\\$HOME/vemtor\"\n"));
  }

  // A desktop can switch an autostart entry off by marking it hidden while leaving the file in
  // place. The getter therefore has to read the entry; its existence alone is not enough.
  void loginItemSwitchedOffByTheDesktopIsNotEnabled() {
    LoginItem item;
    QVERIFY(item.setEnabled(true));
    QFile entry(LoginItem::entryPath());
    // Append mode keeps the entry that setEnabled wrote, so the added line is the only difference.
    QVERIFY(entry.open(QIODevice::Append));
    entry.write("Hidden=true\n");
    entry.close();
    QCOMPARE(app_->call(QStringLiteral("getLaunchAtStartup")).value, QVariant(false));
  }

  // The request itself succeeds, and the map in the answer says that no registration came of it.
  void remoteRegistrationIsAskedAndNeverGranted() {
    const MethodResponse answer = app_->call(QStringLiteral("registerForRemoteNotifications"));
    QVERIFY(answer.isSuccess());
    QCOMPARE(answer.value.toMap(), (QVariantMap{{"requested", true}, {"was_registered", false}}));
  }

  void closeHidesWhileCloseToDockIsOn() {
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QCOMPARE(app_->call(QStringLiteral("setMinimizeToTray"), true).value, QVariant(true));
    // QWidget::close returns false when the close event is ignored, which is how hiding instead of
    // closing shows here.
    QVERIFY(!window_->close());
    QVERIFY(window_->isHidden());
    // Qt would otherwise end the application once its last visible window is gone.
    QVERIFY(!QApplication::quitOnLastWindowClosed());
    AppDelegate::reopen();
    QVERIFY(window_->isVisible());

    QCOMPARE(app_->call(QStringLiteral("setMinimizeToTray"), false).value, QVariant(false));
    QVERIFY(!AppDelegate::minimizeToDock);
    QVERIFY(QApplication::quitOnLastWindowClosed());
    // The event loop's quit is not reached: the test's own loop is not the one that ends.
    QVERIFY(window_->close());
  }

  // The default server does not announce body markup, so the body passes through with its tags and
  // ampersand unchanged. Only the white space around the texts is removed.
  void notificationIsPostedWithTrimmedTextsAndActions() {
    const auto notify = post({{"title", "  Ana Transport \n"},
                              {"body", "Load <b>12</b> & more"},
                              {"conversation_id", " 42 "},
                              {"deep_link", " /chats/42 "},
                              {"message_id", "900"},
                              {"image_url", "https://example.com/a.png"},
                              {"reply_allowed", true}});
    QCOMPARE(notify.summary, QStringLiteral("Ana Transport"));
    QCOMPARE(notify.body, QStringLiteral("Load <b>12</b> & more"));
    QCOMPARE(notify.replacesId, 0u);
    // The list alternates between an action's key and its label. The keys come back in responses,
    // so the tests for responses depend on these exact strings.
    QCOMPARE(notify.actions, (QStringList{"default", "Open", "CHAT_REPLY", "Reply", "CHAT_MARK_READ", "Mark as read"}));
    QCOMPARE(notify.hints.value("desktop-entry").toString(), QStringLiteral("vemtor"));
    QCOMPARE(notify.hints.value("sound-name").toString(), QStringLiteral("message-new-instant"));
    QVERIFY(!notify.hints.contains("suppress-sound"));
    // A picture address under image_url attaches nothing; the picture tests pass theirs as
    // media_url.
    QVERIFY(!notify.hints.contains("image-path"));
  }

  void emptyTextsBecomeNewMessageAndSoundFollowsTheFlag_data() {
    QTest::addColumn<QVariantMap>("arguments");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    QTest::addColumn<bool>("silent");
    QTest::newRow("empty map") << QVariantMap{} << "New message"
                               << "New message" << false;
    QTest::newRow("blank texts, silent") << QVariantMap{{"title", "   "}, {"body", "\n"}, {"sound", false}}
                                         << "New message"
                                         << "New message" << true;
    // Values of the wrong type are treated as absent here instead of being refused. The title 5 is
    // not text and gives the default, and "false" is text and not a boolean, so the sound stays
    // on.
    QTest::newRow("sound as text") << QVariantMap{{"title", 5}, {"body", "Hi"}, {"sound", "false"}} << "New message"
                                   << "Hi" << false;
  }
  void emptyTextsBecomeNewMessageAndSoundFollowsTheFlag() {
    QFETCH(QVariantMap, arguments);
    QFETCH(QString, summary);
    QFETCH(QString, body);
    QFETCH(bool, silent);
    const auto notify = post(arguments);
    QCOMPARE(notify.summary, summary);
    QCOMPARE(notify.body, body);
    // A missing hint reads as false, so this holds both for a hint set to false and for none at
    // all. The next check ties the sound's name to the same flag: exactly one of silence and a
    // named sound is asked for.
    QCOMPARE(notify.hints.value("suppress-sound").toBool(), silent);
    QCOMPARE(notify.hints.contains("sound-name"), !silent);
  }

  void bodyIsEscapedWhereTheServerReadsMarkup() {
    // The host is started again because the server's capabilities are fixed when it is created.
    startHost({QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")});
    const auto notify = post({{"title", "<i>Ana</i>"}, {"body", "<a href=\"x\">Load</a> & more"}});
    // The summary is plain text even on a server that reads markup in the body, so escaping it
    // would show the entities to the user.
    QCOMPARE(notify.summary, QStringLiteral("<i>Ana</i>"));
    QCOMPARE(notify.body, QStringLiteral("&lt;a href=&quot;x&quot;&gt;Load&lt;/a&gt; &amp; more"));
  }

  void aConversationShowsOneNotificationAndCanBeWithdrawn() {
    const auto first = post({{"title", "Ana"}, {"body", "one"}, {"conversation_id", "42"}});
    const auto second = post({{"title", "Ana"}, {"body", "two"}, {"conversation_id", "42"}});
    // Replacement works through the server's id: the second post names the first as the one it
    // replaces. Conversation 7 has nothing to replace and passes 0.
    QCOMPARE(second.replacesId, first.id);
    const auto other = post({{"title", "Ben"}, {"body", "three"}, {"conversation_id", "7"}});
    QCOMPARE(other.replacesId, 0u);
    QVERIFY(other.id != first.id);
    // Without a conversation nothing is replaced.
    const auto loose1 = post({{"title", "X"}, {"body", "a"}});
    const auto loose2 = post({{"title", "X"}, {"body", "b"}});
    QCOMPARE(loose2.replacesId, 0u);
    QVERIFY(loose1.id != loose2.id);

    // The identifier is built from the text as given, so a padded id withdraws nothing.
    QCOMPARE(app_->call(QStringLiteral("cancelConversationNotification"), QStringLiteral(" 42")).value, QVariant(true));
    // A withdrawal reaches the server a little later, so the check that nothing was closed has to
    // wait first.
    QTest::qWait(100);
    QVERIFY(server_->closed.isEmpty());
    QCOMPARE(app_->call(QStringLiteral("cancelConversationNotification"), QStringLiteral("42")).value, QVariant(true));
    // One closing is enough for both posts, because the replacing notification kept the id of the
    // first.
    QTRY_COMPARE(server_->closed, QList<uint>{first.id});
    // The next one of the conversation is a new notification.
    QCOMPARE(post({{"title", "Ana"}, {"body", "four"}, {"conversation_id", "42"}}).replacesId, 0u);
  }

  // With a deep link the application hears two calls, the link and then the action, whichever
  // button was used. Without one it hears the action alone.
  void responsesReachTheApplicationAsDeepLinkThenAction_data() {
    QTest::addColumn<QVariantMap>("arguments");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("methods");
    QTest::addColumn<QVariantMap>("expected");
    const QVariantMap full{
        {"title", "Ana"}, {"body", "Hi"}, {"conversation_id", "42"}, {"deep_link", "/chats/42"}, {"message_id", "900"}};
    QTest::newRow("click") << full << "default" << QStringList{"notificationDeepLink", "notificationAction"}
                           << QVariantMap{{"action", "default"}, {"conversation_id", "42"}, {"message_id", "900"}};
    QTest::newRow("mark read") << full << "CHAT_MARK_READ" << QStringList{"notificationDeepLink", "notificationAction"}
                               << QVariantMap{
                                      {"action", "CHAT_MARK_READ"}, {"conversation_id", "42"}, {"message_id", "900"}};
    // A deep link of blanks counts as none. Missing ids arrive as empty strings and not as absent
    // keys, so the application can read them without a check.
    QTest::newRow("no deep link") << QVariantMap{{"title", "Ana"}, {"body", "Hi"}, {"deep_link", "   "}} << "default"
                                  << QStringList{"notificationAction"}
                                  << QVariantMap{{"action", "default"}, {"conversation_id", ""}, {"message_id", ""}};
  }
  void responsesReachTheApplicationAsDeepLinkThenAction() {
    QFETCH(QVariantMap, arguments);
    QFETCH(QString, action);
    QFETCH(QStringList, methods);
    QFETCH(QVariantMap, expected);
    window_->show();
    window_->close();  // hidden by close-to-dock; a response brings it back
    QVERIFY(window_->isHidden());
    const auto notify = post(arguments);
    server_->invokeAction(notify.id, action);
    // Waits for the full number of calls before the order is compared; the two need not arrive in
    // the same pass of the event loop.
    QTRY_COMPARE(app_->calls.size(), methods.size());
    QStringList seen;
    for (const auto &call : app_->calls) seen << call.method;
    QCOMPARE(seen, methods);
    // Only the rows with two expected methods carry a deep link, and the link is then the first
    // call.
    if (methods.size() == 2) QCOMPARE(app_->calls[0].arguments, QVariant("/chats/42"));
    QCOMPARE(app_->calls.last().arguments.toMap(), expected);
    QVERIFY(window_->isVisible());
  }

  // A server with its own reply field gets the key inline-reply in place of CHAT_REPLY. The
  // application still hears CHAT_REPLY with the text added, so it need not know which way the
  // answer was typed.
  void inlineReplyIsSentTrimmed() {
    startHost({QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("inline-reply")});
    const auto notify = post({{"title", "Ana"}, {"body", "Hi"}, {"conversation_id", "42"}, {"deep_link", "/chats/42"}});
    QVERIFY(notify.actions.contains("inline-reply"));
    QVERIFY(!notify.actions.contains("CHAT_REPLY"));
    server_->reply(notify.id, "  on my way  ");
    // The first of the two calls is the deep link, so the reply is looked for at index 1.
    QTRY_COMPARE(app_->calls.size(), 2);
    QCOMPARE(
        app_->calls[1].arguments.toMap(),
        (QVariantMap{
            {"action", "CHAT_REPLY"}, {"conversation_id", "42"}, {"message_id", ""}, {"reply_text", "on my way"}}));
  }

  void replyWithoutAFieldOfTheServerOpensAReplyWindow() {
    const auto notify = post({{"title", "Ana"}, {"body", "Hi"}, {"conversation_id", "42"}});
    QDialog *dialog = replyWindow(notify.id);
    QVERIFY(dialog);
    // Opening the window sends nothing yet; the application hears of the reply only once it is
    // submitted.
    QVERIFY(app_->calls.isEmpty());
    dialog->findChild<QLineEdit *>()->setText("  Yes  ");
    // Leaves a picture of the dialog in the temporary directory for looking at by eye. The result
    // of saving is not checked.
    dialog->grab().save(QDir::temp().filePath("vemtor-reply-dialog.png"));
    QTest::keyClick(dialog->findChild<QLineEdit *>(), Qt::Key_Return);
    // This notification has no deep link, so the reply is the only call.
    QTRY_COMPARE(app_->calls.size(), 1);
    QCOMPARE(app_->calls[0].arguments.toMap().value("reply_text"), QVariant("Yes"));
  }

  // A sender's name and a message of a megabyte: the desktop gets their beginnings, the title on
  // one line, and the reply window names the sender within its width.
  void longTextsReachTheDesktopAndTheReplyWindowBounded() {
    // The line break has to become a space, giving "Ana Transport nnn". The long run of one letter
    // has no place to wrap, so without a limit the label would stretch the reply window far beyond
    // the width checked below.
    const QString name = QStringLiteral("Ana\nTransport ") + QString(1200000, QLatin1Char('n'));
    const QString message = QString(1200000, QLatin1Char('m'));
    const auto notify = post({{"title", name}, {"body", message}, {"conversation_id", "42"}});
    QVERIFY(notify.summary.size() <= 201);
    QVERIFY(notify.summary.startsWith(QStringLiteral("Ana Transport nnn")));
    QVERIFY(notify.body.size() <= 1001);
    QVERIFY(notify.body.startsWith(QStringLiteral("mmm")));
    QDialog *dialog = replyWindow(notify.id);
    QVERIFY(dialog);
    // findChild returns the first label it meets, which is the one that names the sender. A label
    // placed before it in the dialog would break this check.
    const QLabel *to = dialog->findChild<QLabel *>();
    QVERIFY(to->text().startsWith(QStringLiteral("Ana Transport")));
    QVERIFY(to->text().size() <= 201);
    QVERIFY(dialog->width() < 800);
    dialog->close();
  }

  void onlyTheServerMayRespond() {
    const auto notify = post({{"title", "Ana"}, {"body", "Hi"}, {"conversation_id", "42"}, {"deep_link", "/chats/42"}});
    // Sends the action signal from a sender other than the server, but with a valid id, so only
    // the sender can give it away.
    FakeNotificationServer::impostorAction(notify.id, "CHAT_MARK_READ");
    // The opposite case: the right sender with an id that the host did not post.
    server_->invokeAction(notify.id + 100, "default");  // not ours
    // Silence is the expected result, so there is nothing to wait for except time.
    QTest::qWait(200);
    QVERIFY(app_->calls.isEmpty());
    server_->close(notify.id);  // dismissing sends nothing
    QTest::qWait(100);
    QVERIFY(app_->calls.isEmpty());
  }

  void pictureIsAttachedWithinItsLimits_data() {
    QTest::addColumn<HttpsTestServer::Answer>("answer");
    QTest::addColumn<bool>("attached");
    // These bytes are no picture, yet the row below expects them to be attached: the declared type
    // and the size decide, not the content.
    const QByteArray limit(NotificationImageFetch::kMaxBytes, 'x');
    QTest::newRow("png") << HttpsTestServer::Answer{200, "image/png", pngBytes()} << true;
    QTest::newRow("exactly the limit") << HttpsTestServer::Answer{200, "image/jpeg", limit} << true;
    QTest::newRow("not found") << HttpsTestServer::Answer{404, "image/png", pngBytes()} << false;
    QTest::newRow("html") << HttpsTestServer::Answer{200, "text/html", "<html></html>"} << false;
    // The body is small and only the declared length is over the limit by one byte, so the refusal
    // has to come from the header.
    QTest::newRow("declared too long") << HttpsTestServer::Answer{200, "image/png", pngBytes(), true,
                                                                  NotificationImageFetch::kMaxBytes + 1}
                                       << false;
    // With no length declared, the limit can only be noticed by counting the bytes as they arrive.
    // The body is one byte over.
    QTest::newRow("undeclared and too long") << HttpsTestServer::Answer{200, "image/png", limit + "y", false} << false;
    QTest::newRow("undeclared and small") << HttpsTestServer::Answer{200, "image/png", pngBytes(), false} << true;
  }
  void pictureIsAttachedWithinItsLimits() {
    QFETCH(HttpsTestServer::Answer, answer);
    QFETCH(bool, attached);
    HttpsTestServer https;
    https.serve("/media/pic.png", answer);
    // post returns in the refused cases too: a picture that cannot be used does not hold back the
    // message.
    const auto notify = post({{"title", "Ana"},
                              {"body", "Photo"},
                              {"conversation_id", "42"},
                              {"media_url", https.url("/media/pic.png?size=large").toString()}});
    // The picture is asked for exactly once, and a refusal leads to no second attempt.
    QCOMPARE(https.requested.size(), 1);
    const QString image = notify.hints.value("image-path").toString();
    QCOMPARE(!image.isEmpty(), attached);
    if (!attached) return;
    QVERIFY(image.startsWith(QDir::temp().filePath("vemtor-notification-")));
    // The ending comes from the address's path, without its query. It does not follow the content
    // type: the row with image/jpeg also ends in .png.
    QVERIFY(image.endsWith(".png"));
    // The whole picture, never a part of it.
    QCOMPARE(notify.imageBytesAtPost.size(), answer.body.size() * 2);
  }

  void onlyHttpsPicturesAreFetched_data() {
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<bool>("fetched");
    QTest::newRow("http") << "http" << false;
    QTest::newRow("ftp") << "ftp" << false;
    QTest::newRow("capital HTTPS") << "HTTPS" << true;
  }
  void onlyHttpsPicturesAreFetched() {
    QFETCH(QString, scheme);
    QFETCH(bool, fetched);
    HttpsTestServer https;
    https.serve("/pic", {200, "image/png", pngBytes()});
    QUrl url = https.url("/pic");
    // Replaces the five letters of "https" in the text. This is done on the string because QUrl
    // turns a scheme into lower case, which would lose the capital HTTPS case.
    const QString text = url.toString().replace(0, 5, scheme);
    const auto notify = post({{"title", "Ana"}, {"body", "Photo"}, {"media_url", text}});
    // Looks at the server's own record, so a picture that was fetched and then dropped would still
    // be noticed.
    QCOMPARE(!https.requested.isEmpty(), fetched);
    QCOMPARE(notify.hints.contains("image-path"), fetched);
    // Without an extension in the path, the file is a ".jpg".
    if (fetched) QVERIFY(notify.hints.value("image-path").toString().endsWith(".jpg"));
  }

  // Each posted picture lives in a file of its own, which has to exist as long as the server may
  // read it and go when its notification is replaced or closed.
  void pictureFileGoesWithItsNotification() {
    HttpsTestServer https;
    https.serve("/pic.png", {200, "image/png", pngBytes()});
    const QVariantMap withPicture{{"title", "Ana"},
                                  {"body", "Photo"},
                                  {"conversation_id", "42"},
                                  {"media_url", https.url("/pic.png").toString()}};
    const auto first = post(withPicture);
    const QString firstImage = first.hints.value("image-path").toString();
    QVERIFY(QFile::exists(firstImage));
    // Replaced by a newer notification of the conversation.
    const auto second = post(withPicture);
    const QString secondImage = second.hints.value("image-path").toString();
    // The address is the same both times but the files differ, so removing the old one cannot take
    // the picture from the new notification.
    QVERIFY(secondImage != firstImage);
    // The removal follows the replacement with some delay, so it is waited for.
    QTRY_VERIFY(!QFile::exists(firstImage));
    QVERIFY(QFile::exists(secondImage));
    // Closed by the server.
    server_->close(second.id);
    QTRY_VERIFY(!QFile::exists(secondImage));
  }

  void aLatePictureDoesNotOverrideANewerNotification() {
    HttpsTestServer https;
    https.serve("/pic.png", {200, "image/png", pngBytes()});
    // Calls the channel directly, because post would wait for the older notification to appear,
    // and the test needs the newer one sent while the picture is still on its way.
    app_->call(QStringLiteral("showNotification"), QVariantMap{{"title", "Ana"},
                                                               {"body", "older"},
                                                               {"conversation_id", "42"},
                                                               {"media_url", https.url("/pic.png").toString()}});
    app_->call(QStringLiteral("showNotification"),
               QVariantMap{{"title", "Ana"}, {"body", "newer"}, {"conversation_id", "42"}});
    // Shows that the older notification's fetch really took place; otherwise the test could pass
    // without any race.
    QTRY_COMPARE(https.requested.size(), 1);
    // Time for the late picture to arrive and, if the host were wrong, to post its outdated
    // message.
    QTest::qWait(300);
    QCOMPARE(server_->notified.size(), 1);
    QCOMPARE(server_->notified[0].body, QStringLiteral("newer"));
  }

  // The application library's own side of the channel, as the shell hears it.
  void answeredNotificationReachesTheShellAsLinkThenAction() {
    app_.reset();  // the library installs its own handler
    // The library's static service takes over the application's end on the same messenger, so the
    // host's calls now reach it and not the recorder.
    DesktopIntegrationService::attach(messenger_.get());
    DesktopIntegrationService::startDeepLinkHandling();

    awaitTask(
        DesktopIntegrationService::showMessageNotification("Ana", "Load 12?", "42", "/chats/42", "", "900", true));
    QTRY_COMPARE(server_->notified.size(), 1);
    // Both signals write to one list, so their order relative to each other is checked and not
    // just their arrival.
    QStringList order;
    connect(DesktopIntegrationService::events(), &DesktopIntegrationService::deepLinks, this,
            [&](const QString &link) { order << "link " + link; });
    connect(DesktopIntegrationService::events(), &DesktopIntegrationService::notificationActions, this,
            [&](const DesktopNotificationAction &action) {
              order << "action " + action.action + " " + action.conversationId;
            });
    server_->invokeAction(server_->notified[0].id, "CHAT_MARK_READ");
    QTRY_COMPARE(order, (QStringList{"link /chats/42", "action CHAT_MARK_READ 42"}));
    // The lambdas refer to the local list, and the event object outlives this function. Left
    // connected, a later signal would write to a list that no longer exists.
    DesktopIntegrationService::events()->disconnect(this);
  }

  void windowFrameIsRestoredAndClamped() {
    // The fixture's window shares the settings, and a frame saved by it would get in the way of
    // the ones written below.
    window_.reset();
    // A frame that the user left small is enlarged where it was, not centred.
    QWidget small;
    // Below the minimum of 900 x 640 in both directions. The restored window grows to that minimum
    // while its corner stays at 100,100.
    small.setGeometry(100, 100, 800, 600);
    // A plain QWidget writes the same geometry format as the window, so a saved frame can be made
    // up without a second MainWindow.
    settings_->setValue(MainWindow::kFrameKey, small.saveGeometry());
    MainWindow restored(messenger_.get(), settings_.get());
    QVERIFY(restored.restoredFrame());
    QCOMPARE(restored.geometry(), QRect(100, 100, 900, 640));
    QCOMPARE(restored.minimumSize(), QSize(900, 640));
    QCOMPARE(restored.palette().color(QPalette::Window), QColor(0x0D, 0x13, 0x11));

    // A saved frame comes back as it was and later moves are kept.
    restored.setGeometry(120, 90, 1000, 700);
    restored.saveFrame();
    // A second window on the same settings reads back what saveFrame has just written, without the
    // first being closed.
    MainWindow again(messenger_.get(), settings_.get());
    QCOMPARE(again.geometry(), QRect(120, 90, 1000, 700));

    // A first start keeps its size and is not saved until it moves or closes.
    settings_->clear();
    MainWindow first(messenger_.get(), settings_.get());
    QVERIFY(!first.restoredFrame());
    QCOMPARE(first.size(), QSize(1200, 800));
    QVERIFY(!settings_->contains(MainWindow::kFrameKey));

    // Once it has been drawn, the window carries the brand icon: its green tile fills the middle.
    QVERIFY(first.windowIcon().isNull());
    first.show();
    QTRY_VERIFY(!first.windowIcon().isNull());
    const QImage icon = first.windowIcon().pixmap(64, 64).toImage();
    QVERIFY(!icon.isNull());
    // Sampled in the middle column but near the top, at 32,8 for a 64 pixel icon.
    const QColor middle = icon.pixelColor(icon.width() / 2, icon.height() / 8);
    QVERIFY2(middle.alpha() == 255 && middle.green() > middle.red() + 40, qPrintable(middle.name(QColor::HexArgb)));
  }

  void windowFrameFitsTheScreen_data() {
    QTest::addColumn<QRect>("saved");
    // 1600 x 950 kept at a font DPI of 96 on a screen that a DPI of 120 shows as 1280 x 800.
    QTest::newRow("larger than the screen") << QRect(0, 30, 1600, 950);
    // Ends at 1900 and 1200 on a screen of 1280 x 800. Its size fits, so moving it is enough.
    QTest::newRow("partly beyond the right and bottom edges") << QRect(900, 500, 1000, 700);
    // Sized to nearly the whole screen at a smaller scale: its title bar would lie above the
    // screen's top edge.
    QTest::newRow("nearly the whole screen, at its top edge") << QRect(0, 0, 1276, 796);
  }

  void windowFrameFitsTheScreen() {
    QFETCH(QRect, saved);
    window_.reset();
    QWidget large;
    large.setGeometry(saved);
    // Saved by a widget without the window's limits, so the stored frame may be larger than the
    // screen.
    settings_->setValue(MainWindow::kFrameKey, large.saveGeometry());
    MainWindow restored(messenger_.get(), settings_.get());
    // Placed before the window manager frames it: the content leaves room above it for a title
    // bar of a size not yet known, inside the screen.
    const QRect area = restored.screen()->availableGeometry();
    // Uses geometry and not frameGeometry, because there is no frame to measure before the window
    // is shown. The assumed title bar height stands in for it.
    QVERIFY2(restored.geometry().top() >= area.top() + MainWindow::kAssumedTitleBarHeight &&
                 area.contains(restored.geometry()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(restored.x())
                            .arg(restored.y())
                            .arg(restored.width())
                            .arg(restored.height())));
    // The content asks for more room than the screen has; the window stays on the screen.
    auto *content = new QWidget;
    // Larger than the screen in both directions. A layout normally passes its content's minimum on
    // to the window, which would push the window past the screen's edges.
    content->setMinimumSize(2000, 1188);
    restored.contentContainer()->layout()->addWidget(content);
    restored.show();
    // Lets the show and layout events run, since the final size is only settled there.
    QCoreApplication::processEvents();
    // Now the frame counts as well: the title bar has to be on the screen, not just the content.
    QVERIFY2(area.contains(restored.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                     .arg(restored.x())
                                                                     .arg(restored.y())
                                                                     .arg(restored.width())
                                                                     .arg(restored.height())));
    QVERIFY(restored.width() >= MainWindow::kMinimumWidth && restored.height() >= MainWindow::kMinimumHeight);
  }
};

// Written out instead of using Qt's ready-made test main, because the screen has to be described
// before the QApplication is created.
int main(int argc, char *argv[]) {
  // The desktop these tests meet: 1280 x 800 logical pixels, what a 1600 x 1000 screen at a font
  // DPI of 120 gives.
  QTemporaryDir config;
  // The temporary directory is declared before the application object and so outlives it, and the
  // file stays in place as long as the platform plugin may need it.
  const QString screens = config.filePath(QStringLiteral("screens.json"));
  // Only the offscreen platform takes its screens from a file. On any other platform the tests use
  // the screens that are there.
  if (qEnvironmentVariable("QT_QPA_PLATFORM") == u"offscreen") {
    QFile file(screens);
    if (file.open(QIODevice::WriteOnly))
      file.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1280, "height": 800}]})");
    file.close();
    // The platform is chosen in the QApplication constructor, so a value set after it would have
    // no effect.
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + screens.toLocal8Bit());
  }
  QApplication app(argc, argv);
  // Fixes the font DPI at 96, so that text sizes, and the widths that follow from them, do not
  // depend on the desktop's own setting.
  app.setAttribute(Qt::AA_Use96Dpi, true);
  DesktopHostTest test;
  // The number of failed tests becomes the exit code, so zero means that all passed.
  return QTest::qExec(&test, argc, argv);
}
#include "desktop_host_test.moc"
