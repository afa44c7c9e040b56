// The body of a screen that loads what it shows: a centred spinner while the load runs, the
// failure's text centred when it failed, else the content.
#pragma once

#include <QWidget>

class QLabel;
class QStackedLayout;

class LoadStatePages : public QWidget {
  Q_OBJECT
 public:
  // `content` is shown once loaded; the error text is named `errorName` for tests.
  LoadStatePages(QWidget *content, const QString &errorName, QWidget *parent = nullptr);

  QLabel *errorLabel() const { return error_; }
  void showLoading();
  void showError(const QString &text);
  void showContent();

 private:
  QStackedLayout *pages_;
  QWidget *spinner_;
  QLabel *error_;
  QWidget *content_;
};
