// The strip at the top of the content column while an administrator acts as another user:
// whom they act as, why, and the way back.
#pragma once

#include "core/net/json.h"
#include "core/records/account_records.h"

#include <QWidget>
#include <optional>

class QPushButton;

class ImpersonationStrip : public QWidget {
  Q_OBJECT
 public:
  explicit ImpersonationStrip(QWidget *parent = nullptr);

  void update(const std::optional<UserProfile> &user, const JsonObject &details);
  QString title() const { return title_; }
  QString subtitle() const { return subtitle_; }
  QPushButton *returnButton() const { return return_; }
  QSize sizeHint() const override;

 Q_SIGNALS:
  void returnToAdmin();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  void retranslate();

  std::optional<UserProfile> user_;
  JsonObject details_;
  QString title_;
  QString subtitle_;
  QPushButton *return_;
};
