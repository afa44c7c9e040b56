#include "shared/brand_views.h"

#include "core/records/account_records.h"
#include "theme/theme.h"
#include "shared/cached_profile_picture.h"
#include "shared/icons.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace brand_detail {

QString initials(const QString &name) {
  static const QRegularExpression whitespace(QStringLiteral("\\s+"));
  const QStringList parts = name.trimmed().split(whitespace, Qt::SkipEmptyParts);
  if (parts.isEmpty()) return QStringLiteral("VT");
  QString out;
  for (int i = 0; i < std::min<qsizetype>(2, parts.size()); ++i) out += QString(parts[i].at(0)).toUpper();
  return out;
}

QColor seedColor(const QString &name) {
  static constexpr QRgb kSeeds[] = {0xFF0F5F4C, 0xFF3267A8, 0xFF8B6A23, 0xFF7A4D91, 0xFF28736E};
  quint64 sum = 0;
  for (QChar unit : name) sum += unit.unicode();
  return QColor::fromRgba(kSeeds[sum % 5]);
}

}  // namespace brand_detail

VemtorLogo::VemtorLogo(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("vemtorLogo"));
  setFixedSize(kSize, kSize);
}

void VemtorLogo::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawPixmap(rect(), brandIconPixmap(kSize, devicePixelRatioF()));
}

CompanyInitialsBox::CompanyInitialsBox(const QString &name, double radius, QWidget *parent)
    : QWidget(parent), radius_(radius), initials_(brand_detail::initials(name)), seed_(brand_detail::seedColor(name)) {
  const int side = qCeil(2 * radius);
  setFixedSize(side, side);
}

void CompanyInitialsBox::setName(const QString &name) {
  initials_ = brand_detail::initials(name);
  seed_ = brand_detail::seedColor(name);
  update();
}

void CompanyInitialsBox::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withOpacity(seed_, 0.18));
  painter.drawEllipse(rect());
  QFont font = this->font();
  font.setPixelSize(qMax(1, qRound(0.55 * radius_)));
  font.setWeight(QFont::Black);
  painter.setFont(font);
  painter.setPen(theme.dark ? QColor(Qt::white) : QColor::fromRgba(kBrandInk));
  painter.drawText(rect(), Qt::AlignCenter, initials_);
}

namespace {

QString avatarName(const std::optional<Company> &company) {
  // An empty company name stays empty, and so shows "VT".
  return company ? company->companyName : QStringLiteral("Vemtor");
}

std::optional<QString> avatarUrl(const std::optional<Company> &company) {
  return company ? company->profilePictureUrl : std::nullopt;
}

}  // namespace

CompanyAvatar::CompanyAvatar(const std::optional<Company> &company, double radius, QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("companyAvatar"));
  const int side = qCeil(2 * radius);
  setFixedSize(side, side);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  initials_ = new CompanyInitialsBox(avatarName(company), radius);
  picture_ = new CachedProfilePicture(avatarUrl(company), initials_, QSize(side, side), this);
  picture_->setOvalClip(true);
  layout->addWidget(picture_);
}

void CompanyAvatar::setCompany(const std::optional<Company> &company) {
  initials_->setName(avatarName(company));
  picture_->setUrl(avatarUrl(company));
}

GeneratedCover::GeneratedCover(const QString &companyName, const std::optional<QString> &coverPictureUrl,
                               QWidget *parent)
    : QWidget(parent), name_(companyName) {
  setObjectName(QStringLiteral("generatedCover"));
  if (!coverPictureUrl || coverPictureUrl->isEmpty()) return;
  // The cover is an ordinary public image: fetched as it is, without the media caches.
  static QNetworkAccessManager *network = new QNetworkAccessManager(qApp);
  QNetworkRequest request{QUrl(*coverPictureUrl)};
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  reply_ = network->get(request);
  connect(reply_, &QNetworkReply::finished, this, [this, reply = reply_.data()] {
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) return;
    QImage image;
    if (!image.loadFromData(reply->readAll())) return;
    picture_ = QPixmap::fromImage(std::move(image));
    update();
  });
}

void GeneratedCover::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  if (picture_.isNull()) {
    paintGenerated(painter);
    return;
  }
  // Cover the box, cropping the picture's overflow evenly on both sides.
  const QSizeF scaled = QSizeF(picture_.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
  const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                      scaled.height());
  painter.drawPixmap(target, picture_, QRectF(picture_.rect()));
}

void GeneratedCover::paintGenerated(QPainter &painter) {
  const QRectF box = rect();
  QLinearGradient gradient(box.topLeft(), box.bottomRight());
  gradient.setColorAt(0, withOpacity(brand_detail::seedColor(name_), 0.85));
  gradient.setColorAt(1, QColor::fromRgba(kBrandInk));
  painter.fillRect(box, gradient);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withOpacity(Qt::white, 0.10));
  painter.drawEllipse(QRectF(box.right() + 38 - 132, box.top() - 28, 132, 132));
  painter.setBrush(withOpacity(Qt::black, 0.12));
  painter.drawEllipse(QRectF(box.left() - 24, box.bottom() + 42 - 150, 150, 150));
  const QPixmap truck =
      tintedIcon(QStringLiteral("local_shipping_outlined"), 68, withOpacity(Qt::white, 0.5), devicePixelRatioF());
  painter.drawPixmap(QPointF(box.right() - 22 - 68, box.bottom() - 18 - 68), truck);
}
