// The editor of where each platform's app is obtained: per platform the label of its download
// buttons, a store page and a direct download address, and which of the two comes first. It
// gives the whole setting when saved and checks nothing.
#pragma once

#include "core/net/json.h"
#include "shared/text_entry.h"

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QList>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;

class AppDownloadsDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kWidth = 720;

  // `downloads` is the stored setting; each platform starts from its built-in entry overlaid
  // by the stored one.
  explicit AppDownloadsDialog(const JsonObject &downloads, QWidget *parent = nullptr);

  // The four entries, every member present: texts trimmed ("" when empty), "store" or "direct".
  JsonObject downloads() const;
  QPushButton *saveButton() const { return save_; }

  static QCoro::Task<std::optional<JsonObject>> ask(QWidget *context, JsonObject downloads);

 private:
  struct Platform {
    QString key;
    PlainField *label;
    QComboBox *primary;
    PlainField *storeUrl;
    PlainField *directUrl;
    // The platform's entry as the server holds it, and the choice it showed first: what the
    // administrator leaves as it shows goes back so.
    JsonObject held;
    int heldPrimary = -1;
  };
  QWidget *platformFields(const QString &key, const JsonObject &downloads);

  QList<Platform> platforms_;
  QPushButton *save_;
};
