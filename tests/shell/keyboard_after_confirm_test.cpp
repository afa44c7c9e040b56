// test-label: walk a11y
// A dialog confirmed from the keyboard gives the keyboard back to the control that opened it (by
// the keys, or by a click, which gives it the keyboard) once its change is in, also when the window manager hands the
// activation back at the worst moment (window_manager.h): a campaign created, a support ticket created (its file first
// attached, then removed with Return on "Remove file", which files nothing), the attachment cache cleared. The keyboard
// never starts over at the top of the screen nor on the rail. The program is the whole program, signed in with the
// sample account against the stand-in.
#include "features/advertisements/advertisement_dialog.h"
#include "features/settings/settings_screen.h"
#include "features/support/new_ticket_dialog.h"
#include "shared/confirm_dialog.h"
#include "support/screen_walk.h"
#include "support/user_clicks.h"
#include "support/window_manager.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace {

enum class Confirmed { Campaign, Ticket, CacheCleared };
enum class Opened { ByKeyboard, ByClick };

QString described(const QWidget *w) {
  if (!w) return QStringLiteral("nowhere");
  return QStringLiteral("%1 \"%2\" (%3)")
      .arg(QString::fromLatin1(w->metaObject()->className()), w->accessibleName(), w->objectName());
}

template <typename T>
T *shownIn(QWidget *window, const QString &name = {}) {
  for (T *widget : window->findChildren<T *>(name))
    if (widget->isVisible()) return widget;
  return nullptr;
}

int sent(screen_walk::ScreenWalk &walk, const QByteArray &method, const QString &path) {
  int count = 0;
  for (const StandinRequest &request : walk.standin().requests())
    if (request.method == method && request.path == path) ++count;
  return count;
}

}  // namespace

Q_DECLARE_METATYPE(Confirmed)
Q_DECLARE_METATYPE(Opened)

class KeyboardAfterConfirmTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void theKeyboardComesBackToWhatOpenedTheConfirmedDialog_data() {
    QTest::addColumn<Confirmed>("confirmed");
    QTest::addColumn<Opened>("opened");
    for (const auto &[confirmed, name] : {std::pair{Confirmed::Campaign, "a campaign created"},
                                          std::pair{Confirmed::Ticket, "a support ticket created"},
                                          std::pair{Confirmed::CacheCleared, "the cache cleared"}}) {
      QTest::newRow(name) << confirmed << Opened::ByKeyboard;
      // A control clicked with the pointer takes the keyboard, and keeps it as one pressed with
      // the keys does.
      QTest::newRow(qPrintable(QString::fromLatin1(name) + QStringLiteral(", its button clicked")))
          << confirmed << Opened::ByClick;
    }
  }
  void theKeyboardComesBackToWhatOpenedTheConfirmedDialog() {
    QFETCH(Confirmed, confirmed);
    QFETCH(Opened, opened);
    screen_walk::ScreenWalk walk;
    QVERIFY(walk.start());
    QWidget *window = walk.window();
    QString opener;
    QString route;
    switch (confirmed) {
      case Confirmed::Campaign:
        walk.shell()->setSection(ShellSection::Advertisements);
        opener = QStringLiteral("newCampaign");
        route = QStringLiteral("/api/advertisements");
        break;
      case Confirmed::Ticket:
        walk.shell()->setSection(ShellSection::Settings);
        walk.settle();
        window->findChild<SettingsScreen *>()->openSubPage(SettingsSubPage::Support);
        opener = QStringLiteral("supportNewTicket");
        route = QStringLiteral("/api/support/tickets");
        break;
      case Confirmed::CacheCleared:
        walk.shell()->setSection(ShellSection::Settings);
        walk.settle();
        window->findChild<SettingsScreen *>()->openSection(SettingsSection::Chats);
        opener = QStringLiteral("clearCache");
        break;
    }
    walk.settle();
    auto *button = shownIn<QPushButton>(window, opener);
    QVERIFY2(button, qPrintable(opener));
    const int before = route.isEmpty() ? 0 : sent(walk, "POST", route);
    QWidget *dialog = walk.dialogOpenedBy([button, opened] {
      if (opened == Opened::ByClick) {
        user_clicks::click(button);
        return true;
      }
      screen_walk::takeKeyboardFor(button);
      return press_kinds::keys(button, Qt::Key_Space, 1, false);
    });
    QVERIFY(dialog);
    QAbstractButton *confirm = nullptr;
    if (auto *campaign = qobject_cast<AdvertisementDialog *>(dialog)) {
      campaign->loadBox()->setCurrentIndex(1);
      Q_EMIT campaign->loadBox()->activated(1);
      campaign->titleField()->setText(QStringLiteral("Balkan lines"));
      confirm = campaign->createButton();
    } else if (auto *ticket = qobject_cast<NewTicketDialog *>(dialog)) {
      ticket->subjectField()->setText(QStringLiteral("Invoice for March"));
      ticket->messageField()->setPlainText(QStringLiteral("The invoice shows the wrong VAT number."));
      // A file attached, then taken off again with Return on "Remove file": that button acts, the
      // keyboard stays in the form, and nothing is filed.
      const QString path = QDir::temp().filePath(QStringLiteral("vemtor-confirm-%1.txt").arg(qApp->applicationPid()));
      QFile file(path);
      QVERIFY(file.open(QIODevice::WriteOnly));
      file.write("invoice");
      file.close();
      FakeFilePanels panels;
      panels.picked = {PickedFile{QStringLiteral("invoice.txt"), path, {}, 7}};
      FilePanels::setInstance(&panels);
      ticket->attachButton()->click();
      QTRY_VERIFY(ticket->attachment().has_value());
      FilePanels::setInstance(nullptr);
      QToolButton *remove = nullptr;
      for (QToolButton *tool : ticket->findChildren<QToolButton *>())
        if (tool->accessibleName() == QLatin1String("Remove file") && tool->isVisible()) remove = tool;
      QVERIFY(remove);
      remove->setFocus(Qt::TabFocusReason);
      QVERIFY(press_kinds::keys(remove, Qt::Key_Return, 1, false));
      walk.settle();
      QVERIFY(!ticket->attachment().has_value());
      QVERIFY(ticket->isVisible());
      QCOMPARE(sent(walk, "POST", route), before);
      // The keyboard goes to what took the button's place: the attach button beside it.
      QCOMPARE(described(QApplication::focusWidget()), described(ticket->attachButton()));
      QFile::remove(path);
      confirm = ticket->createButton();
    } else if (auto *question = qobject_cast<ConfirmDialog *>(dialog)) {
      confirm = question->confirmButton();
    }
    QVERIFY2(confirm, dialog->metaObject()->className());
    confirm->setFocus(Qt::TabFocusReason);
    window_manager::pressClosingKey(confirm, Qt::Key_Return, window_manager::windowBelow(dialog));
    walk.settle();
    if (!route.isEmpty()) QCOMPARE(sent(walk, "POST", route), before + 1);
    QTRY_VERIFY(!screen_walk::shownTop<QDialog>());
    walk.settle();
    // The button is the same or made anew, shown and on once the change is in.
    auto *back = shownIn<QPushButton>(window, opener);
    QVERIFY(back);
    QTRY_VERIFY(back->isEnabled());
    QCOMPARE(described(window->focusWidget()), described(back));
  }
};

QTEST_MAIN(KeyboardAfterConfirmTest)
#include "keyboard_after_confirm_test.moc"
