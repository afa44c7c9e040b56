// What a view shows belongs to the session that was signed in when it was loaded. The follower
// tells the view when another session is signed in (a sign-in, logging in as a user or back, a
// sign-out): the view drops what it shows at once and loads again once the switch has ended,
// right away while it is on screen, else when it is shown next. A view that the new session may
// not see is dropped and never loaded with its token: one its owner takes away or hides with the
// switch (the console when the administrator logs in as a user), or one that says whom it is
// for. Screens that load their own data get it through ScreenLoader; a view that shows what was
// loaded for it uses it directly.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class AppState;
class QWidget;
class StateChanges;

class SessionFollower : public QObject {
  Q_OBJECT
 public:
  // Which sessions may see a view; asked of the state whenever the view would load again.
  using Audience = std::function<bool(const AppState &)>;

  // Follows for `view` (its parent too); `reload` loads the view's content for the session signed
  // in now and may be empty (the view then only learns that its content is stale). The state is
  // `state`, else the one above `view` when the content is first marked.
  SessionFollower(QWidget *view, std::function<void()> reload, AppState *state = nullptr);

  // The view is only for the sessions `audience` accepts (the console for an administrator's):
  // in any other it stays dropped and sends nothing. Every session by default.
  void setAudience(Audience audience);

  // What the view shows from now on belongs to the session signed in now. Until the first call
  // nothing is followed: a view that has loaded nothing has nothing of another session.
  void markCurrent();
  // Whether the view's content belongs to the session signed in now (true until it is marked).
  bool isCurrent() const;
  // The same question asked later, of the session signed in now: it stays valid after the view
  // and its follower are gone, for work deferred past the view's life (a draft saved on the next
  // turn, a change sent after its dialog). Without a state it always answers no.
  std::function<bool()> currentLater() const;

 Q_SIGNALS:
  // A switch of session began while the content belongs to the session signed in: whatever of
  // it is still to be sent goes now, with that session's own token.
  void ending();
  // Another session is signed in and the content is the old one's: emitted at once, before the
  // reload.
  void changed();

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void follow(const StateChanges &changes);
  // Run on the turn after the switch's announcement, when the owners of the view have answered
  // it too: loads again while the view is still wanted and on screen.
  void reloadIfWanted();
  bool wanted() const;
  void reloadNow();

  QWidget *view_;
  std::function<void()> reload_;
  QPointer<AppState> state_;
  Audience audience_;
  QMetaObject::Connection connection_;
  // The session the content belongs to; none until it is first marked.
  std::optional<quint64> session_;
  // The content was dropped for another session and is loaded again once the switch has ended.
  bool stale_ = false;
  bool reloadOnShow_ = false;
  bool reloadQueued_ = false;
  bool switching_ = false;
};
