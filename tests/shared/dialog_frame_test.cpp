// test-label: frame
// The kit's dialog frame on a screen of the smallest size the program supports (900 x 640): a
// dialog whose body is far taller than the screen stays inside the screen's available area, its
// buttons in sight, and its body scrolls instead. The frame records the kind of dialog it builds,
// and each kind the program declares has a name of its own. A dialog opened by a double-click
// keeps the keyboard when the window manager hands the activation back to the window below:
// typed text reaches its first field and Escape closes it; a window of the program that the
// dialog does not block keeps the activation the user gave it.
#include "shared/dialog_layout.h"
#include "support/theme_switch.h"
#include "support/user_clicks.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyleHints>
#include <QTest>
#include <QVBoxLayout>

namespace {

enum class Frame { FormLayout, OwnFrameWithKitBody, Column };

// A form far taller than any screen: forty labelled lines.
QWidget *tallContent() {
  auto *content = new QWidget;
  content->setFixedWidth(520);
  auto *column = new QVBoxLayout(content);
  for (int i = 1; i <= 40; ++i) column->addWidget(new QLabel(QStringLiteral("Line %1 of a tall form").arg(i)));
  return content;
}

}  // namespace

Q_DECLARE_METATYPE(Frame)

namespace {

enum class Activated { WindowBelow, UnblockedWindow };

}  // namespace

Q_DECLARE_METATYPE(Activated)

class DialogFrameTest : public QObject {
  Q_OBJECT
 public:
  // Before the application starts: the offscreen screen is made 900 x 640.
  static void initMain() {
    const QString config = QDir::temp().filePath(
        QStringLiteral("vemtor-dialog-frame-screen-%1.json").arg(QCoreApplication::applicationPid()));
    QFile file(config);
    if (file.open(QIODevice::WriteOnly))
      file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 900, "height": 640}]})");
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
  }

 private Q_SLOTS:
  void tallDialogKeepsItsButtonsOnScreen_data();
  void tallDialogKeepsItsButtonsOnScreen();
  void eachKindHasItsOwnNameAndPlace();
  void aDialogOpenedByADoubleClickKeepsTheKeyboard_data();
  void aDialogOpenedByADoubleClickKeepsTheKeyboard();
};

void DialogFrameTest::tallDialogKeepsItsButtonsOnScreen_data() {
  QTest::addColumn<Frame>("frame");
  QTest::newRow("form layout") << Frame::FormLayout;
  QTest::newRow("own frame around the kit's body") << Frame::OwnFrameWithKitBody;
  QTest::newRow("column with the kit's body") << Frame::Column;
}

void DialogFrameTest::tallDialogKeepsItsButtonsOnScreen() {
  QFETCH(Frame, frame);
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  QCOMPARE(room.size(), QSize(900, 640));
  QWidget window;
  window.resize(900, 640);
  window.show();
  auto *dialog = new QDialog(&window);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  auto *save = new QPushButton(QStringLiteral("Save"));
  QPushButton *cancel = nullptr;
  QScrollArea *body = dialogScrollBody(tallContent(), 540, 900);
  switch (frame) {
    case Frame::FormLayout:
      cancel = formDialogLayout(dialog, DialogKind::Feedback, body, save);
      break;
    case Frame::OwnFrameWithKitBody: {
      // As the report review lays itself out: the body, then a row of its own buttons.
      cancel = new QPushButton(QStringLiteral("Close"));
      auto *layout = new QVBoxLayout(dialog);
      layout->addWidget(body, 1);
      layout->addLayout(dialogButtonRow({.secondary = {cancel}, .primary = save}));
      break;
    }
    case Frame::Column: {
      cancel = new QPushButton(QStringLiteral("Cancel"));
      QVBoxLayout *column =
          dialogColumn(dialog, DialogKind::Confirmation, new QLabel(QStringLiteral("A tall question")));
      column->addWidget(body, 1);
      column->addLayout(dialogButtonRow({.secondary = {cancel}, .primary = save}));
      break;
    }
  }
  // The frame's entry points record the kind they are given; a body alone caps the dialog but
  // cannot know its kind, which checks over every dialog then find missing.
  const std::optional<DialogKind> kinds[] = {DialogKind::Feedback, std::nullopt, DialogKind::Confirmation};
  QCOMPARE(dialogKindOf(dialog), kinds[int(frame)]);
  dialog->open();
  QVERIFY(QTest::qWaitForWindowExposed(dialog));
  QTest::qWait(50);
  saveLook(dialog, QStringLiteral("dialog-frame-tall-%1").arg(int(frame)));
  const QRect placed = dialog->frameGeometry();
  QVERIFY2(room.contains(placed), qPrintable(QStringLiteral("%1,%2 %3x%4 on a %5x%6 screen")
                                                 .arg(placed.x())
                                                 .arg(placed.y())
                                                 .arg(placed.width())
                                                 .arg(placed.height())
                                                 .arg(room.width())
                                                 .arg(room.height())));
  for (QPushButton *button : {save, cancel}) {
    QVERIFY(button->isVisible());
    const QRect at(button->mapToGlobal(QPoint()), button->size());
    QVERIFY2(room.contains(at) && dialog->rect().contains(QRect(button->mapTo(dialog, QPoint()), button->size())),
             qPrintable(QStringLiteral("%1 at y %2..%3").arg(button->text()).arg(at.top()).arg(at.bottom())));
  }
  // The body gives way and scrolls to its last line.
  QVERIFY(body->verticalScrollBar()->maximum() > 0);
  QVERIFY(body->height() >= 120);
  dialog->close();
}

// The checks over every dialog tell kinds apart by their names and want those of the parts they
// walk: two kinds of one name would hide each other, and a kind of the account's sections
// without its section would be wanted nowhere.
void DialogFrameTest::eachKindHasItsOwnNameAndPlace() {
  QSet<QString> names;
  for (const DialogKindInfo &kind : dialogKinds()) {
    const QString name = QString::fromLatin1(kind.name);
    QVERIFY2(!name.isEmpty() && name == name.toLower(), kind.name);
    QVERIFY2(!names.contains(name), kind.name);
    names.insert(name);
    QCOMPARE(dialogKindName(kind.kind), name);
    const bool inSection = kind.part == DialogPart::User || kind.part == DialogPart::LongText;
    if (inSection) QVERIFY2(kind.section, kind.name);
  }
}

void DialogFrameTest::aDialogOpenedByADoubleClickKeepsTheKeyboard_data() {
  QTest::addColumn<Activated>("activated");
  QTest::newRow("the window below, by the window manager") << Activated::WindowBelow;
  QTest::newRow("a window it does not block, by the user") << Activated::UnblockedWindow;
}

void DialogFrameTest::aDialogOpenedByADoubleClickKeepsTheKeyboard() {
  QFETCH(Activated, activated);
  QWidget window;
  window.resize(600, 400);
  window.move(0, 0);
  auto *open = new QPushButton(QStringLiteral("Reject with reason"), &window);
  open->setGeometry(10, 10, 180, 36);
  QPointer<QDialog> dialog;
  QPointer<QPlainTextEdit> reason;
  QObject::connect(open, &QPushButton::clicked, &window, [&] {
    if (dialog) return;
    dialog = new QDialog(&window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *content = new QWidget;
    QVBoxLayout *column = dialogFormColumn(content, 360, QStringLiteral("Reject with reason"));
    reason = new QPlainTextEdit;
    column->addWidget(reason);
    formDialogLayout(dialog, DialogKind::Confirmation, dialogScrollBody(content, 380, 300),
                     new QPushButton(QStringLiteral("Reject")));
    dialog->open();
    reason->setFocus();
  });
  // A window of the program of its own, that the dialog does not block.
  QWidget other;
  other.resize(200, 100);
  other.move(650, 0);
  other.show();
  window.show();
  window.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&window));

  const QPoint place = user_clicks::placeOf(open, {});
  const int first = user_clicks::freshClickTime();
  user_clicks::clickAtScreen(place, first);
  QVERIFY(dialog && QTest::qWaitForWindowExposed(dialog));
  // The second click reaches the window below, whose window manager activates it.
  dialog->move(250, 150);
  user_clicks::clickAtScreen(place, first + 80);
  QTest::lastMouseTimestamp = first + 80;
  QWidget *taking = activated == Activated::WindowBelow ? &window : &other;
  taking->activateWindow();
  // Its activation arrives as the window system's events do.
  QTest::qWait(50);

  if (activated == Activated::UnblockedWindow) {
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 200);
    QVERIFY(other.isActiveWindow());
    QVERIFY(dialog && !dialog->isActiveWindow());
    dialog->close();
    return;
  }
  QTRY_VERIFY(dialog->isActiveWindow());
  QCOMPARE(QApplication::focusWidget(), reason.data());
  // Typed as the window system tells keys: to the window that has the keyboard.
  for (const char c : QByteArrayLiteral("Misleading")) QTest::keyClick(QGuiApplication::focusWindow(), c);
  QCOMPARE(reason->toPlainText(), QStringLiteral("Misleading"));
  QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
  QTRY_VERIFY(!dialog);
}

QTEST_MAIN(DialogFrameTest)
#include "dialog_frame_test.moc"
