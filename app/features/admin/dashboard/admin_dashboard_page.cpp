/*
 * Provides a scrolling page that loads one report from a fixed path and rebuilds its content from
 * it, plus helpers for titled panels and list entries. load hands the request and a display
 * callback to the base class's run. The report passes through check inside the request, then take
 * and makeContent in the callback, so content is only replaced after a report has been accepted.
 */
#include "features/admin/dashboard/admin_dashboard_page.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/task_util.h"
#include "features/admin/dashboard/admin_dashboard_views.h"
#include "features/admin/page_kit/admin_page_requests.h"
#include "shared/content_scroll_area.h"
#include "shared/divider.h"
#include "shared/elided_text.h"
#include "shared/long_text.h"
#include "shared/pull_to_refresh.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

// This runs while the constructor's arguments are evaluated, before the page exists, so it must
// not touch members. The trailing stretch keeps content inserted above it at the top of the page.
QScrollArea *AdminDashboardPage::makeScrollArea() {
  auto *rows = new QVBoxLayout(new QWidget);
  rows->setContentsMargins(0, 0, 4, 16);
  rows->setSpacing(0);
  rows->addStretch(1);
  auto *scroll = contentScrollArea();
  scroll->setObjectName(QStringLiteral("adminTabScroll"));
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(rows->parentWidget());
  // QScrollArea::setWidget turns background filling on for its widget, so switching it off has to
  // come after that call.
  scroll->widget()->setAutoFillBackground(false);
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

// Delegating lets the one scroll area be created first and then be passed both to the base class
// and to this class's own members.
AdminDashboardPage::AdminDashboardPage(const QString &key, QString path, QString what, QWidget *parent)
    : AdminDashboardPage(key, std::move(path), std::move(what), makeScrollArea(), parent) {}

// The cast for rows_ relies on the scroll area's widget having a QVBoxLayout, as makeScrollArea
// gives it.
AdminDashboardPage::AdminDashboardPage(const QString &key, QString path, QString what, QScrollArea *scroll,
                                       QWidget *parent)
    // The failure's text is the label of its button, named "adminLoadRetry".
    : AdminLoadPage(QStringLiteral("adminLoad"), QStringLiteral("load ") + what, true, scroll, scroll, parent),
      path_(std::move(path)),
      scroll_(scroll),
      rows_(static_cast<QVBoxLayout *>(scroll->widget()->layout())) {
  setObjectName(QStringLiteral("admin-page-") + key);
}

QCoro::Task<JsonObject> AdminDashboardPage::fetch(QPointer<ApiClient> api) {
  // The page may be destroyed during the wait, so members are used afterwards only once this
  // pointer has been tested.
  QPointer<AdminDashboardPage> self(this);
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  QCoro::Task<JsonObject> request = api->get(path_);
  const JsonObject answer = co_await std::move(request);
  // A page closed meanwhile has nothing to check the answer against, and nobody takes it.
  if (!self) co_return JsonObject();
  const JsonValue data = answer.value(QLatin1StringView("data"));
  // An object under "data" is unwrapped, so {"data": {"users": 3}} becomes {"users": 3}; without
  // one, the whole answer is taken as the report.
  JsonObject report = data.isMap() ? data.toMap() : answer;
  // The check comes before the report is returned, so if it throws, the display callback never
  // receives that report.
  check(report);
  co_return report;
}

QCoro::Task<> AdminDashboardPage::load() {
  QCoro::Task<JsonObject> request = fetch(adminApi(this));
  std::function<void(JsonObject)> show = [this](JsonObject report) {
    // makeContent gets no argument, so take has to receive the report before the content is built.
    take(report);
    if (content_) {
      // Later: a pull on the old content may be what led here.
      content_->hide();
      // Deletion waits for the event loop, so the old content is hidden first to keep it from
      // showing beside the new one.
      content_->deleteLater();
    }
    content_ = makeContent();
    // Position 0 keeps the content above the stretch that ends the column.
    rows_->insertWidget(0, content_);
  };
  QCoro::Task<> loading = run(std::move(request), std::move(show));
  co_await std::move(loading);
}

// The fallback replaces only an absent value; a present one of another type is still turned into
// text.
QString dashboardText(const JsonObject &object, const QString &key, const QString &fallback) {
  const JsonValue value = object.value(key);
  return json_read::isAbsent(value) ? fallback : json_read::textForm(value);
}

// The panel comes without a parent and with only its header and a 12 pixel space in the column;
// the caller adds the body to its layout and places it.
RoundedPanel *dashboardPanel(const QString &name, const QString &icon, IconColour iconColour, const QString &title) {
  auto *panel = new RoundedPanel([](const VemtorTheme &theme) { return theme.cardBackground; });
  panel->setObjectName(name);
  auto *column = new QVBoxLayout(panel);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);
  auto *header = new QHBoxLayout;
  header->setSpacing(8);
  header->addWidget(new ThemedIcon(icon, 22, std::move(iconColour)), 0, Qt::AlignVCenter);
  auto *heading = plainLabel(title);
  heading->setObjectName(QStringLiteral("adminPanelTitle"));
  heading->setWordWrap(true);
  applyTextStyle(heading, &AppTypography::cardTitle);
  applyTextWeight(heading, 900);
  header->addWidget(heading, 1, Qt::AlignVCenter);
  column->addLayout(header);
  column->addSpacing(12);
  return panel;
}

// The icon is left out when its name is empty, and a null `trailing` adds nothing; a given one
// becomes a child of the entry through the layout.
QWidget *dashboardListEntry(const DashboardEntryIcon &leading, const QString &title, const QString &subtitle,
                            int subtitleLines, QWidget *trailing) {
  auto *entry = new QWidget;
  entry->setObjectName(QStringLiteral("adminListEntry"));
  entry->setAccessibleName(long_text::lineOf(title));
  auto *column = new QVBoxLayout(entry);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *row = new QHBoxLayout;
  row->setContentsMargins(0, 8, 0, 8);
  row->setSpacing(16);
  if (!leading.name.isEmpty()) {
    // The colour is copied for the lambda, which the icon may call after the `leading` reference
    // has gone.
    const QColor colour = leading.colour;
    row->addWidget(new ThemedIcon(leading.name, 22, [colour] { return colour; }), 0, Qt::AlignVCenter);
  }
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto *name = plainLabel(title);
  name->setObjectName(QStringLiteral("adminListEntryTitle"));
  name->setWordWrap(true);
  applyTextStyle(name, &AppTypography::bodyLarge);
  texts->addWidget(name);
  auto *detail = new ElidedText(subtitleLines);
  detail->setObjectName(QStringLiteral("adminListEntrySubtitle"));
  detail->setText(subtitle);
  detail->setVisible(!subtitle.isEmpty());
  applyTextStyle(detail, &AppTypography::bodySmall, TextTone::muted);
  texts->addWidget(detail);
  // The stretch gives the texts all the width that the icon and the trailing widget leave.
  row->addLayout(texts, 1);
  if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
  column->addLayout(row);
  // The divider goes into the outer column, so it spans the entry's full width below the row's 8
  // pixel margin.
  column->addWidget(divider(Qt::Horizontal));
  return entry;
}
