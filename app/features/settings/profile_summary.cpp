/*
 * Builds the card as one button out of child widgets: a round picture and two one-line texts sit
 * in a layout, while the button itself paints just the press feedback behind them. setUser fills
 * the children and the accessible texts in one go, so a changed profile has to come in through it
 * to keep what is seen and what is read aloud the same.
 */
#include "features/settings/profile_summary.h"

#include "features/settings/settings_tile.h"

#include "core/records/account_records.h"
#include "shared/brand_views.h"
#include "shared/elided_text.h"
#include "shared/long_text.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int kRadius = 34;
}

ProfileSummary::ProfileSummary(QWidget *parent)
    : QAbstractButton(parent),
      avatar_(new CompanyAvatar(std::nullopt, kRadius)),
      title_(new ElidedText(1)),
      subtitle_(new ElidedText(1)) {
  setObjectName(QStringLiteral("profileSummary"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(14);
  // Presses and hover over the picture pass through to the button, so that the card reacts as a
  // whole.
  avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(avatar_, 0, Qt::AlignVCenter);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addStretch(1);
  applyTextStyle(title_, &AppTypography::bodyLarge);
  applyTextWeight(title_, 800);
  applyTextStyle(subtitle_, &AppTypography::bodySmall, TextTone::muted);
  for (ElidedText *text : {title_, subtitle_}) {
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(text);
  }
  texts->addStretch(1);
  row->addLayout(texts, 1);
}

QString ProfileSummary::contactOf(const UserProfile &user) { return user.phone ? *user.phone : user.email; }

void ProfileSummary::setUser(const UserProfile &user) {
  avatar_->setCompany(user.company);
  title_->setText(user.company.companyName);
  subtitle_->setText(contactOf(user));
  // The button has no text of its own, so a screen reader learns the company and the contact from
  // these two properties.
  setAccessibleName(long_text::lineOf(user.company.companyName));
  setAccessibleDescription(subtitle_->text());
}

QString ProfileSummary::titleText() const { return title_->text(); }
QString ProfileSummary::subtitleText() const { return subtitle_->text(); }

// The vertical policy is Fixed, so a parent layout takes the height returned here as the card's
// exact height.
QSize ProfileSummary::sizeHint() const { return layout()->sizeHint(); }

void ProfileSummary::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 12, 12);
  paintPressState(painter, shape, *this);
}
