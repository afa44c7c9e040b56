// The one way a screen sends a change on a record of a list (or on its single object): one
// change at a time per record. A record is named by its kind and its own id, never by its row.
// It is busy from the moment its action begins, before the dialog that asks for the change
// opens, until every view of it holds the answer; meanwhile the screen disables the record's
// buttons and menu entries, and a second press or a second dialog sends nothing. The busy marks
// belong to the application state (RecordMarks), not to the view: a dialog opened again, another
// tab or another screen showing the same record sees it busy, and once the change has ended every
// other view that loaded these records itself loads them again before the record is free. An
// action reads the record when it begins, so a dialog opened after an answer shows the record as
// that answer left it. After a change fails, the list is loaded again: a request the client gave
// up on may still have been carried out.
//
// A burst of presses acts once, on what was pressed: an action that begins spends the burst of
// presses that began it (press_burst.h), so the rest of a double- or triple-click, or a second
// Space, reaches nothing, neither the same control nor one that moved or appeared under the
// pointer or took the keyboard when the list was drawn again with the answer.
#pragma once

#include "core/state/record_marks.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class RecordActions : public QObject {
  Q_OBJECT
 public:
  static inline const QString kWholeList = RecordMarks::kWholeList;

  struct Hooks {
    // Loads the records' list again, after a change failed.
    std::function<QCoro::Task<>()> reload;
    // Tells the user why a change failed, before the reload; none: the failure goes on to the
    // caller once the list is loaded again.
    std::function<void(const QString &text)> tell;
    // The view holds its own copy of the records (it loaded them itself rather than reading
    // them from the state): a change made from another view loads it again through `reload`.
    bool ownCopy = false;
    // A failure of this view's own change loads the list again through `reload`; off for a view
    // that shows the failure beside what the user entered and holds nothing a failure changed.
    bool reloadAfterFailure = true;
  };
  // How a failed change ends: told through the hooks, or, for a caller that shows it itself,
  // thrown once the list is loaded again.
  enum class Failure { Tell, Throw };

  // `kind` names the records; the marks are those of the application state above `parent`
  // (found once the view sits under it), else the step's own.
  RecordActions(QString kind, Hooks hooks, QObject *parent = nullptr);

  const QString &kind() const { return kind_; }
  // Whether the record is busy: an action on it, or on the whole list, runs.
  bool isBusy(const QString &key) const { return marks()->isBusy(key); }
  // Whether the action on exactly `key` runs.
  bool runs(const QString &key) const { return marks()->runs(key); }
  // No action runs.
  bool isIdle() const { return marks()->isIdle(); }
  // What the running change on `key` sends, put by the view that sends it, for a view of the
  // record opened meanwhile to show (RecordMarks::sending); invalid when nothing was put.
  void setSending(const QString &key, QVariant what) { marks()->setSending(key, std::move(what)); }
  QVariant sending(const QString &key) const { return marks()->sending(key); }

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
  // The change on `key` went through, told before the record is free: every view of the record
  // shows what landed (a view that did not send it hears it through shared/sent_change.h).
  void landed(const QString &key);

 private:
  RecordMarks *marks() const;

  QString kind_;
  Hooks hooks_;
  RecordMarks *own_;
  mutable QPointer<RecordMarks> shared_;
};
