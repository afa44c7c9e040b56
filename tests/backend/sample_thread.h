// The message thread's sample conversations: a long one (300 messages over ten days, both
// parties, runs of photos that form albums) to scroll and page through, and a short one that
// the stand-in answers in pages of four, so that its first page does not fill the thread.
#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QList>

struct SampleThreadRoom {
  qint64 id = 0;
  QString contextType;
  QJsonObject partner;
  QJsonObject context;
  QList<QJsonObject> messages;  // by identifier ascending
  int pageLimit = 0;            // the most messages one page holds; 0: as asked
};

namespace sample_thread {
inline constexpr qint64 kLongRoom = 47;
inline constexpr qint64 kShortRoom = 48;
inline constexpr int kShortPage = 4;
}  // namespace sample_thread

// Both conversations; `me` is the sample account's sender, `last` the newest message's time.
QList<SampleThreadRoom> sampleThreadRooms(const QJsonObject &me, const QDateTime &last);
