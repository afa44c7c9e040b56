// test-label: console
// The console's small views: a detail line's blank value, the status summary's pills at zero and
// the status colours, with a gallery of them all for the screenshots.
#include "features/admin/page_kit/admin_views.h"
#include "features/admin/admin_fixture.h"
#include "l10n/app_localizations_scope.h"
#include "shared/elided_text.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace admin_fixture;

// Builds the console's widgets directly from literal values and reads back their texts and
// colours, without a server. The class holds no state, so the tests can run in any order once
// initTestCase has applied the theme. The gallery lays the views out together in a shown window,
// saves a picture of it, and uses the same widgets to check a limit that depends on layout.
class AdminViewsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { applyScreenshotTheme(); }
  void detailLineShowsItsValueTrimmed_data();
  void detailLineShowsItsValueTrimmed();
  void statusSummaryShowsEveryPillAtZero();
  void statusColours();
  void gallery();
};

void AdminViewsTest::detailLineShowsItsValueTrimmed_data() {
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("shown");
  QTest::newRow("blanks") << "   "
                          << "-";
  QTest::newRow("empty") << ""
                         << "-";
  QTest::newRow("padded") << "  +38344700700 "
                          << "+38344700700";
}

void AdminViewsTest::detailLineShowsItsValueTrimmed() {
  QFETCH(QString, value);
  QFETCH(QString, shown);
  AdminDetailLine line("Phone", value);
  // The value label is found by its object name, so the name set in the view and the one here have
  // to change together.
  QCOMPARE(line.findChild<QLabel *>("adminDetailValue")->text(), shown);
}

void AdminViewsTest::statusSummaryShowsEveryPillAtZero() {
  AdminStatusSummary summary(0, 0, 0);
  // The views are plain widgets without meta-objects of their own.
  QStringList names;
  // A typed findChildren goes by meta-object and could not tell a pill from another widget, so
  // each child is tested with dynamic_cast. Children come in the order they were added, which is
  // why the names can be compared as a list.
  for (QWidget *child : summary.findChildren<QWidget *>())
    if (dynamic_cast<AdminSummaryPill *>(child)) names.append(child->accessibleName());
  QCOMPARE(names, (QStringList{"0 Pending", "0 Reviewing", "0 Resolved"}));
}

void AdminViewsTest::statusColours() {
  const VemtorTheme &theme = VemtorTheme::current();
  QCOMPARE(adminStatusColour("resolved"), theme.scheme.primary);
  QCOMPARE(adminStatusColour("dismissed"), theme.muted);
  // Reviewing is expected as a fixed colour rather than a theme entry, so a change of theme does
  // not move it.
  QCOMPARE(adminStatusColour("reviewing"), QColor(0xC6, 0x75, 0x21));
  QCOMPARE(adminStatusColour("pending"), theme.scheme.error);
  QCOMPARE(adminStatusColour(""), theme.scheme.error);
}

void AdminViewsTest::gallery() {
  QWidget root;
  new AppLocalizationsScope(&root);
  auto *column = new QVBoxLayout(&root);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  // The views are created without a parent. Adding this row to the column hands them to root,
  // which is on the stack and deletes them when the test ends.
  auto *chips = new QHBoxLayout;
  chips->addWidget(new AdminTinyChip("schedule", "14 Dec 2026, 09:12"));
  chips->addWidget(new AdminTinyChip("business", "Balkan Cargo Logistics"));
  for (const char *status : {"pending", "reviewing", "resolved", "dismissed"})
    chips->addWidget(new AdminStatusAvatar(status));
  chips->addStretch(1);
  column->addLayout(chips);
  auto *metrics = new QHBoxLayout;
  metrics->addWidget(new AdminMetric("Active users", parseJson(QByteArray("1284"))));
  metrics->addWidget(new AdminMetric(
      "By plan", parseJson(QByteArray(R"({"free_plan": 812, "gold_plan": 301, "fleet_plan": 171, "x": 1})"))));
  metrics->addWidget(new AdminMetric("Queues", parseJson(QByteArray("[]"))));
  metrics->addStretch(1);
  column->addLayout(metrics);
  column->addWidget(new AdminStatusSummary(4, 1, 12));
  column->addWidget(new AdminDetailSection(
      "Reporter", {new AdminDetailLine("Name", "Arben Krasniqi"), new AdminDetailLine("Company", "Krasniqi Transport"),
                   new AdminDetailLine("Phone", "  ")}));
  column->addWidget(new AdminDetailSection("Evidence", {}));
  column->addStretch(1);
  root.resize(900, 640);
  root.show();
  // How a text breaks into lines depends on its final width, so the picture and the line count
  // below wait until the window is shown.
  QVERIFY(QTest::qWaitForWindowExposed(&root));
  screenshot(&root, "admin_views");
  // The metric keeps to three lines of its value.
  QList<AdminMetric *> tiles;
  for (QWidget *child : root.findChildren<QWidget *>())
    if (auto *tile = dynamic_cast<AdminMetric *>(child)) tiles.append(tile);
  // This check also guards the index below, since a failed QCOMPARE leaves the test at once.
  QCOMPARE(tiles.size(), 3);
  // The second metric was given four entries, one more than fits, so a count of three shows that
  // the limit cut something.
  QCOMPARE(tiles[1]->findChild<ElidedText *>("adminMetricValue")->visibleLines().size(), 3);
}

QTEST_MAIN(AdminViewsTest)
#include "admin_views_test.moc"
