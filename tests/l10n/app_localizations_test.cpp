// test-label: l10n
#include "l10n/app_localizations_delegate.h"
#include "l10n/app_localizations_keys.h"
#include "l10n/app_localizations_scope.h"
#include "l10n/app_localizations_tables.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <stdexcept>

namespace {

// Checks the translated text tables: complete content, typography, inserted values, plural forms,
// choice of table by locale, and how widgets find the table in force. The content tests fetch a
// fresh table per language code through table() and read it by getter or by walking its texts with
// a callback. The later tests go through the delegate and through scopes attached to object trees,
// where AppLocalizations::of does the search. The tests share no state beyond this constant list,
// so they can run singly or in another order. A language missing from the list escapes the
// completeness check and the full stop and question mark checks.
const QStringList kLanguages{"de", "en", "fr", "sq", "sr"};

// The caller owns the result. The lookup throws UnsupportedLocaleError for a language without a
// table, so a wrong code here ends the test instead of yielding null.
std::unique_ptr<AppLocalizations> table(const QString &code) { return lookupAppLocalizations(QLocale(code)); }

}  // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name plus
// _data, which fills the rows first. Renaming only one of a pair leaves QFETCH without its column.
class AppLocalizationsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Whole tables: what every language must hold, checked over every key.
  void everyLanguageHasEveryKeyWithText_data() {
    QTest::addColumn<QString>("code");
    for (const auto &code : kLanguages) QTest::newRow(qPrintable(code)) << code;
  }
  void everyLanguageHasEveryKeyWithText() {
    QFETCH(QString, code);
    const auto t = table(code);
    // Comes first so that a lookup returning another language's table is reported as that, not as
    // a puzzling text problem.
    QCOMPARE(t->languageCode(), code);
    int keys = 0, withValues = 0;
    QStringList problems;
    // The callback's last argument is how many values the text takes, 0 for a fixed one. An empty
    // text is reported once, since it equals its trimmed self; a text of blanks only is reported
    // under both headings.
    forEachAppLocalizationsText(*t, [&](QStringView key, const QString &text, int values) {
      ++keys;
      if (values > 0) ++withValues;
      if (text.trimmed().isEmpty()) problems << key.toString() + u": empty";
      if (text != text.trimmed()) problems << key.toString() + u": leading or trailing space";
    });
    // Problems are gathered and checked after the walk, so one run names all the faulty keys of
    // the language instead of stopping at the first.
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; ")));
    // The exact count also guards the walk itself: if it visited no key, the problem list would be
    // empty and the check above would pass. Adding or removing a key means changing this number,
    // and the next one too if the text takes values.
    QCOMPARE(keys, 339);
    QCOMPARE(withValues, 15);
    QCOMPARE(t->appName(), u"Vemtor");
  }

  // The punctuation and script rules that a translator could break without the build noticing.
  void languageTypographyRules() {
    QStringList problems;
    // Matches a mark that directly follows a non-space: "Luc?" is caught at "c?", "Luc ?" is not.
    // Without the Unicode properties option \S also matches a no-break space, so the space before
    // the mark has to be an ordinary one.
    const QRegularExpression noSpaceBeforeMark(QStringLiteral("\\S[?:]"));
    // The temporary table lives until the end of this full expression, so it outlasts the whole
    // walk.
    forEachAppLocalizationsText(*table("fr"), [&](QStringView key, const QString &text, int) {
      if (text.contains(u'\'')) problems << u"fr " + key.toString() + u": straight apostrophe";
      if (text.contains(noSpaceBeforeMark)) problems << u"fr " + key.toString() + u": no space before ? or :";
    });
    // Serbian is kept in Latin letters here. Letters such as č (U+010D) lie outside this range,
    // while a Cyrillic а (U+0430), which looks just like the Latin one, falls inside it.
    const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    forEachAppLocalizationsText(*table("sr"), [&](QStringView key, const QString &text, int) {
      if (text.contains(cyrillic)) problems << u"sr " + key.toString() + u": Cyrillic letters";
    });
    for (const auto &code : kLanguages) {
      const auto t = table(code);
      // A notice ends with a full stop, a confirmation title with a question mark, a label with neither.
      for (const auto &notice : {t->chatPinned(), t->messageCopied(), t->noNotifications(), t->userBlocked()})
        if (!notice.endsWith(u'.')) problems << code + u": notice without full stop: " + notice;
      // Only the last character is looked at, so the French "Bloquer Luc ?" style passes as well
      // as the unspaced form.
      for (const auto &title : {t->clearChatQuestion(), t->deleteChatQuestion(), t->deleteMessageQuestion()})
        if (!title.endsWith(u'?')) problems << code + u": question without question mark: " + title;
      // noChatsYet counts as a label although it sounds like the notice noNotifications, which
      // must end with a full stop.
      for (const auto &label : {t->saveChanges(), t->noChatsYet(), t->signIn()})
        if (label.endsWith(u'.')) problems << code + u": label with full stop: " + label;
    }
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u"; ")));
  }

  void englishIsTheReferenceText() {
    const auto en = table("en");
    // The ellipsis is the single character U+2026; three dots would fail.
    QCOMPARE(en->cacheLoading(), QString::fromUtf8("Checking cached files…"));
    // The straight apostrophe is fine in English; the typography test refuses it only in French.
    QCOMPARE(en->loggedInDevices(), u"Review where you're logged in");
    QCOMPARE(en->noNotifications(), u"No notifications yet.");
    QCOMPARE(en->muteForEightHours(), u"8 hours");
    QCOMPARE(en->automatic(), u"Auto");
    // The getter ends in an underscore because delete is a C++ keyword.
    QCOMPARE(en->delete_(), u"Delete");
  }

  void languageNamesAreWrittenInEachLanguage_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("names");  // german, english, french, albanian, serbian
    // Names stand in the fixed order of the getter list in the test below. A language's name for
    // itself therefore moves along the rows: Deutsch is first under "de", Shqip fourth under "sq".
    QTest::newRow("de") << "de" << QStringList{"Deutsch", "Englisch", "Französisch", "Albanisch", "Serbisch"};
    QTest::newRow("en") << "en" << QStringList{"German", "English", "French", "Albanian", "Serbian"};
    QTest::newRow("fr") << "fr" << QStringList{"Allemand", "Anglais", "Français", "Albanais", "Serbe"};
    QTest::newRow("sq") << "sq" << QStringList{"Gjermanisht", "Anglisht", "Frëngjisht", "Shqip", "Serbisht"};
    QTest::newRow("sr") << "sr" << QStringList{"Nemački", "Engleski", "Francuski", "Albanski", "Srpski"};
  }
  void languageNamesAreWrittenInEachLanguage() {
    QFETCH(QString, code);
    QFETCH(QStringList, names);
    const auto t = table(code);
    // The extra parentheses keep the commas inside the braces from being read by the preprocessor
    // as separate macro arguments.
    QCOMPARE((QStringList{t->german(), t->english(), t->french(), t->albanian(), t->serbian()}), names);
  }

  // Each language places the inserted values where its grammar wants them; numbers are plain digits.
  void valuesArePlacedPerLanguage_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("today");
    QTest::addColumn<QString>("blockUser");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("cacheUsage");
    QTest::addColumn<QString>("viewingAs");
    QTest::addColumn<QString>("reportUser");
    QTest::addColumn<QString>("testCode");
    QTest::addColumn<QString>("defaultPercent");
    // The cells follow the order of the addColumn calls above, and all are text, so two swapped
    // cells would compile and only fail when run. 1200 has no group separator.
    QTest::newRow("en") << "en"
                        << "Today"
                        << "Block Ana Kovač?"
                        << "1200 of 1500 shown"
                        << "Saved 0"
                        << "2.4 MB • Cached items: 31"
                        << "Viewing as Ana Kovač"
                        << "Report Ana Kovač"
                        << "Local test code: 004217"
                        << "100% (default)";
    // The name comes before the verb in two of these texts, so a translation must be able to put
    // the value anywhere, not just append it.
    QTest::newRow("de") << "de"
                        << "Heute"
                        << "Ana Kovač blockieren?"
                        << "1200 von 1500 angezeigt"
                        << "Gespeichert: 0"
                        << "2.4 MB • Zwischengespeicherte Elemente: 31"
                        << "Ansicht als Ana Kovač"
                        << "Ana Kovač melden"
                        << "Lokaler Testcode: 004217"
                        << "100 % (Standard)";
    // The size "2.4 MB" arrives as finished text and keeps its decimal point, even in a language
    // that writes a comma.
    QTest::newRow("fr") << "fr"
                        << "Aujourd’hui"
                        << "Bloquer Ana Kovač ?"
                        << "1200 sur 1500 affichés"
                        << "Enregistrés : 0"
                        << "2.4 MB • Éléments en cache : 31"
                        << "Compte consulté : Ana Kovač"
                        << "Signaler Ana Kovač"
                        << "Code de test local : 004217"
                        << "100 % (par défaut)";
    QTest::newRow("sq") << "sq"
                        << "Sot"
                        << "Blloko Ana Kovač?"
                        << "Shfaqen 1200 nga 1500"
                        << "Të ruajtura: 0"
                        << "2.4 MB • Elemente në memorien e përkohshme: 31"
                        << "Po shikoni si Ana Kovač"
                        << "Raporto Ana Kovač"
                        << "Kodi lokal i testimit: 004217"
                        << "100% (e parazgjedhur)";
    // The name is inserted unchanged, without a case ending. Counts after a colon, as in
    // "Sačuvano: 0", need no plural form.
    QTest::newRow("sr") << "sr"
                        << "Danas"
                        << "Blokirati Ana Kovač?"
                        << "Prikazano 1200 od 1500"
                        << "Sačuvano: 0"
                        << "2.4 MB • Keširanih stavki: 31"
                        << "Prikaz kao Ana Kovač"
                        << "Prijavi korisnika Ana Kovač"
                        << "Lokalni test kod: 004217"
                        << "100% (podrazumevano)";
  }
  void valuesArePlacedPerLanguage() {
    QFETCH(QString, code);
    const auto t = table(code);
    const QString name = QStringLiteral("Ana Kovač");
    QTEST(t->today(), "today");
    QTEST(t->blockUserNamed(name), "blockUser");
    QTEST(t->shownCount(1200, 1500), "shown");
    QTEST(t->savedCount(0), "saved");
    QTEST(t->cacheUsageDescription(QStringLiteral("2.4 MB"), 31), "cacheUsage");
    QTEST(t->viewingAs(name), "viewingAs");
    QTEST(t->reportUserNamed(name), "reportUser");
    // The code is passed as text because its leading zeros matter; as a number 004217 would print
    // as 4217.
    QTEST(t->localTestCode(QStringLiteral("004217")), "testCode");
    // The percentage is not part of the text, whatever number is given.
    QTEST(t->defaultPercent(100), "defaultPercent");
    QCOMPARE(t->defaultPercent(75), t->defaultPercent(100));
  }

  // A text that depends on a number takes the form that the language's plural rules choose.
  void pluralFormsFollowEachLanguage_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QStringList>("texts");
    // The counts sit where the rules part: 0 is singular in French but not in English, 11 and 112
    // are exceptions to Serbian's last-digit rule, and 21 and 22 follow it.
    const QList<int> counts{0, 1, 2, 5, 11, 21, 22, 112};
    QTest::newRow("en") << "en" << counts << QStringList{"0 private conversations",  "1 private conversation",
                                                         "2 private conversations",  "5 private conversations",
                                                         "11 private conversations", "21 private conversations",
                                                         "22 private conversations", "112 private conversations"};
    QTest::newRow("fr") << "fr" << counts
                        << QStringList{"0 discussion privée",    "1 discussion privée",    "2 discussions privées",
                                       "5 discussions privées",  "11 discussions privées", "21 discussions privées",
                                       "22 discussions privées", "112 discussions privées"};
    // Serbian goes by the last digit unless the last two are 11 to 14: 21 takes the form of 1, and
    // 22 that of 2, but 11 and 112 (ending in 12) take the form of 5.
    QTest::newRow("sr") << "sr" << counts << QStringList{"0 privatnih četova", "1 privatni čet",      "2 privatna četa",
                                                         "5 privatnih četova", "11 privatnih četova", "21 privatni čet",
                                                         "22 privatna četa",   "112 privatnih četova"};
  }
  void pluralFormsFollowEachLanguage() {
    QFETCH(QString, code);
    QFETCH(QList<int>, counts);
    const auto t = table(code);
    QStringList texts;
    // Texts are appended in the order of counts, so the index in a mismatch points to the count:
    // index 6 is 22.
    for (int count : counts) texts.append(t->privateConversations(count));
    QTEST(texts, "texts");
  }

  // The table is chosen by the language code alone; any other language is not supported.
  void tableIsChosenByLanguageCode_data() {
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("code");  // empty: not supported
    QTest::newRow("de") << QLocale("de") << "de";
    QTest::newRow("German, Switzerland") << QLocale(QLocale::German, QLocale::Switzerland) << "de";
    QTest::newRow("en_US") << QLocale("en_US") << "en";
    QTest::newRow("fr_CA") << QLocale("fr_CA") << "fr";
    QTest::newRow("sq_XK") << QLocale("sq_XK") << "sq";
    QTest::newRow("sr") << QLocale("sr") << "sr";
    QTest::newRow("Serbian Latin, Serbia") << QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia) << "sr";
    // Neither script nor country matters: a Cyrillic locale gets the same table, whose texts are
    // in Latin letters.
    QTest::newRow("Serbian Cyrillic, Bosnia")
        << QLocale(QLocale::Serbian, QLocale::CyrillicScript, QLocale::BosniaAndHerzegowina) << "sr";
    QTest::newRow("it") << QLocale("it") << "";
    // Switzerland is accepted with German above but not with Italian, so the country never stands
    // in for the language.
    QTest::newRow("it_CH") << QLocale("it_CH") << "";
    QTest::newRow("hr (close to sr)") << QLocale("hr") << "";
    QTest::newRow("C") << QLocale::c() << "";
  }
  void tableIsChosenByLanguageCode() {
    QFETCH(QLocale, locale);
    QFETCH(QString, code);
    const AppLocalizationsDelegate delegate;
    // The delegate's answer has to agree with the lookup below: a locale reported as supported
    // must not throw there.
    QCOMPARE(delegate.isSupported(locale), !code.isEmpty());
    if (code.isEmpty()) {
      try {
        lookupAppLocalizations(locale);
        QFAIL("an unsupported locale gave a table");
      } catch (const UnsupportedLocaleError &error) {
        // The message names the locale in its BCP 47 form, with a hyphen: it_CH appears as
        // "it-CH".
        QVERIFY2(error.message().contains(u"unsupported locale \"" + locale.bcp47Name() + u'"'),
                 qPrintable(error.message()));
      }
      // Leaves before the lookups below, which would throw for this locale.
      return;
    }
    QCOMPARE(lookupAppLocalizations(locale)->languageCode(), code);
    QCOMPARE(delegate.load(locale)->languageCode(), code);
  }

  void tablesOfOneLanguageAreEqual() {
    const auto a = table("sr"), b = lookupAppLocalizations(QLocale(QLocale::Serbian, QLocale::LatinScript));
    // The two lookups give separate objects, which shows that the equality below compares more
    // than addresses.
    QVERIFY(a.get() != b.get());
    QVERIFY(*a == *b);
    QCOMPARE(a->today(), b->today());
    QVERIFY(!(*a == *table("sq")));
    const AppLocalizationsDelegate delegate;
    QVERIFY(!delegate.shouldReload(AppLocalizationsDelegate()));
  }

  // AppLocalizations::of finds the table of the nearest scope above a widget, and only there.
  void ofFindsTheNearestScope() {
    QWidget root;
    // A scope takes effect by being a child of the widget it serves. The root owns it, along with
    // the page, so nothing here is deleted by hand.
    auto *scope = new AppLocalizationsScope(&root, QLocale("de"));
    auto *page = new QWidget(&root);
    auto *button = new QWidget(page);
    QCOMPARE(AppLocalizations::of(button).today(), u"Heute");
    QCOMPARE(AppLocalizations::of(&root).languageCode(), u"de");
    // Comparing addresses shows that of() hands out the scope's own table, not a copy.
    QCOMPARE(&AppLocalizations::of(button), &scope->localizations());

    auto *preview = new QWidget(page);
    new AppLocalizationsScope(preview, QLocale("fr"));
    auto *inside = new QWidget(preview);
    QCOMPARE(AppLocalizations::of(inside).today(), u"Aujourd’hui");
    // The French scope covers only what lies under preview; its neighbour button still reaches the
    // German one at the root.
    QCOMPARE(AppLocalizations::of(button).today(), u"Heute");

    // The program's view sits inside the host's window; a layer laid over that window is the
    // view's sibling and still speaks its language.
    QWidget window;
    auto *app = new QWidget(&window);
    new AppLocalizationsScope(app, QLocale("de"));
    // Neither entry, overlay nor window has a scope as a direct child, so a search of the parents
    // alone would fail; the scope is found under app, the overlay's sibling.
    auto *overlay = new QWidget(&window);
    auto *entry = new QWidget(overlay);
    QCOMPARE(AppLocalizations::of(entry).today(), u"Heute");

    // The scopes made above are still alive, so this also shows that a widget outside their trees
    // does not borrow one of them.
    QWidget stray;
    QVERIFY_THROWS_EXCEPTION(std::logic_error, AppLocalizations::of(&stray));
    QVERIFY_THROWS_EXCEPTION(std::logic_error, AppLocalizations::of(nullptr));
  }

  void scopeFollowsTheLanguagePreference() {
    QObject root;
    // Declared after root so that it is destroyed first and leaves root's children. In the other
    // order root would delete an object that lives on the stack.
    AppLocalizationsScope scope(&root);
    QCOMPARE(scope.localizations().languageCode(), u"en");
    QSignalSpy changed(&scope, &AppLocalizationsScope::changed);

    scope.setLocale(QLocale("fr"));
    // No event loop runs in between, so the signal must be emitted within setLocale itself.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(AppLocalizations::of(&root).blockUserNamed(QStringLiteral("Luc")), u"Bloquer Luc ?");

    // Same language, other country: the table stays and screens are not told to rebuild.
    scope.setLocale(QLocale("fr_BE"));
    QCOMPARE(changed.count(), 1);

    // A language without a table shows the reference language rather than failing.
    scope.setLocale(QLocale("it"));
    // What counts is the table shown, not the locale asked for: going from French to the English
    // fallback is a change, whereas fr to fr_BE was not.
    QCOMPARE(changed.count(), 2);
    QCOMPARE(scope.localizations().languageCode(), u"en");

    scope.setLocale(QLocale("sq"));
    QCOMPARE(changed.count(), 3);
    QCOMPARE(AppLocalizations::of(&root).today(), u"Sot");
  }
};

// Supplies main() with the application object that the widgets above need. The moc file is
// included after the class because a Q_OBJECT class declared in a .cpp has its meta-object code
// compiled in here.
QTEST_MAIN(AppLocalizationsTest)
#include "app_localizations_test.moc"
