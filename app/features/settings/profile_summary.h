// The signed-in user's card: the company's round picture (radius 34) beside the company's name
// and the user's phone (the e-mail when there is no phone), each on one line. Tappable as a whole.
#pragma once

#include <QAbstractButton>

class CompanyAvatar;
class ElidedText;
struct UserProfile;

class ProfileSummary : public QAbstractButton {
  Q_OBJECT
 public:
  explicit ProfileSummary(QWidget *parent = nullptr);
  void setUser(const UserProfile &user);

  QString titleText() const;
  QString subtitleText() const;
  QSize sizeHint() const override;

  // The phone when the profile has one (even an empty one), else the e-mail.
  static QString contactOf(const UserProfile &user);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  CompanyAvatar *avatar_;
  ElidedText *title_;
  ElidedText *subtitle_;
};
