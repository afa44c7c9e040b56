// test-label: frame
// One burst of presses is one intent, however it is pressed. A list whose rows each remove their
// record through the kit's step, with a fast answer: the list is drawn again before the next press
// of the burst, and the next record's button lies where the pressed one was (under the pointer,
// or holding the keyboard as Qt would hand it on). A triple click, Space or Return twice and a
// held key act once, on the record pressed; a press after the double-click interval is a new
// intent. A dialog's confirm double-clicked, triple-clicked, confirmed with Return twice or with
// Return held accepts once, and the rest of the burst reaches nothing under the closed dialog, nor
// the text field of a dialog the burst opened. A held key is one intent until it is released,
// however the window system tells its repeats and however late after the press they come. Quick
// presses that are intents of their own, or one intent made of several presses, all act.
// Rows of a list and cards, which act on the keys in their own way, act once for a held Return or
// Space and for a quick second press; keys that must repeat (Backspace held after a Return that
// sent, Down held in a list) act on every repeat.
#include "shared/press_burst.h"
#include "shared/await_dialog.h"
#include "shared/confirm_dialog.h"
#include "shared/item_activation.h"
#include "shared/keyed_rows.h"
#include "shared/pressable_card.h"
#include "shared/record_actions.h"
#include "shared/step_controls.h"
#include "support/press_kinds.h"
#include "support/user_clicks.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStringListModel>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>

namespace {

using press_kinds::Press;

void key(QWidget *target, QEvent::Type type, Qt::Key code, bool autoRepeat) {
  const QString text = code == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
  QKeyEvent event(type, code, Qt::NoModifier, text, autoRepeat);
  QApplication::sendEvent(target, &event);
  QCoreApplication::processEvents();
}

// A press as the window system tells it, with its own time. The event lies where the one before
// lay, as two presses told one after the other do.
void systemPress(QWidget *target, Qt::Key code, ulong time) {
  QKeyEvent event(QEvent::KeyPress, code, Qt::NoModifier, QStringLiteral("\r"));
  event.setTimestamp(time);
  QApplication::sendEvent(target, &event);
  QCoreApplication::processEvents();
}

int interval() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

QCoro::Task<> answerOf(QDialog *dialog, std::optional<bool> *answer) {
  QCoro::Task<bool> waiting = awaitDialog(dialog);
  *answer = co_await std::move(waiting);
}

// Rows of records, each a button that removes its record through the step; the answer is in
// at once and the rows are drawn again.
struct RecordList {
  RecordList() : step(QStringLiteral("burstRecord"), {}, &window), rows(column) {
    window.resize(320, 260);
    column->setAlignment(Qt::AlignTop);
    draw();
    window.show();
  }

  void draw() {
    rows.show(
        records, [](const QString &id) { return id; },
        [this](const QString &id) {
          auto *button = new QPushButton(QStringLiteral("Remove ") + id);
          button->setObjectName(id);
          button->setFixedSize(200, 40);
          // Return presses it on its own, as a dialog's buttons and the program's cards do.
          button->setAutoDefault(true);
          pressThroughStep(
              button, &step, id,
              [this, id]() -> QCoro::Task<> {
                acted.append(id);
                records.removeAll(id);
                draw();
                co_return;
              },
              QStringLiteral("remove a record"));
          return button;
        },
        [](QPushButton *, const QString &) { return true; });
  }

  // The button at the first row's place now.
  QPushButton *first() const { return rows.rows().isEmpty() ? nullptr : rows.rows().first(); }

  QWidget window;
  QVBoxLayout *column = new QVBoxLayout(&window);
  RecordActions step;
  KeyedRows<QPushButton> rows;
  QStringList records{QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")};
  QStringList acted;
};

// A key typed as the window system tells it, `gap` after the one before: its text and its time.
void typed(QWidget *to, Qt::Key code, const QString &text, ulong &time) {
  for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent event(type, code, Qt::NoModifier, text);
    event.setTimestamp(time);
    QApplication::sendEvent(to, &event);
    QCoreApplication::processEvents();
    time += 10;
  }
  time += press_kinds::kBurstGapMs;
}

// A list whose rows open with the keys (item_activation.h) beside a column of cards: each counts
// what it opened.
struct RowsAndCards {
  RowsAndCards() {
    window.resize(420, 300);
    auto *row = new QHBoxLayout(&window);
    list->setModel(&model);
    activateRowsWithKeys(list, [this](const QModelIndex &index) { opened << index.row(); });
    row->addWidget(list);
    auto *cards = new QWidget;
    auto *column = new QVBoxLayout(cards);
    for (int i = 0; i < 3; ++i) {
      auto *card = new PressableCard;
      card->setMinimumSize(120, 40);
      QObject::connect(card, &PressableCard::pressed, &window, [this, i] { opened << i; });
      column->addWidget(card);
      this->cards << card;
    }
    row->addWidget(cards);
    window.show();
  }

  QWidget window;
  QStringListModel model{{QStringLiteral("Teuta"), QStringLiteral("Besa"), QStringLiteral("Arben")}};
  QListView *list = new QListView;
  QList<PressableCard *> cards;
  QList<int> opened;
};

enum class Holder { Row, Card };
enum class Keys { Held, Twice, TwiceAfterTheInterval };

QString kindName(Press press) {
  for (const press_kinds::Kind &kind : press_kinds::all())
    if (kind.press == press) return QString::fromLatin1(kind.name);
  return {};
}

}  // namespace

Q_DECLARE_METATYPE(Holder)
Q_DECLARE_METATYPE(Keys)
Q_DECLARE_METATYPE(press_kinds::Press)
Q_DECLARE_METATYPE(press_kinds::Repeats)
Q_DECLARE_METATYPE(press_kinds::QuickPress)

class PressBurstTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The rule of bursts watches from the start, as the program's root makes it.
  void initTestCase() { press_burst::watch(); }
  // Each case begins with a press of its own, past the last case's burst.
  void init() { QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50); }
  void aBurstActsOnceOnTheRecordPressed_data();
  void aBurstActsOnceOnTheRecordPressed();
  void aConfirmActsOnceAndNothingBelowItHears_data();
  void aConfirmActsOnceAndNothingBelowItHears();
  void theRestOfABurstTypesNothingIntoTheDialogItOpened();
  void quickPressesAllAct_data();
  void quickPressesAllAct();
  void aRowOrCardActsOnceForAHeldKey_data();
  void aRowOrCardActsOnceForAHeldKey();
  void keysThatMustRepeatActOnEveryRepeat_data();
  void keysThatMustRepeatActOnEveryRepeat();
};

void PressBurstTest::aBurstActsOnceOnTheRecordPressed_data() {
  QTest::addColumn<Press>("press");
  QTest::addColumn<press_kinds::Repeats>("repeats");
  QTest::addColumn<bool>("afterTheInterval");
  QTest::addColumn<QStringList>("acted");
  using press_kinds::Repeats;
  for (const press_kinds::Kind &kind : press_kinds::all())
    if (press_kinds::isBurst(kind.press))
      QTest::newRow(kind.name) << kind.press << Repeats::Flagged << false << QStringList{QStringLiteral("7")};
  // The repeats come after the keyboard's repeat delay, later than the double-click interval.
  QTest::newRow("held Return, its first repeat unflagged")
      << Press::HeldReturn << Repeats::FirstUnflagged << false << QStringList{QStringLiteral("7")};
  QTest::newRow("held Return, no repeat flagged")
      << Press::HeldReturn << Repeats::Unflagged << false << QStringList{QStringLiteral("7")};
  QTest::newRow("a click after the interval is a new intent")
      << Press::DoubleClick << Repeats::Flagged << true << QStringList{QStringLiteral("7"), QStringLiteral("8")};
}

void PressBurstTest::aBurstActsOnceOnTheRecordPressed() {
  QFETCH(Press, press);
  QFETCH(press_kinds::Repeats, repeats);
  QFETCH(bool, afterTheInterval);
  QFETCH(QStringList, acted);
  RecordList list;
  QVERIFY(QTest::qWaitForWindowExposed(&list.window));
  const QPoint place = user_clicks::placeOf(list.first(), {});
  const auto pressKey = [&list](Qt::Key code, int times) {
    for (int i = 0; i < times; ++i) {
      // Wherever the keyboard went, the worst place is the next record's button.
      QPushButton *target = list.first();
      if (!target) return;
      target->setFocus();
      QTest::keyClick(target, code);
    }
  };
  switch (press) {
    case Press::DoubleClick:
    case Press::TripleClick: {
      const int first = user_clicks::freshClickTime();
      const int clicks = press_kinds::clicksOf(press);
      const int gap = afterTheInterval ? interval() + 50 : press_kinds::kBurstGapMs;
      for (int i = 0; i < clicks; ++i) {
        user_clicks::clickAtScreen(place, first + i * gap);
        // The rows are laid out again before the next click: it lands on the next record's button.
        QTRY_VERIFY(!list.first() || list.window.childAt(list.window.mapFromGlobal(place)) == list.first());
      }
      QTest::lastMouseTimestamp = first + (clicks - 1) * gap;
      break;
    }
    case Press::SpaceTwice:
      pressKey(Qt::Key_Space, 2);
      break;
    case Press::ReturnTwice:
      pressKey(Qt::Key_Return, 2);
      break;
    case Press::HeldReturn: {
      QPushButton *target = list.first();
      target->setFocus();
      if (repeats != press_kinds::Repeats::Flagged) {
        press_kinds::hold(target, Qt::Key_Return, repeats, [] { return true; });
        break;
      }
      key(target, QEvent::KeyPress, Qt::Key_Return, false);
      // The repeats reach the next record's button, or the window once no record is left.
      const auto holder = [&list]() -> QWidget * { return list.first() ? list.first() : &list.window; };
      for (int i = 0; i < 3; ++i) {
        key(holder(), QEvent::KeyRelease, Qt::Key_Return, true);
        key(holder(), QEvent::KeyPress, Qt::Key_Return, true);
      }
      key(holder(), QEvent::KeyRelease, Qt::Key_Return, false);
      break;
    }
    default:
      QFAIL("not a burst on the control");
  }
  QTest::qWait(50);
  QCOMPARE(list.acted, acted);
  QVERIFY(list.step.isIdle());
}

void PressBurstTest::aConfirmActsOnceAndNothingBelowItHears_data() {
  QTest::addColumn<Press>("press");
  QTest::addColumn<bool>("releaseLost");
  QTest::addColumn<press_kinds::Repeats>("repeats");
  using press_kinds::Repeats;
  for (const press_kinds::Kind &kind : press_kinds::all())
    if (press_kinds::confirmsByClicks(kind.press)) QTest::newRow(kind.name) << kind.press << false << Repeats::Flagged;
  QTest::newRow("Return twice") << Press::ReturnTwice << false << Repeats::Flagged;
  // The dialog's window closes under the key, so its release reaches no widget.
  QTest::newRow("Return twice, the first release lost") << Press::ReturnTwice << true << Repeats::Flagged;
  // Held until well after the dialog closed, its repeats reaching the window below.
  QTest::newRow("Return held, its repeats flagged") << Press::HeldConfirm << false << Repeats::Flagged;
  QTest::newRow("Return held, its first repeat unflagged") << Press::HeldConfirm << false << Repeats::FirstUnflagged;
  QTest::newRow("Return held, no repeat flagged") << Press::HeldConfirm << false << Repeats::Unflagged;
}

void PressBurstTest::aConfirmActsOnceAndNothingBelowItHears() {
  QFETCH(Press, press);
  QFETCH(bool, releaseLost);
  QFETCH(press_kinds::Repeats, repeats);
  // A window wholly covered by one button: whatever the rest of the burst reaches below the
  // dialog, it presses that button.
  QWidget window;
  window.resize(700, 500);
  auto *column = new QVBoxLayout(&window);
  auto *below = new QPushButton(QStringLiteral("Below"));
  below->setAutoDefault(true);
  below->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  column->addWidget(below);
  int belowPressed = 0;
  QObject::connect(below, &QPushButton::clicked, &window, [&belowPressed] { ++belowPressed; });
  window.show();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  below->setFocus();

  std::optional<bool> answer;
  int accepted = 0;
  QPointer<ConfirmDialog> dialog = new ConfirmDialog(QStringLiteral("Remove?"), QStringLiteral("It goes."),
                                                     QStringLiteral("Remove"), QStringLiteral("Cancel"), &window);
  QObject::connect(dialog, &QDialog::accepted, &window, [&accepted] { ++accepted; });
  QCoro::Task<> waiting = answerOf(dialog, &answer);
  QVERIFY(QTest::qWaitForWindowExposed(dialog));
  dialog->move(window.geometry().center() - dialog->rect().center());
  QTRY_VERIFY(window.geometry().contains(dialog->geometry()));

  if (press == Press::HeldConfirm) {
    dialog->confirmButton()->setFocus();
    press_kinds::hold(dialog->confirmButton(), Qt::Key_Return, repeats, [&answer] { return answer.has_value(); });
  } else if (press == Press::ReturnTwice && !releaseLost) {
    dialog->confirmButton()->setFocus();
    QTest::keyClick(dialog->confirmButton(), Qt::Key_Return);
    QTRY_VERIFY(answer.has_value());
    // The keyboard is back below, on what opened the dialog.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : below, Qt::Key_Return);
  } else if (press == Press::ReturnTwice) {
    dialog->confirmButton()->setFocus();
    const ulong first = ulong(user_clicks::freshClickTime());
    for (ulong time : {first, first + 80}) {
      QWidget *target = dialog && dialog->isVisible() ? dialog->confirmButton() : QApplication::focusWidget();
      systemPress(target ? target : below, Qt::Key_Return, time);
    }
  } else {
    const QPoint place = user_clicks::placeOf(dialog->confirmButton(), {});
    const int first = user_clicks::freshClickTime();
    const int clicks = press_kinds::clicksOf(press);
    for (int i = 0; i < clicks; ++i) {
      user_clicks::clickAtScreen(place, first + i * press_kinds::kBurstGapMs);
      // The dialog has gone before the next click: it lands on the window below.
      QTRY_VERIFY(!dialog || !dialog->isVisible());
    }
    QTest::lastMouseTimestamp = first + (clicks - 1) * press_kinds::kBurstGapMs;
  }
  QTRY_VERIFY(answer.has_value());
  QTest::qWait(50);
  QCOMPARE(*answer, true);
  QCOMPARE(accepted, 1);
  QCOMPARE(belowPressed, 0);
  // A press of its own, later, reaches the window again.
  user_clicks::click(below);
  QTRY_COMPARE(belowPressed, 1);
}

void PressBurstTest::theRestOfABurstTypesNothingIntoTheDialogItOpened() {
  // Space on a button opens a dialog whose text field takes the keyboard: the burst's second
  // Space reaches the field, and types nothing there; a Space of its own, later, types one.
  QWidget window;
  window.resize(320, 200);
  auto *open = new QPushButton(QStringLiteral("Open"), &window);
  QPointer<QDialog> dialog;
  QLineEdit *field = nullptr;
  QObject::connect(open, &QPushButton::clicked, &window, [&] {
    dialog = new QDialog(&window);
    field = new QLineEdit(dialog);
    dialog->open();
    field->setFocus();
  });
  window.show();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  open->setFocus();
  press_kinds::keys(open, Qt::Key_Space, 2, false, [&](int) {
    QVERIFY(dialog && QTest::qWaitForWindowActive(dialog));
    QCOMPARE(QApplication::focusWidget(), field);
  });
  QVERIFY(dialog && field);
  QCOMPARE(field->text(), QString());
  press_kinds::keys(field, Qt::Key_Space, 1, false);
  QCOMPARE(field->text(), QStringLiteral(" "));
}

void PressBurstTest::quickPressesAllAct_data() {
  QTest::addColumn<press_kinds::QuickPress>("press");
  for (const press_kinds::Quick &kind : press_kinds::quick()) QTest::newRow(kind.name) << kind.press;
}

void PressBurstTest::quickPressesAllAct() {
  using press_kinds::QuickPress;
  QFETCH(QuickPress, press);
  // A form whose two buttons each begin a step, a field that sends on Return (emptied as the
  // composer is) and a multi-line editor.
  QWidget window;
  window.resize(520, 320);
  auto *column = new QVBoxLayout(&window);
  RecordActions step(QStringLiteral("quickPress"), {}, &window);
  QStringList acted;
  QList<QPushButton *> buttons;
  auto *row = new QHBoxLayout;
  for (const QString &name : {QStringLiteral("first"), QStringLiteral("second")}) {
    auto *button = new QPushButton(name);
    button->setFixedSize(120, 40);
    pressThroughStep(
        button, &step, name,
        [&acted, name]() -> QCoro::Task<> {
          acted.append(name);
          co_return;
        },
        QStringLiteral("press a quick control"));
    buttons.append(button);
    row->addWidget(button);
    row->addStretch(1);
  }
  column->addLayout(row);
  auto *field = new QLineEdit;
  QObject::connect(field, &QLineEdit::returnPressed, field, [field, &acted] {
    if (field->text().isEmpty()) return;
    acted.append(field->text());
    press_burst::spend();
    field->clear();
  });
  column->addWidget(field);
  auto *editor = new QPlainTextEdit;
  column->addWidget(editor);
  window.show();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  ulong &time = press_kinds::keyClock();
  time += 10000;

  switch (press) {
    case QuickPress::TwoControls: {
      const int first = user_clicks::freshClickTime();
      user_clicks::clickAtScreen(user_clicks::placeOf(buttons.at(0), {}), first);
      user_clicks::clickAtScreen(user_clicks::placeOf(buttons.at(1), {}), first + press_kinds::kBurstGapMs);
      QTest::lastMouseTimestamp = first + press_kinds::kBurstGapMs;
      QTRY_COMPARE(acted, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
      break;
    }
    case QuickPress::WordSelected: {
      field->setText(QStringLiteral("Loading at dawn"));
      field->setFocus();
      // Inside "dawn".
      int x = 0;
      while (x < field->width() && field->cursorPositionAt(QPoint(x, field->height() / 2)) < 13) ++x;
      user_clicks::doubleClick(field, QPoint(x, field->height() / 2));
      QCOMPARE(field->selectedText(), QStringLiteral("dawn"));
      break;
    }
    case QuickPress::TypedAndSentTwice:
      field->setFocus();
      for (int i = 0; i < 2; ++i) {
        typed(field, Qt::Key_O, QStringLiteral("o"), time);
        typed(field, Qt::Key_K, QStringLiteral("k"), time);
        typed(field, Qt::Key_Return, QStringLiteral("\r"), time);
      }
      QCOMPARE(acted, (QStringList{QStringLiteral("ok"), QStringLiteral("ok")}));
      QCOMPARE(field->text(), QString());
      break;
    case QuickPress::SpaceTabSpace:
      buttons.at(0)->setFocus();
      typed(buttons.at(0), Qt::Key_Space, QStringLiteral(" "), time);
      typed(QApplication::focusWidget(), Qt::Key_Tab, QStringLiteral("\t"), time);
      QCOMPARE(QApplication::focusWidget(), buttons.at(1));
      typed(buttons.at(1), Qt::Key_Space, QStringLiteral(" "), time);
      QTRY_COMPARE(acted, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
      break;
    case QuickPress::BlankLineInEditor:
      editor->setPlainText(QStringLiteral("Loading at dawn"));
      editor->moveCursor(QTextCursor::End);
      editor->setFocus();
      typed(editor, Qt::Key_Return, QStringLiteral("\r"), time);
      typed(editor, Qt::Key_Return, QStringLiteral("\r"), time);
      QCOMPARE(editor->toPlainText(), QStringLiteral("Loading at dawn\n\n"));
      break;
  }
}

void PressBurstTest::aRowOrCardActsOnceForAHeldKey_data() {
  QTest::addColumn<Holder>("holder");
  QTest::addColumn<int>("key");
  QTest::addColumn<Keys>("keys");
  QTest::addColumn<press_kinds::Repeats>("repeats");
  QTest::addColumn<int>("opened");
  using press_kinds::Repeats;
  const QString held = kindName(Press::HeldOnRow);
  for (const auto &[holder, what] : {std::pair{Holder::Row, "row"}, std::pair{Holder::Card, "card"}})
    for (const auto &[key, keyName] :
         {std::pair{int(Qt::Key_Return), "Return"}, std::pair{int(Qt::Key_Space), "Space"}}) {
      const QString on = QStringLiteral(" (%1 on a %2)").arg(QLatin1String(keyName), QLatin1String(what));
      for (const auto &[repeats, told] : {std::pair{Repeats::Flagged, "repeats flagged"},
                                          std::pair{Repeats::FirstUnflagged, "first repeat unflagged"},
                                          std::pair{Repeats::Unflagged, "no repeat flagged"}})
        QTest::newRow(qPrintable(held + QStringLiteral(", ") + QLatin1String(told) + on))
            << holder << key << Keys::Held << repeats << 1;
      QTest::newRow(qPrintable(QStringLiteral("twice quickly") + on))
          << holder << key << Keys::Twice << Repeats::Flagged << 1;
      // What the rule must leave alone: a press of its own, later, acts again.
      QTest::newRow(qPrintable(QStringLiteral("again after the interval") + on))
          << holder << key << Keys::TwiceAfterTheInterval << Repeats::Flagged << 2;
    }
}

void PressBurstTest::aRowOrCardActsOnceForAHeldKey() {
  QFETCH(Holder, holder);
  QFETCH(int, key);
  QFETCH(Keys, keys);
  QFETCH(press_kinds::Repeats, repeats);
  QFETCH(int, opened);
  RowsAndCards f;
  QVERIFY(QTest::qWaitForWindowActive(&f.window));
  QWidget *target = f.cards.at(1);
  if (holder == Holder::Row) {
    target = f.list;
    f.list->setCurrentIndex(f.model.index(1));
  }
  target->setFocus(Qt::TabFocusReason);
  const auto code = Qt::Key(key);
  switch (keys) {
    case Keys::Held:
      press_kinds::hold(target, code, repeats, [] { return true; });
      break;
    case Keys::Twice:
      press_kinds::keys(target, code, 2, false);
      break;
    case Keys::TwiceAfterTheInterval:
      press_kinds::keys(target, code, 1, false);
      press_kinds::keyClock() += ulong(interval() + 50);
      press_kinds::keys(target, code, 1, false);
      break;
  }
  QTest::qWait(50);
  QCOMPARE(f.opened, QList<int>(opened, 1));
}

void PressBurstTest::keysThatMustRepeatActOnEveryRepeat_data() {
  QTest::addColumn<bool>("backspace");
  QTest::addColumn<press_kinds::Repeats>("repeats");
  using press_kinds::Repeats;
  for (const auto &[repeats, told] :
       {std::pair{Repeats::Flagged, "repeats flagged"}, std::pair{Repeats::Unflagged, "no repeat flagged"}}) {
    QTest::newRow(qPrintable(QStringLiteral("Backspace held after a Return that sent, %1").arg(QLatin1String(told))))
        << true << repeats;
    QTest::newRow(qPrintable(QStringLiteral("Down held in a list, %1").arg(QLatin1String(told)))) << false << repeats;
  }
}

void PressBurstTest::keysThatMustRepeatActOnEveryRepeat() {
  QFETCH(bool, backspace);
  QFETCH(press_kinds::Repeats, repeats);
  // A field that sends on Return (and takes the next text, the press spent), and a long list
  // whose rows open with the keys.
  QWidget window;
  window.resize(320, 400);
  auto *column = new QVBoxLayout(&window);
  auto *field = new QLineEdit;
  QStringList sent;
  QObject::connect(field, &QLineEdit::returnPressed, field, [field, &sent] {
    sent.append(field->text());
    press_burst::spend();
    field->setText(QStringLiteral("Loading at dawn, gate 4"));
  });
  column->addWidget(field);
  QStringList names;
  for (int i = 0; i < 200; ++i) names << QStringLiteral("Chat %1").arg(i);
  QStringListModel model(names);
  auto *list = new QListView;
  list->setModel(&model);
  activateRowsWithKeys(list, [](const QModelIndex &) {});
  column->addWidget(list);
  window.show();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  // The hold ends some repeats after this answers true: the press and every repeat act.
  int repeatsSeen = 0;
  const auto counted = [&repeatsSeen] { return ++repeatsSeen > 8; };
  if (backspace) {
    field->setFocus();
    field->setText(QStringLiteral("ok"));
    press_kinds::keys(field, Qt::Key_Return, 1, false);
    QCOMPARE(sent, QStringList{QStringLiteral("ok")});
    const QString before = field->text();
    press_kinds::hold(field, Qt::Key_Backspace, repeats, counted);
    QCOMPARE(field->text(), before.left(before.size() - 1 - repeatsSeen));
    return;
  }
  list->setFocus(Qt::TabFocusReason);
  list->setCurrentIndex(model.index(0));
  press_kinds::hold(list, Qt::Key_Down, repeats, counted);
  QCOMPARE(list->currentIndex().row(), 1 + repeatsSeen);
}

QTEST_MAIN(PressBurstTest)
#include "press_burst_test.moc"
