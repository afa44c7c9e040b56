// The local calendar days of a thread's groups, for thousands of messages at a time. A timestamp
// in the server's form (date, "T" or a blank, time, optional fraction, "Z" or an offset) is read
// by hand, and the zone's offset is kept for the stretch between two of its transitions, so a
// thread in time order asks the zone again only where its offset changes. Any other text reads as
// `chat_display::parseChatTimestamp` reads it: the answers are the same as `chatGroupLocalDate`'s.
#pragma once

#include "core/records/chat_records.h"

#include <QDate>
#include <QTimeZone>
#include <optional>

class ChatLocalDays {
 public:
  explicit ChatLocalDays(QTimeZone zone);

  // The local day of the earliest of the messages with a usable time, or none.
  std::optional<QDate> groupDay(const ChatMessage *const *messages, qsizetype count);

 private:
  struct Moment {
    qint64 msecs = 0;  // since the epoch
    QDate day;         // local
  };
  std::optional<Moment> read(const std::optional<QString> &timestamp);
  std::optional<Moment> readServerForm(const QString &text);
  int offsetAt(qint64 secs);

  QTimeZone zone_;
  // The zone's offset from UTC holds from `from_` up to `to_` (seconds since the epoch).
  qint64 from_ = 1;
  qint64 to_ = 0;
  int offset_ = 0;
};
