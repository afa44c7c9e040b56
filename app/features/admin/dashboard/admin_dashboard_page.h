// What the console's dashboard pages share. The body of a tab that loads its own data: a
// centred spinner while it loads, the failure's button when it failed, else its rows in a list
// that loads again when pulled down. The read-only pages (statistics, notification delivery,
// system health) on top of it: one GET whose answer the page reads, once when the page is first
// shown; the page keeps what it holds while the console shows other tabs, and after a failure
// the content of the last good load returns with the next one. Also the panel heading and the
// list entry of their cards.
#pragma once

#include "core/net/json.h"
#include "features/admin/console/admin_page_load.h"
#include "shared/icons.h"
#include "shared/latest_request.h"
#include "shared/rounded_panel.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

class AdminTabBody : public QWidget {
 public:
  // `reload` runs when the list is pulled down or the failure's button is pressed; `what` names
  // it in the log line of a failure nobody sees ("refresh <what>", "load <what>").
  AdminTabBody(std::function<QCoro::Task<>()> reload, QString what, int rowSpacing, QWidget *parent = nullptr);
  QScrollArea *scrollArea() const { return scroll_; }
  // The list's rows; a closing stretch keeps them at the top.
  QVBoxLayout *rows() const { return rows_; }
  // The spinner while loading, else the failure's button when there is an error, else the rows.
  void showState(bool loading, const std::optional<QString> &error);

 private:
  std::function<QCoro::Task<>()> reload_;
  QString what_;
  QStackedLayout *pages_;
  QWidget *errorPage_;
  QScrollArea *scroll_;
  QVBoxLayout *rows_;
};

class AdminDashboardPage : public QWidget, public AdminReloadable {
  Q_OBJECT
 public:
  // The console's refresh while the page is on screen.
  void reload() override;
  bool isLoading() const { return loading_; }
  const std::optional<QString> &error() const { return error_; }
  QScrollArea *scrollArea() const { return body_->scrollArea(); }
  // The content of the last good load; none before the first.
  QWidget *content() const { return content_; }

  // Reads the page's answer again; an answer that a newer load overtook is dropped.
  QCoro::Task<> load();

 protected:
  // `key` names the page ("admin-page-<key>"), `path` is its GET, `what` names the load in the
  // log line of a failure nobody sees.
  AdminDashboardPage(const QString &key, QString path, QString what, QWidget *parent = nullptr);
  // Takes the answer's "data" when that is an object, else the whole answer, into the page's
  // state; throwing fails the load and leaves the state as it was.
  virtual void take(const JsonObject &report) = 0;
  // The content for the state held; made anew after every good load.
  virtual QWidget *makeContent() = 0;
  void showEvent(QShowEvent *event) override;

 private:
  QString path_;
  QString what_;
  AdminTabBody *body_;
  QPointer<QWidget> content_;
  LatestRequest latest_;
  bool started_ = false;
  bool loading_ = true;
  std::optional<QString> error_;
};

// The member's text form, or `fallback` when it is missing or null.
QString dashboardText(const JsonObject &object, const QString &key, const QString &fallback = {});

// A card with 16 pixels of inner space that opens with the icon in `iconColour`, 8 pixels and
// the title in the medium title style at the heaviest weight, then 12 pixels; its layout is a
// QVBoxLayout for what follows.
RoundedPanel *dashboardPanel(const QString &name, const QString &icon, IconColour iconColour, const QString &title);

// One entry of a panel's list, without inner margin: an optional leading icon, the title over
// the subtitle (at most `subtitleLines`, cut with an ellipsis), the trailing widget at the end,
// then a 1-pixel divider.
struct DashboardEntryIcon {
  QString name;  // none when empty
  QColor colour;
};
QWidget *dashboardListEntry(const DashboardEntryIcon &leading, const QString &title, const QString &subtitle,
                            int subtitleLines, QWidget *trailing);
