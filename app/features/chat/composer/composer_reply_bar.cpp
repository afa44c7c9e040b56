/*
 * Shows which message is being answered and reports when the reply is cancelled. The texts and the
 * button are child widgets in a layout, while the background and the accent line are painted
 * beneath them, so the layout margins and the paint code share the same constants. The bar does
 * not show or hide itself; that is left to its owner.
 */
#include "features/chat/composer/composer_reply_bar.h"

#include "features/chat/common/chat_display.h"
#include "features/chat/common/chat_widgets.h"
#include "l10n/app_localizations.h"
#include "shared/elided_text.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kPadding = 9;
constexpr int kAccentWidth = 3;
constexpr int kAccentHeight = 34;
constexpr QRgb kAccent = 0xFF0F5F4C;
}  // namespace

ComposerReplyBar::ComposerReplyBar(std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent), sender_(new ElidedText(1)), preview_(new ElidedText(1)), cancel_(new ChatIconButton("close")) {
  setObjectName(QStringLiteral("composerReplyBar"));
  auto *row = new QHBoxLayout(this);
  // The accent line is painted and unknown to the layout, so the left margin reserves its place: 9
  // + 3 + 10 = 22 pixels.
  row->setContentsMargins(kPadding + kAccentWidth + 10, kPadding, kPadding, kPadding);
  row->setSpacing(8);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(1);
  sender_->setObjectName(QStringLiteral("composerReplySender"));
  applyTextStyle(sender_, &AppTypography::bodySmall);
  applyTextWeight(sender_, 600);
  sender_->setForegroundRole(QPalette::Link);
  preview_->setObjectName(QStringLiteral("composerReplyPreview"));
  applyTextStyle(preview_, &AppTypography::bodySmall, TextTone::muted);
  texts->addWidget(sender_);
  texts->addWidget(preview_);
  row->addLayout(texts, 1);
  cancel_->setObjectName(QStringLiteral("composerCancelReply"));
  cancel_->setIconSize(QSize(18, 18));
  cancel_->setFixedSize(32, 32);
  // A click must not take the focus away from the field in which the reply is being typed.
  cancel_->setFocusPolicy(Qt::NoFocus);
  row->addWidget(cancel_, 0, Qt::AlignVCenter);
  connect(cancel_, &QToolButton::clicked, this, [onCancel = std::move(onCancel)] {
    if (onCancel) onCancel();
  });
}

void ComposerReplyBar::setMessage(const ChatMessage &message) {
  sender_->setText(message.sender.name);
  preview_->setText(chat_display::messagePreview(message));
}

QString ComposerReplyBar::senderText() const { return sender_->text(); }
QString ComposerReplyBar::previewText() const { return preview_->text(); }

void ComposerReplyBar::retranslate() { cancel_->setLabel(AppLocalizations::of(this).cancelReply()); }

void ComposerReplyBar::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The background goes first, as the accent line is drawn on top of it.
  painter.setBrush(VemtorTheme::current().scheme.surfaceContainerHigh);
  painter.drawRoundedRect(QRectF(rect()), 8, 8);
  painter.setBrush(QColor(kAccent));
  // Centred vertically: a bar 52 high puts the line at y = 9. The radius is half the width of 3,
  // which rounds the ends fully.
  painter.drawRoundedRect(QRectF(kPadding, (height() - kAccentHeight) / 2.0, kAccentWidth, kAccentHeight), 1.5, 1.5);
}
