// The change a view sends on its record (a dialog's Submit, Create or Save) belongs to the record,
// not to the view that sent it. It goes through the record's sending step (record_actions.h),
// whose marks the application state holds apart from those of the actions that open the views:
// the view may close while its change travels, and every view of the record opened meanwhile (the
// dialog opened again, another view of it, a screen come back to) sees the change travelling: its
// submit is busy and holds every press, and the view says that an earlier change is on its way.
// Once it lands, such a view hears it (landedElsewhere) and shows what landed, or says that it was
// done; a change that failed frees the submit again with a word. So one intent sends one change,
// however often its view is closed and opened again.
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAbstractButton;
class QWidget;
class RecordActions;

class SentChange : public QObject {
  Q_OBJECT
 public:
  // What the view says of a change sent from another view: while it travels, once it landed, and
  // when it did not go through. Empty texts say nothing.
  struct Texts {
    QString travelling = QStringLiteral("Your earlier change is still on its way.");
    QString landed = QStringLiteral("Your earlier change went through.");
    QString failed = QStringLiteral("Your earlier change did not go through. You can send it again.");
  };

  // Loads again what the view shows of the record (a balance a new campaign takes from).
  using Reload = std::function<QCoro::Task<>()>;

  // The change of the record `key` of `kind` (record_marks.h names the kinds) that `view` sends
  // by `submit`. `submit` shows the record busy while any change of it travels. `reload`, when
  // given, loads what the view shows again once a change sent from another view has ended, before
  // the record is free: the view shows what landed before it offers its submit again.
  SentChange(const QString &kind, QString key, QWidget *view, QAbstractButton *submit, Texts texts, Reload reload = {});
  SentChange(const QString &kind, QString key, QWidget *view, QAbstractButton *submit)
      : SentChange(kind, std::move(key), view, submit, Texts()) {}

  const QString &key() const { return key_; }
  RecordActions *step() const { return step_; }
  // A change of the record travels now, sent from this view or from another: a press sends nothing.
  bool travels() const;

  // Sends the record's change through `send` unless one travels already; answers whether it ran.
  // The record stays busy, wherever it is shown, until `send` has returned: the view may close
  // meanwhile. A failure goes to the caller once the record is free.
  QCoro::Task<bool> send(std::function<QCoro::Task<>()> send);

 Q_SIGNALS:
  // A change of the record sent from another view landed while this one is open: it shows the
  // record as it landed (a form fills again, a list loads again) or says that it was done.
  void landedElsewhere();

 private:
  void onBusyChanged();
  void say(const QString &text, bool untilFreed);

  QString key_;
  QPointer<QWidget> view_;
  Texts texts_;
  RecordActions *step_;
  // This view sends the change that travels (rather than hearing of another's).
  bool sending_ = false;
  // A change from another view travelled while this view was open, and its end is not told yet.
  bool waitingForOther_ = false;
};
