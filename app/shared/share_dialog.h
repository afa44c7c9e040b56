// The share sheet of the program: a small modal dialog that shows what is shared and offers
// to copy the text, copy its link, or save the shared file.
#pragma once

#include "core/platform/share_sheet.h"

#include <QDialog>

class ShareDialog : public QDialog {
  Q_OBJECT
 public:
  explicit ShareDialog(ShareRequest request, QWidget *parent = nullptr);

  // The first web link of the text, which "Copy link" copies.
  static QString linkIn(const QString &text);

 private:
  ShareRequest request_;
};

// Shares through a ShareDialog over the active window.
class ShareDialogSheet : public ShareSheet {
 public:
  QCoro::Task<ShareResult> share(ShareRequest request) override;
};
