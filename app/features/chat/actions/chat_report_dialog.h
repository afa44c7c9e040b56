// The report of a conversation's other participant: a reason from five fixed ones and optional
// details. Submit files the report and closes the dialog once it is filed; a failed report
// leaves the dialog open with its choices. One report of a user travels at a time: a dialog
// opened while an earlier one's report still travels (that dialog closed without waiting) shows
// Submit busy, and closes as filed when that report lands.
#pragma once

#include <QCoro/QCoroTask>
#include <QDialog>
#include <functional>

class QComboBox;
class QPlainTextEdit;
class QPushButton;
class SentChange;

class ChatReportDialog : public QDialog {
  Q_OBJECT
 public:
  // Sent as they stand, in English in every language; the first is the default.
  static const QStringList &reasons();

  // `submit` files the report on the user `participantId` with the reason and the trimmed details.
  using Submit = std::function<QCoro::Task<>(QString reason, QString details)>;
  ChatReportDialog(const QString &participantName, qint64 participantId, Submit submit, QWidget *parent);

  QComboBox *reasonField() const { return reason_; }
  QPlainTextEdit *detailsField() const { return details_; }
  QPushButton *submitButton() const { return submit_; }
  QPushButton *cancelButton() const { return cancel_; }

  // Opens the dialog over `parent` and completes when it has closed; true when the report was filed.
  static QCoro::Task<bool> show(QWidget *parent, QString participantName, qint64 participantId, Submit submit);

 Q_SIGNALS:
  void filed();

 private:
  QCoro::Task<> send();

  Submit onSubmit_;
  QComboBox *reason_;
  QPlainTextEdit *details_;
  QPushButton *cancel_;
  QPushButton *submit_;
  SentChange *filing_;
};
