// The console's page of data it loads itself, in two forms on one frame. The frame: the kit's
// loader and failure view, pull to refresh and the console's refresh; it loads the first time
// it is shown (a tab nobody opens sends nothing), and the latest request wins. The list form
// (AdminListPage) shows one list of records as cards: an answer that is no list is a failure
// with Retry, and a tab gives only its fetch (with its query), the card of a record and the
// request of each action; its own controls go into the header. The page reads every record once
// per load, names it by its id and sends every change through the kit's one step
// (RecordActions): one action at a time per record, from its dialog until the list holds the
// answer, and a reload after a failure. The dashboard form (AdminDashboardPage) shows content
// built from one answer.
#pragma once

#include "core/net/json.h"
#include "features/admin/page_kit/admin_card_list.h"
#include "features/admin/page_kit/admin_page_load.h"
#include "features/admin/page_kit/admin_page_requests.h"
#include "shared/record_actions.h"
#include "shared/screen_loader.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <any>
#include <functional>
#include <optional>

class AdminListBody;
class ApiClient;
class LoadStatePages;
class QAbstractScrollArea;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The frame of both forms: a form gives what the load shows and the load itself.
class AdminLoadPage : public QWidget, public AdminReloadable {
  Q_OBJECT
 public:
  bool isLoading() const { return loader_->isLoading(); }
  const std::optional<QString> &error() const { return loader_->error(); }
  // The spinner, the failure's view or the content.
  LoadStatePages *body() const { return body_; }
  // The failure's Retry button while a failed load is shown, else null.
  QPushButton *retryButton() const;

  // Loads again (a filter changed, an action ended); before the page's first show, nothing.
  void start();
  // The console's refresh while the page is on screen; before its first show, nothing.
  void reload() override { start(); }
  const ScreenLoader *pageLoader() const override { return loader_; }
  // Runs the load and waits for it.
  virtual QCoro::Task<> load() = 0;

 protected:
  // `errorName` names the failure's text (its button: `errorName` + "Retry"); `content` shows
  // what the load brought, and pulling `pullArea` down loads again; `what` names the load in
  // the log line of a failure nobody sees. With `failureOnRetry` the failure's text is the Retry
  // button's label instead of a text above it.
  AdminLoadPage(const QString &errorName, QString what, bool failureOnRetry, QWidget *content,
                QAbstractScrollArea *pullArea, QWidget *parent);
  // The page's column: what the load shows, under anything a form puts before it.
  QVBoxLayout *column() const { return column_; }
  // Runs `request` as the latest load; `show` takes its answer unless a newer load began.
  template <typename T>
  QCoro::Task<> run(QCoro::Task<T> request, std::function<void(T)> show) {
    return loader_->run(std::move(request), std::move(show));
  }
  // After every change of the load's state (began, ended, failed).
  virtual void loadStateChanged() {}

 private:
  bool shown_ = false;
  bool failureOnRetry_;
  QVBoxLayout *column_;
  LoadStatePages *body_;
  ScreenLoader *loader_;
};

// One record of a list page, read once per load.
struct AdminRecord {
  JsonObject json;
  // What the tab's `read` made of it (by default the JSON object itself).
  std::any read;
  // Its own id, its address for actions; empty: it has none.
  QString id;
  // Its card's key: the id, or "#" and its row for a record without a sure id (none, or one
  // that another record of the list has too).
  QString key;

  template <typename Record>
  const Record &as() const {
    return std::any_cast<const Record &>(read);
  }
};

class AdminListPage : public AdminLoadPage {
  Q_OBJECT
 public:
  // A change a tab asks for: the request to send, or none (a dialog was cancelled).
  using Ask = std::function<QCoro::Task<std::optional<AdminChange>>()>;

  struct Tab {
    // Names the page's parts for tests: `name` + "List", "Refresh", "Error", "ListEmpty", "Count".
    QString name;
    // What the load does, for the log ("load the plans").
    QString what;
    QString emptyText;
    // The records with the tab's current query, and what the answer holds beside them; throws
    // when the answer cannot be read.
    std::function<QCoro::Task<AdminListAnswer>(QPointer<ApiClient>)> fetch;
    // Reads a record into what the cards and actions use; throwing fails the load. By default
    // the JSON object itself (`readAs<Record>()` reads it with Record::fromJson).
    std::function<std::any(const JsonObject &)> read;
    // The record's own id; by default "id" in its text form, none when absent.
    std::function<QString(const JsonObject &)> id;
    // The card of a record; the page gives it the record's key.
    std::function<AdminCard(const AdminRecord &record)> card;
    // The buttons (and card clicks) that only show something (a preview, a selection): they are
    // never busy and go to `view`.
    QStringList views;
    std::function<void(const AdminRecord &record, const QString &button)> view;
    // What any other button asks for, given the record as the list holds it when the action
    // begins: the change, or none.
    std::function<QCoro::Task<std::optional<AdminChange>>(AdminRecord record, QString button)> act;
    // The kind of the records (RecordMarks): every page and dialog listing the same kind shares
    // their busy marks, and a change made from one loads the others again. By default the tab's
    // name.
    QString kind;
    // The kinds of other records that the cards show (a user's card shows the level of the
    // user's company): a change of one of them, made elsewhere, loads this page again.
    QStringList alsoShows;
    // A button that changes a record of one of those kinds rather than its own (a user's
    // "Verify company" changes the company): that kind and that record's id; none for the
    // buttons that change the card's own record.
    std::function<std::optional<std::pair<QString, QString>>(const AdminRecord &record, const QString &button)> target;
    // The key under which a record without an id is acted on (a plan without an id is created
    // when saved, as a new plan is); empty: such a record offers no action.
    QString idlessKey;
    // Takes what the latest load brought beside the list, before the cards are made.
    std::function<void(const JsonObject &beside)> takeBeside;
    // The header's count of the records ("%1 subscription plans"), shown only while the page
    // shows a load that succeeded; empty: no count.
    QString count;
    // The failure's text as the Retry button's label (the form some tabs show) instead of a
    // text above a "Retry" button.
    bool failureOnRetry = false;
    // Whether the failure offers Retry; without, the header's refresh loads again.
    bool retry = true;
    // The list beside a pane (a record's detail): the list's width. The header and the list
    // then stand in a column of that width with the pane (`sidePane()`) beside it, and what
    // the load shows is the two side by side.
    int listWidth = 0;
  };

  template <typename Record>
  static std::function<std::any(const JsonObject &)> readAs() {
    return [](const JsonObject &json) { return std::any(Record::fromJson(json)); };
  }

  explicit AdminListPage(Tab tab, QWidget *parent = nullptr);

  // The row above the list: the tab's title and controls go before the refresh button.
  QHBoxLayout *header() const { return header_; }
  // The pane beside the list for the tab to fill; none without `Tab::listWidth`.
  QWidget *sidePane() const { return sidePane_; }
  // The records' JSON, in list order.
  const QList<JsonObject> &records() const { return json_; }
  const QList<AdminRecord> &entries() const { return entries_; }
  template <typename Record>
  QList<Record> recordsAs() const {
    QList<Record> out;
    for (const AdminRecord &entry : entries_) out.append(entry.as<Record>());
    return out;
  }
  // Whether the page shows a load that succeeded: only then does it show figures of it.
  bool showsLoaded() const { return showsLoaded_; }
  QLabel *countLabel() const { return count_; }
  QToolButton *refreshButton() const { return refresh_; }
  AdminCardList *list() const;
  QLabel *emptyLabel() const;
  // The text in place of the list: the failure's, else the empty list's.
  QLabel *messageLabel() const;
  // The page's step for the changes of its own records.
  RecordActions *changes() const { return changes_; }
  // No change runs on any record the page shows, its own or of another kind.
  bool isIdle() const;

  QCoro::Task<> load() override;

  // The record of a card, or none once the list no longer holds it.
  std::optional<AdminRecord> recordFor(const QString &key) const;
  // Whether an action on the record of that card runs.
  bool isBusy(const QString &key) const;
  // A button of the card `key` pressed (a click on the card reports its click key): a view
  // shows at once, a change goes through the page's step.
  QCoro::Task<> press(QString key, QString button);
  // Runs a change through the page's step as the action on `key` (a record's id, or a key of
  // the tab's own: "new", "rates"): `ask` reads what it needs when the step lets it begin. The
  // answer is told, taken and the list loaded again; a failure is told (or thrown, with
  // RecordActions::Failure::Throw) and the list loaded again. False when an action on `key` ran.
  QCoro::Task<bool> change(QString key, Ask ask, RecordActions::Failure failure = RecordActions::Failure::Tell);
  // Puts the record's new version (an action's answer) in the place of the record of that card;
  // throws when it cannot be read.
  void replaceRecord(const QString &key, const JsonObject &record);
  // Draws the cards again from the records (what a card shows beside its record changed).
  void redrawCards();

 Q_SIGNALS:
  // A load ended with a list (for the tab's counts).
  void loaded();

 protected:
  void loadStateChanged() override;

 private:
  // What the constructor builds before the frame, which shows `content`.
  struct Parts {
    QHBoxLayout *header;
    QToolButton *refresh;
    AdminListBody *listBody;
    QWidget *content;  // the list, or the header and the list beside the side pane
    QWidget *sidePane;
  };
  struct Read {
    QList<AdminRecord> entries;
    JsonObject beside;
  };
  static Parts makeParts(const Tab &tab);
  AdminListPage(Tab tab, Parts parts, QWidget *parent);
  static QCoro::Task<Read> fetchAndRead(QCoro::Task<AdminListAnswer> request,
                                        std::function<std::any(const JsonObject &)> read,
                                        std::function<QString(const JsonObject &)> id);
  void takeRecords(QList<AdminRecord> entries);
  void showCards();
  // Whether the record offers actions, and the step's key for them.
  bool canAct(const AdminRecord &record) const;
  QString actionKey(const AdminRecord &record) const;
  // The step and key that a button of the record acts through.
  std::pair<RecordActions *, QString> stepFor(const AdminRecord &record, const QString &button) const;
  QCoro::Task<std::optional<AdminChange>> askFor(QString key, QString button);
  QCoro::Task<> carryOut(Ask ask);

  Tab tab_;
  QList<JsonObject> json_;
  QList<AdminRecord> entries_;
  QList<AdminCard> cards_;
  bool answered_ = false;
  bool showsLoaded_ = false;
  RecordActions *changes_;
  // The steps of the other kinds the cards show, by kind.
  QHash<QString, RecordActions *> shown_;
  QHBoxLayout *header_;
  QToolButton *refresh_;
  AdminListBody *listBody_;
  QWidget *sidePane_;
  QLabel *count_ = nullptr;
};
