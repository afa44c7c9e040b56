/*
 * Adds HTML tags to the strings of JSON answers and events whose key marks them as written by
 * people. install sets the filters, which send each body through withMarkupInTexts into the
 * recursive rewrite; that picks strings by key and leaves the wording to withMarkup. The image
 * path travels along the whole chain unchanged, and no state is kept between answers.
 */
#include "backend/sample_markup.h"

#include "backend/realtime_server.h"
#include "backend/standin_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace sample_markup {
namespace {

// Texts that come from people: what they name, write, report and upload.
const QSet<QString> &textKeys() {
  // Only the key decides, at whatever depth, so "name" is marked in a person, a company or another
  // record alike. A string under a key not listed here passes through untouched, which keeps ids
  // and states usable for the client.
  static const QSet<QString> keys{QStringLiteral("name"),
                                  QStringLiteral("first_name"),
                                  QStringLiteral("last_name"),
                                  QStringLiteral("display_name"),
                                  QStringLiteral("full_name"),
                                  QStringLiteral("company_name"),
                                  QStringLiteral("sender_name"),
                                  QStringLiteral("requester_name"),
                                  QStringLiteral("reporter_name"),
                                  QStringLiteral("title"),
                                  QStringLiteral("subject"),
                                  QStringLiteral("body"),
                                  QStringLiteral("message"),
                                  QStringLiteral("text"),
                                  QStringLiteral("message_text"),
                                  QStringLiteral("reply_text"),
                                  QStringLiteral("preview"),
                                  QStringLiteral("caption"),
                                  QStringLiteral("comment"),
                                  QStringLiteral("note"),
                                  QStringLiteral("notes"),
                                  QStringLiteral("review_note"),
                                  QStringLiteral("description"),
                                  QStringLiteral("about"),
                                  QStringLiteral("reason"),
                                  QStringLiteral("rejection_reason"),
                                  QStringLiteral("device_name"),
                                  QStringLiteral("role_label"),
                                  QStringLiteral("site_name"),
                                  QStringLiteral("location_label"),
                                  QStringLiteral("hero_title"),
                                  QStringLiteral("hero_body"),
                                  QStringLiteral("free_note_title"),
                                  QStringLiteral("free_note_body"),
                                  QStringLiteral("file_name"),
                                  QStringLiteral("filename"),
                                  QStringLiteral("original_name"),
                                  QStringLiteral("attachment_name"),
                                  QStringLiteral("document_name")};
  return keys;
}

// Decides only where the tags go. A file name key must stand in textKeys as well, since rewrite
// asks that set first and would otherwise never get here.
bool isFileName(const QString &key) {
  return key == QLatin1String("file_name") || key == QLatin1String("filename") ||
         key == QLatin1String("original_name") || key == QLatin1String("attachment_name") ||
         key == QLatin1String("document_name");
}

// Builds a changed copy and leaves the input alone. An array hands its own key to its items, so
// the strings of a list under "notes" are marked like a single note, while objects inside go by
// their own keys.
QJsonValue rewrite(const QString &key, const QJsonValue &value, const QString &imagePath) {
  if (value.isArray()) {
    QJsonArray out;
    for (const QJsonValue &item : value.toArray()) out.append(rewrite(key, item, imagePath));
    return out;
  }
  if (value.isObject()) {
    QJsonObject out = value.toObject();
    for (auto it = out.begin(); it != out.end(); ++it) it.value() = rewrite(it.key(), it.value(), imagePath);
    return out;
  }
  // Empty texts stay empty, so a screen's handling of a missing title or message still shows.
  // Numbers, booleans and nulls fall through to the plain return even under a listed key.
  if (value.isString() && !value.toString().isEmpty() && textKeys().contains(key))
    return withMarkup(key, value.toString(), imagePath);
  return value;
}

}  // namespace

// The text is joined in as it stands, without escaping and without a check for earlier tags, so a
// text that already carries them gets a second set.
QString withMarkup(const QString &key, const QString &text, const QString &imagePath) {
  // Only the path goes through arg(). The text is added by concatenation, so a "%1" that somebody
  // typed is not taken for a placeholder.
  const QString tags = QStringLiteral(R"(<i>i</i> <a href="https://example.com/">a</a> <img src="%1">)").arg(imagePath);
  // With the tags in front, "cmr.pdf" still ends in ".pdf", and code that tells the file type by
  // the extension keeps working. Other texts are enclosed in the bold tag and followed by the
  // rest.
  if (isFileName(key)) return QStringLiteral("<b>b</b> ") + tags + QLatin1Char(' ') + text;
  return QStringLiteral("<b>") + text + QStringLiteral("</b> ") + tags;
}

// Starts without a key, as the outermost value has none; the objects inside supply them. A list of
// records and a single record are therefore handled alike.
QJsonValue withMarkupInTexts(const QJsonValue &value, const QString &imagePath) {
  return rewrite({}, value, imagePath);
}

// The filters set here do not call one that was set before. They hold the path by value because
// they run after this call has returned.
void install(StandinServer &server, RealtimeStandin *realtime, const QString &imagePath) {
  server.setAnswerFilter([imagePath](const QJsonDocument &answer) {
    // The body is unpacked by its kind and packed again the same way below, so a list stays a
    // list. rewrite returns an array for an array and an object for an object, which makes the
    // conversion back lossless.
    const QJsonValue body = answer.isArray() ? QJsonValue(answer.array()) : QJsonValue(answer.object());
    const QJsonValue marked = withMarkupInTexts(body, imagePath);
    return marked.isArray() ? QJsonDocument(marked.toArray()) : QJsonDocument(marked.toObject());
  });
  // Without a realtime server only the HTTP answers are marked.
  if (realtime)
    realtime->setDataFilter(
        [imagePath](const QJsonObject &data) { return withMarkupInTexts(data, imagePath).toObject(); });
}

}  // namespace sample_markup
