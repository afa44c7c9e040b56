// One support ticket as the support team sees it: the header with its priority and status, the
// whole conversation with the internal notes, and the composer for a reply to the customer or a
// note for the team. The page keeps the composer's draft per ticket; the detail shows the draft
// of the ticket it shows.
#pragma once

#include "core/records/support_records.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class ButtonSpinner;
class QBoxLayout;
class QComboBox;
class LongText;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;
class ThemedIcon;
class ToggleSwitch;

// What the administrator has typed for one ticket and not sent, and whether it is on its way.
struct AdminTicketDraft {
  QString text;
  bool internal = false;
  bool sending = false;
};

class AdminTicketDetail : public QWidget {
  Q_OBJECT
 public:
  // Sends a body for a ticket and completes when the server has answered; throws on failure.
  using Update = std::function<QCoro::Task<>(qint64 ticketId, QJsonObject body)>;
  // From this width of its own the priority and status stand beside the title.
  static constexpr int kWideWidth = 720;

  explicit AdminTicketDetail(Update update, QWidget *parent = nullptr);

  // Shows another ticket, or a new version of the one shown, with that ticket's draft.
  void showTicket(const SupportTicket &ticket, std::shared_ptr<AdminTicketDraft> draft);
  const SupportTicket &ticket() const { return ticket_; }
  // While a change of the shown ticket runs, its priority, status and send button are off.
  void setBusy(bool busy);

  QComboBox *priorityBox() const { return priority_; }
  QComboBox *statusBox() const { return status_; }
  ToggleSwitch *internalSwitch() const { return internal_; }
  QPlainTextEdit *field() const { return field_; }
  QPushButton *sendButton() const { return send_; }
  QLabel *subtitle() const { return subtitle_; }
  // Whether the two lists stand in the title's row.
  bool choicesBesideTitle() const { return besideTitle_; }

  // Sends the trimmed text as a reply or, with the switch on, as an internal note.
  QCoro::Task<> send();
  // Sends a chosen priority or status ("priority" or "status" as `field`).
  QCoro::Task<> choose(QString field, QString value);

  // The body that a reply or a note sends.
  static QJsonObject messageBody(const QString &text, bool internal);

 protected:
  void resizeEvent(QResizeEvent *event) override;

 private:
  QWidget *makeHeader();
  QWidget *makeComposer();
  QWidget *messageBox(const SupportMessage &message);
  void showMessages();
  void placeChoices();
  void stackChoices();
  void showDraft();
  void showSending();
  void fitField();
  void resetChoices();

  Update update_;
  // The signed-in administrator's id: their own messages stand at the right.
  std::optional<qint64> adminId_;
  SupportTicket ticket_;
  std::shared_ptr<AdminTicketDraft> draft_;

  ThemedIcon *icon_;
  LongText *title_;
  QLabel *subtitle_;
  QWidget *choices_;
  QBoxLayout *titleRow_;
  QVBoxLayout *headerColumn_;
  bool besideTitle_ = false;
  QComboBox *priority_;
  QComboBox *status_;
  QScrollArea *scroll_;
  QWidget *messages_ = nullptr;
  ToggleSwitch *internal_;
  QPlainTextEdit *field_;
  QPushButton *send_;
  ButtonSpinner *spinner_;
  bool showingDraft_ = false;
  bool busy_ = false;
  // The choice that had the keyboard when the ticket turned busy; it gets it back after.
  QPointer<QWidget> busyFocus_;
};
