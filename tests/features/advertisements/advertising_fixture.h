// What the advertising tests share: the stand-in's sample campaigns behind a chat fixture with
// the advertising screen, a date picker answered in place of a person, and reading the answers
// and forms the stand-in saw.
#pragma once

#include "backend/sample_advertisements.h"
#include "core/task_util.h"
#include "features/advertisements/advertisement_detail_screen.h"
#include "features/advertisements/advertisements_screen.h"
#include "features/advertisements/advertising_format.h"
#include "features/settings/settings_screen.h"
#include "l10n/app_localizations_scope.h"
#include "platform/file_panels.h"
#include "shared/date_time_picker.h"
#include "shared/message_bar.h"
#include "shared/page_header.h"
#include "shared/pull_to_refresh.h"
#include "support/chat_fixture.h"
#include "support/scripted_picker.h"
#include "support/upload_fields.h"
#include "theme/theme.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

namespace advertising_fixture {

using ::ScriptedPicker;

// Hosts the advertising screen under a plain root widget that carries the localizations and the
// chat fixture's AppState. The constructor also installs the file panels and the date picker
// behind static setters, and the destructor clears both, so two of these must not live at the same
// time. Call open() before the other helpers that look at the screen: `screen` is null until then,
// and settle(), card(), cardOf() and dialog() dereference it.
struct Fixture {
  Fixture() {
    if (!qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR")) {
      const VemtorTheme theme = qEnvironmentVariable("VEMTOR_SCREENSHOT_THEME") == QLatin1StringView("dark")
                                    ? buildVemtorDarkTheme()
                                    : buildVemtorTheme();
      applyThemeToApplication(theme, DesktopPreferenceTextScaler());
    }
    // Screenshots may be taken in another language; the tests read the English texts.
    const QString language = qEnvironmentVariable("VEMTOR_SCREENSHOT_LANGUAGE");
    // The scope is a child of `root`, which deletes it.
    new AppLocalizationsScope(&root, language.isEmpty() ? QLocale(QLocale::English) : QLocale(language));
    AppState::provide(&root, chats.state.get());
    root.resize(1180, 860);
    FilePanels::setInstance(&panels);
    DateTimePicker::setCurrent(&picker);
  }
  ~Fixture() {
    // Both doubles are members and die right after this body, so the static pointers must let go
    // of them first.
    FilePanels::setInstance(nullptr);
    DateTimePicker::setCurrent(nullptr);
  }

  AdvertisementsScreen *open() {
    screen = new AdvertisementsScreen({}, false, &root);
    screen->setGeometry(root.rect());
    root.show();
    settle();
    // Drops the requests of the initial load, so that to() afterwards finds what the test's own
    // actions sent.
    chats.server.clearLog();
    return screen;
  }
  void settle() const {
    // A timeout records a failure but returns from this helper alone; the calling test goes on.
    QVERIFY(QTest::qWaitFor([this] { return !screen->isLoading(); }, 10000));
  }
  QList<StandinRequest> to(const QByteArray &method, const QString &path) const { return chats.to(method, path); }
  AdvertisementCard *card(const QString &title) const {
    for (AdvertisementCard *c : screen->cards())
      if (c->title() == title) return c;
    return nullptr;
  }
  AdvertisementCard *cardOf(qint64 id) const {
    // Cards and campaigns are paired by position; value(i) gives null where a campaign has no card
    // yet.
    for (qsizetype i = 0; i < screen->campaigns().size(); ++i)
      if (advertising::campaignId(screen->campaigns()[i]) == id) return screen->cards().value(i);
    return nullptr;
  }
  AdvertisementDialog *dialog() const {
    AdvertisementDialog *shown = nullptr;
    (void)QTest::qWaitFor(
        [&] {
          for (AdvertisementDialog *d : screen->findChildren<AdvertisementDialog *>())
            if (d->isVisible()) shown = d;
          return shown != nullptr;
        },
        5000);
    // Null after five seconds without a visible dialog; with several visible, the last one found
    // wins.
    return shown;
  }
  void pickNext(const QString &name, const QByteArray &bytes) {
    const QString path = files.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // The file really exists with `bytes` in it, so code that opens the picked path can read it.
    panels.picked = {PickedFile{name, path, {}}};
  }
  QString messageBar(QWidget *context) const {
    MessageBar *bar = MessageBar::current(context);
    return bar && bar->isVisible() ? bar->text() : QString();
  }
  void screenshot(QWidget *widget, const QString &name) const {
    const QString dir = qEnvironmentVariable("VEMTOR_SCREENSHOT_DIR");
    if (!dir.isEmpty()) widget->grab().save(QDir(dir).filePath(name));
  }

  // Declared before `root`, so that the screen under `root` is destroyed while the state it uses
  // still exists.
  ChatFixture chats;
  QWidget root;
  FakeFilePanels panels;
  ScriptedPicker picker;
  QTemporaryDir files;
  AdvertisementsScreen *screen = nullptr;
};

// Answers a campaign list with a balance of 100000 cents, that is 1000.00, and nothing locked;
// `delayMs` sets the answer's delay.
inline StandinResponse campaignsAnswer(const QJsonArray &campaigns, int delayMs = 0) {
  StandinResponse response = StandinResponse::json(
      QJsonObject{{"data", campaigns}, {"balance", QJsonObject{{"available_cents", 100000}, {"locked_cents", 0}}}});
  response.delayMs = delayMs;
  return response;
}

using ::textFields;

}  // namespace advertising_fixture
