// The console's page of data it loads itself, in two forms on one frame. The frame: the kit's
// loader and failure view, pull to refresh and the console's refresh; it loads the first time
// it is shown (a tab nobody opens sends nothing), and the latest request wins. The list form
// (AdminListPage) shows one list of records as cards: an answer that is no list is a failure
// with Retry, and a tab gives only its fetch (with its query), the card of a record and what its
// buttons do; its own controls go into the header. The dashboard form (AdminDashboardPage)
// shows content built from one answer.
#pragma once

#include "core/net/json.h"
#include "features/admin/console/admin_page_load.h"
#include "features/admin/lists/admin_card_list.h"
#include "shared/screen_loader.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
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

class AdminListPage : public AdminLoadPage {
  Q_OBJECT
 public:
  struct Tab {
    // Names the page's parts for tests: `name` + "List", "Refresh", "Error", "ListEmpty".
    QString name;
    // What the load does, for the log ("load the plans").
    QString what;
    QString emptyText;
    // The records with the tab's current query; throws when the answer cannot be read.
    std::function<QCoro::Task<QList<JsonObject>>(QPointer<ApiClient>)> fetch;
    // The card of the record at `row`. Its key names the record for its actions; a key that
    // starts with "#" marks a record without an address, which offers no action.
    std::function<AdminCard(const JsonObject &record, qsizetype row)> card;
    // The failure's text as the Retry button's label (the form some tabs show) instead of a
    // text above a "Retry" button.
    bool failureOnRetry = false;
    // The list beside a pane (a record's detail): the list's width. The header and the list
    // then stand in a column of that width with the pane (`sidePane()`) beside it, and what
    // the load shows is the two side by side.
    int listWidth = 0;
  };

  explicit AdminListPage(Tab tab, QWidget *parent = nullptr);

  // The row above the list: the tab's title and controls go before the refresh button.
  QHBoxLayout *header() const { return header_; }
  // The pane beside the list for the tab to fill; none without `Tab::listWidth`.
  QWidget *sidePane() const { return sidePane_; }
  const QList<JsonObject> &records() const { return records_; }
  QToolButton *refreshButton() const { return refresh_; }
  AdminCardList *list() const;
  QLabel *emptyLabel() const;
  // The text in place of the list: the failure's, else the empty list's.
  QLabel *messageLabel() const;

  QCoro::Task<> load() override;

  // The record of a card, or none once the list no longer holds it.
  std::optional<JsonObject> recordFor(const QString &key) const;
  // Puts the record's new version (an action's answer) in the place of the record of that card.
  void replaceRecord(const QString &key, const JsonObject &record);
  // Draws the cards again from the records (what a card shows beside its record changed).
  void redrawCards();
  // Marks a record busy while an action on it runs, and redraws its buttons.
  void setBusy(const QString &key, bool busy);
  bool isBusy(const QString &key) const { return !busy_.canAct(key); }

 Q_SIGNALS:
  // A button of a card that may act now; `button` is the button's key.
  void action(const QString &key, const QString &button);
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
  static Parts makeParts(const Tab &tab);
  AdminListPage(Tab tab, Parts parts, QWidget *parent);
  void takeRecords(QList<JsonObject> records);
  void showCards();

  Tab tab_;
  QList<JsonObject> records_;
  QList<AdminCard> cards_;
  AdminBusyRecords busy_;
  QHBoxLayout *header_;
  QToolButton *refresh_;
  AdminListBody *listBody_;
  QWidget *sidePane_;
};
