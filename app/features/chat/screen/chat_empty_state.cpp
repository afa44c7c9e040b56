/*
 * Paints a plain background with a centred icon, title and hint, and a notice beside a lock icon
 * at the bottom. The constructor writes only the title; the hint and the notice get their text in
 * retranslate(), which changeEvent() runs whenever the language changes.
 */
#include "features/chat/screen/chat_empty_state.h"

#include "l10n/app_localizations.h"
#include "shared/plain_text.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

ChatEmptyState::ChatEmptyState(QWidget *parent)
    : QWidget(parent), title_(plainLabel()), text_(plainLabel()), notice_(plainLabel()) {
  setObjectName(QStringLiteral("chatEmptyState"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(32, 32, 32, 28);
  column->setSpacing(12);
  // This stretch and the one after the hint share the spare height equally, which centres the
  // icon, title and hint in the space above the notice.
  column->addStretch(1);
  column->addWidget(new ThemedIcon(QStringLiteral("chat_bubble_outline"), 72, icon_colour::primary), 0,
                    Qt::AlignHCenter);
  title_->setObjectName(QStringLiteral("chatEmptyTitle"));
  title_->setAlignment(Qt::AlignCenter);
  applyTextStyle(title_, &AppTypography::largeTitle);
  // The program's name on this platform, the same in every language.
  title_->setText(QStringLiteral("Vemtor for Linux"));
  column->addWidget(title_);
  text_->setObjectName(QStringLiteral("chatEmptyHint"));
  text_->setAlignment(Qt::AlignCenter);
  text_->setWordWrap(true);
  applyTextStyle(text_, &AppTypography::bodyLarge, TextTone::muted);
  column->addWidget(text_);
  column->addStretch(1);
  auto *bottom = new QHBoxLayout;
  bottom->setSpacing(6);
  bottom->addStretch(1);
  bottom->addWidget(new ThemedIcon(QStringLiteral("lock"), 16, icon_colour::muted));
  notice_->setObjectName(QStringLiteral("chatEmptyNotice"));
  applyTextStyle(notice_, &AppTypography::captionText, TextTone::muted);
  bottom->addWidget(notice_);
  bottom->addStretch(1);
  column->addLayout(bottom);
}

void ChatEmptyState::retranslate() {
  // Looked up on each call and not stored, so the texts follow the language now in force.
  const AppLocalizations &texts = AppLocalizations::of(this);
  text_->setText(texts.selectPrivateChat());
  notice_->setText(texts.privateConversationNotice());
}

QString ChatEmptyState::titleText() const { return title_->text(); }
QString ChatEmptyState::hintText() const { return text_->text(); }
QString ChatEmptyState::noticeText() const { return notice_->text(); }

void ChatEmptyState::paintEvent(QPaintEvent *) {
  // The temporary painter ends with this statement, so it is closed before the event handler
  // returns.
  QPainter(this).fillRect(rect(),
                          VemtorTheme::current().dark ? QColor::fromRgba(0xFF101514) : QColor::fromRgba(0xFFF6F8F7));
}

void ChatEmptyState::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  // The base class still has to see every change, such as font or style, and not only the
  // language.
  QWidget::changeEvent(event);
}
