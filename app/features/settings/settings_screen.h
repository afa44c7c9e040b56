// The settings section: the settings hub. Until the hub is built it shows the section's title
// and the entries of the sub-pages that exist (the activity log), each opened over the hub
// with a back action; the callbacks are kept for the hub.
#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

class SettingsScreen : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsScreen(std::function<void()> onOpenProfile, std::function<void()> onOpenAdmin,
                          QWidget *parent = nullptr);
  std::function<void()> onOpenProfile;
  std::function<void()> onOpenAdmin;

  QString title() const;
  QPushButton *activityLogEntry() const { return activityEntry_; }
  // The open sub-page, or null on the hub.
  QWidget *subPage() const { return subPage_; }
  void openActivityLog();
  void closeSubPage();

 protected:
  void changeEvent(QEvent *event) override;

 private:
  void retranslate();
  void restyle();

  QStackedWidget *stack_;
  QLabel *title_;
  QPushButton *activityEntry_;
  QWidget *subPage_ = nullptr;
  QToolButton *back_ = nullptr;
  QLabel *subTitle_ = nullptr;
};
