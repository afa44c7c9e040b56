// The user's help desk: the support tickets beside one ticket's conversation, opening a new
// ticket with an optional file, answering a ticket that is not closed, and opening a message's
// file in the viewer. The screen loads its tickets itself and keeps them only while it lives.
#pragma once

#include "core/records/support_records.h"
#include "features/support/new_ticket_dialog.h"
#include "features/support/ticket_conversation.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

class SupportScreen : public QWidget {
  Q_OBJECT
 public:
  // `onBack`, when set, is the page header's back action. `compact` is false on every window the
  // program allows.
  explicit SupportScreen(std::function<void()> onBack = {}, bool compact = false, QWidget *parent = nullptr);

  const QList<SupportTicket> &tickets() const { return tickets_; }
  std::optional<qint64> selectedTicketId() const { return selectedId_; }
  bool isLoading() const { return loading_; }
  const std::optional<QString> &error() const { return error_; }
  // The conversation shown, or null while none is.
  TicketConversation *conversation() const { return conversation_; }
  // The rows of the list pane in the server's order.
  QList<QWidget *> rows() const { return rows_; }
  QToolButton *refreshButton() const { return refresh_; }
  QPushButton *newTicketButton() const { return newTicket_; }
  QPushButton *retryButton() const { return retry_; }

  // Reloads the list; a load that a newer one overtook drops its answer.
  QCoro::Task<> load();
  void select(qint64 ticketId);
  // Runs the new-ticket dialog and sends what it answers.
  QCoro::Task<> createTicket();
  // Sends a reply and reloads; a failure shows in the screen's message bar.
  QCoro::Task<> reply(SupportTicket ticket, QString text, std::optional<ApiUpload> attachment);
  QCoro::Task<> openAttachment(SupportMessage message);

 protected:
  void changeEvent(QEvent *event) override;

 private:
  QWidget *makeHeader(bool withActions);
  void retranslate();
  void render();
  void renderList();
  void renderConversation();
  std::optional<qint64> ownUserId() const;
  std::shared_ptr<ReplyDraft> draftFor(qint64 ticketId);

  std::function<void()> onBack_;
  bool compact_;
  QPointer<AppState> state_;
  QList<SupportTicket> tickets_;
  std::optional<qint64> selectedId_;
  bool loading_ = true;
  std::optional<QString> error_;
  quint64 loadGeneration_ = 0;
  std::optional<qint64> shownUserId_;
  QHash<qint64, std::shared_ptr<ReplyDraft>> drafts_;

  QStackedLayout *pages_;
  QWidget *spinnerPage_;
  QWidget *errorPage_;
  QWidget *contentPage_;
  QList<QLabel *> titles_;
  QList<QToolButton *> backButtons_;
  QToolButton *refresh_ = nullptr;
  QPushButton *newTicket_ = nullptr;
  QPushButton *retry_;
  QVBoxLayout *listHolder_;
  QVBoxLayout *conversationHolder_;
  QPointer<QWidget> listContent_;
  QPointer<QWidget> conversationContent_;
  QPointer<TicketConversation> conversation_;
  QList<QWidget *> rows_;
};
