// The storage card of the chat settings: how much the attachment cache on this computer holds,
// and emptying it after a confirmation.
#pragma once

#include "core/media/attachment_cache_info.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class AppState;
class ButtonSpinner;
class QLabel;
class QPushButton;

class ChatCacheSettings : public QWidget {
  Q_OBJECT
 public:
  explicit ChatCacheSettings(QWidget *parent = nullptr);

  QLabel *subtitle() const { return subtitle_; }
  QPushButton *clearButton() const { return clear_; }
  bool isLoading() const { return loading_; }
  bool isClearing() const { return clearing_; }

 protected:
  void changeEvent(QEvent *event) override;

 private:
  QCoro::Task<> refresh();
  QCoro::Task<> clear();
  void setClearing(bool clearing);
  void retranslate();

  QPointer<AppState> state_;
  QLabel *title_;
  QLabel *subtitle_;
  QPushButton *clear_;
  ButtonSpinner *spinner_;
  std::optional<AttachmentCacheInfo> info_;
  bool loading_ = true;
  bool clearing_ = false;
};
