// A QR code on a white, bordered box: a spinner while there is nothing to show, then the code
// of the text in the brand's ink, optionally with the square brand icon in its centre. Used
// wherever the program shows a code for a phone to scan (the sign-in, the two-step set-up).
#pragma once

#include <QImage>
#include <QWidget>
#include <optional>

class BusySpinner;

class QrCodeView : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    int codeSize = 230;     // the square the code fills, inside the white inset
    bool brandIcon = true;  // the brand icon over the code's centre
  };
  static constexpr int kInset = 12;
  static constexpr int kIconSize = 42;

  explicit QrCodeView(QWidget *parent = nullptr) : QrCodeView(Options{}, parent) {}
  explicit QrCodeView(Options options, QWidget *parent = nullptr);

  // None shows the spinner.
  void setPayload(const std::optional<QString> &payload);
  const std::optional<QString> &payload() const { return payload_; }
  int codeSize() const { return options_.codeSize; }

  // The modules of the code, one pixel each, dark where set, with a quiet zone; null for none.
  // With the centre icon over it the code needs the highest error correction (level H).
  static QImage encode(const QString &text, bool underIcon = true);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  Options options_;
  std::optional<QString> payload_;
  QImage modules_;
  BusySpinner *spinner_;
};
