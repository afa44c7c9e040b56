#include "features/profile/profile_hero.h"

#include "core/records/account_records.h"
#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"
#include "shared/brand_views.h"
#include "shared/button_variant.h"
#include "shared/icons.h"
#include "shared/long_text.h"
#include "shared/step_controls.h"
#include "shared/themed_icon.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QtMath>
#include <algorithm>

namespace {

constexpr int kHeroCorner = 8;
constexpr double kAvatarRadius = 48;
constexpr int kAvatar = 96;
constexpr int kSideInset = 16;
constexpr int kAboveName = 10;
constexpr int kAboveBadges = 6;
constexpr int kBadgeGap = 8;
constexpr int kBadgeIcon = 16;
constexpr int kBadgePadX = 10;
constexpr int kBadgePadY = 5;
constexpr int kCoverButtonInset = 18;
constexpr int kCameraButton = 34;
constexpr int kCameraIcon = 18;
constexpr QRgb kBadgeFill = 0xFF093D32;

QFont nameFont(const QWidget *view) {
  return AppTypography::of(view).screenTitle.font(MediaData::of(view).textScaler, view->font());
}

QFont badgeFont(const QWidget *view) {
  QFont font = AppTypography::of(view).chipLabel.font(MediaData::of(view).textScaler, view->font());
  font.setWeight(QFont::ExtraBold);
  return font;
}

int badgeHeight(const QWidget *view) {
  return qMax(kBadgeIcon, QFontMetrics(badgeFont(view)).height()) + 2 * kBadgePadY;
}

// The two badges side by side in a row of `width`, centred: their chips and their texts as shown.
// Each chip is as wide as its text, within half the row, and a longer text is elided to it. A
// chip is measured in fractions of a pixel and rounded up: rounded to the nearest pixel, a word
// a fraction wider than its chip was elided though it fitted ("verified" showed "verifi…").
struct BadgeRow {
  std::array<QRect, 2> chips;
  std::array<QString, 2> shown;
};

BadgeRow badgeRow(const QWidget *view, const std::array<QString, 2> &texts, int width, int top) {
  const QFont font = badgeFont(view);
  const QFontMetrics metrics(font);
  const int height = badgeHeight(view);
  const int widest = (width - 2 * kSideInset - kBadgeGap) / 2;
  BadgeRow row;
  std::array<int, 2> widths{};
  for (int i = 0; i < 2; ++i)
    widths[i] = std::min(
        kBadgePadX + kBadgeIcon + 6 + qCeil(QFontMetricsF(font).horizontalAdvance(texts[i])) + kBadgePadX, widest);
  int x = (width - (widths[0] + kBadgeGap + widths[1])) / 2;
  for (int i = 0; i < 2; ++i) {
    row.chips[i] = QRect(x, top, widths[i], height);
    const int room = widths[i] - (kBadgePadX + kBadgeIcon + 6) - kBadgePadX;
    row.shown[i] = long_text::elided(metrics, texts[i], room);
    x += widths[i] + kBadgeGap;
  }
  return row;
}

// The small round camera button on the avatar's edge, filled in the primary colour.
class CameraButton : public QAbstractButton {
 public:
  explicit CameraButton(QWidget *parent) : QAbstractButton(parent) {
    setFixedSize(kCameraButton, kCameraButton);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    const VemtorTheme &theme = VemtorTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor fill = isEnabled()
                            ? (isDown() || underMouse() ? theme.scheme.primary.lighter(115) : theme.scheme.primary)
                            : blend(theme.scheme.primary, theme.scheme.surface, 0.55);
    // A ring in the surface colour sets the button off the avatar under it.
    painter.setPen(QPen(theme.scheme.surface, 2));
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    if (hasFocus()) {
      painter.setPen(QPen(theme.scheme.onPrimary, 1.5));
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(QRectF(rect()).adjusted(4, 4, -4, -4));
    }
    const QPixmap icon =
        tintedIcon(QStringLiteral("photo_camera"), kCameraIcon, theme.scheme.onPrimary, devicePixelRatioF());
    painter.drawPixmap(QPointF((width() - kCameraIcon) / 2.0, (height() - kCameraIcon) / 2.0), icon);
  }
  void enterEvent(QEnterEvent *) override { update(); }
  void leaveEvent(QEvent *) override { update(); }
};

}  // namespace

// The veil over the cover, and the name and badges painted white on it: they sit on a picture in
// any theme, so they take no colour of the theme.
class ProfileHero::Face : public QWidget {
 public:
  explicit Face(ProfileHero *hero) : QWidget(hero), hero_(hero) { setAttribute(Qt::WA_TransparentForMouseEvents); }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QPainterPath veil;
    veil.addRoundedRect(QRectF(rect()), kHeroCorner, kHeroCorner);
    painter.fillPath(veil, withOpacity(Qt::black, 0.04));
    // A disc in the surface colour behind the avatar sets it off any cover, its initials too.
    painter.setPen(Qt::NoPen);
    painter.setBrush(VemtorTheme::current().scheme.surface);
    painter.drawEllipse(QRectF(hero_->avatar_->geometry()).adjusted(-3, -3, 3, 3));

    const int top = hero_->avatar_->geometry().bottom() + 1 + kAboveName;
    const QFont name = nameFont(this);
    const QFontMetrics nameMetrics(name);
    const QRect nameBox(kSideInset, top, width() - 2 * kSideInset, nameMetrics.height());
    painter.setFont(name);
    painter.setPen(Qt::white);
    painter.drawText(nameBox, Qt::AlignCenter, long_text::elided(nameMetrics, hero_->name_, nameBox.width()));

    const QString icons[] = {QStringLiteral("workspace_premium"), QStringLiteral("verified_outlined")};
    const int height = badgeHeight(this);
    // Each badge within half the hero's width, its text elided, so both stay on the cover.
    const BadgeRow row = badgeRow(this, {hero_->level_, hero_->status_}, width(), nameBox.bottom() + 1 + kAboveBadges);
    painter.setFont(badgeFont(this));
    for (int i = 0; i < 2; ++i) {
      const QRect &chip = row.chips[i];
      QPainterPath shape;
      shape.addRoundedRect(QRectF(chip), 8, 8);
      painter.fillPath(shape, withOpacity(QColor::fromRgba(kBadgeFill), 0.82));
      painter.drawPixmap(QPointF(chip.left() + kBadgePadX, chip.top() + (height - kBadgeIcon) / 2.0),
                         tintedIcon(icons[i], kBadgeIcon, Qt::white, devicePixelRatioF()));
      const QRect label = chip.adjusted(kBadgePadX + kBadgeIcon + 6, 0, -kBadgePadX, 0);
      painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter, row.shown[i]);
    }
  }

 private:
  ProfileHero *hero_;
};

ProfileHero::ProfileHero(QWidget *parent)
    : QWidget(parent),
      face_(new Face(this)),
      avatar_(new CompanyAvatar(std::nullopt, kAvatarRadius, this)),
      editPicture_(new CameraButton(this)),
      editCover_(new QPushButton(this)) {
  setObjectName(QStringLiteral("profileHero"));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  editPicture_->setObjectName(QStringLiteral("editProfilePicture"));
  editCover_->setObjectName(QStringLiteral("editCover"));
  setButtonVariant(editCover_, ButtonVariant::Filled);
  setThemedIcon(editCover_, QStringLiteral("photo_camera"), icon_colour::onPrimary, kCameraIcon);
  connect(editCover_, &QPushButton::clicked, this, &ProfileHero::editCoverRequested);
  connect(editPicture_, &QAbstractButton::clicked, this, &ProfileHero::editPictureRequested);
  retranslate();
}

std::array<QString, 2> ProfileHero::shownBadges() const {
  return badgeRow(face_, {level_, status_}, face_->width(), 0).shown;
}

void ProfileHero::setCompany(const Company &company) {
  name_ = company.companyName;
  // A level and a status read as a word or two; a longer one the server sends shows its beginning.
  level_ = long_text::lineOf(company.verificationLevel, long_text::kEntryChars).toUpper();
  status_ =
      long_text::lineOf(company.verificationStatus, long_text::kEntryChars).replace(QLatin1Char('_'), QLatin1Char(' '));
  avatar_->setCompany(company);
  // The cover view fetches its picture once; a new picture or name gets a new view.
  const QString url = company.coverPictureUrl.value_or(QString());
  if (!cover_ || url != coverUrl_ || company.companyName != coverName_) {
    coverUrl_ = url;
    coverName_ = company.companyName;
    if (cover_) cover_->deleteLater();
    cover_ = new GeneratedCover(company.companyName, company.coverPictureUrl, this);
    cover_->setCornerRadius(kHeroCorner);
    cover_->stackUnder(face_);
    cover_->setGeometry(rect());
    cover_->show();
  }
  updateGeometry();
  face_->update();
}

void ProfileHero::setCanEditPictures(bool can) {
  editCover_->setVisible(can);
  editPicture_->setVisible(can);
}

void ProfileHero::setUploading(bool uploading) {
  // Shown busy rather than off: off, the pressed one would hand the keyboard to the next control.
  showBusy(editCover_, uploading);
  showBusy(editPicture_, uploading);
}

int ProfileHero::contentHeight() const {
  return kAvatar + kAboveName + QFontMetrics(nameFont(this)).height() + kAboveBadges + badgeHeight(this);
}

QSize ProfileHero::sizeHint() const {
  // Taller than the design only when a large text size needs the room.
  return QSize(kAvatar + 2 * kSideInset, qMax(kHeight, contentHeight() + 2 * 12));
}

void ProfileHero::placeChildren() {
  if (cover_) cover_->setGeometry(rect());
  face_->setGeometry(rect());
  const int top = (height() - contentHeight()) / 2;
  avatar_->move((width() - kAvatar) / 2, top);
  editPicture_->move(avatar_->x() + kAvatar - kCameraButton + 4, avatar_->y() + kAvatar - kCameraButton + 2);
  editPicture_->raise();
  // The cover's button names itself where it clears the avatar; where its words would reach the
  // avatar (a long language, a large text size, a narrow window) it shows its camera alone and
  // keeps its name for the tooltip and screen readers.
  const QString coverText = AppLocalizationsScope::nearestOrEnglish(this).editCover();
  editCover_->setText(coverText);
  editCover_->setToolTip(QString());
  editCover_->adjustSize();
  const QRect avatarArea = avatar_->geometry().united(editPicture_->geometry());
  const auto reachesAvatar = [&] {
    const QRect button(QPoint(width() - kCoverButtonInset - editCover_->width(), kCoverButtonInset),
                       editCover_->size());
    return button.adjusted(-kBadgeGap, 0, 0, 0).intersects(avatarArea);
  };
  if (reachesAvatar()) {
    editCover_->setText(QString());
    editCover_->setToolTip(coverText);
    editCover_->adjustSize();
  }
  editCover_->move(width() - kCoverButtonInset - editCover_->width(), kCoverButtonInset);
  face_->update();
}

void ProfileHero::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  placeChildren();
}

void ProfileHero::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  editCover_->setAccessibleName(l10n.editCover());
  editPicture_->setToolTip(l10n.editProfilePicture());
  editPicture_->setAccessibleName(l10n.editProfilePicture());
  placeChildren();
}

void ProfileHero::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  // A new text size changes the name's and the badges' room.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
    updateGeometry();
    placeChildren();
  }
  QWidget::changeEvent(event);
}
