#include "shared/record_actions.h"

#include "core/errors.h"
#include "core/state/app_state.h"
#include "core/task_util.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <optional>

namespace {

// Keeps the second click of a double-click from acting once the first one has begun an action.
// The list the first click changed may be drawn again before the second click arrives (a fast
// answer), putting another record's control under the pointer; the second click is no new
// intent, whatever it lands on. Which press is the second one is told by the event's own time
// and place, as the desktop tells a double-click: within its interval and distance of the press
// that began the action.
class DoubleClickGuard : public QObject {
 public:
  // The application's guard; none without a graphical application (no clicks to guard).
  static DoubleClickGuard *instance() {
    static QPointer<DoubleClickGuard> guard;
    if (!guard && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
      guard = new DoubleClickGuard(QCoreApplication::instance());
      QCoreApplication::instance()->installEventFilter(guard);
    }
    return guard;
  }

  // An action begins: the latest press is the one that began it.
  static void arm() {
    if (DoubleClickGuard *guard = instance()) guard->armed_ = guard->lastPress_;
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    // The widgets' own events: a window's event reaches its widget as one of these again.
    if (!watched->isWidgetType()) return false;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<const QMouseEvent *>(event);
        const Press press{mouse->timestamp(), mouse->globalPosition(), mouse->button()};
        swallowRelease_ = false;
        if (armed_ && isSecondClick(*armed_, press, event->type())) {
          armed_.reset();
          swallowRelease_ = true;
          return true;
        }
        lastPress_ = press;
        return false;
      }
      case QEvent::MouseButtonRelease:
        if (!swallowRelease_) return false;
        swallowRelease_ = false;
        return true;
      default:
        return false;
    }
  }

 private:
  struct Press {
    quint64 timestamp;
    QPointF place;
    Qt::MouseButton button;
  };

  using QObject::QObject;

  static bool isSecondClick(const Press &first, const Press &next, QEvent::Type type) {
    // The first press again, passed on to a parent widget that its child left it to.
    if (type == QEvent::MouseButtonPress && next.timestamp == first.timestamp && next.place == first.place)
      return false;
    const QStyleHints *hints = QGuiApplication::styleHints();
    const QPointF moved = next.place - first.place;
    return next.button == first.button && next.timestamp >= first.timestamp &&
           next.timestamp - first.timestamp < quint64(hints->mouseDoubleClickInterval()) &&
           qAbs(moved.x()) <= hints->mouseDoubleClickDistance() && qAbs(moved.y()) <= hints->mouseDoubleClickDistance();
  }

  std::optional<Press> lastPress_;
  std::optional<Press> armed_;
  bool swallowRelease_ = false;
};

}  // namespace

RecordActions::RecordActions(QString kind, Hooks hooks, QObject *parent)
    : QObject(parent), kind_(std::move(kind)), hooks_(std::move(hooks)), own_(new RecordMarks(this)) {
  connect(own_, &RecordMarks::busyChanged, this, &RecordActions::busyChanged);
  // Present before the first press that may begin an action.
  DoubleClickGuard::instance();
  marks();
}

RecordMarks *RecordActions::marks() const {
  if (shared_) return shared_;
  AppState *state = AppState::of(parent());
  if (!state) return own_;
  auto *self = const_cast<RecordActions *>(this);
  shared_ = &state->recordMarks(kind_);
  connect(shared_, &RecordMarks::busyChanged, self, &RecordActions::busyChanged);
  if (hooks_.ownCopy && hooks_.reload) shared_->addView(self, hooks_.reload);
  // What a view drew from the step's own marks before it found the state's.
  if (!own_->isIdle()) Q_EMIT self->busyChanged();
  return shared_;
}

namespace {

QCoro::Task<> ignoringWhetherItRan(QCoro::Task<bool> running) { co_await std::move(running); }

}  // namespace

void RecordActions::start(QString key, std::function<QCoro::Task<>()> change, QString what) {
  QCoro::Task<bool> running = run(std::move(key), std::move(change));
  runDetached(ignoringWhetherItRan(std::move(running)), std::move(what));
}

QCoro::Task<bool> RecordActions::run(QString key, std::function<QCoro::Task<>()> change, Failure failure) {
  // The marks outlive the view: a record stays busy until its action has ended, even when the
  // dialog or screen that began it has gone.
  QPointer<RecordMarks> marks = this->marks();
  if (!marks->mark(key)) co_return false;
  DoubleClickGuard::arm();
  QPointer<RecordActions> self(this);
  std::exception_ptr failed;
  bool sessionEnded = false;
  try {
    QCoro::Task<> changing = change();
    co_await std::move(changing);
  } catch (const SessionEnded &) {
    // The screen belongs to a session that is over: nothing to say or to load.
    sessionEnded = true;
  } catch (...) {
    failed = std::current_exception();
  }
  // A failure nobody can be told about goes on to the caller; gone with its screen, nothing is
  // told or loaded by it.
  const bool told = self && failure == Failure::Tell && hooks_.tell;
  if (failed && self) {
    if (told) hooks_.tell(errorText(failed));
    if (hooks_.reload) {
      // The record stays busy until the list shows what the server holds.
      QCoro::Task<> reloading = hooks_.reload();
      try {
        co_await std::move(reloading);
      } catch (...) {
        logFailure(QStringLiteral("load the list again after a failed change"), std::current_exception());
      }
    }
  }
  // The record's other views load it again before it is free, so that none of them starts an
  // editor from what it held before the answer.
  if (!sessionEnded && marks) {
    QCoro::Task<> others = marks->reloadViews(self.data());
    co_await std::move(others);
  }
  if (marks) marks->unmark(key);
  if (failed && !told) std::rethrow_exception(failed);
  co_return true;
}
