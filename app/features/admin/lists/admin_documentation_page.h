// The console's documentation page: the address of the interactive API documentation and the
// protected machine-readable API description, which only an administrator's token may download.
// The page is made anew each time it is shown and downloads the description again.
#pragma once

#include "features/admin/page_kit/admin_page_load.h"
#include "shared/full_text_view.h"
#include "shared/latest_request.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class QLabel;
class QStackedLayout;
class QToolButton;

// The interactive documentation's address on the API's host: the base URL's path without a
// final "api" segment, with "documentation" appended; scheme, host and port kept.
QUrl adminDocumentationUrl(const QUrl &apiBaseUrl);

// One showing of the page: the download and what it gives.
class AdminDocumentationView : public QWidget {
  Q_OBJECT
 public:
  explicit AdminDocumentationView(QWidget *parent = nullptr);

  bool isLoading() const { return loading_; }
  QLabel *errorLabel() const { return error_; }
  QLabel *addressLabel() const { return address_; }
  QToolButton *copyButton() const { return copy_; }
  FullTextView *document() const { return document_; }

 private:
  QCoro::Task<> load();
  QWidget *makeContent();

  bool loading_ = true;
  QUrl url_;
  QStackedLayout *pages_;
  QWidget *spinnerPage_;
  QLabel *error_;
  QWidget *content_;
  QLabel *address_;
  QToolButton *copy_;
  FullTextView *document_;
};

// The page in the console: a new view each time it is shown, none while hidden.
class AdminDocumentationPage : public QWidget, public AdminReloadable {
  Q_OBJECT
 public:
  // The console's refresh while the page is on screen.
  void reload() override;
  explicit AdminDocumentationPage(QWidget *parent = nullptr);
  AdminDocumentationView *view() const { return view_; }

 protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;

 private:
  QPointer<AdminDocumentationView> view_;
};
