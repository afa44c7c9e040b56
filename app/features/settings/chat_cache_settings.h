// The storage card of the chat settings: how much the attachment cache on this computer holds,
// and emptying it after a confirmation. Where the texts and the button do not fit on one row (a
// long language at large text in a narrow pane), the button moves under the texts whole.
#pragma once

#include "core/media/attachment_cache_info.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

class AppState;
class ButtonSpinner;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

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
  bool event(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  QCoro::Task<> refresh();
  QCoro::Task<> clear();
  void setClearing(bool clearing);
  void retranslate();
  // The width the icon, the texts at their narrowest and the button need side by side.
  int oneRowWidth() const;
  void placeButton();

  QPointer<AppState> state_;
  QHBoxLayout *row_;
  QVBoxLayout *texts_;
  bool buttonBelow_ = false;
  QLabel *title_;
  QLabel *subtitle_;
  QPushButton *clear_;
  ButtonSpinner *spinner_;
  std::optional<AttachmentCacheInfo> info_;
  bool loading_ = true;
  bool clearing_ = false;
};
