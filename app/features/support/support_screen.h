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
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class AppState;
class LoadStatePages;
class QLabel;
class QListView;
class QPushButton;
class QStackedLayout;
class RecordActions;
class QToolButton;
class QVBoxLayout;
class ScreenLoader;
class TicketListModel;

class SupportScreen : public QWidget {
  Q_OBJECT
 public:
  // `onBack`, when set, is the page header's back action. `compact` is false on every window the
  // program allows.
  explicit SupportScreen(std::function<void()> onBack = {}, bool compact = false, QWidget *parent = nullptr);

  const QList<SupportTicket> &tickets() const { return tickets_; }
  std::optional<qint64> selectedTicketId() const { return selectedId_; }
  bool isLoading() const;
  const std::optional<QString> &error() const;
  // The conversation shown, or null while none is.
  TicketConversation *conversation() const { return conversation_; }
  // The list pane's tickets in the server's order, one painted row each.
  QListView *ticketList() const { return list_; }
  TicketListModel *ticketModel() const { return model_; }
  QToolButton *refreshButton() const { return refresh_; }
  QPushButton *newTicketButton() const { return newTicket_; }
  QPushButton *retryButton() const;

  // Reloads the list; a load that a newer one overtook drops its answer.
  QCoro::Task<> load();
  void select(qint64 ticketId);
  // Runs the new-ticket dialog and sends what it answers.
  QCoro::Task<> createTicket();
  // `button` opens a new ticket: createTicket() through the kit's step, the button busy meanwhile.
  void bindNewTicket(QPushButton *button);
  // Sends a reply and reloads; a failure shows in the screen's message bar.
  QCoro::Task<> reply(SupportTicket ticket, QString text, std::optional<ApiUpload> attachment);
  QCoro::Task<> openAttachment(SupportMessage message);

 protected:
  void changeEvent(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  QWidget *makeHeader();
  // Both panes side by side where the conversation keeps room for its reply box beside the
  // list; in a narrower place one pane at a time: the list, or the open ticket with the way
  // back to the list.
  void placePanes();
  void retranslate();
  void showTickets(QList<SupportTicket> tickets);
  void renderConversation();
  std::optional<qint64> ownUserId() const;
  std::shared_ptr<ReplyDraft> draftFor(qint64 ticketId);

  std::function<void()> onBack_;
  bool compact_;
  QPointer<AppState> state_;
  RecordActions *changes_ = nullptr;
  // A reply of a ticket is the ticket's change until its answer comes, wherever it is shown: a
  // support screen opened again while it travels holds its Send, and shows the reply once it
  // landed.
  RecordActions *replies_ = nullptr;
  // The tickets whose reply this screen sends (it loads the list again itself once taken).
  QSet<qint64> replying_;
  QList<SupportTicket> tickets_;
  std::optional<qint64> selectedId_;
  std::optional<qint64> shownUserId_;
  QHash<qint64, std::shared_ptr<ReplyDraft>> drafts_;

  QLabel *title_;
  QToolButton *back_;
  QToolButton *refresh_;
  QPushButton *newTicket_;
  QWidget *listPane_;
  QWidget *paneDivider_;
  QWidget *conversationPane_;
  bool onePane_ = false;
  QStackedLayout *listPages_;
  QListView *list_;
  TicketListModel *model_;
  QVBoxLayout *conversationHolder_;
  QPointer<QWidget> conversationContent_;
  QPointer<TicketConversation> conversation_;
  LoadStatePages *body_;
  ScreenLoader *loader_;
};
