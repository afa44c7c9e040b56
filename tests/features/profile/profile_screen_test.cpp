// test-label: profile
// The company profile against the stand-in: what a save sends and keeps, a form filled whole once
// per company whose untouched fields follow what the server holds (a save that landed late, in
// the profile kept or come back to), what the permissions offer, and both picture uploads from the file panel through
// the crop dialog to the server.
#include "features/profile/profile_screen.h"
#include "backend/route_delay.h"
#include "backend/sample_state.h"
#include "core/records/account_records.h"
#include "core/task_util.h"
#include "features/profile/image_crop_dialog.h"
#include "features/profile/profile_hero.h"
#include "l10n/app_localizations_scope.h"
#include "platform/file_panels.h"
#include "shared/message_bar.h"
#include "support/chat_fixture.h"
#include "support/theme_switch.h"
#include "theme/media_query.h"

#include <QBuffer>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(ProfileScreen::Picture)

namespace {

// A save must carry exactly these keys, no more and no fewer. The comparison sorts both lists, so
// the order here is free, but a key added to or taken from the request has to change here too.
const QStringList kKeys = {"company_name", "vat_number", "eori_number", "address", "country",    "city",
                           "phone",        "email",      "website",     "about",   "fleet_size", "years_in_business"};

// One signed-in session with its server, window and file panel, built anew inside each test that
// needs it. It changes process-wide settings, the theme and the file panel instance, which its
// destructor puts back.
struct Fixture {
  Fixture() {
    // The theme variable counts only together with the screenshot directory, so ordinary runs use
    // the same theme whatever else is set.
    const bool screenshots = !qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR");
    applyThemeLive(screenshots && qEnvironmentVariable("VEMTOR_SCREENSHOT_THEME") == QLatin1StringView("dark"));
    // Screenshots may be taken in another language; the tests read the English texts.
    const QString language = qEnvironmentVariable("VEMTOR_SCREENSHOT_LANGUAGE");
    new AppLocalizationsScope(&root, language.isEmpty() ? QLocale(QLocale::English) : QLocale(language));
    AppState::provide(&root, chats.state.get());
    FilePanels::setInstance(&panels);
    root.resize(1240, 900);
  }
  // The panel instance is global and points into this object. It is cleared here, while `panels`
  // still exists, so that no later test reaches a destroyed member.
  ~Fixture() {
    FilePanels::setInstance(nullptr);
    applyThemeLive(false);
  }

  // The screen is a child of `root`, which owns it. The log is cleared after a short wait, so that
  // requests made while opening are not counted by the tests. Call serveProfile() before this to
  // choose what the form is first filled with, and after it to test how an open screen follows a
  // change.
  ProfileScreen *open() {
    screen = new ProfileScreen({}, false, &root);
    screen->setGeometry(root.rect());
    root.show();
    QTest::qWait(50);
    chats.server.clearLog();
    return screen;
  }
  // Serves `company` changes over the sample profile (and `user` changes) from now on and
  // refreshes, so the state holds them.
  void serveProfile(const QJsonObject &company, const QJsonObject &user = {}) {
    // Each call starts from the sample again, so changes do not add up: a value set by an earlier
    // call must be given again to stay.
    QJsonObject profile = sample::profile();
    QJsonObject companyJson = profile.value("company").toObject();
    for (auto it = company.begin(); it != company.end(); ++it) companyJson.insert(it.key(), it.value());
    profile.insert("company", companyJson);
    // These go in last and at the top level, so a `company` key here replaces the whole company
    // object, the changes above included.
    for (auto it = user.begin(); it != user.end(); ++it) profile.insert(it.key(), it.value());
    chats.server.route("GET", QStringLiteral("/api/me"), StandinResponse::json(QJsonObject{{"data", profile}}));
    awaitTask(chats.state->refreshAll());
    deliverStateAnnouncements();
  }
  // Answers an empty text when there is no bar or it is hidden, so a test can poll this from
  // before the message appears.
  QString messageBar() const {
    MessageBar *bar = MessageBar::current(screen);
    return bar && bar->isVisible() ? bar->text() : QString();
  }
  // The log is asked without the /api prefix, while routes are set up with the full path.
  QList<StandinRequest> saves() const { return chats.to("PUT", "/company"); }
  // A picture file on disk, as the open panel gives it.
  PickedFile pictureFile(const QString &name, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x2A, 0x6F, 0x5B));
    // The painter is a temporary that ends with this statement, so it has let go of the image
    // before the image is saved. The second colour fills the top left quarter, 600 x 450 for a
    // picture of 1200 x 900.
    QPainter(&image).fillRect(QRect(QPoint(), size / 2), QColor(0xE0, 0xC0, 0x20));
    QFile out(dir.filePath(name));
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    // Closed first, so that the file is complete on disk when its path and size are handed over.
    out.close();
    return PickedFile{name, out.fileName(), {}, out.size()};
  }
  // Waits up to three seconds for a visible dialog anywhere below `root`. The outcome of the wait
  // is dropped on purpose: the pointer is null if no dialog came, and callers check it with
  // QVERIFY, which can only end the test from the test function itself.
  ImageCropDialog *cropDialog() {
    ImageCropDialog *dialog = nullptr;
    (void)QTest::qWaitFor([&] { return (dialog = root.findChild<ImageCropDialog *>()) && dialog->isVisible(); }, 3000);
    return dialog;
  }

  // The order of these members matters. They are destroyed from the last to the first, so `root`,
  // and with it the screen, goes before `chats`, whose state the screen was given.
  ChatFixture chats;
  QWidget root;
  QTemporaryDir dir;
  FakeFilePanels panels;
  ProfileScreen *screen = nullptr;
};

}  // namespace

// QTest runs the private slots as tests, so a new test has to be declared among them. A slot whose
// name ends in _data is not run as a test but fills the table of rows for the test it is named
// after.
class ProfileScreenTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void saveSendsTheTwelveFields_data();
  void saveSendsTheTwelveFields();
  void refusedSaveKeepsTheTypedText();
  void aStoredValueLongerThanItsFieldIsSavedWhole();
  void formIsFilledOncePerCompany();
  void aSaveThatLandsLateShowsInTheProfileShown_data();
  void aSaveThatLandsLateShowsInTheProfileShown();
  void badgesShowTheirWordsWhole_data();
  void badgesShowTheirWordsWhole();
  void coverButtonClearsTheAvatar_data();
  void coverButtonClearsTheAvatar();
  void permissionsDecideWhatIsOffered_data();
  void permissionsDecideWhatIsOffered();
  void noCompanyShowsTheEmptyPanel();
  void pictureUploadsTheCroppedJpeg_data();
  void pictureUploadsTheCroppedJpeg();
  void cancelledPickSendsNothing_data();
  void cancelledPickSendsNothing();
  void screenshots();
};

void ProfileScreenTest::saveSendsTheTwelveFields_data() {
  QTest::addColumn<QString>("fleet");
  QTest::addColumn<QString>("years");
  QTest::addColumn<QJsonValue>("fleetSent");  // undefined: nothing is sent
  QTest::addColumn<QJsonValue>("yearsSent");
  QTest::addColumn<QString>("message");
  // JSON null is a real value in a body and differs from a missing key, which reads as undefined.
  // That leaves undefined free to mark the rows where no request may go out.
  const QJsonValue null(QJsonValue::Null);
  const QJsonValue none(QJsonValue::Undefined);
  QTest::newRow("empty is null") << ""
                                 << " 9 " << null << QJsonValue(9) << "Profile saved.";
  QTest::newRow("blanks around a number") << " 12 "
                                          << "" << QJsonValue(12) << null << "Profile saved.";
  const QString notWhole = QStringLiteral("Fleet size and years in business must be whole numbers.");
  QTest::newRow("letters") << "abc"
                           << "9" << none << none << notWhole;
  QTest::newRow("a number with words") << "12 trucks"
                                       << "9" << none << none << notWhole;
  QTest::newRow("a fraction of years") << "12"
                                       << "9.5" << none << none << notWhole;
}

void ProfileScreenTest::saveSendsTheTwelveFields() {
  QFETCH(QString, fleet);
  QFETCH(QString, years);
  QFETCH(QJsonValue, fleetSent);
  QFETCH(QJsonValue, yearsSent);
  QFETCH(QString, message);
  Fixture f;
  ProfileScreen *screen = f.open();
  ProfileForm *form = screen->form();
  form->setText(ProfileField::CompanyName, QStringLiteral("  Krasniqi Cargo  "));
  form->setText(ProfileField::About, QStringLiteral("\n Tilts and reefers. \n"));
  // Text of blanks alone is sent as an empty string, unlike an empty number field, which is sent
  // as null.
  form->setText(ProfileField::Website, QStringLiteral("   "));
  form->setText(ProfileField::FleetSize, fleet);
  form->setText(ProfileField::YearsInBusiness, years);
  screen->saveButton()->click();
  // Accepted and refused rows both end in a message, so one wait serves them all.
  QTRY_COMPARE(f.messageBar(), message);
  QTRY_VERIFY(!screen->saving());
  // A number that cannot be read stops the save before any request, and the field keeps what was
  // typed, for example "12 trucks".
  if (fleetSent.isUndefined()) {
    QVERIFY(f.saves().isEmpty());
    QCOMPARE(form->text(ProfileField::FleetSize), fleet);
    return;
  }
  QCOMPARE(f.saves().size(), 1);
  const QJsonObject body = f.saves().first().json();
  QStringList sent = body.keys();
  QStringList expected = kKeys;
  sent.sort();
  expected.sort();
  QCOMPARE(sent, expected);
  QCOMPARE(body.value("company_name"), QJsonValue("Krasniqi Cargo"));
  QCOMPARE(body.value("about"), QJsonValue("Tilts and reefers."));
  QCOMPARE(body.value("website"), QJsonValue(""));
  // City was not typed in by this test: a save sends the whole form, not just the changed fields.
  QCOMPARE(body.value("city"), QJsonValue("Prishtinë"));
  QCOMPARE(body.value("fleet_size"), fleetSent);
  QCOMPARE(body.value("years_in_business"), yearsSent);
  // Reads the shared session, not the form: the saved name has to arrive there without a
  // refreshAll() from the test.
  QCOMPARE(f.chats.state->session().user()->company.companyName, QStringLiteral("Krasniqi Cargo"));
  // The save landed: the fields the user has not typed in since show what the server holds.
  deliverStateAnnouncements();
  QCOMPARE(form->text(ProfileField::CompanyName), QStringLiteral("Krasniqi Cargo"));
  QCOMPARE(form->text(ProfileField::About), QStringLiteral("Tilts and reefers."));
}

// A name of blanks alone counts as missing. A refusal has to leave everything as it was: the typed
// text with its blanks, a Save button that can be pressed again, and the session's company.
void ProfileScreenTest::refusedSaveKeepsTheTypedText() {
  Fixture f;
  ProfileScreen *screen = f.open();
  // A copy, so the comparison at the end still has the old values even if the session's company is
  // replaced.
  const Company before = f.chats.state->session().user()->company;
  screen->form()->setText(ProfileField::CompanyName, QStringLiteral("   "));
  screen->form()->setText(ProfileField::City, QStringLiteral("Prizren"));
  screen->saveButton()->click();
  QTRY_COMPARE(f.messageBar(), QStringLiteral("The company name field is required."));
  QTRY_VERIFY(!screen->saving());
  QVERIFY(screen->saveButton()->isEnabled());
  QCOMPARE(screen->form()->text(ProfileField::City), QStringLiteral("Prizren"));
  QCOMPARE(screen->form()->text(ProfileField::CompanyName), QStringLiteral("   "));
  QCOMPARE(f.chats.state->session().user()->company, before);
}

// A one-line field holds 1,000 characters: a longer stored value shows its beginning, and saving
// the form sends the stored value back whole unless the user changed that field.
void ProfileScreenTest::aStoredValueLongerThanItsFieldIsSavedWhole() {
  Fixture f;
  const QString website = QStringLiteral("https://example.com/") + QString(1480, QLatin1Char('w'));
  const QString address = QString(1200, QLatin1Char('a'));
  // Served before the screen opens, so the first filling already meets the long values. The
  // website is 20 + 1480 = 1500 characters and the address 1200, both past the limit of a field.
  f.serveProfile({{"website", website}, {"address", address}});
  ProfileScreen *screen = f.open();
  ProfileForm *form = screen->form();
  auto *websiteField = qobject_cast<QLineEdit *>(form->editor(ProfileField::Website));
  auto *addressField = qobject_cast<QLineEdit *>(form->editor(ProfileField::Address));
  QVERIFY(websiteField && addressField);
  // The editor and the form answer differently here: the editor holds the first 1000 characters,
  // while the form still answers all 1500.
  QCOMPARE(websiteField->text(), website.left(websiteField->maxLength()));
  QCOMPARE(form->text(ProfileField::Website), website);
  // The user shortens the address by a character: what the field shows is now the value.
  addressField->setFocus();
  // With the cursor at the end, Backspace removes the last character shown. A real key press is
  // needed, because QLineEdit tells a user's edit apart from text set by code.
  addressField->end(false);
  QTest::keyClick(addressField, Qt::Key_Backspace);
  // The edit gives up the hidden rest as well: 999 characters are left of the 1200, not 1199.
  const QString typed = address.left(addressField->maxLength() - 1);
  QCOMPARE(form->text(ProfileField::Address), typed);
  screen->saveButton()->click();
  QTRY_COMPARE(f.messageBar(), QStringLiteral("Profile saved."));
  QCOMPARE(f.saves().size(), 1);
  const QJsonObject body = f.saves().first().json();
  QCOMPARE(body.value("website").toString(), website);
  QCOMPARE(body.value("address").toString(), typed);
}

void ProfileScreenTest::badgesShowTheirWordsWhole_data() {
  QTest::addColumn<int>("textPercent");
  for (const int percent : {90, 100, 110, 125})
    QTest::newRow(qPrintable(QStringLiteral("%1 %").arg(percent))) << percent;
}

void ProfileScreenTest::badgesShowTheirWordsWhole() {
  QFETCH(int, textPercent);
  // The hero as wide as it is at the smallest window, at each text size a user can choose.
  QWidget canvas;
  new AppLocalizationsScope(&canvas);
  MediaData::provide(&canvas, {QSizeF(900, 640), DesktopPreferenceTextScaler::fromFontScalePercent(textPercent)});
  auto *hero = new ProfileHero(&canvas);
  // Set by hand, since no layout sizes the hero on this canvas.
  hero->resize(767, ProfileHero::kHeight);
  canvas.show();
  const QStringList levels{QStringLiteral("silver"), QStringLiteral("gold"), QStringLiteral("bronze")};
  const QStringList statuses{QStringLiteral("verified"), QStringLiteral("pending_review"), QStringLiteral("rejected")};
  for (const QString &level : levels)
    for (const QString &status : statuses) {
      Company company;
      company.companyName = QStringLiteral("Krasniqi Transport Sh.p.k.");
      company.verificationLevel = level;
      company.verificationStatus = status;
      hero->setCompany(company);
      const std::array<QString, 2> shown = hero->shownBadges();
      // shownBadges() gives the words as they fit and levelText() the full ones, so equality means
      // nothing was cut. Nine pairs of level and status are tried at each text size.
      QCOMPARE(shown[0], hero->levelText());
      QCOMPARE(shown[1], hero->statusText());
    }
  // A status longer than half the cover shows its beginning.
  Company company;
  company.verificationLevel = QStringLiteral("silver");
  company.verificationStatus = QString(400, QLatin1Char('x'));
  hero->setCompany(company);
  // The 400 characters end in an ellipsis (U+2026), and the level beside them must still be whole:
  // a long status may not take the level's room.
  QVERIFY(hero->shownBadges()[1].endsWith(QChar(0x2026)));
  QCOMPARE(hero->shownBadges()[0], QStringLiteral("SILVER"));
}

// Ten rows, five languages at two text sizes, because the length of the button's name and the size
// of its letters both decide whether it fits.
void ProfileScreenTest::coverButtonClearsTheAvatar_data() {
  QTest::addColumn<QString>("language");
  QTest::addColumn<int>("textPercent");
  for (const char *language : {"en", "de", "fr", "sq", "sr"})
    for (const int percent : {100, 125})
      QTest::newRow(qPrintable(QStringLiteral("%1 %2 %").arg(QLatin1String(language)).arg(percent)))
          << QString::fromLatin1(language) << percent;
}

void ProfileScreenTest::coverButtonClearsTheAvatar() {
  QFETCH(QString, language);
  QFETCH(int, textPercent);
  // The hero as wide as it is at the smallest window and at a wide one.
  QWidget canvas;
  // Kept so that the expected name can be read from the same translations the button uses.
  auto *scope = new AppLocalizationsScope(&canvas, QLocale(language));
  const DesktopPreferenceTextScaler scaler = DesktopPreferenceTextScaler::fromFontScalePercent(textPercent);
  // The program's buttons take their text size from the application's sheet.
  applyThemeToApplication(buildVemtorTheme(), scaler);
  // The sheet applies to the whole application and there is no fixture here to reset it. A failed
  // QVERIFY returns at once, so only a guard puts the theme back on every way out.
  const auto restore = qScopeGuard([] { applyThemeLive(false); });
  MediaData::provide(&canvas, {QSizeF(900, 640), scaler});
  auto *hero = new ProfileHero(&canvas);
  Company company;
  company.companyName = QStringLiteral("Krasniqi Transport Sh.p.k.");
  hero->setCompany(company);
  // Without this right the hero does not show its picture buttons.
  hero->setCanEditPictures(true);
  canvas.show();
  const QString name = scope->localizations().editCover();
  QPushButton *button = hero->editCoverButton();
  for (const int width : {767, 1400}) {
    hero->resize(width, hero->sizeHint().height());
    // Lets pending layout work run before the positions are read.
    QCoreApplication::processEvents();
    saveLook(hero, QStringLiteral("profile_cover_button_%1_%2_%3").arg(language).arg(textPercent).arg(width));
    // The avatar and its own edit button count as one obstacle. geometry() is relative to the
    // parent widget, so these rectangles can be compared only while all three widgets have the
    // same parent.
    const QRect avatar = hero->avatar()->geometry().united(hero->editPictureButton()->geometry());
    QVERIFY2(!button->geometry().intersects(avatar),
             qPrintable(QStringLiteral("at %1 px the button %2 reaches the avatar %3")
                            .arg(width)
                            .arg(QDebug::toString(button->geometry()), QDebug::toString(avatar))));
    QVERIFY(hero->rect().contains(button->geometry()));
    // Its name whole, on the button or, where only its camera fits, in its tooltip.
    QCOMPARE(button->accessibleName(), name);
    QCOMPARE(button->text().isEmpty() ? button->toolTip() : button->text(), name);
    if (!button->text().isEmpty()) QVERIFY(button->width() >= button->fontMetrics().horizontalAdvance(name));
  }
  // Wide, every language names the button on it.
  QCOMPARE(button->text(), name);
}

void ProfileScreenTest::formIsFilledOncePerCompany() {
  Fixture f;
  ProfileScreen *screen = f.open();
  ProfileForm *form = screen->form();
  QCOMPARE(form->text(ProfileField::CompanyName), QStringLiteral("Krasniqi Transport Sh.p.k."));
  QCOMPARE(form->text(ProfileField::FleetSize), QStringLiteral("14"));
  QCOMPARE(form->text(ProfileField::EoriNumber), QString());
  // From here on City counts as typed in, which is what the next two refreshes must respect.
  form->setText(ProfileField::City, QStringLiteral("Pejë"));
  // A refresh of the same company shows in the hero but leaves the typed text.
  f.serveProfile({{"city", "Prizren"}, {"verification_level", "gold"}, {"verification_status", "pending_review"}});
  // The level shows in capitals, and the underscore of the status shows as a blank.
  QCOMPARE(screen->hero()->levelText(), QStringLiteral("GOLD"));
  QCOMPARE(screen->hero()->statusText(), QStringLiteral("pending review"));
  QCOMPARE(form->text(ProfileField::City), QStringLiteral("Pejë"));
  // A field the user left alone shows what the server holds now.
  f.serveProfile({{"city", "Prizren"}, {"eori_number", "XK123456789000"}});
  QCOMPARE(form->text(ProfileField::EoriNumber), QStringLiteral("XK123456789000"));
  // The typed text has to outlast more than one refresh.
  QCOMPARE(form->text(ProfileField::City), QStringLiteral("Pejë"));
  // Another company fills the form anew.
  f.serveProfile({{"id", 8}, {"company_name", "Dardania Freight"}, {"city", "Gjakovë"}, {"fleet_size", QJsonValue()}});
  // The different id is what makes it another company. Text typed for the first one is given up,
  // so "Pejë" does not carry over.
  QCOMPARE(form->text(ProfileField::City), QStringLiteral("Gjakovë"));
  QCOMPARE(form->text(ProfileField::CompanyName), QStringLiteral("Dardania Freight"));
  // A null number shows as an empty field, not as 0 and not as the 14 of the company before.
  QCOMPARE(form->text(ProfileField::FleetSize), QString());
  QCOMPARE(screen->hero()->name(), QStringLiteral("Dardania Freight"));
}

// VAT Number changed and saved while the server answers late: in the profile left and come back
// to meanwhile, Save is held and the form shows the VAT on its way, never the one it replaces,
// then what landed; in the profile
// kept open, the field typed in meanwhile keeps its text and the others show what landed. A later
// save of City keeps the new VAT: the first change is never undone by a form filled before it.
void ProfileScreenTest::aSaveThatLandsLateShowsInTheProfileShown_data() {
  QTest::addColumn<bool>("leave");
  QTest::newRow("left and come back to") << true;
  QTest::newRow("kept open and typed in") << false;
}

void ProfileScreenTest::aSaveThatLandsLateShowsInTheProfileShown() {
  QFETCH(bool, leave);
  Fixture f;
  // Long enough for the screen to be deleted, built again and checked before the answer comes.
  constexpr int kSlowMs = 1500;
  delayRoute(f.chats.server, "PUT", QStringLiteral("/api/company"), kSlowMs);
  ProfileScreen *screen = f.open();
  const QString oldVat = screen->form()->text(ProfileField::VatNumber);
  const QString newVat = QStringLiteral("XK-810-555-777");
  // If the sample already held this number, the checks below would pass without any save.
  QVERIFY(oldVat != newVat);
  screen->form()->setText(ProfileField::VatNumber, newVat);
  screen->saveButton()->click();
  // The server has the request but holds back its answer, so the next steps run while the save is
  // on its way.
  QTRY_COMPARE(f.saves().size(), 1);
  if (leave) {
    // Deletes the very screen that began the save, so the save must not depend on that screen
    // being alive.
    delete screen;
    // `f.screen` has to follow, because messageBar() looks for the bar on it and the old pointer
    // is dead.
    screen = f.screen = new ProfileScreen({}, false, &f.root);
    screen->setGeometry(f.root.rect());
    // A child added to a window that is already visible stays hidden until it is shown itself.
    screen->show();
    // Opened while the save travels: Save is held, and the form shows what the save sends.
    QVERIFY(!screen->saveButton()->isEnabled() || screen->saveButton()->property("busy").toBool());
    QCOMPARE(screen->form()->text(ProfileField::VatNumber), newVat);
  } else {
    screen->form()->setText(ProfileField::City, QStringLiteral("Pejë"));
  }
  // Up to six seconds, four times the delay. On the screen built anew, saving() has to count the
  // save its predecessor began, or this wait would end before the answer is in.
  QTRY_VERIFY_WITH_TIMEOUT(!screen->saving(), 4 * kSlowMs);
  deliverStateAnnouncements();
  QCOMPARE(screen->form()->text(ProfileField::VatNumber), newVat);
  if (!leave) QCOMPARE(screen->form()->text(ProfileField::City), QStringLiteral("Pejë"));
  QVERIFY(screen->saveButton()->isEnabled() && !screen->saveButton()->property("busy").toBool());

  screen->form()->setText(ProfileField::City, QStringLiteral("Prizren"));
  screen->saveButton()->click();
  QTRY_COMPARE(f.saves().size(), 2);
  // The body carries all fields, so a form still holding the old number would send it back along
  // with the new city.
  QCOMPARE(f.saves().last().json().value("vat_number").toString(), newVat);
  QCOMPARE(f.saves().last().json().value("city").toString(), QStringLiteral("Prizren"));
  // Waits for the answer, so that the fixture is not torn down with a save still under way.
  QTRY_VERIFY_WITH_TIMEOUT(!screen->saving(), 4 * kSlowMs);
}

void ProfileScreenTest::permissionsDecideWhatIsOffered_data() {
  QTest::addColumn<QStringList>("permissions");
  QTest::addColumn<bool>("edit");
  QTest::addColumn<bool>("pictures");
  // An unrelated permission rather than an empty list, which shows that holding just any company
  // permission opens nothing here.
  QTest::newRow("none") << QStringList{"company.documents.manage"} << false << false;
  QTest::newRow("profile") << QStringList{"company.profile.manage"} << true << false;
  QTest::newRow("branding") << QStringList{"company.branding.manage"} << false << true;
}

void ProfileScreenTest::permissionsDecideWhatIsOffered() {
  QFETCH(QStringList, permissions);
  QFETCH(bool, edit);
  QFETCH(bool, pictures);
  Fixture f;
  ProfileScreen *screen = f.open();
  f.serveProfile({}, {{"company_permissions", QJsonArray::fromStringList(permissions)}});
  // The permissions changed after the screen was opened, so the screen has to follow them while it
  // is shown. isVisible() also needs a visible window, which open() provides.
  QCOMPARE(screen->saveButton()->isVisible(), edit);
  // Relies on the values of ProfileField running from 0 without gaps up to the count.
  for (int field = 0; field < kProfileFieldCount; ++field)
    QCOMPARE(screen->form()->editor(ProfileField(field))->isEnabled(), edit);
  QCOMPARE(screen->hero()->editCoverButton()->isVisible(), pictures);
  QCOMPARE(screen->hero()->editPictureButton()->isVisible(), pictures);
  // The data shows all the same.
  QCOMPARE(screen->form()->text(ProfileField::Phone), QStringLiteral("+38344123456"));
}

void ProfileScreenTest::noCompanyShowsTheEmptyPanel() {
  Fixture f;
  ProfileScreen *screen = f.open();
  // Checked before the change, so the panel seen below is known to come from the missing company.
  QVERIFY(!screen->emptyPanel()->isVisible());
  // The null goes in as a change to the user, since it has to replace the company as a whole and
  // not one value inside it.
  f.serveProfile({}, {{"company", QJsonValue::Null}});
  QVERIFY(screen->emptyPanel()->isVisible());
  QVERIFY(!screen->hero()->isVisible());
  QVERIFY(!screen->form()->isVisible());
  QVERIFY(!screen->saveButton()->isEnabled());
}

void ProfileScreenTest::pictureUploadsTheCroppedJpeg_data() {
  QTest::addColumn<ProfileScreen::Picture>("picture");
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("part");
  QTest::addColumn<QSize>("output");
  QTest::addColumn<QString>("message");
  QTest::newRow("profile") << ProfileScreen::Picture::Profile << "/company/profile-picture"
                           << "profile_picture" << QSize(640, 640) << "Profile photo uploaded.";
  QTest::newRow("cover") << ProfileScreen::Picture::Cover << "/company/cover-picture"
                         << "cover_picture" << QSize(1600, 700) << "Cover photo uploaded.";
}

void ProfileScreenTest::pictureUploadsTheCroppedJpeg() {
  QFETCH(ProfileScreen::Picture, picture);
  QFETCH(QString, path);
  QFETCH(QString, part);
  QFETCH(QSize, output);
  QFETCH(QString, message);
  Fixture f;
  ProfileScreen *screen = f.open();
  // Set before the click, because the fake panel answers with whatever it holds when it is asked.
  f.panels.picked = {f.pictureFile(QStringLiteral("fleet photo.png"), QSize(1200, 900))};
  if (picture == ProfileScreen::Picture::Profile)
    screen->hero()->editPictureButton()->click();
  else
    screen->hero()->editCoverButton()->click();
  ImageCropDialog *dialog = f.cropDialog();
  QVERIFY(dialog);
  // The picture has to be loaded before Save is pressed.
  QTRY_VERIFY(dialog->preview()->hasPicture());
  dialog->saveButton()->click();
  QTRY_COMPARE(f.messageBar(), message);
  QTRY_VERIFY(!screen->uploading());
  const QList<StandinRequest> uploads = f.chats.to("POST", path);
  QCOMPARE(uploads.size(), 1);
  QCOMPARE(uploads.first().parts.size(), 1);
  const StandinPart &sent = uploads.first().parts.first();
  QCOMPARE(sent.name, part);
  // The cut is encoded anew as a JPEG, so the ending changes from png to jpg while the rest of the
  // name, its blank included, stays.
  QCOMPARE(sent.filename, QStringLiteral("fleet photo.jpg"));
  QVERIFY(sent.bytes.startsWith("\xFF\xD8"));
  // The size is fixed by the kind of picture and not by the file: even the cover, cut from a
  // picture 1200 wide, comes out at 1600 x 700.
  QCOMPARE(QImage::fromData(sent.bytes, "JPEG").size(), output);
  // The state holds the new address, and the hero shows it.
  const Company company = f.chats.state->session().user()->company;
  if (picture == ProfileScreen::Picture::Profile) {
    QVERIFY(company.profilePictureUrl->contains(QStringLiteral("/profile-")));
  } else {
    QVERIFY(company.coverPictureUrl->contains(QStringLiteral("/cover-")));
    // Polled, because the widget may take up the new address a little later than the state.
    QTRY_COMPARE(screen->hero()->cover()->pictureUrl().toString(), *company.coverPictureUrl);
  }
}

void ProfileScreenTest::cancelledPickSendsNothing_data() {
  QTest::addColumn<bool>("pickFile");  // false: the panel is cancelled; true: the crop dialog is
  QTest::newRow("file panel") << false;
  QTest::newRow("crop dialog") << true;
}

void ProfileScreenTest::cancelledPickSendsNothing() {
  QFETCH(bool, pickFile);
  Fixture f;
  ProfileScreen *screen = f.open();
  // When nothing is picked the list stays empty, which stands for a cancelled panel.
  if (pickFile) f.panels.picked = {f.pictureFile(QStringLiteral("logo.png"), QSize(300, 300))};
  screen->hero()->editPictureButton()->click();
  if (pickFile) {
    ImageCropDialog *dialog = f.cropDialog();
    QVERIFY(dialog);
    dialog->cancelButton()->click();
    // Waits until the dialog is gone from the window's children; a dialog that was merely hidden
    // would still be found.
    QTRY_VERIFY(!f.root.findChild<ImageCropDialog *>());
  }
  // The absence of a request cannot be polled for, so a wrongly sent one gets a moment to arrive.
  QTest::qWait(50);
  // Proves that the click did open the panel; otherwise the empty log below would say nothing.
  QCOMPARE(f.panels.asked.size(), 1);
  QVERIFY(f.chats.to("POST", "/company/profile-picture").isEmpty());
  QVERIFY(!screen->uploading());
  QVERIFY(screen->hero()->editPictureButton()->isEnabled());
}

void ProfileScreenTest::screenshots() {
  if (qEnvironmentVariableIsEmpty("VEMTOR_SCREENSHOT_DIR")) QSKIP("screenshots only on request");
  Fixture f;
  f.open();
  QTest::qWait(300);
  saveLook(&f.root, QStringLiteral("profile"));
  f.panels.picked = {f.pictureFile(QStringLiteral("yard.png"), QSize(1600, 1000))};
  f.screen->hero()->editCoverButton()->click();
  ImageCropDialog *dialog = f.cropDialog();
  QVERIFY(dialog);
  QTRY_VERIFY(dialog->preview()->hasPicture());
  saveLook(dialog, QStringLiteral("profile-crop"));
  // Closes the dialog so that it does not stand over the last picture.
  dialog->cancelButton()->click();
  QTest::qWait(50);
  // Comes last, since it takes away the company that the pictures before it show.
  f.serveProfile({}, {{"company", QJsonValue::Null}});
  QTest::qWait(50);
  saveLook(&f.root, QStringLiteral("profile-empty"));
}

QTEST_MAIN(ProfileScreenTest)
#include "profile_screen_test.moc"
