// test-label: frame
// The kit every dialog and screen shares: the awaited dialog answer and the tinted icons.
#include "shared/await_dialog.h"
#include "shared/icons.h"
#include "shared/share_dialog.h"
#include "support/test_support.h"
#include "support/theme_switch.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>

namespace {

// The first two endings close the dialog in the normal way; the last two destroy it, directly or
// through its parent, while the wait is still open.
enum class Ending { Accept, Reject, DeleteDialog, DeleteParent };

// A dialog that answers a number when accepted.
class NumberDialog : public QDialog {
 public:
  using QDialog::QDialog;
  int number() const { return 42; }
};

// Deferred deletions (the dialog's and the wait's helper) run.
void flushDeletes() {
  // processEvents() does not run deletions deferred at the current loop level, so they are sent by
  // hand first. The second call then handles whatever those deletions have posted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCoreApplication::processEvents();
}

// Counts the helpers that awaitDialog() hangs directly below the application object. Zero after
// flushDeletes() means that no wait was left behind.
int openWaits() {
  return qApp->findChildren<QObject *>(QStringLiteral("dialogWait"), Qt::FindDirectChildrenOnly).size();
}

}  // namespace

// The test table stores its columns as QVariant, so both types must be known to the meta-type
// system before addColumn() and QFETCH use them.
Q_DECLARE_METATYPE(Ending)
Q_DECLARE_METATYPE(std::optional<int>)

class SharedKitTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void awaitedDialogAnswersOnceAndLeavesNothing_data();
  void awaitedDialogAnswersOnceAndLeavesNothing();
  void shareDialogEndsWhenItsWindowGoesAway();
  void tintCacheKeepsOnePixmapPerKey();
  void themedIconTakesTheNewThemesColour();
};

void SharedKitTest::awaitedDialogAnswersOnceAndLeavesNothing_data() {
  QTest::addColumn<Ending>("ending");
  QTest::addColumn<std::optional<int>>("expected");
  QTest::newRow("accepted") << Ending::Accept << std::optional<int>(42);
  QTest::newRow("rejected") << Ending::Reject << std::optional<int>();
  QTest::newRow("dialog deleted") << Ending::DeleteDialog << std::optional<int>();
  QTest::newRow("parent deleted") << Ending::DeleteParent << std::optional<int>();
}

void SharedKitTest::awaitedDialogAnswersOnceAndLeavesNothing() {
  QFETCH(Ending, ending);
  QFETCH(std::optional<int>, expected);
  auto *parent = new QWidget;
  parent->show();
  QPointer<NumberDialog> dialog = new NumberDialog(parent);
  // The outer optional tells whether the wait has ended, the inner one what it answered. A
  // rejected dialog therefore leaves a filled outer optional around an empty inner one.
  std::optional<std::optional<int>> answer;
  // The lambda captures nothing and takes its data as parameters, because a coroutine copies its
  // parameters into its frame but leaves captures in the lambda object. The answer is declared
  // before the task and so outlives it.
  auto wait = [](NumberDialog *d, std::optional<std::optional<int>> *out) -> QCoro::Task<> {
    auto read = [](NumberDialog *shown) { return std::optional<int>(shown->number()); };
    QCoro::Task<std::optional<int>> asking = awaitDialog(d, read);
    *out = co_await std::move(asking);
  };
  // The task runs at once up to its first real suspension, so the dialog is already open on the
  // next line, without an event loop.
  QCoro::Task<> task = wait(dialog, &answer);
  QVERIFY(dialog->isVisible());
  QVERIFY(dialog->isModal());
  QVERIFY(!answer);
  switch (ending) {
    case Ending::Accept:
      dialog->accept();
      break;
    case Ending::Reject:
      dialog->reject();
      break;
    case Ending::DeleteDialog:
      delete dialog.data();
      break;
    case Ending::DeleteParent:
      delete parent;
      // Cleared so that the delete at the end of the test does nothing in this case.
      parent = nullptr;
      break;
  }
  QTRY_VERIFY(task.isReady());
  // Wrapping an empty expected value still gives a filled outer optional, so a wait that ended
  // without writing its answer would fail here.
  QCOMPARE(answer, std::optional<std::optional<int>>(expected));
  flushDeletes();
  // The test deletes the dialog itself in only two of the four cases; after accept or reject it
  // must be gone as well.
  QVERIFY(!dialog);
  QCOMPARE(openWaits(), 0);
  delete parent;
}

void SharedKitTest::shareDialogEndsWhenItsWindowGoesAway() {
  auto *window = new QWidget;
  window->show();
  // share() is given no parent, so the window is made active first and the dialog is then looked
  // for among its children.
  QApplication::setActiveWindow(window);
  QVERIFY(QTest::qWaitForWindowActive(window));
  ShareDialogSheet sheet;
  ShareRequest request;
  request.text = QStringLiteral("Load VT-42");
  QCoro::Task<ShareResult> sharing = sheet.share(request);
  QVERIFY(window->findChild<ShareDialog *>());
  delete window;
  // Readiness is checked before the result is taken, so a share that never ends fails here instead
  // of blocking in awaitTask().
  QTRY_VERIFY(sharing.isReady());
  QCOMPARE(awaitTask(std::move(sharing)), ShareResult::Dismissed);
  flushDeletes();
  QCOMPARE(openWaits(), 0);
}

void SharedKitTest::tintCacheKeepsOnePixmapPerKey() {
  const QColor ink(0x09, 0x3b, 0x30);
  const QPixmap first = tintedIcon(QStringLiteral("refresh"), 22, ink, 1.0);
  // Equal cache keys mean that both pixmaps share the same data, which is stronger than having
  // equal pixels.
  QCOMPARE(tintedIcon(QStringLiteral("refresh"), 22, ink, 1.0).cacheKey(), first.cacheKey());
  // Every part of the key makes another pixmap.
  QVERIFY(tintedIcon(QStringLiteral("add"), 22, ink, 1.0).cacheKey() != first.cacheKey());
  QVERIFY(tintedIcon(QStringLiteral("refresh"), 20, ink, 1.0).cacheKey() != first.cacheKey());
  QVERIFY(tintedIcon(QStringLiteral("refresh"), 22, Qt::white, 1.0).cacheKey() != first.cacheKey());
  const QPixmap sharp = tintedIcon(QStringLiteral("refresh"), 22, ink, 2.0);
  QVERIFY(sharp.cacheKey() != first.cacheKey());
  // At a ratio of 2.0 the 22 logical pixels become 22 * 2 = 44 real ones, while the size used for
  // layout stays 22.
  QCOMPARE(sharp.size(), QSize(44, 44));
  QCOMPARE(sharp.deviceIndependentSize(), QSizeF(22, 22));
}

void SharedKitTest::themedIconTakesTheNewThemesColour() {
  VemtorTheme::setCurrent(buildVemtorTheme());
  // This one icon is kept across the change of theme, so the new colour must come from pixmap()
  // and not from building the icon again.
  const QIcon icon = themedIcon(QStringLiteral("refresh"), 22, icon_colour::ink);
  const QPixmap light = icon.pixmap(22);
  QCOMPARE(icon.pixmap(22).cacheKey(), light.cacheKey());
  VemtorTheme::setCurrent(buildVemtorDarkTheme());
  const QPixmap dark = icon.pixmap(22);
  QVERIFY(dark.cacheKey() != light.cacheKey());
  QLabel shown;
  shown.setPixmap(dark);
  QVERIFY(pixelsNear(&shown, buildVemtorDarkTheme().ink) > 0);
  QCOMPARE(pixelsNear(&shown, buildVemtorTheme().ink), 0);
  // The current theme is shared by the whole process, so the light one is put back for whatever
  // runs next.
  VemtorTheme::setCurrent(buildVemtorTheme());
}

QTEST_MAIN(SharedKitTest)
#include "shared_kit_test.moc"
