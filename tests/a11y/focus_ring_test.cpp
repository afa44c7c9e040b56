// test-label: a11y
// Where the keyboard is, it shows: filled parts, outlined and text buttons, the rail and the
// settings entries draw a focus ring that reads in light and in dark.
#include "a11y/a11y_screen_fixture.h"
#include "features/exchange/board_parts.h"
#include "features/settings/settings_tile.h"
#include "shared/accessible_parts.h"
#include "shared/button_variant.h"
#include "shell/desktop_rail.h"
#include "support/theme_switch.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

class FocusRingTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { installKeyboardParts(); }

  // A filled part's keyboard focus shows as a ring of its label's colour inside its edge: the
  // primary ring of the other controls would not show on the primary fill.
  void aFilledPartShowsTheKeyboardFocus_data() {
    QTest::addColumn<QString>("part");
    QTest::newRow("filled button") << QStringLiteral("button");
    QTest::newRow("selected board switch") << QStringLiteral("board switch");
  }

  void aFilledPartShowsTheKeyboardFocus() {
    QFETCH(QString, part);
    QWidget root;
    auto *layout = new QHBoxLayout(&root);
    auto *other = new QPushButton(QStringLiteral("Cancel"));
    QAbstractButton *filled = nullptr;
    if (part == u"button") {
      filled = new QPushButton(QStringLiteral("Publish"));
      setButtonVariant(filled, ButtonVariant::Filled);
    } else {
      filled = new BoardModeItem(QStringLiteral("inventory"), 44);
      filled->setText(QStringLiteral("Loads"));
      filled->setCheckable(true);
      filled->setChecked(true);
      filled->setFocusPolicy(Qt::TabFocus);
    }
    layout->addWidget(other);
    layout->addWidget(filled);
    applyThemeLive(false);
    root.resize(360, 100);
    root.show();
    QApplication::setActiveWindow(&root);
    QVERIFY(QTest::qWaitForWindowActive(&root));
    for (const bool dark : {false, true}) {
      applyThemeLive(dark);
      other->setFocus(Qt::TabFocusReason);
      QTest::qWait(20);
      const QColor ink = VemtorTheme::current().scheme.onPrimary;
      const int unfocused = pixelsNear(filled, ink);
      QTest::keyClick(other, Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), filled);
      const int focused = pixelsNear(filled, ink);
      QVERIFY2(focused > unfocused + 2 * filled->width(),
               qPrintable(QStringLiteral("%1 ring pixels, %2 without").arg(focused).arg(unfocused)));
      saveLook(&root,
               QStringLiteral("focused-filled-%1-%2")
                   .arg(part.replace(QLatin1Char(' '), QLatin1Char('-')), QLatin1String(dark ? "dark" : "light")));
    }
    applyThemeLive(false);
  }

  // An outlined or a text button shows the keyboard's focus as the ring along its pill, in the
  // primary colour, and nothing else of it changes: no square box inside it.
  void outlinedAndTextButtonsShowTheRingAlongTheirEdge_data() {
    QTest::addColumn<bool>("text");
    QTest::newRow("outlined") << false;
    QTest::newRow("text") << true;
  }

  void outlinedAndTextButtonsShowTheRingAlongTheirEdge() {
    QFETCH(bool, text);
    QWidget root;
    auto *layout = new QHBoxLayout(&root);
    auto *other = new QPushButton(QStringLiteral("Cancel"));
    auto *button = new QPushButton(QStringLiteral("Save filter"));
    if (text) setButtonVariant(button, ButtonVariant::Text);
    layout->addWidget(other);
    layout->addWidget(button);
    root.resize(400, 100);
    root.show();
    QApplication::setActiveWindow(&root);
    QVERIFY(QTest::qWaitForWindowActive(&root));
    for (const bool dark : {false, true}) {
      applyThemeLive(dark);
      other->setFocus(Qt::TabFocusReason);
      QTest::qWait(20);
      const QImage unfocused = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
      QTest::keyClick(other, Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), button);
      const QImage focused = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
      saveLook(&root, QStringLiteral("focused-%1-%2")
                          .arg(QLatin1String(text ? "text" : "outlined"), QLatin1String(dark ? "dark" : "light")));
      const QColor primary = VemtorTheme::current().scheme.primary;
      const auto near = [](QColor a, const QColor &b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 60;
      };
      // The ring at the middle of the pill's left end.
      bool ring = false;
      for (int x = 1; x <= 5; ++x) ring = ring || near(focused.pixelColor(x, focused.height() / 2), primary);
      QVERIFY2(ring, dark ? "dark" : "light");
      // Whatever else changed lies along the edge: inside the pill, clear of its ends' curves,
      // the button reads as it did.
      int inside = 0;
      for (int y = 8; y < focused.height() - 8; ++y)
        for (int x = 12; x < focused.width() - 12; ++x)
          if (!near(focused.pixelColor(x, y), unfocused.pixelColor(x, y))) ++inside;
      QVERIFY2(inside == 0, qPrintable(QStringLiteral("%1 changed pixels inside, %2").arg(inside).arg(dark)));
    }
    applyThemeLive(false);
  }

  // The rail is of the primary colour: its entries and its avatar show the keyboard's focus
  // as a white ring.
  void theRailShowsTheKeyboardFocus() {
    ScreenFixture f;
    auto *rail = f.show(new DesktopRail({}, &f.root));
    rail->resize(DesktopRail::kWidth, f.root.height());
    RailButton *exchange = rail->entry(QStringLiteral("exchange"));
    QVERIFY(exchange);
    const int unfocused = pixelsNear(rail, Qt::white);
    // Tab to the next entry, and back from the first one round to the avatar at the end.
    const QList<std::pair<Qt::Key, QWidget *>> steps{{Qt::Key_Tab, rail->entry(QStringLiteral("chats"))},
                                                     {Qt::Key_Backtab, rail->avatarButton()}};
    for (const auto &[key, part] : steps) {
      exchange->setFocus(Qt::TabFocusReason);
      QTest::keyClick(exchange, key);
      QCOMPARE(QApplication::focusWidget(), part);
      const int focused = pixelsNear(rail, Qt::white);
      QVERIFY2(focused > unfocused + 2 * part->width(),
               qPrintable(QStringLiteral("%1: %2 and %3").arg(part->objectName()).arg(focused).arg(unfocused)));
    }
    saveLook(rail, QStringLiteral("focused-rail-avatar"));
  }

  // A settings entry shows the keyboard's focus as a ring in the primary colour, in light and
  // in dark: the light tint of a hovered entry hardly shows on the page.
  void aSettingsEntryShowsTheKeyboardFocus() {
    ScreenFixture f;
    auto *page = new QWidget(&f.root);
    auto *layout = new QVBoxLayout(page);
    auto *first = new SettingsTile(QStringLiteral("settings_outlined"), 600);
    auto *second = new SettingsTile(QStringLiteral("settings_outlined"), 600);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addStretch(1);
    f.show(page);
    for (const bool dark : {false, true}) {
      applyThemeLive(dark);
      first->setFocus(Qt::TabFocusReason);
      const QColor ring = VemtorTheme::current().scheme.primary;
      const int unfocused = pixelsNear(second, ring);
      QTest::keyClick(first, Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), second);
      const int focused = pixelsNear(second, ring);
      QVERIFY2(focused > unfocused + second->width(),
               qPrintable(QStringLiteral("%1 ring pixels, %2 without").arg(focused).arg(unfocused)));
    }
    applyThemeLive(false);
  }
};

QTEST_MAIN(FocusRingTest)
#include "focus_ring_test.moc"
