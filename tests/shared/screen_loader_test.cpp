// test-label: frame
// The screen loader: an answer that a newer load overtook is dropped whichever way it ends,
// a failure shows its text with Retry and Retry loads again, and content that the state keeps
// stays in view while a load runs; a failure of any length shows its beginning with Retry in sight.
#include "shared/screen_loader.h"
#include "backend/sample_long_texts.h"
#include "core/errors.h"
#include "core/task_util.h"
#include "shared/load_state_pages.h"
#include "shared/long_text.h"

#include <QCoreApplication>
#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// A request that answers (or fails) when the test says so; the waiting load has taken the
// outcome when that returns.
class PendingAnswer : public QObject {
  Q_OBJECT
 public:
  void answer(int value) {
    value_ = value;
    settle();
  }
  void fail(const QString &message) {
    failure_ = message;
    settle();
  }
  QCoro::Task<int> request() {
    co_await qCoro(this, &PendingAnswer::settled);
    if (failure_) throw AppError(*failure_);
    co_return value_;
  }

 Q_SIGNALS:
  void settled();

 private:
  void settle() {
    Q_EMIT settled();
    QCoreApplication::processEvents();
  }

  int value_ = 0;
  std::optional<QString> failure_;
};

// A screen's body under a loader whose load takes the next pending answer.
struct Fixture {
  explicit Fixture(ScreenLoader::WhileLoading whileLoading = ScreenLoader::WhileLoading::Spinner)
      : pages(new LoadStatePages(new QLabel(QStringLiteral("content")), QStringLiteral("failure"))),
        loader(new ScreenLoader(
            pages, [this] { return load(); }, QStringLiteral("load the test screen"), whileLoading)) {}
  ~Fixture() { delete pages; }

  QCoro::Task<> load() {
    auto *pending = new PendingAnswer;
    pending->setParent(pages);
    answers.append(pending);
    QCoro::Task<int> request = pending->request();
    std::function<void(int)> show = [this](int value) { shown.append(value); };
    QCoro::Task<> loading = loader->run(std::move(request), std::move(show));
    co_await std::move(loading);
  }

  LoadStatePages *pages;
  ScreenLoader *loader;
  QList<PendingAnswer *> answers;
  QList<int> shown;
};

}  // namespace

class ScreenLoaderTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void overtakenAnswerIsDropped_data() {
    QTest::addColumn<bool>("olderFails");
    QTest::addColumn<bool>("olderEndsFirst");
    QTest::newRow("older answers after the newer") << false << false;
    QTest::newRow("older fails after the newer") << true << false;
    QTest::newRow("older answers before the newer") << false << true;
    QTest::newRow("older fails before the newer") << true << true;
  }

  void overtakenAnswerIsDropped() {
    QFETCH(bool, olderFails);
    QFETCH(bool, olderEndsFirst);
    Fixture f;
    QCOMPARE(f.pages->page(), LoadStatePages::Page::Loading);
    f.loader->start();
    f.loader->start();
    QCOMPARE(f.answers.size(), 2);
    const auto endOlder = [&] {
      if (olderFails)
        f.answers[0]->fail(QStringLiteral("older failure"));
      else
        f.answers[0]->answer(1);
    };
    if (olderEndsFirst) {
      endOlder();
      // Still waiting for the newer load: nothing of the older one shows.
      QVERIFY(f.loader->isLoading());
      QCOMPARE(f.pages->page(), LoadStatePages::Page::Loading);
    }
    f.answers[1]->answer(2);
    if (!olderEndsFirst) endOlder();
    QCOMPARE(f.shown, QList<int>{2});
    QVERIFY(!f.loader->isLoading());
    QVERIFY(!f.loader->error());
    QCOMPARE(f.pages->page(), LoadStatePages::Page::Content);
  }

  void failureShowsRetryAndRetryLoadsAgain() {
    Fixture f;
    QSignalSpy changes(f.loader, &ScreenLoader::stateChanged);
    f.loader->start();
    f.answers[0]->fail(QStringLiteral("The server is busy."));
    QCOMPARE(f.loader->error(), std::optional<QString>(QStringLiteral("The server is busy.")));
    QCOMPARE(f.pages->page(), LoadStatePages::Page::Error);
    QCOMPARE(f.pages->errorLabel()->text(), QStringLiteral("The server is busy."));
    QCOMPARE(f.pages->retryButton()->text(), QStringLiteral("Retry"));
    QVERIFY(f.shown.isEmpty());
    QCOMPARE(changes.count(), 2);

    f.pages->retryButton()->click();
    QCOMPARE(f.answers.size(), 2);
    QVERIFY(f.loader->isLoading());
    QVERIFY(!f.loader->error());
    QCOMPARE(f.pages->page(), LoadStatePages::Page::Loading);
    f.answers[1]->answer(7);
    QCOMPARE(f.shown, QList<int>{7});
    QCOMPARE(f.pages->page(), LoadStatePages::Page::Content);
  }

  void longFailureShowsItsBeginningWithRetryInSight() {
    // A server's failure message of a pasted log's length, one line of it without a blank.
    const QString message = sample_long_texts::lengthened(QStringLiteral("The upload service is down."), 1200000);
    Fixture f;
    f.pages->resize(640, 480);
    f.pages->show();
    f.loader->start();
    f.answers[0]->fail(message);
    QVERIFY(f.loader->error()->size() <= long_text::kRowChars + 1);
    QVERIFY(message.startsWith(f.loader->error()->chopped(1)));
    QVERIFY(f.pages->errorLabel()->text().startsWith(QStringLiteral("The upload service is down.")));
    QVERIFY(QTest::qWaitForWindowExposed(f.pages));
    const QRect retry(f.pages->retryButton()->mapTo(f.pages, QPoint()), f.pages->retryButton()->size());
    QVERIFY2(
        f.pages->rect().contains(retry),
        qPrintable(
            QStringLiteral("Retry at y %1..%2 of %3").arg(retry.top()).arg(retry.bottom()).arg(f.pages->height())));
  }

  void keptContentStaysWhileLoadingButAFailureGivesWay() {
    Fixture f(ScreenLoader::WhileLoading::KeepContent);
    QCOMPARE(f.pages->page(), LoadStatePages::Page::Content);
    f.loader->start();
    QVERIFY(f.loader->isLoading());
    QCOMPARE(f.pages->page(), LoadStatePages::Page::Content);
    f.answers[0]->fail(QStringLiteral("offline"));
    QCOMPARE(f.pages->page(), LoadStatePages::Page::Error);
    // Retrying replaces the failure's text with the spinner until the answer is there.
    f.pages->retryButton()->click();
    QCOMPARE(f.pages->page(), LoadStatePages::Page::Loading);
    f.answers[1]->answer(3);
    QCOMPARE(f.pages->page(), LoadStatePages::Page::Content);
  }

  void loaderGoneWithItsScreenShowsNothing() {
    auto *f = new Fixture;
    PendingAnswer late;
    // The request outlives the screen: its answer lands on nothing.
    QCoro::Task<int> request = late.request();
    std::function<void(int)> show = [f](int value) { f->shown.append(value); };
    QCoro::Task<> running = f->loader->run(std::move(request), std::move(show));
    delete f;
    late.answer(5);
    QVERIFY(running.isReady());
  }
};

QTEST_MAIN(ScreenLoaderTest)
#include "screen_loader_test.moc"
