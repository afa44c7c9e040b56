// test-label: frame
// The kit's one step for a change on a record: the record is busy from the start of its action
// until the action (with the list's reload) has ended, a second action on it runs nothing while
// another record's runs, a change of the whole list waits for none and lets none beside it, and
// a failure is told and the list loaded again before the record is free (or, for a caller that
// shows it itself, thrown after the reload); the end of the session ends it without a word, and
// a failure after the screen went is passed on to the caller, with nothing told or loaded.
#include "shared/record_actions.h"
#include "core/errors.h"
#include "core/task_util.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QTest>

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
      : actions({[this] {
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
  auto *actions = new RecordActions({[&reloads] {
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

QTEST_MAIN(RecordActionsTest)
#include "record_actions_test.moc"
