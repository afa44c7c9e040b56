// The page header of the advertising screen and of a campaign's detail: a back button when
// there is a way back, the title, a refresh button and room for further actions.
#pragma once

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

class AdvertisingHeader : public QWidget {
  Q_OBJECT
 public:
  // `refreshTooltip` gives the refresh button its tooltip; the detail's has none.
  AdvertisingHeader(std::function<void()> onBack, bool refreshTooltip, QWidget *parent = nullptr);

  void setTitle(const QString &title);
  QString title() const;
  // Adds a widget after the refresh button.
  void addAction(QWidget *action);
  QToolButton *backButton() const { return back_; }
  QToolButton *refreshButton() const { return refresh_; }
  // Sets the tooltips of the current language; the owner calls it once the header is in a
  // window and again when the language changes.
  void retranslate();

 Q_SIGNALS:
  void refreshRequested();

 protected:
  void changeEvent(QEvent *event) override;

 private:
  void setIcons();

  QToolButton *back_;
  QLabel *title_;
  QToolButton *refresh_;
  QHBoxLayout *row_;
  bool refreshTooltip_;
};
