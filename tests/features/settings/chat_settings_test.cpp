// test-label: settings
// The chats pane against the stand-in: the switches, the wallpaper picker and its preview across
// theme changes, and the storage card's size and clearing.
#include "features/settings/chat_settings.h"
#include "core/media/attachment_cache.h"
#include "features/settings/chat_cache_settings.h"
#include "features/settings/chat_wallpaper_picker.h"
#include "settings_fixture.h"
#include "shared/busy_spinner.h"
#include "shared/confirm_dialog.h"
#include "shared/toggle_switch.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using namespace settings_fixture;

namespace {

// Adds to the fixture a way into the chats pane through its tile, as a user would reach it, and a
// way to change the wallpaper without the picker.
struct ChatPane : Fixture {
  // This hides Fixture::open(), so the call inside has to be qualified; without that it would call
  // itself without end.
  ChatSettings *open() {
    Fixture::open()->sectionTile(SettingsSection::Chats)->click();
    return pane<ChatSettings>();
  }
  // Stores `key` as the wallpaper as a save from elsewhere would.
  void storeWallpaper(const QString &key) {
    // Starts from a copy of the current preferences and changes one field, so the save leaves the
    // others as they are.
    AppPreferences next = chats.state->preferences().current();
    next.chatWallpaperKey = key;
    awaitTask(chats.state->preferences().updatePreferences(next));
  }
};

// Notes the subtitle each time the clear button is switched off or on.
struct ButtonWatch : QObject {
  // Watches the button from the moment it is built. The card has to outlive the watch's use, since
  // each event reads the button and the subtitle through it.
  explicit ButtonWatch(ChatCacheSettings *card) : card(card) { card->clearButton()->installEventFilter(this); }
  // Qt sends EnabledChange after the state has changed, so isEnabled() gives the new state and the
  // text is what the card shows at that moment.
  bool eventFilter(QObject *, QEvent *event) override {
    if (event->type() == QEvent::EnabledChange)
      seen << (card->clearButton()->isEnabled() ? QStringLiteral("on: ") : QStringLiteral("off: ")) +
                  card->subtitle()->text();
    // False passes the event on, so the button still handles it as usual.
    return false;
  }
  ChatCacheSettings *card;
  QStringList seen;
};

// grab() renders the widget when called, so no repaint has to be waited for. The point is in image
// pixels, which match widget coordinates at a device pixel ratio of 1.
QColor pixelAt(QWidget *widget, QPoint at) { return widget->grab().toImage().pixelColor(at); }

}  // namespace

class ChatSettingsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void switchesFollowAndChangeThePreferences();
  void wallpaperChoice_data();
  void wallpaperChoice();
  void doodlesBoxSetsBothFlags();
  void themeSwitchRecoloursThePicker();
  void cacheIsClearedOnlyAfterConfirmation();
  void screenshots();
};

void ChatSettingsTest::switchesFollowAndChangeThePreferences() {
  ChatPane f;
  ChatSettings *pane = f.open();
  QVERIFY(pane->enterIsSendSwitch()->isOn());
  QVERIFY(pane->readReceiptsSwitch()->isOn());
  pane->enterIsSendSwitch()->click();
  // Read straight after the click with no wait: the stored preference has to change at once, while
  // the switch and the request are polled for.
  QCOMPARE(f.chats.state->preferences().current().enterIsSend, false);
  QTRY_VERIFY(!pane->enterIsSendSwitch()->isOn());
  pane->readReceiptsSwitch()->click();
  QCOMPARE(f.chats.state->preferences().current().readReceiptsEnabled, false);
  QTRY_COMPARE(f.to("PUT", "/preferences").size(), 2);
  // The last request has to carry both changes, so the second save doesn't undo the first. The
  // default of true makes a missing key fail the check.
  QCOMPARE(f.to("PUT", "/preferences").last().json().value("enter_is_send").toBool(true), false);
  QCOMPARE(f.to("PUT", "/preferences").last().json().value("read_receipts_enabled").toBool(true), false);
  // A refused save puts the switch back. The refusal comes late enough that the switch is seen on
  // first, however slow the machine is to poll.
  StandinResponse refusal = StandinResponse::empty(500);
  refusal.delayMs = 500;
  f.chats.server.route("PUT", QStringLiteral("/api/preferences"), refusal);
  // The switch takes a press again once its last change has its answer.
  QTRY_VERIFY(pane->readReceiptsSwitch()->isEnabled());
  // The stored value is off here. The press asks for on, which shows while the refusal is held for
  // 500 ms, and then the switch goes back to off.
  pane->readReceiptsSwitch()->click();
  QTRY_VERIFY(pane->readReceiptsSwitch()->isOn());
  QTRY_VERIFY(!pane->readReceiptsSwitch()->isOn());
}

void ChatSettingsTest::wallpaperChoice_data() {
  QTest::addColumn<QString>("key");
  QTest::addColumn<QString>("selected");  // the swatch selected, or none
  QTest::addColumn<QString>("shown");     // the option the subtitle and preview show
  QTest::newRow("stored") << QStringLiteral("ocean") << QStringLiteral("ocean") << QStringLiteral("Ocean");
  QTest::newRow("default") << QStringLiteral("default") << QStringLiteral("default") << QStringLiteral("Default");
  // Keys are matched by case: "Ocean" is not "ocean", so no swatch is selected, while the subtitle
  // and the preview fall back to the Default option.
  QTest::newRow("unknown") << QStringLiteral("Ocean") << QString() << QStringLiteral("Default");
}

void ChatSettingsTest::wallpaperChoice() {
  QFETCH(QString, key);
  QFETCH(QString, selected);
  QFETCH(QString, shown);
  ChatPane f;
  ChatWallpaperPicker *picker = f.open()->wallpaperPicker();
  QVERIFY(!picker->isExpanded());
  picker->header()->click();
  QVERIFY(picker->isExpanded());
  QCOMPARE(picker->swatches().size(), 24);
  f.storeWallpaper(key);
  // Collects the key of every selected swatch, not just the first, so two swatches selected at
  // once would fail the comparison as well.
  const auto chosen = [picker] {
    QStringList keys;
    for (WallpaperSwatch *swatch : picker->swatches())
      if (swatch->isSelected()) keys << QString(swatch->option().key);
    return keys;
  };
  QTRY_COMPARE(chosen(), selected.isEmpty() ? QStringList() : QStringList{selected});
  QCOMPARE(picker->header()->subtitle(), shown + QStringLiteral(" color, optional Vemtor doodles"));
  QCOMPARE(QString(picker->preview()->option().label), shown);
  // A tap saves the swatch's key.
  f.chats.server.clearLog();
  // The log was cleared just before, so a save made by storeWallpaper() doesn't count towards the
  // single PUT expected below. The index relies on the swatch order: number 5 has to be teal.
  picker->swatches().at(5)->click();
  QCOMPARE(f.chats.state->preferences().current().chatWallpaperKey, QStringLiteral("teal"));
  QTRY_VERIFY(picker->swatches().at(5)->isSelected());
  QTRY_COMPARE(f.to("PUT", "/preferences").size(), 1);
  QCOMPARE(f.to("PUT", "/preferences").first().json().value("chat_wallpaper_key").toString(), QStringLiteral("teal"));
}

void ChatSettingsTest::doodlesBoxSetsBothFlags() {
  ChatPane f;
  ChatWallpaperPicker *picker = f.open()->wallpaperPicker();
  picker->setExpanded(true);
  QVERIFY(picker->doodlesBox()->isChecked());
  // The box starts checked, so the first click turns it off and the second on again; the loop
  // values follow that order.
  for (bool on : {false, true}) {
    // Cleared on each pass so that the one request counted, and the body read from it, belong to
    // this click.
    f.chats.server.clearLog();
    picker->doodlesBox()->click();
    QCOMPARE(picker->doodlesBox()->isChecked(), on);
    QTRY_COMPARE(picker->preview()->doodles(), on);
    QTRY_COMPARE(f.to("PUT", "/preferences").size(), 1);
    const QJsonObject body = f.to("PUT", "/preferences").first().json();
    // The default is the opposite of the expected value. With on false, a missing key reads as
    // true and fails, so both flags have to be in the body.
    QCOMPARE(body.value("chat_wallpaper_enabled").toBool(!on), on);
    QCOMPARE(body.value("chat_wallpaper_doodles").toBool(!on), on);
  }
}

void ChatSettingsTest::themeSwitchRecoloursThePicker() {
  ChatPane f;
  ChatWallpaperPicker *picker = f.open()->wallpaperPicker();
  picker->setExpanded(true);
  // The pixels sampled below are at fixed places, so the window gets a fixed size and the event
  // loop a moment to lay out the expanded picker.
  f.root.resize(1240, 1400);
  QTest::qWait(50);
  WallpaperSwatch *sky = picker->swatches().at(4);
  WallpaperPreview *preview = picker->preview();
  const ChatWallpaperOption &option = chatWallpaperByKey(u"default");
  // The colours are compared exactly, so the sampled points have to lie on bare ground, clear of
  // text, borders and doodles.
  QCOMPARE(pixelAt(sky, {41, 70}), QColor::fromRgba(sky->option().light));
  QCOMPARE(pixelAt(preview, {4, preview->height() / 2}), QColor::fromRgba(option.light));
  // Taken after the first grab has painted the preview. The later checks count from here, so the
  // number of draws made while opening doesn't matter.
  const int draws = preview->doodleDraws();
  QVERIFY(draws >= 1);
  // The same brightness paints again from the kept layer.
  preview->update();
  QCOMPARE(pixelAt(preview, {4, preview->height() / 2}), QColor::fromRgba(option.light));
  QCOMPARE(preview->doodleDraws(), draws);

  // The new brightness needs its own doodle layer, so exactly one more draw is expected.
  applyThemeLive(true);
  QCOMPARE(pixelAt(sky, {41, 70}), QColor::fromRgba(sky->option().dark));
  QCOMPARE(pixelAt(preview, {4, preview->height() / 2}), QColor::fromRgba(option.dark));
  QCOMPARE(preview->doodleDraws(), draws + 1);
  // The doodle strokes are lighter than the dark ground now: a circle's left edge at (9, 20).
  const QImage dark = preview->grab().toImage();
  QVERIFY(dark.pixelColor(9, 20).lightness() > QColor::fromRgba(option.dark).lightness());
  // Going back to light draws a third time from the same start, draws + 2: the light layer was not
  // kept while the dark one was in use.
  applyThemeLive(false);
  const QImage light = preview->grab().toImage();
  QVERIFY(light.pixelColor(9, 20).lightness() < QColor::fromRgba(option.light).lightness());
  QCOMPARE(preview->doodleDraws(), draws + 2);
}

void ChatSettingsTest::cacheIsClearedOnlyAfterConfirmation() {
  ChatPane f;
  // The cache is one instance shared by the whole process, so it is emptied first; otherwise
  // entries left from elsewhere would change the figures.
  awaitTask(AttachmentCache::instance().clear());
  // 1536 bytes here and 512 in the next entry make 2048, which the card shows as 2.0 KB with two
  // items.
  awaitTask(AttachmentCache::instance().put(QStringLiteral("settings-test-a"), QByteArray(1536, 'a')));
  awaitTask(AttachmentCache::instance().put(QStringLiteral("settings-test-b"), QByteArray(512, 'b')));
  ChatCacheSettings *card = f.open()->cacheCard();
  QTRY_VERIFY(!card->isLoading());
  const QString before = QStringLiteral("2.0 KB • Cached items: 2");
  QCOMPARE(card->subtitle()->text(), before);

  // Cancel and Escape leave everything as it was.
  for (bool escape : {false, true}) {
    card->clearButton()->click();
    auto *confirm = waitForDialog<ConfirmDialog>(&f.root);
    QVERIFY(confirm);
    QCOMPARE(confirm->windowTitle(), QStringLiteral("Clear downloaded files?"));
    if (escape)
      QTest::keyClick(confirm, Qt::Key_Escape);
    else
      confirm->cancelButton()->click();
    // The old dialog has to be gone before the next pass, or the search for a dialog could find
    // this one again.
    QTRY_VERIFY(!f.root.findChild<ConfirmDialog *>());
    QVERIFY(!card->isClearing());
  }
  // Asks the cache itself, not the card, so a card that merely kept its old text would not pass.
  QCOMPARE(awaitTask(AttachmentCache::instance().info()).fileCount, 2);

  // Only the filled button clears; the old figures stay until the new ones are read.
  card->clearButton()->click();
  auto *confirm = waitForDialog<ConfirmDialog>(&f.root);
  QVERIFY(confirm);
  QCOMPARE(confirm->confirmButton()->text(), QStringLiteral("Clear cache"));
  // What the card showed when its button went off and on again.
  ButtonWatch watch(card);
  // The watch is set up just before this click, so it records only the changes made by the
  // clearing and none from opening the dialog.
  confirm->confirmButton()->click();
  QTRY_COMPARE(f.messageBar(), QStringLiteral("Cache cleared."));
  // Two changes in this order: the button goes off while the old figures stand, and comes on only
  // after the subtitle has the new ones. Enabling it before the text is updated would record the
  // old figures twice.
  QCOMPARE(watch.seen, (QStringList{QStringLiteral("off: ") + before, QStringLiteral("on: 0 B • Cached items: 0")}));
  QVERIFY(!card->isClearing());
  QVERIFY(card->clearButton()->isEnabled());
  QCOMPARE(card->subtitle()->text(), QStringLiteral("0 B • Cached items: 0"));
}

void ChatSettingsTest::screenshots() {
  if (qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR")) QSKIP("screenshots only on request");
  ChatPane f;
  f.root.resize(1240, 1300);
  ChatSettings *pane = f.open();
  QTest::qWait(100);
  saveLook(&f.root, QStringLiteral("settings-chats"));
  // Stored while the picker is still closed, so the second picture shows the expanded picker with
  // a choice other than the default.
  f.storeWallpaper(QStringLiteral("ocean"));
  pane->wallpaperPicker()->setExpanded(true);
  QTest::qWait(300);
  saveLook(&f.root, QStringLiteral("settings-chats-expanded"));
}

QTEST_MAIN(ChatSettingsTest)
#include "chat_settings_test.moc"
