// test-label: frame
// The kit's one step for a change on a record: the record is busy from the start of its action
// until the action (with the list's reload) has ended, a second action on it runs nothing while
// another record's runs, a change of the whole list waits for none and lets none beside it, and
// a failure is told and the list loaded again before the record is free (or, for a caller that
// shows it itself, thrown after the reload); the end of the session ends it without a word, and
// a failure after the screen went is passed on to the caller, with nothing told or loaded. The
// marks are the record's, not the view's: another view of the same kind sees the record busy,
// one opened meanwhile too, and each view holding its own copy loads it again before the record
// is free. A double-click acts once, on what was clicked: its second click reaches nothing once
// the first has begun an action, even when the answer came back between the two clicks and put
// another record's button under the pointer.
#include "shared/record_actions.h"
#include "core/errors.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "support/user_clicks.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A step of a change (its dialog, its request, the list's reload) that ends when the test says.
class Pending : public QObject {
  Q_OBJECT
 public:
  void finish() { settle(); }
  void fail(const QString &message) {
    failure_ = message;
    settle();
  }
  void endSession() {
    sessionEnded_ = true;
    settle();
  }
  QCoro::Task<> wait() {
    started = true;
    co_await qCoro(this, &Pending::settled);
    if (sessionEnded_) throw SessionEnded();
    if (failure_) throw AppError(*failure_);
  }

 Q_SIGNALS:
  void settled();

 private:
  void settle() {
    Q_EMIT settled();
    QCoreApplication::processEvents();
  }

  std::optional<QString> failure_;
  bool sessionEnded_ = false;

 public:
  bool started = false;
};

struct Fixture {
  Fixture()
      : actions(QStringLiteral("test"), {[this] {
                                           reloads.append(new Pending);
                                           return reloads.last()->wait();
                                         },
                                         [this](const QString &text) { told.append(text); }}) {}
  ~Fixture() {
    qDeleteAll(changes);
    qDeleteAll(reloads);
  }

  // Starts an action on `key` whose change ends when the test settles changes.last(); `ran`
  // takes whether it ran once it has ended.
  std::function<QCoro::Task<>()> nextChange() {
    changes.append(new Pending);
    Pending *change = changes.last();
    return [change] { return change->wait(); };
  }
  void start(const QString &key, std::optional<bool> *ran,
             RecordActions::Failure failure = RecordActions::Failure::Tell) {
    std::function<QCoro::Task<>()> change = nextChange();
    runDetached(record(actions.run(key, std::move(change), failure), ran), QStringLiteral("run a test action"));
  }
  static QCoro::Task<> record(QCoro::Task<bool> running, std::optional<bool> *ran) {
    const bool did = co_await std::move(running);
    *ran = did;
  }

  RecordActions actions;
  QList<Pending *> changes;
  QList<Pending *> reloads;
  QStringList told;
};

QCoro::Task<> doneNow() { co_return; }

}  // namespace

class RecordActionsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void oneActionAtATimePerRecord();
  void aFailureIsToldAndTheListLoadedBeforeTheRecordIsFree();
  void aFailureTheCallerShowsIsThrownAfterTheReload();
  void aChangeOfTheWholeListExcludesEveryOther();
  void theEndOfTheSessionEndsItWithoutAWord();
  void aFailureAfterTheScreenWentIsPassedOn();
  void theMarksAreTheRecordsNotTheViews();
  void aDoubleClickActsOnceOnWhatWasClicked();
};

void RecordActionsTest::oneActionAtATimePerRecord() {
  Fixture f;
  std::optional<bool> first, second, other;
  f.start(QStringLiteral("7"), &first);
  // Busy at once: before the change's dialog or request has answered anything.
  QVERIFY(f.actions.isBusy(QStringLiteral("7")));
  QVERIFY(!f.actions.isIdle());
  f.start(QStringLiteral("7"), &second);
  QCOMPARE(second, std::optional<bool>(false));
  QVERIFY(!f.changes.at(1)->started);
  f.start(QStringLiteral("8"), &other);
  QVERIFY(f.actions.isBusy(QStringLiteral("8")));
  f.changes.at(0)->finish();
  QCOMPARE(first, std::optional<bool>(true));
  QVERIFY(!f.actions.isBusy(QStringLiteral("7")));
  QVERIFY(f.actions.isBusy(QStringLiteral("8")));
  f.changes.at(2)->finish();
  QVERIFY(f.actions.isIdle());
  QVERIFY(f.reloads.isEmpty() && f.told.isEmpty());
}

void RecordActionsTest::aFailureIsToldAndTheListLoadedBeforeTheRecordIsFree() {
  Fixture f;
  std::optional<bool> ran;
  f.start(QStringLiteral("7"), &ran);
  f.changes.at(0)->fail(QStringLiteral("Session not found."));
  QCOMPARE(f.told, QStringList{"Session not found."});
  QCOMPARE(f.reloads.size(), 1);
  // Until the list shows what the server holds, the record stays busy.
  QVERIFY(f.actions.isBusy(QStringLiteral("7")));
  std::optional<bool> meanwhile;
  f.start(QStringLiteral("7"), &meanwhile);
  QCOMPARE(meanwhile, std::optional<bool>(false));
  QVERIFY(!f.changes.at(1)->started);
  f.reloads.at(0)->finish();
  QCOMPARE(ran, std::optional<bool>(true));
  QVERIFY(f.actions.isIdle());
}

void RecordActionsTest::aFailureTheCallerShowsIsThrownAfterTheReload() {
  Fixture f;
  std::optional<QString> caught;
  const auto run = [&f, &caught]() -> QCoro::Task<> {
    std::function<QCoro::Task<>()> change = f.nextChange();
    try {
      QCoro::Task<bool> running = f.actions.run(QStringLiteral("7"), std::move(change), RecordActions::Failure::Throw);
      co_await std::move(running);
    } catch (const std::exception &error) {
      caught = errorText(error);
    }
  };
  QCoro::Task<> running = run();
  f.changes.at(0)->fail(QStringLiteral("Ticket locked."));
  QVERIFY(f.told.isEmpty());
  QVERIFY(!caught);
  f.reloads.at(0)->finish();
  QCOMPARE(caught, std::optional<QString>(QStringLiteral("Ticket locked.")));
  QVERIFY(f.actions.isIdle());
}

void RecordActionsTest::aChangeOfTheWholeListExcludesEveryOther() {
  Fixture f;
  std::optional<bool> record, whole, beside;
  f.start(QStringLiteral("7"), &record);
  f.start(RecordActions::kWholeList, &whole);
  QCOMPARE(whole, std::optional<bool>(false));
  f.changes.at(0)->finish();
  whole.reset();
  f.start(RecordActions::kWholeList, &whole);
  QVERIFY(f.changes.at(2)->started);
  QVERIFY(f.actions.runs(RecordActions::kWholeList));
  QVERIFY(f.actions.isBusy(QStringLiteral("7")) && f.actions.isBusy(QStringLiteral("9")));
  f.start(QStringLiteral("9"), &beside);
  QCOMPARE(beside, std::optional<bool>(false));
  f.changes.at(2)->finish();
  QCOMPARE(whole, std::optional<bool>(true));
  QVERIFY(f.actions.isIdle());
}

void RecordActionsTest::theEndOfTheSessionEndsItWithoutAWord() {
  Fixture f;
  std::optional<bool> ran;
  f.start(QStringLiteral("7"), &ran);
  f.changes.at(0)->endSession();
  QCOMPARE(ran, std::optional<bool>(true));
  QVERIFY(f.told.isEmpty() && f.reloads.isEmpty());
  QVERIFY(f.actions.isIdle());
}

void RecordActionsTest::aFailureAfterTheScreenWentIsPassedOn() {
  Fixture f;
  QStringList told;
  int reloads = 0;
  auto *actions = new RecordActions(QStringLiteral("test"), {[&reloads] {
                                                               ++reloads;
                                                               return doneNow();
                                                             },
                                                             [&told](const QString &text) { told.append(text); }});
  std::optional<QString> caught;
  std::optional<bool> ran;
  const auto run = [&f, &caught, &ran, actions]() -> QCoro::Task<> {
    std::function<QCoro::Task<>()> change = f.nextChange();
    try {
      QCoro::Task<bool> running = actions->run(QStringLiteral("7"), std::move(change));
      ran = co_await std::move(running);
    } catch (const std::exception &error) {
      caught = errorText(error);
    }
  };
  QCoro::Task<> running = run();
  delete actions;
  f.changes.at(0)->fail(QStringLiteral("Gateway timeout."));
  QCOMPARE(caught, std::optional<QString>(QStringLiteral("Gateway timeout.")));
  QVERIFY(!ran);
  QVERIFY(told.isEmpty());
  QCOMPARE(reloads, 0);
}

void RecordActionsTest::theMarksAreTheRecordsNotTheViews() {
  AppState state(nullptr, nullptr, nullptr);
  QObject root;
  AppState::provide(&root, &state);
  const QString kind = QStringLiteral("device");
  // Two views of the devices: a dialog, and a page that loaded its own copy of them.
  auto *dialog = new QObject(&root);
  auto *page = new QObject(&root);
  QList<Pending *> pageLoads;
  const auto makeStep = [&](QObject *view, bool ownCopy) {
    return new RecordActions(kind,
                             {[&pageLoads] {
                                pageLoads.append(new Pending);
                                return pageLoads.last()->wait();
                              },
                              {},
                              ownCopy},
                             view);
  };
  RecordActions *dialogSteps = makeStep(dialog, false);
  RecordActions *pageSteps = makeStep(page, true);
  RecordActions *other = new RecordActions(QStringLiteral("campaign"), {}, page);
  QSignalSpy pageRedraws(pageSteps, &RecordActions::busyChanged);
  Pending change;
  std::optional<bool> ran;
  runDetached(Fixture::record(dialogSteps->run(QStringLiteral("7"), [&change] { return change.wait(); }), &ran),
              QStringLiteral("log out a device"));
  QVERIFY(pageSteps->isBusy(QStringLiteral("7")));
  QVERIFY(!pageSteps->isBusy(QStringLiteral("8")));
  QVERIFY(!other->isBusy(QStringLiteral("7")));
  QCOMPARE(pageRedraws.size(), 1);
  // The dialog closed during the slow change, and opened again: the device is still busy there.
  delete dialog;
  auto *again = new QObject(&root);
  RecordActions *againSteps = makeStep(again, false);
  QVERIFY(againSteps->isBusy(QStringLiteral("7")));
  std::optional<bool> second;
  runDetached(Fixture::record(againSteps->run(QStringLiteral("7"), [] { return doneNow(); }), &second),
              QStringLiteral("log out a device again"));
  QCOMPARE(second, std::optional<bool>(false));
  // The answer is in: the page that holds its own copy loads it again before the device is free.
  change.finish();
  QVERIFY(!ran);
  QCOMPARE(pageLoads.size(), 1);
  QVERIFY(againSteps->isBusy(QStringLiteral("7")));
  pageLoads.at(0)->finish();
  QCOMPARE(ran, std::optional<bool>(true));
  QVERIFY(againSteps->isIdle() && pageSteps->isIdle());
  // A change made from the page loads no other view: the dialogs read the state.
  std::optional<bool> fromPage;
  runDetached(Fixture::record(pageSteps->run(QStringLiteral("8"), [] { return doneNow(); }), &fromPage),
              QStringLiteral("log out from the page"));
  QCOMPARE(fromPage, std::optional<bool>(true));
  QCOMPARE(pageLoads.size(), 1);
  qDeleteAll(pageLoads);
}

void RecordActionsTest::aDoubleClickActsOnceOnWhatWasClicked() {
  // A list of records, each row a button that removes its record at once (a fast answer): the
  // list is drawn again, and the next record's button takes the place of the one clicked.
  QWidget window;
  window.resize(300, 200);
  auto *column = new QVBoxLayout(&window);
  column->setAlignment(Qt::AlignTop);
  RecordActions actions(QStringLiteral("test"), {}, &window);
  QStringList records{QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9")};
  QStringList acted;
  std::function<void()> draw = [&] {
    for (QPushButton *old : window.findChildren<QPushButton *>()) {
      old->hide();
      old->deleteLater();
    }
    for (const QString &id : std::as_const(records)) {
      auto *button = new QPushButton(QStringLiteral("Remove ") + id, &window);
      button->setObjectName(id);
      button->setFixedSize(200, 40);
      column->addWidget(button);
      QObject::connect(button, &QPushButton::clicked, &window, [&, id] {
        actions.start(
            id,
            [&, id]() -> QCoro::Task<> {
              acted.append(id);
              records.removeAll(id);
              draw();
              co_return;
            },
            QStringLiteral("remove a record"));
      });
    }
  };
  draw();
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  const auto button = [&window](const QString &id) { return window.findChild<QPushButton *>(id); };
  const QPoint place = button("7")->geometry().center();

  // The answer comes back between the two clicks, and 8's button now lies under the pointer.
  user_clicks::doubleClick(&window, place, [&] {
    QVERIFY(QTest::qWaitFor([&] { return button("8") && button("8")->isVisible(); }));
    QTRY_COMPARE(window.childAt(place), button("8"));
  });
  QTest::qWait(50);
  QCOMPARE(acted, QStringList{"7"});
  // A click of its own, later, acts on what lies there now.
  user_clicks::click(&window, place);
  QTRY_COMPARE(acted, (QStringList{"7", "8"}));
  // A double-click with nothing waited for between its clicks acts once too.
  QTRY_COMPARE(window.childAt(place), button("9"));
  user_clicks::doubleClick(&window, place);
  QTest::qWait(50);
  QCOMPARE(acted, (QStringList{"7", "8", "9"}));
  QVERIFY(actions.isIdle());
}

QTEST_MAIN(RecordActionsTest)
#include "record_actions_test.moc"
