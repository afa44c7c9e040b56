// The head of the company profile: the cover under a light veil, the round avatar, the company
// name and its verification badges, and (for those who may change them) the buttons that start
// the cover and the profile picture uploads.
#pragma once

#include "shared/brand_views.h"

#include <QPointer>
#include <QWidget>
#include <array>

class QAbstractButton;
class QPushButton;
struct Company;

class ProfileHero : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 190;

  explicit ProfileHero(QWidget *parent = nullptr);

  void setCompany(const Company &company);
  // Shows the two picture buttons.
  void setCanEditPictures(bool can);
  // Disables the picture buttons while an upload runs.
  void setUploading(bool uploading);

  QString name() const { return name_; }
  // The badges as shown: the level in capitals, the status with blanks for underscores.
  QString levelText() const { return level_; }
  QString statusText() const { return status_; }
  // The level's and the status's texts as the badges draw them, elided where a chip is too narrow.
  std::array<QString, 2> shownBadges() const;
  QPushButton *editCoverButton() const { return editCover_; }
  QAbstractButton *editPictureButton() const { return editPicture_; }
  CompanyAvatar *avatar() const { return avatar_; }
  GeneratedCover *cover() const { return cover_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 Q_SIGNALS:
  void editCoverRequested();
  void editPictureRequested();

 protected:
  void changeEvent(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  class Face;
  void retranslate();
  void placeChildren();
  int contentHeight() const;

  QString name_;
  QString level_;
  QString status_;
  QString coverUrl_;
  QString coverName_;
  QPointer<GeneratedCover> cover_;
  Face *face_;
  CompanyAvatar *avatar_;
  QAbstractButton *editPicture_;
  QPushButton *editCover_;
};
