// The faces of the product and of each company: the product's square icon, a company's round
// avatar (its picture, or its initials on a colour derived from its name) and its cover.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <optional>

class CachedProfilePicture;
class QNetworkReply;
struct Company;

namespace brand_detail {
// Up to two upper-cased initials of the first two words, split at any run of white space
// (Unicode's included); "VT" when the name has none.
QString initials(const QString &name);
// One of five seed colours, chosen by the sum of the name's UTF-16 code units.
QColor seedColor(const QString &name);
}  // namespace brand_detail

// The product's square icon at 38 x 38.
class VemtorLogo : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSize = 38;
  explicit VemtorLogo(QWidget *parent = nullptr);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QPixmap pixmap_;
};

// A company's initials centred on its seed colour at 18 %, drawn as a circle of radius r.
class CompanyInitialsBox : public QWidget {
  Q_OBJECT
 public:
  CompanyInitialsBox(const QString &name, double radius, QWidget *parent = nullptr);
  void setName(const QString &name);
  QString initials() const { return initials_; }
  QColor seedColor() const { return seed_; }
  // On a dark surface in the light theme (the rail) the initials are drawn white.
  void setOnDarkSurface(bool on) {
    onDarkSurface_ = on;
    update();
  }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  double radius_;
  QString initials_;
  QColor seed_;
  bool onDarkSurface_ = false;
};

// A company's round picture, 2r across, or its initials box while there is none, while it loads
// and when it fails. Without a company it stands for the product itself ("Vemtor").
class CompanyAvatar : public QWidget {
  Q_OBJECT
 public:
  CompanyAvatar(const std::optional<Company> &company, double radius, QWidget *parent = nullptr);
  // For views that follow a changing company without rebuilding.
  void setCompany(const std::optional<Company> &company);

  CompanyInitialsBox *initialsBox() const { return initials_; }
  CachedProfilePicture *picture() const { return picture_; }

 private:
  CompanyInitialsBox *initials_;
  CachedProfilePicture *picture_;
};

// A company's cover picture, or a generated one in the company's colour family while there is
// no picture (and while it loads or when it fails to). The address is resolved by the client of
// the root above (a bare path is the API's); only http and https are fetched, at most
// kMaxPictureBytes of them.
class GeneratedCover : public QWidget {
  Q_OBJECT
 public:
  static constexpr qint64 kMaxPictureBytes = 8 * 1024 * 1024;

  GeneratedCover(const QString &companyName, const std::optional<QString> &coverPictureUrl, QWidget *parent = nullptr);
  ~GeneratedCover() override;
  bool showsPicture() const { return !picture_.isNull(); }
  // The address fetched, once the view has found its place (empty when nothing is fetched).
  QUrl pictureUrl() const { return requested_; }
  // Rounds the corners (anti-aliased) for a cover shown as a card; square by default.
  void setCornerRadius(double radius) {
    radius_ = radius;
    update();
  }

 protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;

 private:
  void load();
  void dropRequest();
  void paintGenerated(QPainter &painter);
  const QPixmap &scaledPicture();

  QString name_;
  std::optional<QString> url_;
  QUrl requested_;
  QPixmap picture_;
  QPixmap scaled_;  // `picture_` cut to the box, made again only when the box changes
  QPixmap truck_;
  QPointer<QNetworkReply> reply_;
  double radius_ = 0;
};
