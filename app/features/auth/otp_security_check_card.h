// The notice that the server wants a security check before it sends another code, with the
// button that opens the check in the browser ("Waiting..." while the user is there).
#pragma once

#include <QFrame>

class QLabel;
class QPushButton;
class ThemedIcon;

class OtpSecurityCheckCard : public QFrame {
  Q_OBJECT
 public:
  explicit OtpSecurityCheckCard(QWidget *parent = nullptr);

  // `opened`: the check is open in the browser; `busy`: a sign-in operation runs.
  void setState(bool opened, bool busy);
  QPushButton *openButton() const { return open_; }

 Q_SIGNALS:
  void openRequested();

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  ThemedIcon *icon_;
  QLabel *text_;
  QPushButton *open_;
  bool opened_ = false;
};
