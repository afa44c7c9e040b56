/*
 * Shows the server's API description as text below the address of its interactive documentation.
 * The page is only a shell around one view: showing it builds a fresh view, while hiding or
 * reloading deletes the current one. Each view starts its download in the constructor and moves
 * from the spinner to either the error or the content. Because a view can be deleted during the
 * download, load() tests a guarded pointer before it touches any member again.
 */
#include "features/admin/lists/admin_documentation_page.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "shared/busy_spinner.h"
#include "shared/full_text_view.h"
#include "shared/round_icon_button.h"
#include "shared/rounded_panel.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kDescriptionPath = QStringLiteral("/admin/documentation/backend");

RoundedPanel *documentationCard() {
  auto *card = new RoundedPanel([](const VemtorTheme &t) { return t.cardBackground; });
  return card;
}

}  // namespace

// Swaps a trailing "api" segment for "documentation" and keeps the rest of the path: "/app/api/"
// gives "/app/documentation", an empty path gives "/documentation", and "/api/v2" gives
// "/api/v2/documentation". Query, fragment and user details of the base address are not carried
// over.
QUrl adminDocumentationUrl(const QUrl &apiBaseUrl) {
  QStringList segments;
  // Splitting the encoded form keeps an escaped slash inside its segment. Empty pieces from
  // leading, trailing or double slashes are dropped.
  for (const QString &segment : apiBaseUrl.path(QUrl::FullyEncoded).split(QLatin1Char('/')))
    if (!segment.isEmpty()) segments.append(segment);
  if (!segments.isEmpty() && segments.last() == QLatin1StringView("api")) segments.removeLast();
  segments.append(QStringLiteral("documentation"));
  QUrl url;
  url.setScheme(apiBaseUrl.scheme());
  url.setHost(apiBaseUrl.host());
  // An address without a port yields -1, which setPort() takes as no explicit port.
  url.setPort(apiBaseUrl.port());
  // The segments are still percent-encoded, and the default decoded mode would escape their
  // percent signs a second time.
  url.setPath(QLatin1Char('/') + segments.join(QLatin1Char('/')), QUrl::TolerantMode);
  return url;
}

AdminDocumentationView::AdminDocumentationView(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("adminDocumentationView"));
  AppState *state = AppState::of(parent ? static_cast<QObject *>(parent) : this);
  // Has to come before makeContent(), which copies the address into its label.
  if (state && state->api()) url_ = adminDocumentationUrl(state->api()->baseUrl());
  pages_ = new QStackedLayout(this);
  spinnerPage_ = new QWidget;
  auto *spinnerColumn = new QVBoxLayout(spinnerPage_);
  spinnerColumn->addWidget(new BusySpinner(32), 0, Qt::AlignCenter);
  pages_->addWidget(spinnerPage_);
  error_ = plainLabel();
  error_->setObjectName(QStringLiteral("adminDocumentationError"));
  error_->setAlignment(Qt::AlignCenter);
  error_->setWordWrap(true);
  applyTextStyle(error_, &AppTypography::bodyMedium, TextTone::muted);
  pages_->addWidget(error_);
  content_ = makeContent();
  pages_->addWidget(content_);
  pages_->setCurrentWidget(spinnerPage_);
  // Comes last because the coroutine starts running at once: without a client it reaches the error
  // page before this call returns, so the stack and its pages must already exist.
  runDetached(load(), QStringLiteral("load the API description"));
}

// Builds the address card and the document card below it and fills address_, copy_ and document_.
// The document stays empty until load() hands it the text.
QWidget *AdminDocumentationView::makeContent() {
  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  RoundedPanel *addressCard = documentationCard();
  addressCard->setObjectName(QStringLiteral("adminDocumentationAddress"));
  auto *row = new QHBoxLayout(addressCard);
  row->setContentsMargins(16, 14, 8, 14);
  row->setSpacing(14);
  row->addWidget(new ThemedIcon(QStringLiteral("api"), 28, icon_colour::primary), 0, Qt::AlignTop);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(4);
  auto *title = plainLabel(QStringLiteral("Interactive OpenAPI documentation"));
  applyTextStyle(title, &AppTypography::cardTitle);
  applyTextWeight(title, 800);
  texts->addWidget(title);
  address_ = plainLabel(
      url_.toString() + QLatin1Char('\n') +
      QStringLiteral("Enter an administrator JWT to load the protected OpenAPI 3.1 description of the API."));
  address_->setObjectName(QStringLiteral("adminDocumentationUrl"));
  address_->setWordWrap(true);
  address_->setTextFormat(Qt::PlainText);
  address_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  applyTextStyle(address_, &AppTypography::bodySmall, TextTone::muted);
  texts->addWidget(address_);
  row->addLayout(texts, 1);
  copy_ = roundIconButton(QStringLiteral("content_copy"), 20);
  copy_->setObjectName(QStringLiteral("adminDocumentationCopy"));
  copy_->setToolTip(QStringLiteral("Copy address"));
  copy_->setAccessibleName(QStringLiteral("Copy address"));
  // Copies the address alone; the label also holds the hint about the token on its second line.
  connect(copy_, &QToolButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(url_.toString()); });
  row->addWidget(copy_, 0, Qt::AlignTop);
  column->addWidget(addressCard);

  RoundedPanel *documentCard = documentationCard();
  documentCard->setObjectName(QStringLiteral("adminDocumentationDocument"));
  auto *documentColumn = new QVBoxLayout(documentCard);
  documentColumn->setContentsMargins(4, 4, 4, 4);
  // The description is the server's, of any size: the kit's view takes it in pieces and lays
  // out only what is in sight.
  document_ = new FullTextView({});
  document_->setObjectName(QStringLiteral("adminDocumentationText"));
  document_->setAccessibleName(QStringLiteral("API description"));
  document_->setFrameShape(QFrame::NoFrame);
  applyTextStyle(document_, &AppTypography::bodySmall);
  documentColumn->addWidget(document_);
  // The stretch gives the document all the height the address card leaves.
  column->addWidget(documentCard, 1);
  return content;
}

// Failures do not leave the coroutine: a missing client is thrown inside the try block, so it ends
// on the error page just as a failed download does.
QCoro::Task<> AdminDocumentationView::load() {
  QPointer<AdminDocumentationView> self(this);
  AppState *state = AppState::of(this);
  QPointer<ApiClient> api = state ? state->api() : nullptr;
  QString text;
  std::optional<QString> failure;
  try {
    if (!api) throw AppError(QStringLiteral("Not signed in."));
    QCoro::Task<QByteArray> downloading = api->getBytes(kDescriptionPath);
    const QByteArray bytes = co_await std::move(downloading);
    // The description is UTF-8; a broken sequence shows as the replacement character.
    text = QString::fromUtf8(bytes);
  } catch (const std::exception &error) {
    // Only stored here, since the view may already be gone; it is shown after the guard below,
    // which covers success and failure alike.
    failure = errorText(error);
  }
  // Deleting the view does not stop this coroutine, so nothing of the view may be used before this
  // test.
  if (!self) co_return;
  loading_ = false;
  if (failure) {
    error_->setText(*failure);
    pages_->setCurrentWidget(error_);
    co_return;
  }
  document_->setFullText(text);
  pages_->setCurrentWidget(content_);
}

// Creates no view, so nothing is downloaded until the page is shown. The layout must exist by
// then, as showEvent() adds the view to it.
AdminDocumentationPage::AdminDocumentationPage(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("admin-page-documentation"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
}

// A show made by the application replaces the view and downloads the description anew; one from
// the window system builds a view only if there is none.
void AdminDocumentationPage::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  // A window coming back from the taskbar shows the page it had.
  if (event->spontaneous() && view_) return;
  delete view_;
  view_ = new AdminDocumentationView(this);
  layout()->addWidget(view_);
}

void AdminDocumentationPage::hideEvent(QHideEvent *event) {
  QWidget::hideEvent(event);
  // A spontaneous hide, such as minimising the window, keeps the view and its download.
  if (event->spontaneous()) return;
  // A download still on its way goes nowhere.
  delete view_;
}

// Does nothing without a view: the next show loads afresh anyway.
void AdminDocumentationPage::reload() {
  if (!view_) return;
  // The old view goes first, so its pending load() finds its guard empty and cannot write into the
  // new one.
  delete view_;
  view_ = new AdminDocumentationView(this);
  layout()->addWidget(view_);
}
