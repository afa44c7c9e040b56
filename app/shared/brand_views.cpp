/*
 * Draws the product's icon, a company's initials and its cover, and fetches the cover over HTTP.
 * The avatar hands its initials box to the cached picture as fallback, so it fetches and paints
 * nothing itself. The cover calls load() from its constructor and again on every parent change or
 * show; a finished reply fills picture_, which is painted through the cropped copy scaled_, and
 * until then a gradient is drawn. reply_ is the request under way and requested_ the last address
 * asked for, which keeps repeated load() calls from fetching twice.
 */
#include "shared/brand_views.h"

#include "core/net/api_client.h"
#include "core/records/account_records.h"
#include "core/state/app_state.h"
#include "shared/cached_profile_picture.h"
#include "shared/icons.h"
#include "theme/theme.h"

#include <QDebug>
#include <QEvent>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace brand_detail {

QString initials(const QString &name) {
  // QChar::isSpace knows every white space of Unicode (no-break and ideographic spaces too),
  // which a regular expression's \\s does not without extra options.
  QString out;
  // Set again by each space, so only the first character after a gap is taken: "Mar del Plata"
  // gives "M", then "D", and stops there.
  bool atWordStart = true;
  for (QChar c : name) {
    if (c.isSpace()) {
      atWordStart = true;
      continue;
    }
    if (atWordStart) {
      out += QString(c).toUpper();
      if (out.size() >= 2) break;
    }
    atWordStart = false;
  }
  return out.isEmpty() ? QStringLiteral("VT") : out;
}

QColor seedColor(const QString &name) {
  static constexpr QRgb kSeeds[] = {0xFF0F5F4C, 0xFF3267A8, 0xFF8B6A23, 0xFF7A4D91, 0xFF28736E};
  // The sum depends on nothing but the name, so a company keeps its colour between runs: "AB" is
  // 65 + 66 = 131, and 131 % 5 = 1 picks the second seed. An empty name sums to 0 and takes the
  // first.
  quint64 sum = 0;
  for (QChar unit : name) sum += unit.unicode();
  return QColor::fromRgba(kSeeds[sum % 5]);
}

}  // namespace brand_detail

VemtorLogo::VemtorLogo(QWidget *parent) : QWidget(parent), pixmap_(brandIconPixmap(kSize, devicePixelRatioF())) {
  setObjectName(QStringLiteral("vemtorLogo"));
  setFixedSize(kSize, kSize);
}

void VemtorLogo::paintEvent(QPaintEvent *) {
  // Made again only when the window moved to a screen of another pixel ratio.
  if (pixmap_.devicePixelRatio() != devicePixelRatioF()) pixmap_ = brandIconPixmap(kSize, devicePixelRatioF());
  QPainter painter(this);
  painter.drawPixmap(rect(), pixmap_);
}

CompanyInitialsBox::CompanyInitialsBox(const QString &name, double radius, QWidget *parent)
    : QWidget(parent), radius_(radius), initials_(brand_detail::initials(name)), seed_(brand_detail::seedColor(name)) {
  // Rounded up so that a fractional radius is not cut: 18.25 gives 36.5 and a side of 37.
  const int side = qCeil(2 * radius);
  setFixedSize(side, side);
}

// Both values derive from the name and must change together; the box keeps its size.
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
  painter.setBrush(withOpacity(onDarkSurface_ ? QColor(Qt::white) : seed_, onDarkSurface_ ? 0.16 : 0.18));
  painter.drawEllipse(rect());
  QFont font = this->font();
  // A radius of 20 gives 11 pixels. The lower bound is there because a font's pixel size must be
  // above zero.
  font.setPixelSize(qMax(1, qRound(0.55 * radius_)));
  font.setWeight(QFont::Black);
  painter.setFont(font);
  painter.setPen(theme.dark || onDarkSurface_ ? QColor(Qt::white) : QColor::fromRgba(kBrandInk));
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
  // Made without a parent: the picture view puts it into its own layout, and so owns it.
  initials_ = new CompanyInitialsBox(avatarName(company), radius);
  picture_ = new CachedProfilePicture(avatarUrl(company), initials_, QSize(side, side), this);
  picture_->setOvalClip(true);
  layout->addWidget(picture_);
}

void CompanyAvatar::setCompany(const std::optional<Company> &company) {
  // Set apart from the address, because setUrl returns early when that is unchanged and a renamed
  // company still needs new initials.
  initials_->setName(avatarName(company));
  picture_->setUrl(avatarUrl(company));
}

namespace {

constexpr int kTruck = 68;

QPixmap coverTruck(qreal devicePixelRatio) {
  return tintedIcon(QStringLiteral("local_shipping_outlined"), kTruck, withOpacity(Qt::white, 0.5), devicePixelRatio);
}

}  // namespace

GeneratedCover::GeneratedCover(const QString &companyName, const std::optional<QString> &coverPictureUrl,
                               QWidget *parent)
    : QWidget(parent), name_(companyName), url_(coverPictureUrl), truck_(coverTruck(devicePixelRatioF())) {
  setObjectName(QStringLiteral("generatedCover"));
  load();
}

// The reply belongs to the shared network manager, which outlives this view, so it has to be ended
// here.
GeneratedCover::~GeneratedCover() { dropRequest(); }

bool GeneratedCover::event(QEvent *event) {
  // The client that resolves the address belongs to the root above, which a view placed later
  // only finds once it is part of the window.
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) load();
  return QWidget::event(event);
}

// The order matters: abort() emits finished at once, so the reply is forgotten and disconnected
// first, or the handler in load() would run for a dropped request.
void GeneratedCover::dropRequest() {
  if (!reply_) return;
  QNetworkReply *reply = reply_;
  reply_ = nullptr;
  reply->disconnect(this);
  reply->abort();
  reply->deleteLater();
}

// requested_ is set only after the checks pass, so a bare path that finds no client yet has no
// scheme, returns early and is tried again at the next event.
void GeneratedCover::load() {
  if (!url_ || url_->trimmed().isEmpty()) return;
  const QString text = url_->trimmed();
  AppState *state = AppState::of(this);
  const QUrl url = state && state->api() ? state->api()->resolveUri(text) : QUrl(text);
  // Only web addresses: a company's cover must never make the program read a local file or
  // speak another protocol.
  if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http"))) return;
  // Every show comes through here; an address already asked for is not fetched again, even when it
  // failed.
  if (url == requested_) return;
  dropRequest();
  requested_ = url;
  // The cover is an ordinary public image: fetched as it is, without the media caches.
  static QNetworkAccessManager *network = new QNetworkAccessManager(qApp);
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  reply_ = network->get(request);
  // The handlers capture this reply rather than the member, which may point to a later request by
  // the time they run.
  QNetworkReply *reply = reply_;
  connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
    // The total is -1 while the server states no length, so the received count is checked as well.
    // Aborting ends in the finished handler below, which sees an error and leaves the cover as it
    // was.
    if (received > kMaxPictureBytes || total > kMaxPictureBytes) {
      qDebug().noquote()
          << QStringLiteral("Unable to load the cover picture: larger than %1 bytes").arg(kMaxPictureBytes);
      reply->abort();
    }
  });
  connect(reply, &QNetworkReply::finished, this, [this, reply] {
    reply->deleteLater();
    if (reply_ == reply) reply_ = nullptr;
    if (reply->error() != QNetworkReply::NoError) return;
    const QByteArray bytes = reply->readAll();
    // Checked again on the bytes themselves, before any decoding.
    if (bytes.size() > kMaxPictureBytes) return;
    QImage image;
    if (!image.loadFromData(bytes)) return;
    picture_ = QPixmap::fromImage(std::move(image));
    // The old crop would still match the box in size and be painted instead of the new picture.
    scaled_ = QPixmap();
    update();
  });
}

// Needs a picture and a box that is not empty, which paintEvent checks first. Sizes are in device
// pixels: a 300 x 100 box at ratio 2 is 600 x 200, an 800 x 400 picture is scaled to 600 x 300,
// and 50 rows are cut from the top and the bottom.
const QPixmap &GeneratedCover::scaledPicture() {
  const qreal dpr = devicePixelRatioF();
  const QSize device = (QSizeF(size()) * dpr).toSize();
  if (scaled_.isNull() || scaled_.size() != device || scaled_.devicePixelRatio() != dpr) {
    // Cover the box, cropping the picture's overflow evenly on both sides.
    const QPixmap fill = picture_.scaled(device, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    scaled_ = fill.copy((fill.width() - device.width()) / 2, (fill.height() - device.height()) / 2, device.width(),
                        device.height());
    scaled_.setDevicePixelRatio(dpr);
  }
  return scaled_;
}

void GeneratedCover::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
  // Set before either branch, so the generated cover gets the same corners.
  if (radius_ > 0) {
    QPainterPath corners;
    corners.addRoundedRect(QRectF(rect()), radius_, radius_);
    painter.setClipPath(corners);
  }
  if (picture_.isNull() || size().isEmpty()) {
    paintGenerated(painter);
    return;
  }
  painter.drawPixmap(0, 0, scaledPicture());
}

void GeneratedCover::paintGenerated(QPainter &painter) {
  const QRectF box = rect();
  QLinearGradient gradient(box.topLeft(), box.bottomRight());
  gradient.setColorAt(0, withOpacity(brand_detail::seedColor(name_), 0.85));
  gradient.setColorAt(1, QColor::fromRgba(kBrandInk));
  painter.fillRect(box, gradient);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withOpacity(Qt::white, 0.10));
  // Reaches 38 beyond the right edge and 28 above the top, where the widget's bounds cut it: in a
  // box 300 wide it spans 206 to 338.
  painter.drawEllipse(QRectF(box.right() + 38 - 132, box.top() - 28, 132, 132));
  painter.setBrush(withOpacity(Qt::black, 0.12));
  painter.drawEllipse(QRectF(box.left() - 24, box.bottom() + 42 - 150, 150, 150));
  // Drawn again only when the window moved to a screen of another pixel ratio.
  if (truck_.devicePixelRatio() != devicePixelRatioF()) truck_ = coverTruck(devicePixelRatioF());
  // Keeps 22 from the right edge and 18 from the bottom: in a 300 x 100 box the icon starts at
  // (210, 14).
  painter.drawPixmap(QPointF(box.right() - 22 - kTruck, box.bottom() - 18 - kTruck), truck_);
}
