// The markup switch: every name, title, message and other text that people write reaches the
// client wrapped in tags (bold, italic, a link and a picture from a local file), so a screen that
// renders such text as markup shows it, and one that shows it as typed shows the tags.
#pragma once

#include <QJsonValue>
#include <QString>

class RealtimeStandin;
class StandinServer;

namespace sample_markup {

// `text` with the tags around and after it; a file name keeps its extension last.
QString withMarkup(const QString &key, const QString &text, const QString &imagePath);
// A copy of `value` whose texts (by their keys: names, titles, bodies, messages, subjects,
// reasons, file names...) hold markup; ids, states, dates and addresses stay as they are.
QJsonValue withMarkupInTexts(const QJsonValue &value, const QString &imagePath);
// Every JSON answer of `server` and every event's data of `realtime` (when given) from now on.
void install(StandinServer &server, RealtimeStandin *realtime, const QString &imagePath);

}  // namespace sample_markup
