#include "shared/load_state_pages.h"

#include "shared/busy_spinner.h"
#include "shared/button_variant.h"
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
      error_(new QLabel),
      retry_(new QPushButton(QStringLiteral("Retry"))),
      content_(content) {
  auto *spinnerColumn = new QVBoxLayout(spinner_);
  spinnerColumn->addWidget(new BusySpinner(36), 0, Qt::AlignCenter);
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
}

LoadStatePages::Page LoadStatePages::page() const {
  if (pages_->currentWidget() == spinner_) return Page::Loading;
  return pages_->currentWidget() == errorPage_ ? Page::Error : Page::Content;
}

void LoadStatePages::showLoading() { pages_->setCurrentWidget(spinner_); }

void LoadStatePages::showError(const QString &text) {
  error_->setText(text);
  pages_->setCurrentWidget(errorPage_);
}

void LoadStatePages::showContent() { pages_->setCurrentWidget(content_); }
