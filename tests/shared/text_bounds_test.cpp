// test-label: long-text
// Text of any length in the kit's places. What a user pastes into a field or an editor is taken
// without freezing the program, and so is the next key, because what does not fit is cut before
// the editor lays it out, and a note beside the field says so (how long each takes against its
// budget is a line of bench/long_text_bench and bench/screen_walk_bench). A value from the server
// shown in a drop-down shows one bounded line and keeps the whole value as the entry's data; a
// window titled with a server's text shows one bounded line; a drop-down narrower than that line
// shows its beginning elided. A value the server holds, put into a field, an editor or a
// drop-down, goes back whole while the user leaves it as it shows, and only shrinks as the user
// edits it.
#include "backend/sample_long_texts.h"
#include "features/admin/dialogs/admin_form_dialog.h"
#include "l10n/app_localizations_scope.h"
#include "shared/confirm_dialog.h"
#include "shared/drop_down_rules.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"
#include "shared/share_dialog.h"
#include "support/held_edits.h"
#include "support/loop_watch.h"
#include "theme/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

namespace {

// A paste of `size` characters, with a blank after every `word` of them (0: none at all), as a
// pasted log or a line of encoded data.
QString pasted(qsizetype size, int word) {
  QString text;
  text.reserve(size);
  for (qsizetype i = 0; i < size; ++i)
    text.append(word > 0 && i % (word + 1) == word ? QChar(u' ') : QChar(u'a' + int(i % 26)));
  return text;
}

// The text an editor or a field holds.
QString textOf(QWidget *field) {
  if (auto *editor = qobject_cast<QPlainTextEdit *>(field)) return editor->toPlainText();
  return static_cast<QLineEdit *>(field)->text();
}

// The UI thread's own work in `step` and what it posted, in milliseconds.
double timed(const std::function<void()> &step) {
  const double start = screen_walk::LoopWatch::threadCpuMs();
  step();
  QCoreApplication::processEvents();
  return screen_walk::LoopWatch::threadCpuMs() - start;
}

// The note beside `field` that tells what fits, while it shows.
QLabel *cutNote(QWidget *field) {
  auto *note = field->findChild<QLabel *>(QStringLiteral("textCutNote"), Qt::FindDirectChildrenOnly);
  return note && note->isVisible() ? note : nullptr;
}

// A freeze: a paste or a key that holds the program up this long. An editor that lays a pasted
// megabyte out whole holds it for minutes; a bounded one for milliseconds, on a machine however
// busy, as the measure is the thread's own processor time.
constexpr double kFreezeMs = 1000;

}  // namespace

// Makes the field of a row inside `parent` (or a window of its own that it shows).
using FieldMaker = std::function<QWidget *(QWidget *parent)>;
Q_DECLARE_METATYPE(FieldMaker)

class TextBoundsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void pasteIsTakenAtOnceAndACutIsTold_data();
  void pasteIsTakenAtOnceAndACutIsTold();
  void serverValuesShowBoundedAndAreKeptWhole();
  void aHeldValueGoesBackWholeUntilTheUserChangesIt_data();
  void aHeldValueGoesBackWholeUntilTheUserChangesIt();
  void aValueHeldAsideIsToldThenKeptOrReplaced_data();
  void aValueHeldAsideIsToldThenKeptOrReplaced();
  void aNarrowDropDownElidesItsEntry();
};

void TextBoundsTest::pasteIsTakenAtOnceAndACutIsTold_data() {
  QTest::addColumn<FieldMaker>("make");
  QTest::addColumn<QString>("paste");
  QTest::addColumn<int>("bound");

  const FieldMaker editor = [](QWidget *parent) { return plainEditor({}, parent); };
  const FieldMaker field = [](QWidget *parent) { return plainField({}, parent); };
  // A console form's text field, as every form dialog builds it.
  const FieldMaker formText = [](QWidget *parent) {
    auto *dialog = new AdminFormDialog(QStringLiteral("Reason"), 400, QStringLiteral("Save"), parent);
    QPlainTextEdit *text = dialog->addText(QStringLiteral("Reason"), 3, 5);
    dialog->finish();
    dialog->show();
    return text;
  };
  QTest::newRow("editor, 1 MB with blanks") << editor << pasted(1000000, 9) << long_text::kEditorChars;
  // Much more than this holds the editor of before up for minutes.
  QTest::newRow("editor, 100 KB without a blank") << editor << pasted(100000, 0) << long_text::kEditorChars;
  QTest::newRow("field, 1 MB without a blank") << field << pasted(1000000, 0) << long_text::kFieldChars;
  QTest::newRow("form dialog's text, 1 MB with blanks") << formText << pasted(1000000, 9) << long_text::kEditorChars;
}

void TextBoundsTest::pasteIsTakenAtOnceAndACutIsTold() {
  QFETCH(FieldMaker, make);
  QFETCH(QString, paste);
  QFETCH(int, bound);

  QWidget window;
  auto *column = new QVBoxLayout(&window);
  QWidget *field = make(&window);
  if (field->window() == &window) column->addWidget(field);
  window.resize(640, 300);
  window.show();
  field->window()->activateWindow();
  field->setFocus();
  QVERIFY(QTest::qWaitForWindowExposed(field->window()));
  QGuiApplication::clipboard()->setText(paste);

  const double pasting = timed([&] { QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier); });
  // The beginning of the paste, as much as fits, and a note that says the rest was not added.
  QCOMPARE(textOf(field).size(), bound);
  QVERIFY(paste.startsWith(textOf(field)));
  QLabel *note = cutNote(field);
  QVERIFY2(note, "no note tells that the paste was cut");
  QVERIFY(note->text().contains(QString::number(bound)));
  QVERIFY2(pasting < kFreezeMs, qPrintable(QStringLiteral("the paste froze the program %1 ms").arg(qRound(pasting))));

  // A key with no room left adds nothing; one after making room is taken, each at once.
  const double full = timed([&] { QTest::keyClick(field, Qt::Key_X); });
  QCOMPARE(textOf(field).size(), bound);
  QVERIFY(!textOf(field).endsWith(QLatin1Char('x')) || paste.at(bound - 1) == QLatin1Char('x'));
  const double erasing = timed([&] { QTest::keyClick(field, Qt::Key_Backspace); });
  const double typing = timed([&] { QTest::keyClick(field, Qt::Key_Y); });
  QCOMPARE(textOf(field).size(), bound);
  QVERIFY(textOf(field).endsWith(QLatin1Char('y')));
  const double worstKey = std::max({full, erasing, typing});
  QVERIFY2(worstKey < kFreezeMs, qPrintable(QStringLiteral("a key froze the program %1 ms").arg(qRound(worstKey))));
}

void TextBoundsTest::serverValuesShowBoundedAndAreKeptWhole() {
  const QString value = pasted(1200000, 0);
  QWidget parent;

  // A drop-down: a console form's choice started at a value it does not offer.
  AdminFormDialog form(value, 400, QStringLiteral("Save"), &parent);
  QComboBox *choice =
      form.addChoice(QStringLiteral("Status"), {{QStringLiteral("Open"), QStringLiteral("open")}}, value);
  QVERIFY(choice->currentText().size() <= long_text::kEntryChars + 1);
  QCOMPARE(choice->currentData().toString(), value);
  QVERIFY(choice->sizeHint().width() < 2000);

  // Titles: a console form's, a confirmation's and a share sheet's, and the share sheet's text box
  // named after its title.
  ConfirmDialog confirm(value, QStringLiteral("Block?"), QStringLiteral("Block"), QStringLiteral("Cancel"), &parent);
  ShareDialog share(ShareRequest{value, {}, value, std::nullopt}, &parent);
  for (QWidget *window : QList<QWidget *>{&form, &confirm, &share})
    QVERIFY2(window->windowTitle().size() <= long_text::kTitleChars + 1, window->metaObject()->className());
  for (QWidget *child : share.findChildren<QWidget *>())
    QVERIFY2(child->accessibleName().size() <= long_text::kLineChars + 1, child->metaObject()->className());
}

namespace {

// What the user does to a control holding a server's value before the form reads it.
enum class Step {
  Nothing,
  // A key at the end: the bound leaves no room for it beyond a held value's length.
  TypeAtEnd,
  // Backspace at the end, then two keys: what was let go comes back as room, once.
  EraseThenTypeTwo,
  // End, BackSpace and "!": the last character corrected.
  CorrectTheEnd,
  // Home, Delete and "!": the first character corrected.
  CorrectTheStart,
  // Two characters in the middle selected and pasted over.
  PasteOverTheMiddle,
  // Replaced whole: what the control offers for that (its notice's Replace where it holds the
  // value aside), then everything selected and pasted over.
  ReplaceWhole,
  // The first line break deleted with Delete, then Ctrl+Z: the break comes back as stored.
  DeleteABreakAndUndo,
  // Another entry of a drop-down.
  PickAnother,
  // The program puts a text of its own in place of the held one.
  Replaced,
};

// What the form must read after `step`: the held value with exactly that edit.
QString heldWithEdit(const QString &held, Step step) {
  switch (step) {
    case Step::CorrectTheEnd:
      return held_edits::withEdit(held, held_edits::Edit::AtTheEnd);
    case Step::CorrectTheStart:
      return held_edits::withEdit(held, held_edits::Edit::AtTheStart);
    case Step::PasteOverTheMiddle:
      return held_edits::withEdit(held, held_edits::Edit::MiddlePastedOver);
    case Step::ReplaceWhole:
      return held_edits::withEdit(held, held_edits::Edit::ReplacedWhole);
    default:
      return held;
  }
}

QWidget *heldControl(const QString &kind, const QString &held, QWidget *parent) {
  if (kind == QLatin1String("field")) return plainField(held, parent);
  if (kind == QLatin1String("editor")) return plainEditor(held, parent);
  auto *box = new QComboBox(parent);
  box->addItem(QStringLiteral("Curtainsider"), QStringLiteral("curtainsider"));
  box->addItem(QStringLiteral("Reefer"), QStringLiteral("reefer"));
  box->setCurrentIndex(entryIndex(box, held, held));
  return box;
}

// What a form sends of the control: the field's and the editor's value, the drop-down's data.
QString sentOf(QWidget *control) {
  if (auto *field = qobject_cast<PlainField *>(control)) return field->value();
  if (auto *editor = qobject_cast<PlainEditor *>(control)) return editor->value();
  return static_cast<QComboBox *>(control)->currentData().toString();
}

// What the control shows: never more than its bound.
qsizetype shownOf(QWidget *control) {
  if (auto *field = qobject_cast<QLineEdit *>(control)) return field->text().size();
  if (auto *editor = qobject_cast<QPlainTextEdit *>(control)) return editor->document()->characterCount() - 1;
  return static_cast<QComboBox *>(control)->currentText().size();
}

// Presses `step`'s keys on the control, as a user does.
void press(QWidget *control, Step step, const QString &held) {
  auto *line = qobject_cast<QLineEdit *>(control);
  auto *editor = qobject_cast<QPlainTextEdit *>(control);
  const auto toEnd = [&] { QTest::keyClick(control, Qt::Key_End, line ? Qt::NoModifier : Qt::ControlModifier); };
  switch (step) {
    case Step::Nothing:
      break;
    case Step::TypeAtEnd:
      toEnd();
      QTest::keyClick(control, Qt::Key_X);
      break;
    case Step::EraseThenTypeTwo:
      toEnd();
      QTest::keyClick(control, Qt::Key_Backspace);
      QTest::keyClick(control, Qt::Key_X);
      QTest::keyClick(control, Qt::Key_X);
      break;
    case Step::CorrectTheEnd:
      held_edits::press(control, held_edits::Edit::AtTheEnd, held);
      break;
    case Step::CorrectTheStart:
      held_edits::press(control, held_edits::Edit::AtTheStart, held);
      break;
    case Step::PasteOverTheMiddle:
      held_edits::press(control, held_edits::Edit::MiddlePastedOver, held);
      break;
    case Step::ReplaceWhole:
      held_edits::press(control, held_edits::Edit::ReplacedWhole, held);
      break;
    case Step::DeleteABreakAndUndo: {
      const int at = held_edits::documentPosition(held, held.indexOf(QLatin1Char('\r')));
      if (line) line->setCursorPosition(at);
      if (editor) {
        QTextCursor cursor(editor->document());
        cursor.setPosition(at);
        editor->setTextCursor(cursor);
      }
      QTest::keyClick(control, Qt::Key_Delete);
      QTest::keyClick(control, Qt::Key_Z, Qt::ControlModifier);
      break;
    }
    case Step::Replaced:
      if (line) line->setText(QStringLiteral("Replaced"));
      if (editor) editor->setPlainText(QStringLiteral("Replaced"));
      break;
    case Step::PickAnother: {
      auto *box = static_cast<QComboBox *>(control);
      box->setCurrentIndex(box->findData(QStringLiteral("curtainsider")));
      break;
    }
  }
}

// A value with the line breaks and spaces a document keeps in forms of its own: "\r\n", a lone
// "\r", a paragraph and a line separator, no-break and narrow no-break spaces, a tab.
QString withBreaksAndSpaces(qsizetype size) {
  static const QString kPart = QStringLiteral("Ramp 4\r\nGate\u00a0B\u2028Call first\rDock\u202f7\n\tNo\u2029te ");
  QString text;
  while (text.size() < size) text += kPart;
  text.truncate(size - 1);
  return text + QLatin1Char('.');
}

}  // namespace

Q_DECLARE_METATYPE(Step)

void TextBoundsTest::aHeldValueGoesBackWholeUntilTheUserChangesIt_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("held");
  QTest::addColumn<Step>("step");
  // What the form reads afterwards; a null string stands for the held value with exactly the
  // step's edit (for a value held aside, the held value itself, as it takes no edit in place).
  QTest::addColumn<QString>("sent");
  // Whether the control holds the value aside, too long to edit in place, and says so.
  QTest::addColumn<bool>("aside");
  // The bound a note names (0: no note).
  QTest::addColumn<int>("noteNames");

  const int field = long_text::kFieldChars;
  const int editor = long_text::kEditorChars;
  const QString notes = pasted(1535, 9);
  const QString megabytes = pasted(2000000, 0);
  const QString longer = sample_long_texts::lengthened(QStringLiteral("Ferry included."), 12000);
  QTest::newRow("field, short, unchanged")
      << "field" << QStringLiteral("Prishtinë") << Step::Nothing << QString() << false << 0;
  QTest::newRow("field, 1,535 characters, a key typed")
      << "field" << notes << Step::TypeAtEnd << notes << false << field;
  // What was let go comes back as room once: the second key does not fit.
  QTest::newRow("field, 1,535 characters, erased at the end")
      << "field" << notes << Step::EraseThenTypeTwo << notes.chopped(1) + QLatin1Char('x') << false << field;
  QTest::newRow("field, short, erased at the end")
      << "field" << QStringLiteral("Tail lift") << Step::EraseThenTypeTwo << QStringLiteral("Tail lifxx") << false << 0;
  QTest::newRow("editor, short, unchanged")
      << "editor" << QStringLiteral("Ferry included.") << Step::Nothing << QString() << false << 0;
  QTest::newRow("editor, 12,000 characters, a key typed")
      << "editor" << longer << Step::TypeAtEnd << longer << false << editor;
  QTest::newRow("field, 1,535 characters, replaced by the program")
      << "field" << notes << Step::Replaced << QStringLiteral("Replaced") << false << 0;
  QTest::newRow("editor, 12,000 characters, replaced by the program")
      << "editor" << longer << Step::Replaced << QStringLiteral("Replaced") << false << 0;
  QTest::newRow("editor, 12,000 characters, erased at the end")
      << "editor" << longer << Step::EraseThenTypeTwo << longer.chopped(1) + QLatin1Char('x') << false << editor;

  // Every size and shape of a held value, crossed with every kind of edit: in place, the edit
  // and nothing else; held aside, the value whole until it is replaced, and the notice before
  // any edit.
  struct Held {
    const char *name;
    QString text;
    bool asideInField;
    bool asideInEditor;
  };
  const QList<Held> helds{
      {"1,535 characters", notes, false, false},
      {"12,000 characters", longer, true, false},
      {"line breaks and special spaces", withBreaksAndSpaces(1500), false, false},
      {"400,000 characters without a blank", pasted(400000, 0), true, true},
      {"1.2 MB with blanks", sample_long_texts::lengthened(QStringLiteral("Ferry included."), 1200000), true, true},
  };
  const QList<std::pair<const char *, Step>> steps{
      {"unchanged", Step::Nothing},
      {"End, BackSpace and \"!\"", Step::CorrectTheEnd},
      {"Home, Delete and \"!\"", Step::CorrectTheStart},
      {"two characters in the middle pasted over", Step::PasteOverTheMiddle},
      {"replaced whole", Step::ReplaceWhole}};
  for (const char *kind : {"field", "editor"})
    for (const Held &held : helds)
      for (const auto &[stepName, step] : steps) {
        const bool aside = QLatin1String(kind) == QLatin1String("field") ? held.asideInField : held.asideInEditor;
        QTest::newRow(qPrintable(
            QStringLiteral("%1, %2, %3").arg(QLatin1String(kind), QLatin1String(held.name), QLatin1String(stepName))))
            << QString::fromLatin1(kind) << held.text << step
            << (aside && step != Step::ReplaceWhole ? held.text : QString()) << aside << 0;
      }

  for (const char *kind : {"field", "editor"})
    QTest::newRow(
        qPrintable(QStringLiteral("%1, line breaks and special spaces, a break deleted and undone").arg(kind)))
        << QString::fromLatin1(kind) << withBreaksAndSpaces(1500) << Step::DeleteABreakAndUndo << QString() << false
        << 0;
  QTest::newRow("field, 2 MB without a blank, unchanged")
      << "field" << megabytes << Step::Nothing << QString() << true << 0;
  QTest::newRow("drop-down, offered, unchanged")
      << "drop-down" << QStringLiteral("reefer") << Step::Nothing << QString() << false << 0;
  QTest::newRow("drop-down, 2 MB not offered, unchanged")
      << "drop-down" << megabytes << Step::Nothing << QString() << false << 0;
  QTest::newRow("drop-down, 2 MB not offered, another picked")
      << "drop-down" << megabytes << Step::PickAnother << QStringLiteral("curtainsider") << false << 0;
}

void TextBoundsTest::aHeldValueGoesBackWholeUntilTheUserChangesIt() {
  QFETCH(QString, kind);
  QFETCH(QString, held);
  QFETCH(Step, step);
  QFETCH(QString, sent);
  QFETCH(bool, aside);
  QFETCH(int, noteNames);

  QWidget window;
  auto *column = new QVBoxLayout(&window);
  QWidget *control = nullptr;
  // Opening the form: the value put in place and the control shown, laid out and painted.
  const double opening = timed([&] {
    control = heldControl(kind, held, &window);
    column->addWidget(control);
    window.resize(640, 300);
    window.show();
    window.activateWindow();
    control->setFocus();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  });
  QVERIFY2(opening < kFreezeMs, qPrintable(QStringLiteral("opening froze the program %1 ms").arg(qRound(opening))));
  // Held aside, the control says so before any edit, with the value's length; in place, it shows
  // the whole value.
  QWidget *notice = held_edits::noticeIn(control);
  QCOMPARE(notice != nullptr, aside);
  if (notice) {
    const QString told = notice->findChild<QLabel *>()->text();
    QVERIFY2(told.contains(QLocale(QLocale::English).toString(qlonglong(held.size()))), qPrintable(told));
    QVERIFY(shownOf(control) <= long_text::kShownChars + 1);
  } else if (kind != QLatin1String("drop-down")) {
    QCOMPARE(shownOf(control), held.size() - held.count(QStringLiteral("\r\n")) * int(kind == QLatin1String("editor")));
  } else {
    QVERIFY(shownOf(control) <= long_text::kEntryChars + 1);
  }

  const double stepping = timed([&] { press(control, step, held); });
  QVERIFY2(stepping < kFreezeMs, qPrintable(QStringLiteral("the keys froze the program %1 ms").arg(qRound(stepping))));
  const QString expected = sent.isNull() ? heldWithEdit(held, step) : sent;
  QCOMPARE(sentOf(control).size(), expected.size());
  QVERIFY2(sentOf(control) == expected, qPrintable(sentOf(control).left(60)));
  QLabel *note = cutNote(control);
  QCOMPARE(note != nullptr, noteNames > 0);
  if (note) QVERIFY2(note->text().contains(QString::number(noteNames)), qPrintable(note->text()));
}

void TextBoundsTest::aValueHeldAsideIsToldThenKeptOrReplaced_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<QString>("told");
  QTest::newRow("field") << "field" << QLocale(QLocale::English) << QStringLiteral("400,000 characters");
  QTest::newRow("editor") << "editor" << QLocale(QLocale::English) << QStringLiteral("400,000 characters");
  QTest::newRow("editor, in German") << "editor" << QLocale(QLocale::German) << QStringLiteral("400.000 Zeichen");
}

void TextBoundsTest::aValueHeldAsideIsToldThenKeptOrReplaced() {
  QFETCH(QString, kind);
  QFETCH(QLocale, locale);
  QFETCH(QString, told);
  const QString held = pasted(400000, 0);
  QWidget window;
  new AppLocalizationsScope(&window, locale);
  auto *column = new QVBoxLayout(&window);
  QWidget *control = heldControl(kind, held, &window);
  column->addWidget(control);
  auto *after = plainField(QString(), &window);
  column->addWidget(after);
  window.resize(640, 400);
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));

  // Told before any edit, inside the control and to screen readers, in the window's language.
  QWidget *notice = held_edits::noticeIn(control);
  QVERIFY(notice);
  const QString said = notice->findChild<QLabel *>()->text();
  QVERIFY2(said.contains(told), qPrintable(said));
  QCOMPARE(control->accessibleDescription(), said);
  auto *replace = notice->findChild<QAbstractButton *>(QLatin1String(held_aside::kReplaceName));
  QVERIFY(replace && replace->isVisible() && !replace->accessibleName().isEmpty());
  // Its button is the next stop of Tab after the control, before what follows the control.
  QWidget *next = control->nextInFocusChain();
  while (next && next != replace && next != after) next = next->nextInFocusChain();
  QCOMPARE(next, replace);

  // Replaced: the control takes what the user types, within the bound; kept again: the held value.
  replace->click();
  QVERIFY(control->hasFocus());
  QCOMPARE(sentOf(control), QString());
  QTest::keyClicks(control, QStringLiteral("Ferry included."));
  QCOMPARE(sentOf(control), QStringLiteral("Ferry included."));
  QVERIFY(!notice->findChild<QLabel *>()->text().isEmpty());
  replace->click();
  QCOMPARE(sentOf(control), held);
  QVERIFY(held_edits::noticeIn(control));
  QTest::keyClick(control, Qt::Key_X);
  QCOMPARE(sentOf(control), held);
}

namespace {

// A drop-down whose face's text room can be asked, as its style gives it.
class FaceBox : public QComboBox {
 public:
  int textRoom() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this).width() - 2;
  }
};

}  // namespace

void TextBoundsTest::aNarrowDropDownElidesItsEntry() {
  // With the program's own theme and style sheet, as the root applies them.
  applyThemeToApplication(buildVemtorTheme(), DesktopPreferenceTextScaler());
  installDropDownRules();
  QWidget window;
  auto *column = new QVBoxLayout(&window);
  FaceBox narrow;
  FaceBox fitting;
  for (FaceBox *box : {&narrow, &fitting}) {
    box->addItem(QStringLiteral("Open"), QStringLiteral("open"));
    box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    box->setFixedWidth(220);
    // Neither takes the keyboard on show, so that both faces are drawn alike.
    box->setFocusPolicy(Qt::NoFocus);
    column->addWidget(box);
  }
  // A value of the server's the list does not offer: its bounded line, wider than the face.
  narrow.setCurrentIndex(entryIndex(&narrow, QStringLiteral("x"), pasted(1200000, 9)));
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  const QString shown = narrow.currentText();
  QVERIFY(narrow.fontMetrics().horizontalAdvance(shown) > narrow.textRoom());
  // The face is the one Qt draws for the entry's beginning elided to the room it has.
  const QString beginning = long_text::elided(narrow.fontMetrics(), shown, narrow.textRoom());
  QVERIFY(beginning.endsWith(QChar(0x2026)));
  fitting.addItem(beginning);
  fitting.setCurrentIndex(1);
  QCOMPARE(narrow.grab().toImage(), fitting.grab().toImage());
  // The entry itself, what a screen reader hears and the choice made, are unchanged.
  QCOMPARE(narrow.currentText(), shown);
  QCOMPARE(narrow.currentData().toString(), QStringLiteral("x"));
  qApp->setStyleSheet(QString());
}

QTEST_MAIN(TextBoundsTest)
#include "text_bounds_test.moc"
