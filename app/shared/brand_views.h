// The faces of the product and of each company: the product's square icon, a company's round
// avatar (its picture, or its initials on a colour derived from its name) and its cover.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <optional>

class CachedProfilePicture;
class QNetworkReply;
struct Company;

namespace brand_detail {
// Up to two upper-cased initials of the first two words; "VT" when the name has none.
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
};

// A company's initials centred on its seed colour at 18 %, drawn as a circle of radius r.
class CompanyInitialsBox : public QWidget {
  Q_OBJECT
 public:
  CompanyInitialsBox(const QString &name, double radius, QWidget *parent = nullptr);
  void setName(const QString &name);
  QString initials() const { return initials_; }
  QColor seedColor() const { return seed_; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  double radius_;
  QString initials_;
  QColor seed_;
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
// no picture (and while it loads or when it fails to).
class GeneratedCover : public QWidget {
  Q_OBJECT
 public:
  GeneratedCover(const QString &companyName, const std::optional<QString> &coverPictureUrl, QWidget *parent = nullptr);
  bool showsPicture() const { return !picture_.isNull(); }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  void paintGenerated(QPainter &painter);

  QString name_;
  QPixmap picture_;
  QPointer<QNetworkReply> reply_;
};
