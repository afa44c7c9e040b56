/*
 * Builds a form for the texts of the public pages from one table of sections and members, and
 * turns the fields back into the setting. The constructor walks the table, gives each member an
 * editor with its starting text and records it in fields_ beside the value the server holds.
 * content() walks the same table: a field left as it shows gives back the held value, the others
 * are split into lines, split into questions or just trimmed, according to their kind. ask() shows
 * the dialog and hands that setting to the caller.
 */
#include "features/admin/dialogs/admin_public_content_dialog.h"
#include "shared/plain_text.h"

#include "core/records/json_read.h"
#include "core/state/public_content.h"
#include "shared/await_dialog.h"
#include "shared/dialog_layout.h"
#include "shared/labelled_field.h"
#include "shared/plain_text_height.h"
#include "shared/rounded_panel.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>
#include <functional>

namespace {

// Decides in content() whether a text becomes a trimmed string, an array of lines or an array of
// question objects. It has to fit the reader in the same table row: a list shown as lines but
// marked kPlainText would go back as one string.
enum PublicFieldKind { kPlainText, kTextLines, kQuestionBlocks };

// The line counts also choose the editor: a maxLines of 1 gives a one-line field, where no line
// break can be typed, so the two list kinds need a larger one.
struct PublicFieldSpec {
  const char *key;
  const char *label;
  int minLines;
  int maxLines;
  PublicFieldKind kind;
  std::function<QString(const PublicContent &)> initial;
};

struct PublicSectionSpec {
  const char *key;
  const char *title;
  QList<PublicFieldSpec> fields;
};

// Wraps a getter of PublicContent in a plain function, so that each table row can name its getter
// without a lambda.
template <QString (PublicContent::*Reader)() const>
QString readText(const PublicContent &content) {
  return (content.*Reader)();
}

// Puts each entry on its own line, the form publicLinesFromText takes apart again.
template <QStringList (PublicContent::*Reader)() const>
QString readTextLines(const PublicContent &content) {
  return (content.*Reader)().join(QLatin1Char('\n'));
}

// Has to give each question the same form as questionText, because publicQuestionsFromText finds
// untouched questions by comparing the text with that form. The empty line between blocks is where
// it splits.
QString readQuestions(const PublicContent &content) {
  QStringList blocks;
  for (const PublicQuestion &question : content.questions())
    blocks.append(question.question + QLatin1Char('\n') + question.answer);
  return blocks.join(QStringLiteral("\n\n"));
}

// The sections and their members, in the order the setting keeps them.
const QList<PublicSectionSpec> &publicContentSections() {
  // Built once, on the first call. A new row is all it takes to have a member shown, read and
  // sent, since the constructor and content() both follow this table; a member of the stored
  // setting without a row is not sent back.
  static const QList<PublicSectionSpec> kSections{
      {"brand",
       "Brand and legal",
       {{"product_name", "Product name", 1, 1, kPlainText, &readText<&PublicContent::productName>},
        {"company_name", "Company name", 1, 1, kPlainText, &readText<&PublicContent::companyName>},
        {"website_url", "Website URL", 1, 1, kPlainText, &readText<&PublicContent::websiteUrl>},
        {"app_url", "App URL", 1, 1, kPlainText, &readText<&PublicContent::appUrl>},
        {"support_phone", "Support phone", 1, 1, kPlainText, &readText<&PublicContent::supportPhone>},
        {"support_email", "Support email", 1, 1, kPlainText, &readText<&PublicContent::supportEmail>},
        {"address_lines", "Footer address lines", 2, 4, kTextLines, &readTextLines<&PublicContent::addressLines>},
        {"registered_office", "Registered office text", 2, 4, kPlainText,
         &readText<&PublicContent::registeredOffice>}}},
      {"landing",
       "Landing page",
       {{"eyebrow", "Hero eyebrow", 1, 1, kPlainText, &readText<&PublicContent::landingEyebrow>},
        {"hero_title", "Hero title", 2, 3, kPlainText, &readText<&PublicContent::heroTitle>},
        {"hero_body", "Hero body", 3, 5, kPlainText, &readText<&PublicContent::heroBody>},
        {"primary_cta", "Primary CTA", 1, 1, kPlainText, &readText<&PublicContent::primaryCta>},
        {"secondary_cta", "Secondary CTA", 1, 1, kPlainText, &readText<&PublicContent::secondaryCta>},
        {"free_note_title", "Free note title", 1, 1, kPlainText, &readText<&PublicContent::freeNoteTitle>},
        {"free_note_body", "Free note body", 2, 4, kPlainText, &readText<&PublicContent::freeNoteBody>},
        {"joining_details_title", "Before joining section title", 1, 1, kPlainText,
         &readText<&PublicContent::joiningDetailsTitle>},
        {"joining_questions",
         "Before joining questions. Use question on the first line, answer below, blank line between questions.", 8, 12,
         kQuestionBlocks, &readQuestions},
        {"hero_pills", "Hero pills, one per line", 3, 6, kTextLines, &readTextLines<&PublicContent::heroPills>},
        {"footer_tagline", "Footer tagline", 2, 4, kPlainText, &readText<&PublicContent::footerTagline>},
        {"footer_bottom", "Footer bottom text", 1, 1, kPlainText, &readText<&PublicContent::footerBottom>}}},
      {"support",
       "Support and contact",
       {{"title", "Support title", 2, 3, kPlainText, &readText<&PublicContent::supportTitle>},
        {"body", "Support body", 3, 5, kPlainText, &readText<&PublicContent::supportBody>},
        {"documentation_url", "Documentation URL", 1, 1, kPlainText, &readText<&PublicContent::documentationUrl>},
        {"contact_button_label", "Phone button label", 1, 1, kPlainText, &readText<&PublicContent::contactButtonLabel>},
        {"website_button_label", "Website button label", 1, 1, kPlainText,
         &readText<&PublicContent::websiteButtonLabel>}}}};
  return kSections;
}

QWidget *makePublicContentEditor(const PublicFieldSpec &spec, const QString &text) {
  const QString label = QString::fromLatin1(spec.label);
  // The section is not part of the object name, so a key has to be unique across all sections for
  // the name to be unique too.
  const QString name = QStringLiteral("publicContent_") + QLatin1String(spec.key);
  if (spec.maxLines == 1) {
    auto *line = plainField(text);
    line->setObjectName(name);
    line->setAccessibleName(label);
    return line;
  }
  auto *box = plainEditor(text);
  box->setObjectName(name);
  box->setAccessibleName(label);
  // Without this, Tab would type a tab character into the text instead of moving to the next
  // field.
  box->setTabChangesFocus(true);
  box->setMinimumHeight(plainTextHeight(box, spec.minLines));
  box->setMaximumHeight(plainTextHeight(box, spec.maxLines));
  return box;
}

// A card with a bold title over its fields.
QWidget *publicSectionCard(const QString &title, const QList<QWidget *> &fields) {
  auto *card = new RoundedPanel([](const VemtorTheme &theme) { return theme.cardBackground; });
  card->setObjectName(QStringLiteral("publicContentSection"));
  auto *column = new QVBoxLayout(card);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(12);
  auto *heading = plainLabel(title);
  applyTextStyle(heading, &AppTypography::cardTitle);
  applyTextWeight(heading, 800);
  column->addWidget(heading);
  for (QWidget *field : fields) column->addWidget(field);
  return card;
}

}  // namespace

namespace {

// Whether `text` shows `item` whole at `pos`, ending there or followed by what `after` matches
// (anchored): the stored item was left as it was.
bool showsWholeAt(const QString &text, qsizetype pos, const QString &item, const QRegularExpression &after) {
  // Every position starts with the empty string, so an empty item would match anywhere. `pos` must
  // not lie beyond the end of the text; both callers check this in their loop condition.
  if (item.isEmpty() || !QStringView(text).sliced(pos).startsWith(item)) return false;
  const qsizetype end = pos + item.size();
  // The match has to begin exactly at `end`: a stored "Rome" is not found in "Romeo", even if a
  // line break comes later in the text.
  return end == text.size() ||
         after.match(text, end, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption)
             .hasMatch();
}

// A stored question as the editor shows it.
QString questionText(const JsonValue &question) {
  const JsonObject map = question.toMap();
  return map.value(QLatin1StringView("question")).toString() + QLatin1Char('\n') +
         map.value(QLatin1StringView("answer")).toString();
}

}  // namespace

// Walks the text block by block. For "Q1\nA1\n\nQ2\nA2" with Q1 and A1 stored, the stored question
// matches at 0 and moves pos to 5; the blank line found there ends at 7, where Q2 is read as a
// typed block.
JsonArray publicQuestionsFromText(const QString &text, const JsonValue &held) {
  // \s also matches line breaks, so several empty lines in a row count as one separator.
  static const QRegularExpression kBlankLine(QStringLiteral("\n\\s*\n"));
  JsonArray questions;
  qsizetype pos = 0;
  while (pos < text.size()) {
    bool kept = false;
    // Stored questions are tried before the text is split, since a stored answer may contain a
    // blank line and would otherwise be cut in two. All of them are tried at each block, so a
    // question moved to another place is still recognised.
    for (const JsonValue &question : held.toArray()) {
      const QString shown = held.isArray() && question.isMap() ? questionText(question) : QString();
      if (!showsWholeAt(text, pos, shown, kBlankLine)) continue;
      questions.append(question);
      pos += shown.size();
      kept = true;
      break;
    }
    // Searched from the new pos, so after a kept question this finds the separator behind it and
    // not a blank line inside its answer.
    const QRegularExpressionMatch blank = kBlankLine.match(text, pos);
    const qsizetype end = blank.hasMatch() ? blank.capturedStart() : text.size();
    if (!kept) {
      QStringList lines;
      for (const QString &line : text.mid(pos, end - pos).split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) lines.append(line.trimmed());
      // A block of one line has no answer and is dropped. Three lines "Q", "a" and "b" give the
      // answer "a b".
      if (lines.size() >= 2) {
        JsonObject question;
        question.insert(QStringLiteral("question"), lines.takeFirst());
        question.insert(QStringLiteral("answer"), lines.join(QLatin1Char(' ')));
        questions.append(question);
      }
    }
    pos = blank.hasMatch() ? blank.capturedEnd() : text.size();
  }
  return questions;
}

// Works like publicQuestionsFromText with single line breaks as separators. An entry that is not a
// string is compared as empty text and so never matches.
JsonArray publicLinesFromText(const QString &text, const JsonValue &held) {
  static const QRegularExpression kLineBreak(QStringLiteral("\n"));
  JsonArray lines;
  qsizetype pos = 0;
  while (pos < text.size()) {
    bool kept = false;
    for (const JsonValue &line : held.toArray()) {
      const QString shown = line.isString() ? line.toString() : QString();
      if (!showsWholeAt(text, pos, shown, kLineBreak)) continue;
      lines.append(line);
      // The extra 1 steps over the line break. After the last line pos ends one beyond the text,
      // which the loop condition allows for.
      pos += shown.size() + 1;
      kept = true;
      break;
    }
    if (kept) continue;
    qsizetype end = text.indexOf(QLatin1Char('\n'), pos);
    if (end < 0) end = text.size();
    const QString line = text.mid(pos, end - pos).trimmed();
    if (!line.isEmpty()) lines.append(line);
    pos = end + 1;
  }
  return lines;
}

// Fills the form in table order. `reading` supplies the text to show, while `held` is taken from
// the raw setting, so that content() can tell a stored value from a default that is merely
// displayed.
PublicContentDialog::PublicContentDialog(const JsonObject &content, QWidget *parent)
    : QDialog(parent), save_(new QPushButton(QStringLiteral("Save"))) {
  setObjectName(QStringLiteral("publicContentDialog"));
  setWindowTitle(QStringLiteral("Public content"));
  auto *body = new QWidget;
  QVBoxLayout *column = dialogFormColumn(body, kWidth, windowTitle());
  column->setSpacing(14);
  const PublicContent reading(content);
  for (const PublicSectionSpec &section : publicContentSections()) {
    QList<QWidget *> labelled;
    for (const PublicFieldSpec &spec : section.fields) {
      QWidget *editor = makePublicContentEditor(spec, spec.initial(reading));
      const JsonValue held = content.value(QLatin1StringView(section.key)).toMap().value(QLatin1StringView(spec.key));
      fields_.append({QString::fromLatin1(section.key), QString::fromLatin1(spec.key), spec.kind, editor, held});
      labelled.append(labelledField(QString::fromLatin1(spec.label), editor));
    }
    column->addWidget(publicSectionCard(QString::fromLatin1(section.title), labelled));
  }
  save_->setObjectName(QStringLiteral("publicContentSave"));
  // Save closes the dialog without looking at the fields.
  connect(save_, &QPushButton::clicked, this, &QDialog::accept);
  formDialogLayout(this, DialogKind::PublicContent, dialogScrollBody(body, kWidth + 16, 620), save_);
}

// The cast to PlainEditor relies on makePublicContentEditor creating no other kind of editor than
// these two.
QString PublicContentDialog::textOf(const Field &field) const {
  if (auto *line = qobject_cast<PlainField *>(field.editor)) return line->value();
  return static_cast<PlainEditor *>(field.editor)->value();
}

bool PublicContentDialog::showsHeld(const Field &field) {
  if (auto *line = qobject_cast<PlainField *>(field.editor)) return line->showsHeld();
  return static_cast<PlainEditor *>(field.editor)->showsHeld();
}

// Gives null for a section or key that the table does not have.
QWidget *PublicContentDialog::field(const QString &section, const QString &key) const {
  for (const Field &field : fields_)
    if (field.section == section && field.key == key) return field.editor;
  return nullptr;
}

// Starts from an empty object and fills in every section of the table. A member the server does
// not hold is sent with the text its field shows, so a default left untouched becomes a stored
// value.
JsonObject PublicContentDialog::content() const {
  JsonObject content;
  for (const PublicSectionSpec &section : publicContentSections()) {
    JsonObject members;
    for (const Field &field : fields_) {
      if (field.section != QLatin1String(section.key)) continue;
      // What the administrator left as it shows goes back as the server holds it.
      if (!json_read::isAbsent(field.held) && showsHeld(field)) {
        members.insert(field.key, field.held);
        continue;
      }
      const QString text = textOf(field);
      if (field.kind == kTextLines)
        members.insert(field.key, publicLinesFromText(text, field.held));
      else if (field.kind == kQuestionBlocks)
        members.insert(field.key, publicQuestionsFromText(text, field.held));
      else
        members.insert(field.key, text.trimmed());
    }
    content.insert(QString::fromLatin1(section.key), members);
  }
  return content;
}

// Without a context no dialog is made and the answer is none, as if nothing had been saved.
// `content` is taken by value, so the coroutine has its own copy.
QCoro::Task<std::optional<JsonObject>> PublicContentDialog::ask(QWidget *context, JsonObject content) {
  if (!context) co_return std::nullopt;
  auto *dialog = new PublicContentDialog(content, context);
  auto read = [](PublicContentDialog *d) { return std::optional<JsonObject>(d->content()); };
  QCoro::Task<std::optional<JsonObject>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}
