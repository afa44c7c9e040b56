// test-label: console
// The console's list page against the stand-in: it loads when first shown and never while
// hidden, an answer that is no list is a failure with Retry, an answer that a newer load
// overtook is dropped, and a record without an id or with an action running offers no action.
// On the console's tabs, a failed load shows no figure: neither a header's count nor a metric.
#include "features/admin/page_kit/admin_list_page.h"
#include "features/admin/admin_fixture.h"
#include "features/admin/console/admin_pages.h"
#include "features/admin/page_kit/admin_page_requests.h"
#include "shared/elided_text.h"
#include "shared/load_state_pages.h"

#include <QCoro/QCoroTimer>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

using namespace admin_fixture;

namespace {

const QString kPath = QStringLiteral("/admin/plans");

QJsonObject listOf(const QStringList &names) {
  QJsonArray items;
  for (qsizetype i = 0; i < names.size(); ++i) {
    QJsonObject item{{"name", names.at(i)}};
    if (!names.at(i).startsWith(QLatin1Char('-'))) item.insert("id", int(i) + 1);
    items.append(item);
  }
  return QJsonObject{{"data", items}};
}

AdminListPage::Tab testTab() {
  AdminListPage::Tab tab;
  tab.name = QStringLiteral("adminTest");
  tab.what = QStringLiteral("load the test list");
  tab.emptyText = QStringLiteral("Nothing listed.");
  tab.fetch = [](QPointer<ApiClient> api) {
    return adminList(fetchAdminRecords(api, kPath, {}, QStringLiteral("entry")));
  };
  tab.card = [](const AdminRecord &record) {
    AdminCard card;
    card.title = record.json.value(QLatin1StringView("name")).toString();
    card.buttons = {{QStringLiteral("act"), QStringLiteral("check"), QStringLiteral("Act")},
                    {QStringLiteral("look"), QStringLiteral("visibility_outlined"), QStringLiteral("Look")}};
    return card;
  };
  tab.views = {QStringLiteral("look")};
  return tab;
}

// An action whose question stays open a while and then sends nothing.
QCoro::Task<std::optional<AdminChange>> askSlowly(QStringList *asked, QString key) {
  asked->append(key);
  QTimer wait;
  wait.setSingleShot(true);
  wait.start(300);
  QCoro::Task<> waiting = qCoro(wait).waitForTimeout();
  co_await std::move(waiting);
  co_return std::nullopt;
}

// The texts with a digit the page shows, but for its failure's: its figures.
QStringList figuresShown(AdminLoadPage *page) {
  QStringList texts;
  for (QLabel *label : page->findChildren<QLabel *>())
    if (label->isVisibleTo(page) && label != page->body()->errorLabel()) texts.append(label->text());
  for (ElidedText *text : page->findChildren<ElidedText *>())
    if (text->isVisibleTo(page)) texts.append(text->text());
  return texts.filter(QRegularExpression(QStringLiteral("\\d")));
}

QStringList titles(AdminListPage *page) {
  QStringList out;
  for (const AdminCard &card : page->list()->cardModel()->cards()) out.append(card.title);
  return out;
}

}  // namespace

class AdminListPageTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void loadsOnFirstShowOnly();
  void aNonListAnswerFailsWithRetry();
  void anOvertakenAnswerIsDropped();
  void recordsWithoutIdOrBusyOfferNoAction();
  void failedLoadShowsNoFigures_data();
  void failedLoadShowsNoFigures();
};

void AdminListPageTest::loadsOnFirstShowOnly() {
  Fixture f;
  f.answer(kPath, listOf({"Basic"}));
  auto *page = new AdminListPage(testTab(), &f.root);
  page->reload();  // the console's refresh before the tab was ever opened
  QTest::qWait(200);
  QVERIFY(f.server.requestsTo("GET", "/api/admin/plans").isEmpty());
  f.root.show();
  QTRY_VERIFY(!page->isLoading());
  QCOMPARE(f.server.requestsTo("GET", "/api/admin/plans").size(), 1);
  QCOMPARE(titles(page), QStringList{"Basic"});
  // Shown again, it keeps what it has.
  f.root.hide();
  f.root.show();
  QTest::qWait(100);
  QCOMPARE(f.server.requestsTo("GET", "/api/admin/plans").size(), 1);
}

void AdminListPageTest::aNonListAnswerFailsWithRetry() {
  Fixture f;
  f.answer(kPath, QJsonObject{{"data", QJsonObject{{"name", "Basic"}}}});
  auto *page = new AdminListPage(testTab(), &f.root);
  f.root.show();
  QTRY_VERIFY(!page->isLoading());
  QVERIFY(page->error());
  QCOMPARE(page->body()->page(), LoadStatePages::Page::Error);
  QVERIFY(page->messageLabel()->isVisible());
  QVERIFY(page->body()->retryButton()->isVisible());
  QVERIFY(!page->list()->isVisible());

  f.answer(kPath, listOf({}));
  page->body()->retryButton()->click();
  QTRY_VERIFY(!page->isLoading());
  QVERIFY(!page->error());
  QCOMPARE(page->messageLabel()->text(), QStringLiteral("Nothing listed."));
  QVERIFY(page->messageLabel()->isVisible());
}

void AdminListPageTest::anOvertakenAnswerIsDropped() {
  Fixture f;
  f.answer(kPath, listOf({"First"}));
  auto *page = new AdminListPage(testTab(), &f.root);
  f.root.show();
  QTRY_VERIFY(!page->isLoading());
  f.answer(kPath, listOf({"Old"}), 200, 400);
  page->start();
  QTRY_COMPARE(f.server.requestsTo("GET", "/api/admin/plans").size(), 2);
  f.answer(kPath, listOf({"New"}));
  page->start();
  QTRY_COMPARE(titles(page), QStringList{"New"});
  QTest::qWait(600);  // the older answer has come meanwhile
  QCOMPARE(titles(page), QStringList{"New"});
  QVERIFY(!page->isLoading());
}

void AdminListPageTest::recordsWithoutIdOrBusyOfferNoAction() {
  Fixture f;
  f.answer(kPath, listOf({"Basic", "-Draft", "Pro"}));
  AdminListPage::Tab tab = testTab();
  QStringList asked;
  tab.act = [&asked](AdminRecord record, QString) { return askSlowly(&asked, record.key); };
  auto *page = new AdminListPage(tab, &f.root);
  f.root.show();
  QTRY_VERIFY(!page->isLoading());
  const auto cards = [page] { return page->list()->cardModel()->cards(); };
  QCOMPARE(cards().size(), 3);
  QCOMPARE(cards().at(1).key, QStringLiteral("#1"));
  // A record without an id keeps only what shows it.
  QCOMPARE(cards().at(1).buttons.size(), 1);
  QCOMPARE(cards().at(1).buttons.first().key, QStringLiteral("look"));

  emit page->list()->buttonClicked(QStringLiteral("3"), QStringLiteral("act"));
  QVERIFY(page->isBusy(QStringLiteral("3")));
  QVERIFY(!cards().at(2).buttons.at(0).enabled);
  QVERIFY(cards().at(2).buttons.at(1).enabled);  // a view stays
  QVERIFY(cards().at(0).buttons.at(0).enabled);
  for (const AdminCard &card : cards()) emit page->list()->buttonClicked(card.key, QStringLiteral("act"));
  QCOMPARE(asked, (QStringList{"3", "1"}));
  QTRY_VERIFY(!page->isBusy(QStringLiteral("3")));
  QVERIFY(cards().at(2).buttons.at(0).enabled);
}

void AdminListPageTest::failedLoadShowsNoFigures_data() {
  QTest::addColumn<int>("tab");
  QTest::addColumn<QString>("path");
  QTest::newRow("plans") << kAdminPlansTab << "/admin/plans";
  QTest::newRow("verification documents") << kAdminVerificationTab << "/admin/verification-documents";
  QTest::newRow("advertisements") << kAdminAdvertisementsTab << "/admin/advertisements";
  QTest::newRow("deleted files") << kAdminDeletedFilesTab << "/admin/deleted-files";
}

void AdminListPageTest::failedLoadShowsNoFigures() {
  QFETCH(int, tab);
  QFETCH(QString, path);
  Fixture f;
  f.open();
  const StandinHandler stored = f.server.routeFor("GET", "/api" + path);
  f.answer(path, QJsonObject{{"message", "The list is unavailable."}}, 503);
  f.screen->tabs()->setIndex(tab);
  auto *page = qobject_cast<AdminLoadPage *>(f.screen->page(tab));
  QVERIFY(page);
  QTRY_VERIFY(page->error() && !page->isLoading());
  QCOMPARE(figuresShown(page), QStringList());
  // Loaded, the page shows its figures; a failed reload takes them away again.
  f.server.route("GET", "/api" + path, stored);
  page->reload();
  QTRY_VERIFY(!page->error() && !page->isLoading());
  QVERIFY(!figuresShown(page).isEmpty());
  f.answer(path, QJsonObject{{"message", "The list is unavailable."}}, 503);
  page->reload();
  QTRY_VERIFY(page->error() && !page->isLoading());
  QCOMPARE(figuresShown(page), QStringList());
}

QTEST_MAIN(AdminListPageTest)
#include "admin_list_page_test.moc"
