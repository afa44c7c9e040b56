// A QR code on a white, bordered box: a spinner while there is nothing to show, then the code
// of the text in the brand's ink with the square brand icon in its centre. Used wherever the
// program shows a code for a phone to scan.
#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

class BusySpinner;

class QrCodeView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCodeSize = 230;
  static constexpr int kInset = 12;
  static constexpr int kIconSize = 42;

  explicit QrCodeView(QWidget *parent = nullptr);

  // None shows the spinner.
  void setPayload(const std::optional<QString> &payload);
  const std::optional<QString> &payload() const { return payload_; }

  // The modules of the code, one pixel each, dark where set, with a quiet zone; null for none.
  // Level H keeps the code readable with the centre icon over it.
  static QImage encode(const QString &text);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  std::optional<QString> payload_;
  QImage modules_;
  BusySpinner *spinner_;
};
