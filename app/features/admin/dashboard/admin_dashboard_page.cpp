#include "features/admin/dashboard/admin_dashboard_page.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/task_util.h"
#include "features/admin/console/admin_page_requests.h"
#include "features/admin/dashboard/admin_dashboard_views.h"
#include "shared/divider.h"
#include "shared/elided_text.h"
#include "shared/pull_to_refresh.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

AdminTabBody::AdminTabBody(std::function<QCoro::Task<>()> reload, QString what, int rowSpacing, QWidget *parent)
    : QWidget(parent),
      reload_(std::move(reload)),
      what_(std::move(what)),
      pages_(new QStackedLayout(this)),
      errorPage_(new QWidget),
      scroll_(new QScrollArea),
      rows_(new QVBoxLayout(new QWidget)) {
  setObjectName(QStringLiteral("adminTabBody"));
  QWidget *spinner = adminSpinnerPage();
  spinner->setObjectName(QStringLiteral("adminTabLoading"));
  pages_->addWidget(spinner);
  errorPage_->setLayout(new QVBoxLayout);
  errorPage_->layout()->setContentsMargins(0, 0, 0, 0);
  pages_->addWidget(errorPage_);
  rows_->setContentsMargins(0, 0, 4, 16);
  rows_->setSpacing(rowSpacing);
  rows_->addStretch(1);
  scroll_->setObjectName(QStringLiteral("adminTabScroll"));
  scroll_->setFocusPolicy(Qt::NoFocus);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setWidget(rows_->parentWidget());
  scroll_->widget()->setAutoFillBackground(false);
  scroll_->viewport()->setAutoFillBackground(false);
  pages_->addWidget(scroll_);
  new PullToRefresh(scroll_, reload_, QStringLiteral("refresh ") + what_);
}

void AdminTabBody::showState(bool loading, const std::optional<QString> &error) {
  if (loading) {
    pages_->setCurrentIndex(0);
    return;
  }
  if (error) {
    QLayout *holder = errorPage_->layout();
    while (QLayoutItem *item = holder->takeAt(0)) {
      if (QWidget *old = item->widget()) old->deleteLater();
      delete item;
    }
    QPointer<AdminTabBody> self(this);
    holder->addWidget(new AdminLoadError(*error, [self] {
      if (self) runDetached(self->reload_(), QStringLiteral("load ") + self->what_);
    }));
    pages_->setCurrentIndex(1);
    return;
  }
  pages_->setCurrentIndex(2);
}

AdminDashboardPage::AdminDashboardPage(const QString &key, QString path, QString what, QWidget *parent)
    : QWidget(parent), path_(std::move(path)), what_(std::move(what)) {
  setObjectName(QStringLiteral("admin-page-") + key);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  body_ = new AdminTabBody([this] { return load(); }, what_, 0);
  column->addWidget(body_);
  body_->showState(loading_, error_);
}

void AdminDashboardPage::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // The first show loads; later shows keep what the page holds.
  if (started_) return;
  started_ = true;
  runDetached(load(), QStringLiteral("load ") + what_);
}

QCoro::Task<> AdminDashboardPage::load() {
  QPointer<AdminDashboardPage> self(this);
  // Raised before the first wait: an answer that a later load overtook is dropped.
  const LatestRequest::Ticket ticket = latest_.begin();
  started_ = true;
  loading_ = true;
  error_.reset();
  body_->showState(loading_, error_);
  QPointer<ApiClient> api = adminApi(this);
  std::optional<JsonObject> answer;
  std::optional<QString> failure;
  try {
    if (!api) throw AppError(QStringLiteral("Not signed in."));
    QCoro::Task<JsonObject> request = api->get(path_);
    answer = co_await std::move(request);
  } catch (const SessionEnded &) {
    co_return;
  } catch (const std::exception &error) {
    failure = errorText(error);
  }
  if (!self || !latest_.isLatest(ticket)) co_return;
  loading_ = false;
  if (answer) {
    const JsonValue data = answer->value(QLatin1StringView("data"));
    try {
      take(data.isMap() ? data.toMap() : *answer);
    } catch (const std::exception &error) {
      failure = errorText(error);
    }
  }
  if (failure) {
    // The content of the last good load stays behind the failure and returns with the next.
    error_ = failure;
  } else {
    if (content_) {
      // Later: a pull on the old content may be what led here.
      content_->hide();
      content_->deleteLater();
    }
    content_ = makeContent();
    body_->rows()->insertWidget(0, content_);
  }
  body_->showState(loading_, error_);
}

QString dashboardText(const JsonObject &object, const QString &key, const QString &fallback) {
  const JsonValue value = object.value(key);
  return json_read::isAbsent(value) ? fallback : json_read::textForm(value);
}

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

QWidget *dashboardListEntry(const DashboardEntryIcon &leading, const QString &title, const QString &subtitle,
                            int subtitleLines, QWidget *trailing) {
  auto *entry = new QWidget;
  entry->setObjectName(QStringLiteral("adminListEntry"));
  entry->setAccessibleName(title);
  auto *column = new QVBoxLayout(entry);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *row = new QHBoxLayout;
  row->setContentsMargins(0, 8, 0, 8);
  row->setSpacing(16);
  if (!leading.name.isEmpty()) {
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
  row->addLayout(texts, 1);
  if (trailing) row->addWidget(trailing, 0, Qt::AlignVCenter);
  column->addLayout(row);
  column->addWidget(divider(Qt::Horizontal));
  return entry;
}

void AdminDashboardPage::reload() {
  if (started_) runDetached(load(), QStringLiteral("load ") + what_);
}
