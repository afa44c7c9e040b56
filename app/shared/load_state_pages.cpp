#include "shared/load_state_pages.h"

#include "shared/busy_spinner.h"
#include "theme/theme.h"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

LoadStatePages::LoadStatePages(QWidget *content, const QString &errorName, QWidget *parent)
    : QWidget(parent), pages_(new QStackedLayout(this)), spinner_(new QWidget), error_(new QLabel), content_(content) {
  auto *spinnerColumn = new QVBoxLayout(spinner_);
  spinnerColumn->addWidget(new BusySpinner(36), 0, Qt::AlignCenter);
  pages_->addWidget(spinner_);
  error_->setObjectName(errorName);
  error_->setAlignment(Qt::AlignCenter);
  error_->setWordWrap(true);
  applyTextStyle(error_, &AppTypography::bodyMedium);
  pages_->addWidget(error_);
  pages_->addWidget(content_);
}

void LoadStatePages::showLoading() { pages_->setCurrentWidget(spinner_); }

void LoadStatePages::showError(const QString &text) {
  error_->setText(text);
  pages_->setCurrentWidget(error_);
}

void LoadStatePages::showContent() { pages_->setCurrentWidget(content_); }
