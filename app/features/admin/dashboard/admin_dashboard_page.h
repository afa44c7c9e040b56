// What the console's dashboard pages share. The read-only pages (statistics, notification
// delivery, system health) and the overview are the dashboard form of the console's page: one
// answer (an object, not a list) makes their content, rows in a list that loads again when pulled
// down. The page keeps what it holds while the console shows other tabs, and after a failure the
// content of the last good load returns with the next one. Also the panel heading and the list
// entry of their cards.
#pragma once

#include "core/net/json.h"
#include "features/admin/page_kit/admin_list_page.h"
#include "shared/icons.h"
#include "shared/rounded_panel.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

class AdminDashboardPage : public AdminLoadPage {
  Q_OBJECT
 public:
  QScrollArea *scrollArea() const { return scroll_; }
  // The content of the last good load; none before the first.
  QWidget *content() const { return content_; }

  QCoro::Task<> load() override;

 protected:
  // `key` names the page ("admin-page-<key>"), `path` is its GET, `what` names what it loads in
  // the log line of a failure nobody sees ("the statistics").
  AdminDashboardPage(const QString &key, QString path, QString what, QWidget *parent = nullptr);
  // The page's answer: by default the GET's "data" when that is an object, else the whole
  // answer, after `check`. Throwing fails the load.
  virtual QCoro::Task<JsonObject> fetch(QPointer<ApiClient> api);
  // Throws when the page cannot show the answer. It runs before the page knows whether a newer
  // load overtook this one, so it changes nothing.
  virtual void check(const JsonObject &report) const { Q_UNUSED(report); }
  // Takes the checked answer of the latest load into the page's state.
  virtual void take(const JsonObject &report) = 0;
  // The content for the state held; made anew after every good load.
  virtual QWidget *makeContent() = 0;

 private:
  // The rows of the content in a scroll area, their closing stretch keeping them at the top.
  static QScrollArea *makeScrollArea();
  AdminDashboardPage(const QString &key, QString path, QString what, QScrollArea *scroll, QWidget *parent);

  QString path_;
  QScrollArea *scroll_;
  QVBoxLayout *rows_;
  QPointer<QWidget> content_;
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
