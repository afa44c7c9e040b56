// The status row of the QR sign-in: a spinner or status icon, what is happening in words, and
// a refresh button when the code expired, was denied or failed.
#pragma once

#include <QDateTime>
#include <QFrame>
#include <optional>

class BusySpinner;
class QLabel;
class QToolButton;

class QrStatusLine : public QFrame {
  Q_OBJECT
 public:
  explicit QrStatusLine(QWidget *parent = nullptr);

  void setState(const QString &status, const std::optional<QDateTime> &expiry, bool busy, bool creating,
                const std::optional<QString> &error);
  QString text() const;
  // The shared icon set's name of the leading sign.
  QString iconName() const { return iconName_; }
  QToolButton *refreshButton() const { return refresh_; }

  // The words for a status: the error when there is one, else the status's own sentence.
  static QString textFor(const QString &status, const std::optional<QDateTime> &expiry,
                         const std::optional<QString> &error);

 Q_SIGNALS:
  void restartRequested();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  void restyle();

  BusySpinner *spinner_;
  QLabel *icon_;
  QLabel *text_;
  QToolButton *refresh_;
  QString iconName_;
  bool error_ = false;
};
