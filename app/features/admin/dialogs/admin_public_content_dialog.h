// The editor of the texts, links and contact data of the service's public pages: the brand and
// legal data, the landing page and the support block. It gives the whole setting when saved and
// checks nothing: empty texts and unchecked addresses go as they are.
#pragma once

#include "core/net/json.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <optional>

class QPushButton;
class QWidget;

// The questions text split into blocks at each blank line (or line of blanks); a block's lines
// trimmed and empty ones dropped; a block of at least two lines gives its first line as the
// question and the others, joined by a blank, as the answer. A stored question of `held` that the
// text still shows whole, as a block of its own, goes back as stored, its line breaks and spaces
// untouched.
JsonArray publicQuestionsFromText(const QString &text, const JsonValue &held = {});
// The trimmed non-empty lines; a stored line of `held` that the text still shows whole, on a line
// of its own, goes back as stored.
JsonArray publicLinesFromText(const QString &text, const JsonValue &held = {});

class PublicContentDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 760;

  // `content` is the stored setting; each field starts with its value when not blank, else
  // with the built-in default.
  explicit PublicContentDialog(const JsonObject &content, QWidget *parent = nullptr);

  // The setting as the fields give it: three sections, every member present, in a fixed order.
  JsonObject content() const;
  QPushButton *saveButton() const { return save_; }
  // The field of a member ("brand", "address_lines"), for tests and for scrolling to it.
  QWidget *field(const QString &section, const QString &key) const;

  static QCoro::Task<std::optional<JsonObject>> ask(QWidget *context, JsonObject content);

 private:
  struct Field {
    QString section;
    QString key;
    int kind;  // how the text becomes the member's value
    QWidget *editor;
    // The member as the server holds it: it goes back so while the editor shows it unchanged.
    JsonValue held;
  };
  static bool showsHeld(const Field &field);
  QString textOf(const Field &field) const;

  QList<Field> fields_;
  QPushButton *save_;
};
