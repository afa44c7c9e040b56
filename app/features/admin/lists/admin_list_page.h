// The console's page of one list of records: the kit's loader and failure view over the shared
// card list, with pull to refresh and the console's refresh. It loads the first time it is
// shown (a tab nobody opens sends nothing), the latest request wins, and an answer that is no
// list is a failure with Retry. A tab gives only its fetch (with its query), the card of a
// record and what its buttons do; its own controls go into the header.
#pragma once

#include "core/net/json.h"
#include "features/admin/console/admin_page_load.h"
#include "features/admin/lists/admin_card_list.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AdminListBody;
class ApiClient;
class LoadStatePages;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;
class ScreenLoader;

class AdminListPage : public QWidget, public AdminReloadable {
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
  };

  explicit AdminListPage(Tab tab, QWidget *parent = nullptr);

  // The row above the list: the tab's title and controls go before the refresh button.
  QHBoxLayout *header() const { return header_; }
  const QList<JsonObject> &records() const { return records_; }
  bool isLoading() const;
  const std::optional<QString> &error() const;
  QToolButton *refreshButton() const { return refresh_; }
  LoadStatePages *body() const { return body_; }
  AdminCardList *list() const;
  QLabel *emptyLabel() const;
  // The text in place of the list: the failure's, else the empty list's.
  QLabel *messageLabel() const;
  // The failure's Retry button while a failed load is shown, else null.
  QPushButton *retryButton() const;

  // Loads again with the tab's current query (its filter changed, an action ended).
  void start();
  // The console's refresh while the page is on screen; before its first show, nothing.
  void reload() override;
  // Runs the load and waits for it.
  QCoro::Task<> load();

  // The record of a card, or none once the list no longer holds it.
  std::optional<JsonObject> recordFor(const QString &key) const;
  // Marks a record busy while an action on it runs, and redraws its buttons.
  void setBusy(const QString &key, bool busy);
  bool isBusy(const QString &key) const { return !busy_.canAct(key); }

 Q_SIGNALS:
  // A button of a card that may act now; `button` is the button's key.
  void action(const QString &key, const QString &button);
  // A load ended with a list (for the tab's counts).
  void loaded();

 private:
  void showCards();

  Tab tab_;
  QList<JsonObject> records_;
  QList<AdminCard> cards_;
  AdminBusyRecords busy_;
  bool shown_ = false;
  QHBoxLayout *header_;
  QToolButton *refresh_;
  AdminListBody *listBody_;
  LoadStatePages *body_;
  ScreenLoader *loader_;
};
