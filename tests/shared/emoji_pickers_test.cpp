// test-label: composer
// The emoji table, the reaction picker's search and categories, the quick reaction bar, the
// composer's emoji panel (placement, picks, Escape) and inserting at a field's selection.
#include "shared/composer_emoji_picker.h"
#include "shared/reaction_picker.h"
#include "support/test_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Runs the emoji widgets and their two value functions directly and compares the results with
// literal expectations. The table checks fix the row counts and spellings that later tests rely
// on, such as 28 smileys and 8 objects. Search rows drive a bare picker surface through its text
// field, while the click tests build a real window because the pickers open inside it. Insertion
// and placement are checked first as plain calculations, then the last test combines both with a
// live text field. Positions in text are UTF-16 code units throughout.
QStringList emojiOf(const QString &spaced) { return spaced.split(QLatin1Char(' '), Qt::SkipEmptyParts); }

// Looks the picker up by object name among the root's descendants and gives null when none is
// there, so callers also use it to tell that the picker has gone.
ReactionPickerSurface *openSurface(QWidget &root) {
  return root.findChild<ReactionPickerSurface *>(QStringLiteral("reaction-picker"));
}

}  // namespace

// Qt Test runs the private slots; one with a partner ending in _data runs once for each row that
// partner adds.
class EmojiPickersTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void tableHoldsTheSelectorsAndEveryListedEmoji() {
    const QList<ReactionOption> &options = reactionOptions();
    // The six category counts below add up to 73 (28 + 12 + 9 + 9 + 8 + 7), so a row filed under a
    // new or misspelt category fails here.
    QCOMPARE(options.size(), 73);
    QMap<QString, int> perCategory;
    for (const ReactionOption &o : options) ++perCategory[o.category];
    QCOMPARE(perCategory.value("Smileys"), 28);
    QCOMPARE(perCategory.value("Gestures"), 12);
    QCOMPARE(perCategory.value("Hearts"), 9);
    QCOMPARE(perCategory.value("Symbols"), 9);
    QCOMPARE(perCategory.value("Objects"), 8);
    QCOMPARE(perCategory.value("Travel"), 7);
    // Exactly four rows carry the emoji presentation selector.
    QStringList withSelector;
    // The lists are compared in order, so moving one of these rows past another in the table fails
    // as well as losing a selector.
    for (const ReactionOption &o : options)
      if (o.emoji.endsWith(QChar(0xFE0F))) withSelector.append(o.emoji);
    QCOMPARE(withSelector, (QStringList{QString::fromUtf16(u"\u270C\uFE0F"), QString::fromUtf16(u"\u2764\uFE0F"),
                                        QString::fromUtf16(u"\u26A0\uFE0F"), QString::fromUtf16(u"\u2708\uFE0F")}));
    // The recent and quick lists hold bare strings, so each must resolve to a table row; a
    // spelling the lookup does not know is named in the failure.
    for (const QString &emoji : reaction_catalogue::recentEmoji() + reaction_catalogue::quickReactions())
      QVERIFY2(reaction_catalogue::optionFor(emoji), qPrintable(emoji));
    QCOMPARE(reaction_catalogue::quickReactions().at(4), QStringLiteral("😢"));
  }

  void pickerSearch_data() {
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QStringList>("expected");  // the emoji shown, or those that must be among them
    // When true, the emoji must match in content and order; when false, the listed ones need only
    // be present, so other matches may appear.
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QString>("marked");
    QTest::newRow("opening") << QString() << QStringList{"FREQUENTLY USED"}
                             << emojiOf("👍 ❤️ 😂 😮 😭 🙏 🥰 👏 🔥 ✅") << true << "Recent";
    QTest::newRow("car: keyword cargo and the name")
        << "car" << QStringList{"SEARCH RESULTS"} << emojiOf("📦 🚚 🚛 🚗 🚢") << true << "";
    // The expected list is empty because this row has its own branch below, which checks the count
    // of 28 and both ends of the category.
    QTest::newRow("smile: the category name")
        << "smile" << QStringList{"SEARCH RESULTS"} << QStringList() << false << "";
    // The query also carries outer blanks and capitals, so it matches only if both are ignored.
    QTest::newRow("yes: inside heart eyes")
        << " YES " << QStringList{"SEARCH RESULTS"} << emojiOf("👍 🫡 ✅ 😍") << false << "";
    QTest::newRow("truck: inside star struck")
        << "truck" << QStringList{"SEARCH RESULTS"} << emojiOf("🚚 🚛 🤩") << false << "";
    // No category is marked here, unlike the opening row, although both show the same emoji: the
    // field still holds text.
    QTest::newRow("blanks show the category, nothing marked")
        << "   " << QStringList{"FREQUENTLY USED"} << emojiOf("👍 ❤️ 😂 😮 😭 🙏 🥰 👏 🔥 ✅")
        << true << "";
    QTest::newRow("nothing matches") << "qqq" << QStringList() << QStringList() << true << "";
  }
  void pickerSearch() {
    QFETCH(QString, query);
    QFETCH(QStringList, titles);
    QFETCH(QStringList, expected);
    QFETCH(bool, exact);
    QFETCH(QString, marked);
    ReactionPickerSurface surface({});
    surface.searchField()->setText(query);
    QCOMPARE(surface.sectionTitles(), titles);
    QCOMPARE(surface.markedCategory(), marked);
    QCOMPARE(surface.showsEmptyText(), titles.isEmpty());
    // The field's last action is the one that clears it. It depends on the untrimmed text, so a
    // query of three blanks still shows it.
    QCOMPARE(surface.searchField()->actions().last()->isVisible(), !query.isEmpty());
    const QStringList shown = surface.shownEmoji();
    if (exact) {
      QCOMPARE(shown, expected);
    } else if (query == QLatin1String("smile")) {
      QCOMPARE(shown.size(), 28);
      QCOMPARE(shown.first(), QStringLiteral("😀"));
      QCOMPARE(shown.last(), QStringLiteral("🤢"));
    } else {
      for (const QString &emoji : expected) QVERIFY2(shown.contains(emoji), qPrintable(emoji));
    }
  }

  void categoryClickClearsTheSearchAndClearingReturnsToTheCategory() {
    ReactionPickerSurface surface({});
    surface.findChild<QToolButton *>("reaction-category-Hearts")->click();
    QCOMPARE(surface.sectionTitles(), QStringList{"HEARTS"});
    surface.searchField()->setText("zzz");
    QVERIFY(surface.showsEmptyText());
    // Clearing returns to the category chosen before the search.
    surface.searchField()->actions().last()->trigger();
    QCOMPARE(surface.sectionTitles(), QStringList{"HEARTS"});
    QCOMPARE(surface.markedCategory(), QStringLiteral("Hearts"));
    // The reverse direction: choosing a category while a search is active must empty the field, or
    // the results would hide the chosen category.
    surface.searchField()->setText("truck");
    surface.findChild<QToolButton *>("reaction-category-Travel")->click();
    QCOMPARE(surface.searchField()->text(), QString());
    QCOMPARE(surface.sectionTitles(), QStringList{"TRAVEL & PLACES"});
    QCOMPARE(surface.shownEmoji(), emojiOf("🚚 🚛 🚗 🚢 ✈️ 🏁 ⏰"));
  }

  void pickerAnswersTheClickedEmojiAndNothingWhenDismissed() {
    QWidget root;
    root.resize(900, 640);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    // A click on a cell answers its emoji.
    auto outcome = std::make_shared<test_detail::Outcome>();
    // Two levels of optional: the outer one starts empty, and the inner one is the picker's
    // answer, which can itself be no emoji.
    auto value = std::make_shared<std::optional<std::optional<QString>>>();
    test_detail::drive(showReactionPicker(&root), outcome, value);
    ReactionPickerSurface *surface = openSurface(root);
    QVERIFY(surface);
    QCOMPARE(surface->size(), QSize(390, 470));
    surface->findChild<QAbstractButton *>(QStringLiteral("reaction-option-🔥"))->click();
    QTRY_VERIFY(outcome->done);
    QCOMPARE(**value, std::optional<QString>(QStringLiteral("🔥")));

    // From the quick bar, Escape dismisses the picker and reacts with nothing.
    QStringList reacted;
    auto *bar = new QuickReactionBar(
        reaction_catalogue::quickReactions(), [&](const QString &emoji) { reacted.append(emoji); }, &root);
    bar->show();
    // Index 4 is the 😢 that the table test pins in the quick list.
    bar->findChild<QAbstractButton *>(QStringLiteral("quick-reaction-option-4"))->click();
    QCOMPARE(reacted, QStringList{"😢"});
    bar->moreButton()->click();
    QTRY_VERIFY(openSurface(root) && openSurface(root)->isVisible());
    QTest::keyClick(openSurface(root)->searchField(), Qt::Key_Escape);
    QTRY_VERIFY(!openSurface(root));
    QCOMPARE(reacted, QStringList{"😢"});
  }

  void insertAtSelection_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("caret");
    // The inserted 😀 takes two code units, so the caret lands at the start of the replaced span
    // plus 2.
    QTest::newRow("empty field") << "" << 0 << 0 << "😀" << 2;
    QTest::newRow("caret inside") << "abcdef" << 3 << 3 << "abc😀def" << 5;
    QTest::newRow("selection replaced") << "abcdef" << 1 << 4 << "a😀ef" << 3;
    // The ends are put in order first: 4 and 1 act as 1 to 4, "bcd" is replaced, and the caret is
    // 1 + 2 = 3.
    QTest::newRow("selection made backwards") << "abcdef" << 4 << 1 << "a😀ef" << 3;
    QTest::newRow("no selection appends") << "abc" << -1 << -1 << "abc😀" << 5;
    // The end 20 is cut to the length 6, so "ef" is replaced and the caret is 4 + 2 = 6.
    QTest::newRow("selection past the end is cut") << "abcdef" << 4 << 20 << "abcd😀" << 6;
    // Both ends are cut to 3, which leaves an empty span at the end of the text, so the emoji is
    // appended.
    QTest::newRow("selection wholly past the end") << "abc" << 7 << 9 << "abc😀" << 5;
    QTest::newRow("after an emoji, in code units") << "😀x" << 2 << 2 << "😀😀x" << 4;
  }
  void insertAtSelection() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, result);
    QFETCH(int, caret);
    // The leading :: is needed because this slot has the same name as the free function and would
    // hide it.
    const TextSelectionValue next = ::insertAtSelection({text, start, end}, QStringLiteral("😀"));
    QCOMPARE(next, (TextSelectionValue{result, caret, caret}));
  }

  void panelPlacement_data() {
    QTest::addColumn<QRect>("anchor");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QRect>("panel");
    // The panel ends 8 above the button: 560 - 8 - 500 = 52.
    QTest::newRow("above the button") << QRect(300, 560, 36, 36) << QSize(1200, 800) << QRect(300, 52, 430, 500);
    // Above would need 508 and only 200 is there, so the top is 200 + 36 + 8 = 244.
    QTest::newRow("below when it does not fit above")
        << QRect(40, 200, 36, 36) << QSize(1200, 800) << QRect(40, 244, 430, 500);
    // Neither side has room, so the panel is pushed back to 12 from the edges: x is 1000 - 430 -
    // 12 = 558 and y is 560 - 500 - 12 = 48.
    QTest::newRow("kept inside a small window")
        << QRect(900, 100, 36, 36) << QSize(1000, 560) << QRect(558, 48, 430, 500);
    // The width shrinks too: 400 less 12 on each side is 376.
    QTest::newRow("left edge clamped") << QRect(2, 600, 36, 36) << QSize(400, 700) << QRect(12, 92, 376, 500);
  }
  void panelPlacement() {
    QFETCH(QRect, anchor);
    QFETCH(QSize, window);
    QFETCH(QRect, panel);
    QCOMPARE(composerEmojiPanelGeometry(anchor, window), panel);
  }

  void panelStaysOpenForPicksAndClosesOnEscapeOrAClickOutside() {
    QWidget root;
    root.resize(900, 640);
    auto *column = new QVBoxLayout(&root);
    column->addStretch(1);
    auto *field = new QPlainTextEdit;
    column->addWidget(field);
    auto *button = new ComposerEmojiButton([field](const QString &emoji) { insertAtCurrentSelection(field, emoji); });
    // Not laid out yet: nothing to anchor to, so nothing opens.
    button->click();
    QVERIFY(!button->isPickerOpen());
    column->addWidget(button);
    root.show();
    QVERIFY(QTest::qWaitForWindowExposed(&root));
    field->setFocus();
    field->setPlainText(QStringLiteral("abcdef"));
    QTextCursor cursor = field->textCursor();
    cursor.setPosition(3);
    // textCursor() returns a copy, so the move to 3 takes effect only once it is set back.
    field->setTextCursor(cursor);
    // Made after setPlainText, so that filling the field is not counted among the changes.
    QSignalSpy changes(field, &QPlainTextEdit::textChanged);

    button->click();
    QVERIFY(button->isPickerOpen());
    ComposerEmojiPickerPanel *panel = button->overlay()->panel();
    // Opened near the bottom of the window: above the button.
    QVERIFY(panel->geometry().bottom() < button->mapTo(&root, QPoint(0, 0)).y());
    QCOMPARE(panel->title(), QStringLiteral("RECENT"));
    // Each pick must go in where the last one left the caret, from 3 to 5, 7 and 8; a caret left
    // at 3 would give the emoji in reverse order.
    for (const char *emoji : {"composer-emoji-👍", "composer-emoji-🔥", "composer-emoji-✅"})
      panel->findChild<QAbstractButton *>(QString::fromUtf8(emoji))->click();
    QCOMPARE(field->toPlainText(), QStringLiteral("abc👍🔥✅def"));
    QCOMPARE(field->textCursor().position(), 8);  // UTF-16: ✅ is one unit, the others two
    QCOMPARE(changes.size(), 3);                  // one change per pick
    QVERIFY(button->isPickerOpen());

    // Blanks: the title says search results over the category's emoji, nothing marked.
    panel->searchField()->setText("  ");
    QCOMPARE(panel->title(), QStringLiteral("SEARCH RESULTS"));
    QCOMPARE(panel->shownEmoji().size(), 10);
    QCOMPARE(panel->markedCategory(), QString());
    panel->searchField()->setText("xyz");
    QVERIFY(panel->showsEmptyText());
    panel->findChild<QToolButton *>("composer-emoji-category-Objects")->click();
    QCOMPARE(panel->title(), QStringLiteral("OBJECTS"));
    QCOMPARE(panel->shownEmoji().size(), 8);

    // Escape with the focus in the text field closes the panel and leaves the text alone.
    field->setFocus();
    // The key goes to the field, not the panel, so Escape must work wherever the focus is in the
    // window's text.
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(!button->isPickerOpen());
    QCOMPARE(field->toPlainText(), QStringLiteral("abc👍🔥✅def"));

    // A new opening starts on "Recent"; a click outside the panel closes it.
    button->click();
    // The panel is fetched again from the overlay rather than through the earlier pointer, and the
    // Objects choice made before closing must not carry over.
    QCOMPARE(button->overlay()->panel()->title(), QStringLiteral("RECENT"));
    // The placement rows keep the panel 12 from the window's edges, so the point (5, 5) falls
    // outside it.
    QTest::mouseClick(button->overlay(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!button->isPickerOpen());
  }
};

QTEST_MAIN(EmojiPickersTest)
#include "emoji_pickers_test.moc"
