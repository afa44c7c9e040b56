// Feedback about the service: the user's earlier feedback as expandable cards with the state
// the staff gave each, and a dialog to send new feedback. The screen loads its entries itself
// and keeps them only while it lives.
#pragma once

#include "core/records/support_records.h"
#include "shared/keyed_rows.h"
#include "shared/pressable_card.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QFrame>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AppState;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class LoadStatePages;
class PageHeader;
class LongText;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;
class ScreenLoader;
class ThemedIcon;

struct FeedbackResult {
  QString category;
  int rating = 5;
  QString subject;  // trimmed
  QString message;  // trimmed
};

// The dialog "Send feedback"; answers only when subject and message are not blank.
class FeedbackDialog : public QDialog {
  Q_OBJECT
 public:
  // Starts at Experience, 5 / 5 and empty texts, or with `entries`.
  explicit FeedbackDialog(const std::optional<FeedbackResult> &entries, QWidget *parent);
  static QCoro::Task<std::optional<FeedbackResult>> ask(QWidget *parent,
                                                        std::optional<FeedbackResult> entries = std::nullopt);

  FeedbackResult result() const;
  QComboBox *categoryBox() const { return category_; }
  QComboBox *ratingBox() const { return rating_; }
  QLineEdit *subjectField() const { return subject_; }
  QPlainTextEdit *messageField() const { return message_; }
  QPushButton *submitButton() const { return submit_; }

 private:
  void submit();

  QComboBox *category_;
  QComboBox *rating_;
  QLineEdit *subject_;
  QPlainTextEdit *message_;
  QPushButton *submit_;
};

// One entry: the status icon, the subject and its " · " subtitle; a click shows the message.
class FeedbackCard : public PressableCard {
  Q_OBJECT
 public:
  explicit FeedbackCard(const FeedbackEntry &entry, QWidget *parent = nullptr);
  // Shows another state of the entry (or another entry) in place, open or closed as it was.
  void setEntry(const FeedbackEntry &entry);
  // Category, status, "<rating>/5" when rated, and "d MMM yyyy" (empty when unreadable).
  static QString subtitleFor(const FeedbackEntry &entry);
  QString subtitle() const;
  bool isExpanded() const;
  void setExpanded(bool expanded);

 private:
  ThemedIcon *icon_;
  LongText *title_;
  QLabel *subtitle_;
  LongText *message_;
};

class FeedbackScreen : public QWidget {
  Q_OBJECT
 public:
  explicit FeedbackScreen(std::function<void()> onBack = {}, bool compact = false, QWidget *parent = nullptr);

  // "waiting_for_user" -> "Waiting For User": every piece between "_" capitalised.
  static QString humanize(const QString &value);

  const QList<FeedbackEntry> &entries() const { return entries_; }
  bool isLoading() const;
  const std::optional<QString> &error() const;
  QList<FeedbackCard *> cards() const { return cards_.rows(); }
  // What the body shows: "spinner", "error", "empty" or "list".
  QString bodyState() const;
  // The centred text of the body: the failure's text, else the text shown without entries.
  QLabel *bodyText() const;
  QToolButton *refreshButton() const;
  QPushButton *sendButton() const { return send_; }

  // Reloads the entries; a load that a newer one overtook drops its answer.
  QCoro::Task<> load();
  // Runs the dialog and sends what it answers.
  QCoro::Task<> submit();

 protected:
  void changeEvent(QEvent *event) override;

 private:
  void retranslate();
  void showEntries(QList<FeedbackEntry> entries);

  std::function<void()> onBack_;
  bool compact_;
  QPointer<AppState> state_;
  QList<FeedbackEntry> entries_;

  PageHeader *header_;
  QPushButton *send_;
  QStackedLayout *content_;
  QLabel *emptyText_;
  QWidget *listPage_;
  QVBoxLayout *list_;
  KeyedRows<FeedbackCard> cards_;
  LoadStatePages *body_;
  ScreenLoader *loader_;
};
