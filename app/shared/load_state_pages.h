// The body of a screen that loads what it shows: a centred spinner while the load runs, the
// failure's text centred with a Retry button under it when it failed, else the content.
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedLayout;

class LoadStatePages : public QWidget {
  Q_OBJECT
 public:
  enum class Page { Loading, Error, Content };

  // `content` is shown once loaded; the error text is named `errorName` for tests.
  LoadStatePages(QWidget *content, const QString &errorName, QWidget *parent = nullptr);

  QLabel *errorLabel() const { return error_; }
  QPushButton *retryButton() const { return retry_; }
  Page page() const;
  void showLoading();
  void showError(const QString &text);
  void showContent();

  // As large as the page shown, so that a short list is not stretched to the height of the
  // failure's text and button.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 Q_SIGNALS:
  void retryRequested();

 private:
  void showPage(QWidget *page);

  QStackedLayout *pages_;
  QWidget *spinner_;
  QWidget *errorPage_;
  QLabel *error_;
  QPushButton *retry_;
  QWidget *content_;
};
