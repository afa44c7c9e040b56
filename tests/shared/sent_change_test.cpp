// test-label: frame
// A change a view sends belongs to its record, not to the view (shared/sent_change.h). Sent from a
// dialog that is closed while it travels, the record stays busy: the dialog opened again holds its
// submit, says that an earlier change is on its way, and a press there sends nothing; once the
// change has ended the view opened again loads its own copy of the record again, then hears that
// it landed (to show what landed) and its submit is free, or, when it failed, says so and is
// free. A view open beside the sender hears the landing too; the sender does not hear its own as
// another's, and another record is never held.
#include "shared/sent_change.h"
#include "core/errors.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "shared/message_bar.h"

#include <QCoro/QCoroSignal>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The server's answer to a change, given when the test says.
class Answer : public QObject {
  Q_OBJECT
 public:
  void give(std::optional<QString> failure = std::nullopt) {
    failure_ = std::move(failure);
    Q_EMIT given();
    QCoreApplication::processEvents();
  }
  QCoro::Task<> wait() {
    co_await qCoro(this, &Answer::given);
    if (failure_) throw AppError(*failure_);
  }

 Q_SIGNALS:
  void given();

 private:
  std::optional<QString> failure_;
};

// A dialog of one record with its submit, as a screen opens it.
struct View {
  View(QWidget *screen, const QString &key, SentChange::Reload reload = {})
      : dialog(new QDialog(screen)), submit(new QPushButton(QStringLiteral("Save"))) {
    auto *column = new QVBoxLayout(dialog);
    column->addWidget(submit);
    change = new SentChange(QStringLiteral("note"), key, dialog, submit, SentChange::Texts(), std::move(reload));
    dialog->show();
  }
  QString said() const {
    const MessageBar *bar = dialog ? MessageBar::current(dialog) : nullptr;
    return bar ? bar->text() : QString();
  }
  bool holds() const { return !submit->isEnabled() || submit->property("busy").toBool(); }

  QPointer<QDialog> dialog;
  QPushButton *submit;
  SentChange *change;
};

QCoro::Task<> record(QCoro::Task<bool> sending, std::optional<bool> *ran, QString *failure) {
  try {
    *ran = co_await std::move(sending);
  } catch (const std::exception &error) {
    *failure = errorText(error);
    *ran = true;
  }
}

}  // namespace

class SentChangeTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void aChangeTravelsAcrossAClosedAndReopenedView_data();
  void aChangeTravelsAcrossAClosedAndReopenedView();
  void aViewBesideTheSenderHearsTheLanding();
};

void SentChangeTest::aChangeTravelsAcrossAClosedAndReopenedView_data() {
  QTest::addColumn<bool>("lands");
  QTest::newRow("it lands") << true;
  QTest::newRow("it fails") << false;
}

void SentChangeTest::aChangeTravelsAcrossAClosedAndReopenedView() {
  QFETCH(bool, lands);
  AppState state(nullptr, nullptr, nullptr);
  QWidget screen;
  AppState::provide(&screen, &state);
  screen.show();
  int sent = 0;
  Answer answer;
  const auto sending = [&] {
    ++sent;
    return answer.wait();
  };

  auto first = std::make_unique<View>(&screen, QStringLiteral("7"));
  std::optional<bool> ran;
  QString failure;
  runDetached(record(first->change->send(sending), &ran, &failure), QStringLiteral("send a note"));
  QCOMPARE(sent, 1);
  QVERIFY(first->holds());
  // Closed while the change travels, as Escape closes it.
  first.reset();

  // Opened again, it shows the record from a copy of its own, which it loads again once the
  // change has ended, before its submit is free.
  Answer reloaded;
  int reloads = 0;
  View again(&screen, QStringLiteral("7"), [&] {
    ++reloads;
    return reloaded.wait();
  });
  QSignalSpy landed(again.change, &SentChange::landedElsewhere);
  QVERIFY(again.change->travels());
  QVERIFY(again.holds());
  QCOMPARE(again.said(), SentChange::Texts().travelling);
  std::optional<bool> second;
  QString secondFailure;
  runDetached(record(again.change->send(sending), &second, &secondFailure), QStringLiteral("send a note again"));
  QCOMPARE(second, std::optional<bool>(false));
  QCOMPARE(sent, 1);
  // Another record's view is free meanwhile.
  View other(&screen, QStringLiteral("8"));
  QVERIFY(!other.holds() && !other.change->travels());
  QCOMPARE(other.said(), QString());

  answer.give(lands ? std::nullopt : std::optional<QString>(QStringLiteral("The server refused the note.")));
  QCOMPARE(reloads, 1);
  QVERIFY(again.holds() && landed.isEmpty());
  reloaded.give();
  QCOMPARE(ran, std::optional<bool>(true));
  QCOMPARE(failure, lands ? QString() : QStringLiteral("The server refused the note."));
  QCOMPARE(landed.size(), lands ? 1 : 0);
  QVERIFY(!again.change->travels());
  QVERIFY(!again.holds());
  QCOMPARE(again.said(), lands ? SentChange::Texts().landed : SentChange::Texts().failed);
  QCOMPARE(sent, 1);
}

void SentChangeTest::aViewBesideTheSenderHearsTheLanding() {
  AppState state(nullptr, nullptr, nullptr);
  QWidget screen;
  AppState::provide(&screen, &state);
  screen.show();
  Answer answer;
  View sender(&screen, QStringLiteral("7"));
  View beside(&screen, QStringLiteral("7"));
  QSignalSpy senderHears(sender.change, &SentChange::landedElsewhere);
  QSignalSpy besideHears(beside.change, &SentChange::landedElsewhere);
  std::optional<bool> ran;
  QString failure;
  runDetached(record(sender.change->send([&] { return answer.wait(); }), &ran, &failure), QStringLiteral("send"));
  // The view beside learns of it as it begins, and holds its submit; the sender says nothing.
  QVERIFY(beside.holds());
  QCOMPARE(beside.said(), SentChange::Texts().travelling);
  QCOMPARE(sender.said(), QString());
  answer.give();
  QCOMPARE(ran, std::optional<bool>(true));
  QCOMPARE(besideHears.size(), 1);
  QCOMPARE(senderHears.size(), 0);
  QVERIFY(!beside.holds() && !sender.holds());
}

QTEST_MAIN(SentChangeTest)
#include "sent_change_test.moc"
