/*
 * Builds the small views around a chat thread. Their owners push content in through setters, and
 * the text getters read it back from the child widgets or the initials, so there is no second copy
 * to keep in step. The strip and the bar show pixmaps tinted with one fixed colour, which is why
 * both rebuild them in changeEvent(). The avatar pairs a picture widget with a nested initials
 * painter and updates both together.
 */
#include "features/chat/common/chat_widgets.h"

#include "features/chat/common/chat_avatar_paint.h"
#include "features/chat/common/chat_display.h"
#include "l10n/app_localizations.h"
#include "shared/cached_profile_picture.h"
#include "shared/elided_text.h"
#include "shared/icons.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

// ---- Icon button.

ChatIconButton::ChatIconButton(const QString &icon, QWidget *parent) : QToolButton(parent) {
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  setIconSize(QSize(22, 22));
  setFixedSize(40, 40);
  setIcon(themedIcon(icon, 22, icon_colour::ink));
}

// The button shows an icon without text, so the label is needed twice: as the tooltip for the
// pointer and as the name for assistive technology.
void ChatIconButton::setLabel(const QString &label) {
  setToolTip(label);
  setAccessibleName(label);
}

// ---- Avatar.

class ChatParticipantAvatar::Initials : public QWidget {
 public:
  QString text;
  bool highlighted = false;

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    // The circle gets the largest centred square that fits: at 60 by 40 the side is 40, with 10
    // left free on either side and nothing above or below.
    const int side = qMin(width(), height());
    paintChatInitialsAvatar(painter, QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side), text,
                            highlighted, font());
  }
};

ChatParticipantAvatar::ChatParticipantAvatar(int radius, QWidget *parent) : QWidget(parent), initials_(new Initials) {
  setObjectName(QStringLiteral("chatParticipantAvatar"));
  // A radius of 20 gives a fixed 40 by 40 widget, and the picture gets the same size.
  const QSize size(radius * 2, radius * 2);
  setFixedSize(size);
  picture_ = new CachedProfilePicture(std::nullopt, initials_, size, this);
  picture_->setOvalClip(true);
}

// The initials are worked out for every participant, with or without a picture, so the fallback
// never shows those of the previous one. The highlight is left as it was.
void ChatParticipantAvatar::setParticipant(const UserProfile &participant) {
  initials_->text = chat_display::initials(chat_display::chatAvatarLabel(participant));
  // The painter's fields are plain members, so changing them repaints nothing until update() asks
  // for it.
  initials_->update();
  const std::optional<QString> url = participant.company.profilePictureUrl;
  // A URL that is missing, empty or only white space counts as no picture and also clears the one
  // set before.
  picture_->setUrl(url && !url->trimmed().isEmpty() ? std::optional<QString>(url->trimmed()) : std::nullopt);
  setAccessibleName(chat_display::chatAvatarLabel(participant));
}

// Answers the initials even when a picture URL is set.
QString ChatParticipantAvatar::initialsText() const { return initials_->text; }

void ChatParticipantAvatar::setHighlighted(bool highlighted) {
  initials_->highlighted = highlighted;
  initials_->update();
}

// ---- Context strip.

ChatContextStrip::ChatContextStrip(QWidget *parent)
    : QWidget(parent), icon_(new QLabel), context_(new ElidedText(1)), line_(new ElidedText(1)) {
  setObjectName(QStringLiteral("chatContext"));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(16, 8, 16, 8);
  row->setSpacing(8);
  icon_->setFixedSize(18, 18);
  row->addWidget(icon_, 0, Qt::AlignTop);
  auto *column = new QVBoxLayout;
  column->setSpacing(2);
  context_->setObjectName(QStringLiteral("chatContextLabel"));
  line_->setObjectName(QStringLiteral("chatContextLine"));
  applyTextStyle(context_, &AppTypography::chatContext);
  column->addWidget(context_);
  column->addWidget(line_);
  row->addLayout(column, 1);
  icon_->setPixmap(tintedIcon(QStringLiteral("place"), 18, VemtorTheme::current().muted, devicePixelRatioF()));
}

void ChatContextStrip::setTexts(const QString &context, const QString &typing, const QString &started) {
  context_->setText(context);
  typing_ = !typing.isEmpty();
  line_->setText(typing_ ? typing : started);
  // Typing is semi-bold in the primary colour, the starter line regular and grey.
  applyTextStyle(line_, typing_ ? &AppTypography::dateChip : &AppTypography::captionText,
                 typing_ ? TextTone::ink : TextTone::muted);
  // Both cases set the role, so the link colour does not linger once the typing text gives way to
  // the starter line.
  line_->setForegroundRole(typing_ ? QPalette::Link : QPalette::WindowText);
}

QString ChatContextStrip::contextText() const { return context_->text(); }
QString ChatContextStrip::secondLine() const { return line_->text(); }

void ChatContextStrip::changeEvent(QEvent *event) {
  // The tint is part of the pixmap, so a new theme reaches the icon only by drawing it again.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
    icon_->setPixmap(tintedIcon(QStringLiteral("place"), 18, VemtorTheme::current().muted, devicePixelRatioF()));
  QWidget::changeEvent(event);
}

// ---- Pinned bar.

PinnedMessageBar::PinnedMessageBar(std::function<void()> onUnpin, QWidget *parent)
    : QWidget(parent),
      icon_(new QLabel),
      preview_(new ElidedText(1)),
      unpin_(new ChatIconButton(QStringLiteral("close"))) {
  setObjectName(QStringLiteral("pinnedMessageBar"));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(16, 4, 8, 4);
  row->setSpacing(8);
  icon_->setFixedSize(18, 18);
  row->addWidget(icon_);
  preview_->setObjectName(QStringLiteral("pinnedMessagePreview"));
  applyTextStyle(preview_, &AppTypography::bodySmall);
  row->addWidget(preview_, 1, Qt::AlignVCenter);
  unpin_->setObjectName(QStringLiteral("pinnedMessageUnpin"));
  row->addWidget(unpin_);
  // The press is only reported: the bar neither hides itself nor drops its message. The callback
  // is called without a test, so it must not be empty.
  connect(unpin_, &QToolButton::clicked, this, [onUnpin = std::move(onUnpin)] { onUnpin(); });
  icon_->setPixmap(tintedIcon(QStringLiteral("push_pin"), 18, VemtorTheme::current().ink, devicePixelRatioF()));
}

void PinnedMessageBar::setMessage(const ChatMessage &message) {
  preview_->setText(chat_display::messagePreview(message));
}

QString PinnedMessageBar::previewText() const { return preview_->text(); }

// Neither the constructor nor changeEvent() sets this label, so the owner has to call this once
// after construction and again when the language changes.
void PinnedMessageBar::retranslate() { unpin_->setLabel(AppLocalizations::of(this).unpin()); }

void PinnedMessageBar::changeEvent(QEvent *event) {
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
    icon_->setPixmap(tintedIcon(QStringLiteral("push_pin"), 18, VemtorTheme::current().ink, devicePixelRatioF()));
  QWidget::changeEvent(event);
}
