// The dialog that opens a support ticket: subject, category, priority, the description and an
// optional file. It answers only when subject and description are not blank.
#pragma once

#include "core/net/api_client.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

struct NewTicketResult {
  QString subject;  // trimmed
  QString category;
  QString priority;
  QString message;  // trimmed
  std::optional<ApiUpload> attachment;
};

class NewTicketDialog : public QDialog {
  Q_OBJECT
 public:
  // Starts with Technical, Normal, empty texts and no file, or with `entries`.
  explicit NewTicketDialog(const std::optional<NewTicketResult> &entries, QWidget *parent);

  // Opens the dialog over `parent` and waits; none for Cancel, closing or the parent's removal.
  static QCoro::Task<std::optional<NewTicketResult>> ask(QWidget *parent,
                                                         std::optional<NewTicketResult> entries = std::nullopt);

  NewTicketResult result() const;
  QLineEdit *subjectField() const { return subject_; }
  QPlainTextEdit *messageField() const { return message_; }
  QComboBox *categoryBox() const { return category_; }
  QComboBox *priorityBox() const { return priority_; }
  QPushButton *attachButton() const { return attach_; }
  QPushButton *createButton() const { return create_; }
  const std::optional<ApiUpload> &attachment() const { return attachment_; }

 private:
  QCoro::Task<> pickFile();
  void submit();
  void showAttachment();

  QLineEdit *subject_;
  QComboBox *category_;
  QComboBox *priority_;
  QPlainTextEdit *message_;
  QPushButton *attach_;
  QToolButton *clearAttachment_;
  QPushButton *create_;
  std::optional<ApiUpload> attachment_;
};
