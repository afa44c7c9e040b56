// How the support screen writes server values: short dates in local time, snake-case values
// as words, the icon of a ticket status, and the picking of one file to send with a ticket.
#pragma once

#include "core/net/api_client.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <optional>

class QWidget;

namespace support {

// "d MMM" (5 Mar) of a server time in local time; empty when the text is no date-time.
QString shortDate(const QString &serverTime);
// "d MMM, HH:mm" (5 Mar, 14:03) in local time; empty when the text is no date-time.
QString shortDateTime(const QString &serverTime);
// "waiting_for_user" -> "Waiting For User": every piece between "_" capitalised.
QString humanize(const QString &value);
// The name of the shared icon of a ticket status.
QString statusIcon(const QString &status);

inline const QStringList kCategories = {QStringLiteral("account"), QStringLiteral("verification"),
                                        QStringLiteral("billing"), QStringLiteral("technical"),
                                        QStringLiteral("safety"),  QStringLiteral("other")};
inline const QStringList kPriorities = {QStringLiteral("low"), QStringLiteral("normal"), QStringLiteral("high"),
                                        QStringLiteral("urgent")};

// One file of any type from the open panel, as the "attachment" part. None when the user
// chose nothing, the file is empty, or `context` went away meanwhile; a failure to read it is
// shown in the message bar and also gives none.
QCoro::Task<std::optional<ApiUpload>> pickAttachment(QWidget *context);

}  // namespace support
