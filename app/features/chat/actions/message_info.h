// "Message info": the message on the chat's wallpaper under its date, and when it was sent,
// delivered and read. The rows ignore the read-receipts preference.
#pragma once

#include "core/records/chat_records.h"
#include "features/chat/common/chat_display.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <optional>

class AppLocalizations;
class ChatIconButton;
class QLabel;

// The language's medium date of a local date-time ("Dec 14, 2026", "14.12.2026").
QString mediumDate(const QString &languageCode, const QDateTime &local);

// A status time: the medium date and the time of day, or "Time unavailable" when the status
// was reached without a readable time and "Not yet" when it was not reached.
QString messageInfoTimestamp(const AppLocalizations &texts, const std::optional<QString> &text, bool reached,
                             const chat_display::ChatClock &clock = chat_display::ChatClock::system());

// One status row; its object name is "message-info-sent", "-delivered" or "-read".
class MessageInfoStatusRow : public QWidget {
  Q_OBJECT
 public:
  MessageInfoStatusRow(const QString &identity, const QString &icon, bool reached, bool highlight,
                       QWidget *parent = nullptr);
  void setTexts(const QString &label, const QString &time);
  QString label() const;
  QString timeText() const;
  bool reached() const { return reached_; }
  // Drawn in the read colour: reached and highlighted.
  bool highlighted() const { return reached_ && highlight_; }

 private:
  bool reached_, highlight_;
  QLabel *label_, *time_;
};

class MessageInfoDialog : public QDialog {
  Q_OBJECT
 public:
  MessageInfoDialog(ChatMessage message, QWidget *parent);
  MessageInfoStatusRow *row(const QString &identity) const;
  QString dateChipText() const;
  ChatIconButton *closeButton() const { return close_; }

 protected:
  void changeEvent(QEvent *event) override;

 private:
  void retranslate();
  void fitToWindow();

  ChatMessage message_;
  QLabel *title_;
  ChatIconButton *close_;
  QLabel *chip_;
  QList<MessageInfoStatusRow *> rows_;
};

// Completes when the info dialog has closed.
QCoro::Task<> showMessageInfo(QWidget *context, ChatMessage message);
