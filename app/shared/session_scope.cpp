#include "shared/session_scope.h"

#include "core/state/app_state.h"
#include "shared/page_stack.h"
#include "shared/window_overlay.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace {

// The state of the views `widget` opened over. A layer lies over the program's window, beside
// the root view that provides the state rather than below it, and so does a dialog opened over
// the window itself (the share sheet): the state is the root's, found among the window's first
// levels.
AppState *stateOf(const QWidget *widget) {
  if (AppState *state = AppState::of(widget)) return state;
  QWidget *over = !widget->isWindow()      ? widget->window()
                  : widget->parentWidget() ? widget->parentWidget()->window()
                                           : nullptr;
  if (!over) return nullptr;
  QList<QWidget *> level{over};
  for (int depth = 0; depth < 4 && !level.isEmpty(); ++depth) {
    QList<QWidget *> next;
    for (QWidget *parent : std::as_const(level))
      for (QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child == widget) continue;
        if (AppState *state = AppState::of(child)) return state;
        next << child;
      }
    level = next;
  }
  return nullptr;
}

// Notes which session each window opened in, as it shows, and closes the windows of a session
// once another one is signed in. A window counts from its show, as a person sees it: one made
// earlier and shown after the switch belongs to the new session.
class SessionScope : public QObject {
 public:
  static void install() {
    static QPointer<SessionScope> scope;
    if (scope || !qobject_cast<QApplication *>(QCoreApplication::instance())) return;
    scope = new SessionScope(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(scope);
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) noteShown(static_cast<QWidget *>(watched));
    return false;
  }

 private:
  struct Opened {
    QPointer<QWidget> window;
    QPointer<AppState> state;
    quint64 session;
  };

  using QObject::QObject;

  // The dialog and menu windows, and the layers over the program's window (sheets, posting forms,
  // pickers, the pages of the file viewer); not the short notices, which act for nobody.
  static bool isSessionWindow(const QWidget *widget) {
    if (widget->isWindow()) return qobject_cast<const QDialog *>(widget) || qobject_cast<const QMenu *>(widget);
    return qobject_cast<const WindowOverlay *>(widget);
  }

  void noteShown(QWidget *widget) {
    if (!isSessionWindow(widget)) return;
    opened_.removeIf([](const Opened &opened) { return !opened.window || !opened.state; });
    for (const Opened &opened : std::as_const(opened_))
      if (opened.window == widget) return;
    AppState *state = stateOf(widget);
    // Without a signed-in user there is no session to end: the sign-in screens' own windows end
    // with their step.
    if (!state || !state->session().user()) return;
    if (!followed_.contains(state)) {
      followed_.append(state);
      QPointer<AppState> guard(state);
      connect(state, &AppState::changed, this, [this, guard](const StateChanges &changes) {
        if (guard && changes.touches(StateArea::Session)) closeEnded(guard);
      });
    }
    opened_.append({widget, state, state->sessionGeneration()});
  }

  void closeEnded(AppState *state) {
    QList<QPointer<QWidget>> ended;
    QList<Opened> kept;
    for (const Opened &opened : std::as_const(opened_)) {
      if (!opened.window || !opened.state) continue;
      if (opened.state == state && opened.session != state->sessionGeneration())
        ended.append(opened.window);
      else
        kept.append(opened);
    }
    opened_ = kept;
    for (const QPointer<QWidget> &window : std::as_const(ended))
      if (window && window->isVisible()) close(window);
  }

  // Closes `window` as its own Cancel does; a dialog that stays open while its request runs
  // closes too, as that request's answer belongs to the session that has ended.
  static void close(QWidget *window) {
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
      dialog->done(QDialog::Rejected);
    } else if (auto *stack = qobject_cast<PageStack *>(window)) {
      while (stack->depth() > 0) stack->pop();
    } else if (window->metaObject()->indexOfMethod("dismiss()") >= 0) {
      QMetaObject::invokeMethod(window, "dismiss");
    } else {
      // The layer's own close where it has one (the posting form's), else the widget's.
      QMetaObject::invokeMethod(window, "close");
    }
  }

  QList<Opened> opened_;
  QList<QPointer<AppState>> followed_;
};

}  // namespace

void installSessionScope() { SessionScope::install(); }

namespace session_scope {

std::function<bool()> sameSessionLater(const QObject *context) {
  const auto *widget = qobject_cast<const QWidget *>(context);
  QPointer<AppState> state = widget ? stateOf(widget) : context ? AppState::of(context) : nullptr;
  if (!state) return [] { return true; };
  return [state, session = state->sessionGeneration()] { return state && state->sessionGeneration() == session; };
}

}  // namespace session_scope
