// test-label: frame
// The keyboard stays with the record. A list of records between a rail button and a whole-list
// action, each record a card with Pause, Rename and Delete through the kit's step: a busy control
// keeps the keyboard and refuses presses, shown busy to screen readers too; once the answer has
// rebuilt the card, the keyboard is on the same control of the same record and Tab follows the
// screen's order; a record that leaves the list leaves the keyboard on the row in its place; a
// dialog closing gives it back to the control that opened it, even when the card was rebuilt
// meanwhile. Never on another record's change, the whole-list action or the rail.
#include "shared/await_dialog.h"
#include "shared/keyed_rows.h"
#include "shared/record_actions.h"
#include "shared/step_controls.h"

#include <QAccessible>
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>

namespace {

// An answer that arrives when the test says.
class Answer : public QObject {
  Q_OBJECT
 public:
  void arrive() { Q_EMIT arrived(); }
  QCoro::Task<> wait() {
    auto arriving = qCoro(this, &Answer::arrived);
    co_await std::move(arriving);
  }

 Q_SIGNALS:
  void arrived();
};

struct Record {
  QString id;
  int version = 0;
};

struct Screen {
  Screen() : step(QStringLiteral("focusRecord"), {}, &window), rows(column) {
    window.resize(420, 400);
    auto *layout = new QVBoxLayout(&window);
    rail->setObjectName(QStringLiteral("rail"));
    layout->addWidget(rail);
    column->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    removeAll->setObjectName(QStringLiteral("removeAll"));
    layout->addWidget(removeAll);
    layout->addStretch(1);
    draw();
    window.show();
  }

  void draw() {
    rows.show(
        records, [](const Record &record) { return record.id; }, [this](const Record &record) { return card(record); },
        [](QFrame *card, const Record &record) { return card->property("version").toInt() == record.version; });
  }

  QFrame *card(const Record &record) {
    auto *card = new QFrame;
    card->setProperty("version", record.version);
    auto *line = new QHBoxLayout(card);
    const QString id = record.id;
    const auto button = [&](const char *name) {
      auto *made = new QPushButton(QString::fromLatin1(name) + QLatin1Char(' ') + id);
      made->setObjectName(QString::fromLatin1(name));
      line->addWidget(made);
      return made;
    };
    // Pause: the answer changes the record, and its card is made anew.
    pressThroughStep(
        button("pause"), &step, id,
        [this, id]() -> QCoro::Task<> {
          ++sent;
          QCoro::Task<> answered = answer.wait();
          co_await std::move(answered);
          for (Record &record : records)
            if (record.id == id) ++record.version;
          draw();
        },
        QStringLiteral("pause a record"));
    // Rename asks in a dialog first; the record changes meanwhile.
    pressThroughStep(
        button("rename"), &step, id,
        [this]() -> QCoro::Task<> {
          ++sent;
          auto *dialog = new QDialog(&window);
          dialogs.append(dialog);
          QCoro::Task<bool> closed = awaitDialog(dialog);
          co_await std::move(closed);
        },
        QStringLiteral("rename a record"));
    // Delete: the record leaves the list.
    pressThroughStep(
        button("delete"), &step, id,
        [this, id]() -> QCoro::Task<> {
          ++sent;
          QCoro::Task<> answered = answer.wait();
          co_await std::move(answered);
          records.removeIf([&id](const Record &record) { return record.id == id; });
          draw();
        },
        QStringLiteral("delete a record"));
    return card;
  }

  QPushButton *control(const QString &id, const char *name) const {
    for (QFrame *card : rows.rows())
      if (card->findChild<QPushButton *>(QString::fromLatin1(name)) &&
          card->findChild<QPushButton *>(QString::fromLatin1(name))->text().endsWith(id))
        return card->findChild<QPushButton *>(QString::fromLatin1(name));
    return nullptr;
  }

  QFrame *cardOf(const QString &id) const {
    const QPushButton *pause = control(id, "pause");
    return pause ? qobject_cast<QFrame *>(pause->parentWidget()) : nullptr;
  }

  // Where the keyboard is must never be another record's control, the whole-list action or the rail.
  QString keyboardOn() const {
    QWidget *focus = window.focusWidget();
    if (!focus) return QStringLiteral("nowhere");
    if (focus == rail) return QStringLiteral("rail");
    if (focus == removeAll) return QStringLiteral("removeAll");
    if (auto *button = qobject_cast<QPushButton *>(focus)) return button->text();
    for (const Record &record : records)
      if (focus == cardOf(record.id)) return QStringLiteral("card ") + record.id;
    return QStringLiteral("elsewhere");
  }

  QWidget window;
  QPushButton *rail = new QPushButton(QStringLiteral("Rail"));
  QWidget *list = new QWidget;
  QVBoxLayout *column = new QVBoxLayout(list);
  QPushButton *removeAll = new QPushButton(QStringLiteral("Remove all"));
  RecordActions step;
  KeyedRows<QFrame> rows;
  QList<Record> records{{QStringLiteral("1")}, {QStringLiteral("2")}, {QStringLiteral("3")}};
  Answer answer;
  QList<QPointer<QDialog>> dialogs;
  int sent = 0;
};

void space(QWidget *target) { QTest::keyClick(target, Qt::Key_Space); }

// Past the double-click interval: a press of its own, not the rest of a burst.
void waitPastTheInterval() { QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50); }

}  // namespace

class RecordFocusTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Each case begins with a press of its own, past the last case's burst.
  void init() { QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50); }
  void aBusyControlKeepsTheKeyboardAndItFollowsTheRecord();
  void aRecordThatLeavesLeavesTheKeyboardOnTheRowInItsPlace();
  void aClosedDialogGivesTheKeyboardBackToItsOpener();
};

void RecordFocusTest::aBusyControlKeepsTheKeyboardAndItFollowsTheRecord() {
  Screen screen;
  QVERIFY(QTest::qWaitForWindowActive(&screen.window));
  QPushButton *pause2 = screen.control(QStringLiteral("2"), "pause");
  pause2->setFocus();
  space(pause2);
  QCOMPARE(screen.sent, 1);
  // Busy: it keeps the keyboard, is still on, and says it is busy.
  QCOMPARE(screen.keyboardOn(), QStringLiteral("pause 2"));
  QVERIFY(pause2->isEnabled());
  QVERIFY(pause2->accessibleDescription().contains(QStringLiteral("Busy")));
  QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(pause2);
  QVERIFY(spoken && spoken->text(QAccessible::Description).contains(QStringLiteral("Busy")));
  // A press of its own while the answer is slow sends nothing.
  waitPastTheInterval();
  space(pause2);
  QCOMPARE(screen.sent, 1);
  // The answer makes the card anew: the keyboard is on the new card's Pause, no longer busy.
  screen.answer.arrive();
  QTRY_VERIFY(screen.step.isIdle());
  QPushButton *newPause2 = screen.control(QStringLiteral("2"), "pause");
  QVERIFY(newPause2 != pause2);
  QTRY_COMPARE(screen.keyboardOn(), QStringLiteral("pause 2"));
  QVERIFY(!newPause2->accessibleDescription().contains(QStringLiteral("Busy")));
  // Tab follows the screen's order: the record's next control, then the next record's.
  QTest::keyClick(newPause2, Qt::Key_Tab);
  QCOMPARE(screen.keyboardOn(), QStringLiteral("rename 2"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(screen.keyboardOn(), QStringLiteral("delete 2"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(screen.keyboardOn(), QStringLiteral("pause 3"));
  for (int i = 0; i < 3; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(screen.keyboardOn(), QStringLiteral("removeAll"));
}

void RecordFocusTest::aRecordThatLeavesLeavesTheKeyboardOnTheRowInItsPlace() {
  Screen screen;
  QVERIFY(QTest::qWaitForWindowActive(&screen.window));
  // The middle record leaves: the row that took its place has the keyboard.
  QPushButton *delete2 = screen.control(QStringLiteral("2"), "delete");
  delete2->setFocus();
  space(delete2);
  QCOMPARE(screen.keyboardOn(), QStringLiteral("delete 2"));
  screen.answer.arrive();
  QTRY_VERIFY(screen.step.isIdle());
  QTRY_COMPARE(screen.keyboardOn(), QStringLiteral("card 3"));
  // Tab goes on from the row to its own controls.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(screen.keyboardOn(), QStringLiteral("pause 3"));
  // The last record leaves: the row before it.
  waitPastTheInterval();
  QPushButton *delete3 = screen.control(QStringLiteral("3"), "delete");
  delete3->setFocus();
  space(delete3);
  screen.answer.arrive();
  QTRY_VERIFY(screen.step.isIdle());
  QTRY_COMPARE(screen.keyboardOn(), QStringLiteral("card 1"));
  QCOMPARE(screen.sent, 2);
}

void RecordFocusTest::aClosedDialogGivesTheKeyboardBackToItsOpener() {
  Screen screen;
  QVERIFY(QTest::qWaitForWindowActive(&screen.window));
  // Plainly closed: back on the control that opened it.
  QPushButton *rename1 = screen.control(QStringLiteral("1"), "rename");
  rename1->setFocus();
  space(rename1);
  QTRY_VERIFY(!screen.dialogs.isEmpty() && screen.dialogs.last() && screen.dialogs.last()->isVisible());
  screen.dialogs.last()->reject();
  QTRY_VERIFY(screen.step.isIdle());
  QTRY_COMPARE(screen.keyboardOn(), QStringLiteral("rename 1"));
  // The record's card is made anew while the dialog is open (another change of it answered).
  waitPastTheInterval();
  space(rename1);
  QTRY_VERIFY(screen.dialogs.last() && screen.dialogs.last()->isVisible());
  ++screen.records[0].version;
  screen.draw();
  screen.dialogs.last()->reject();
  QTRY_VERIFY(screen.step.isIdle());
  QVERIFY(screen.control(QStringLiteral("1"), "rename") != rename1);
  QTRY_COMPARE(screen.keyboardOn(), QStringLiteral("rename 1"));
}

QTEST_MAIN(RecordFocusTest)
#include "record_focus_test.moc"
