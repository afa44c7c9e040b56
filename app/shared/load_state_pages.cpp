/*
 * Stacks three pages, spinner, error and content, and shows one at a time. The public show methods
 * go through `showPage`, which switches the page, parks and restores the keyboard focus around a
 * hidden content, and announces a new size. The size methods ask the current page alone, so the
 * widget's size follows the switch.
 */
#include "shared/load_state_pages.h"

#include "shared/busy_spinner.h"
#include "shared/button_variant.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"
#include "shared/record_focus.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

LoadStatePages::LoadStatePages(QWidget *content, const QString &errorName, QWidget *parent)
    : QWidget(parent),
      pages_(new QStackedLayout(this)),
      spinner_(new QWidget),
      errorPage_(new QWidget),
      error_(plainLabel()),
      retry_(new QPushButton(QStringLiteral("Retry"))),
      content_(content) {
  auto *spinnerColumn = new QVBoxLayout(spinner_);
  spinnerColumn->addWidget(new BusySpinner(36), 0, Qt::AlignCenter);
  // The first page added becomes the current one, so a new widget starts out loading.
  pages_->addWidget(spinner_);

  auto *errorColumn = new QVBoxLayout(errorPage_);
  errorColumn->setContentsMargins(24, 24, 24, 24);
  errorColumn->setSpacing(16);
  errorColumn->addStretch(1);
  error_->setObjectName(errorName);
  error_->setAlignment(Qt::AlignCenter);
  error_->setWordWrap(true);
  applyTextStyle(error_, &AppTypography::bodyMedium);
  errorColumn->addWidget(error_);
  retry_->setObjectName(errorName + QStringLiteral("Retry"));
  retry_->setAccessibleName(retry_->text());
  setButtonVariant(retry_, ButtonVariant::Filled);
  setThemedIcon(retry_, QStringLiteral("refresh"), icon_colour::onPrimary, 20);
  connect(retry_, &QPushButton::clicked, this, &LoadStatePages::retryRequested);
  errorColumn->addWidget(retry_, 0, Qt::AlignCenter);
  errorColumn->addStretch(1);
  pages_->addWidget(errorPage_);
  pages_->addWidget(content_);
  // The stack's own minimum covers all three pages; this keeps it from being imposed on the
  // widget, whose hints below go by the page shown.
  pages_->setSizeConstraint(QLayout::SetNoConstraint);
}

LoadStatePages::Page LoadStatePages::page() const {
  if (pages_->currentWidget() == spinner_) return Page::Loading;
  return pages_->currentWidget() == errorPage_ ? Page::Error : Page::Content;
}

void LoadStatePages::showLoading() { showPage(spinner_); }

void LoadStatePages::showError(const QString &text) {
  // A failure's text of any length leaves Retry in sight below it.
  error_->setText(long_text::beginningOf(text, long_text::kRowChars, long_text::kRowLines).text);
  showPage(errorPage_);
}

void LoadStatePages::showContent() { showPage(content_); }

void LoadStatePages::showPage(QWidget *page) {
  if (pages_->currentWidget() == page) return;
  // The keyboard stays with the content while a reload hides it, and goes back to the same
  // record's control once it shows again (record_focus.h).
  QWidget *focus = window()->focusWidget();
  // Parked before the switch, since hiding the content takes the focus away from it. A switch
  // between the spinner and the error page parks nothing.
  if (pages_->currentWidget() == content_ && focus && content_->isAncestorOf(focus)) RecordFocus::park(this, focus);
  pages_->setCurrentWidget(page);
  if (page == content_) RecordFocus::unpark(this);
  updateGeometry();
}

QSize LoadStatePages::sizeHint() const {
  const QMargins m = contentsMargins();
  return pages_->currentWidget()->sizeHint().grownBy(m);
}

QSize LoadStatePages::minimumSizeHint() const {
  const QMargins m = contentsMargins();
  return pages_->currentWidget()->minimumSizeHint().grownBy(m);
}

bool LoadStatePages::hasHeightForWidth() const { return pages_->currentWidget()->hasHeightForWidth(); }

int LoadStatePages::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  // With margins of 8 at each side and 4 above and below, a width of 300 asks the page for 284,
  // and its answer of 100 becomes 108. A -1 means that height does not depend on width and must
  // stay -1: with the margins added it would read as a height of 7.
  const int height = pages_->currentWidget()->heightForWidth(width - m.left() - m.right());
  return height < 0 ? -1 : height + m.top() + m.bottom();
}
