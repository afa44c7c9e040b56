// The one way a screen sends a change on a record of a list (or on its single object): one
// change at a time per record. A record is named by its own id, never by its row. It is busy from
// the moment its action begins, before the dialog that asks for the change opens, until the list
// holds the answer; meanwhile the screen disables the record's buttons and menu entries, and a
// second press or a second dialog sends nothing. An action reads the record when it begins, so a
// dialog opened after an answer shows the record as that answer left it. After a change fails,
// the list is loaded again: a request the client gave up on may still have been carried out.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>
#include <QString>
#include <functional>

class RecordActions : public QObject {
  Q_OBJECT
 public:
  // The key of a change of the whole list (a bulk purge): while it runs every record is busy,
  // and it begins only while no record is.
  static inline const QString kWholeList = QStringLiteral("*");

  struct Hooks {
    // Loads the records' list again, after a change failed.
    std::function<QCoro::Task<>()> reload;
    // Tells the user why a change failed, before the reload; none: the failure goes on to the
    // caller once the list is loaded again.
    std::function<void(const QString &text)> tell;
  };
  // How a failed change ends: told through the hooks, or, for a caller that shows it itself,
  // thrown once the list is loaded again.
  enum class Failure { Tell, Throw };

  explicit RecordActions(Hooks hooks, QObject *parent = nullptr);

  // Whether the record is busy: an action on it, or on the whole list, runs.
  bool isBusy(const QString &key) const;
  // Whether the action on exactly `key` runs.
  bool runs(const QString &key) const { return busy_.contains(key); }
  // No action runs.
  bool isIdle() const { return busy_.isEmpty(); }

  // Runs `change` as the action on the record `key`, unless an action on it runs already:
  // `change` reads the record, asks what it needs, sends the change and returns once the list
  // holds the answer (a cancelled dialog returns at once). Answers false when nothing ran.
  // The end of the session ends the action without a word.
  QCoro::Task<bool> run(QString key, std::function<QCoro::Task<>()> change, Failure failure = Failure::Tell);
  // The same from a button's click, waited for by nobody; `what` names it in the log line of a
  // failure nobody was told.
  void start(QString key, std::function<QCoro::Task<>()> change, QString what);

 Q_SIGNALS:
  // A record turned busy or idle: views draw its controls again.
  void busyChanged();

 private:
  void setBusy(const QString &key, bool busy);

  Hooks hooks_;
  QSet<QString> busy_;
};
