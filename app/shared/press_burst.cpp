#include "shared/press_burst.h"

#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QSet>
#include <QStackedLayout>
#include <QStyleHints>
#include <QWidget>

namespace {

// Tells bursts apart as the desktop tells a double-click: by the presses' own times (the window
// system's clock) and places. A key event made by the program itself carries no time; the
// moment it is seen stands in for it.
class PressBurst : public QObject {
 public:
  static PressBurst *instance() {
    static QPointer<PressBurst> burst;
    if (!burst && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
      burst = new PressBurst(QCoreApplication::instance());
      QCoreApplication::instance()->installEventFilter(burst);
    }
    return burst;
  }

  void spend() {
    if (burst_.kind != Kind::None) burst_.spent = true;
    if (held_.key != 0 && held_.pressesControl && !held_.released) held_.spent = true;
  }

  bool latestByKeyboard() const { return burst_.kind == Kind::Key; }

  bool latestRepeats() const { return latestRepeats_; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    // The widgets' own events: a window's event reaches its widget as one of these again.
    if (!watched->isWidgetType()) return false;
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        return mousePress(static_cast<const QMouseEvent *>(event));
      case QEvent::MouseButtonRelease: {
        const Qt::MouseButton button = static_cast<const QMouseEvent *>(event)->button();
        if (!(swallowedButtons_ & button)) return false;
        swallowedButtons_ &= ~button;
        return true;
      }
      case QEvent::KeyPress:
        return keyPress(static_cast<QWidget *>(watched), static_cast<const QKeyEvent *>(event));
      case QEvent::KeyRelease: {
        lastKey_ = nullptr;
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (key->key() == held_.key && !key->isAutoRepeat()) {
          held_.released = true;
          held_.releaseTime = key->timestamp();
        }
        if (!swallowedKeys_.contains(key->key())) return false;
        if (!key->isAutoRepeat()) swallowedKeys_.remove(key->key());
        return true;
      }
      case QEvent::Show:
      case QEvent::Hide: {
        // A dialog, menu or list of its own opened or closed, or a screen turned to another page:
        // whatever pressed it is done.
        const auto *widget = static_cast<const QWidget *>(watched);
        if (!event->spontaneous() && (opensOrCloses(widget) || (event->type() == QEvent::Show && isPage(widget))))
          spend();
        return false;
      }
      default:
        return false;
    }
  }

 private:
  enum class Kind { None, Mouse, Key };
  struct Burst {
    Kind kind = Kind::None;
    Qt::MouseButton button = Qt::NoButton;
    int key = 0;
    QPointF place;
    quint64 time = 0;
    bool timedBySystem = false;
    bool spent = false;
  };
  // The key held down now: one intent from its press until its release, however long its
  // auto-repeat runs and wherever the keyboard goes meanwhile. The window system may tell a
  // repeat as a release and a press of their own: X11 sends both at one time, and Qt flags them
  // as a repeat only when the press is already in its queue as it reads the release. A release
  // counts once no press follows it at its own time.
  struct Held {
    int key = 0;
    bool pressesControl = false;
    bool spent = false;
    bool released = false;
    quint64 releaseTime = 0;
  };

  explicit PressBurst(QObject *parent) : QObject(parent) { clock_.start(); }

  static bool opensOrCloses(const QWidget *widget) {
    if (!widget->isWindow()) return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Dialog || type == Qt::Sheet || type == Qt::Popup;
  }

  // A page of a stack of pages (a screen's list and its details, a section of the shell).
  static bool isPage(const QWidget *widget) {
    const QWidget *parent = widget->parentWidget();
    const auto *pages = parent ? qobject_cast<const QStackedLayout *>(parent->layout()) : nullptr;
    return pages && pages->indexOf(widget) >= 0;
  }

  static quint64 interval() { return quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval()); }

  static bool soon(quint64 before, quint64 now) { return now >= before && now - before < interval(); }

  bool mousePress(const QMouseEvent *mouse) {
    const QPointF place = mouse->globalPosition();
    const quint64 time = mouse->timestamp();
    // The same press again: passed on to a parent that its child left it to, or told once more
    // as the second press of a double-click.
    if (burst_.kind == Kind::Mouse && time == burst_.time && place == burst_.place && mouse->button() == burst_.button)
      return swallow(lastMouseSwallowed_, mouse->button());
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    const QPointF moved = place - burst_.place;
    const bool follows = burst_.kind == Kind::Mouse && mouse->button() == burst_.button && soon(burst_.time, time) &&
                         qAbs(moved.x()) <= distance && qAbs(moved.y()) <= distance;
    if (!follows) burst_ = {.kind = Kind::Mouse, .button = mouse->button()};
    burst_.place = place;
    burst_.time = time;
    lastMouseSwallowed_ = follows && burst_.spent;
    return swallow(lastMouseSwallowed_, mouse->button());
  }

  bool swallow(bool yes, Qt::MouseButton button) {
    if (yes) swallowedButtons_ |= button;
    return yes;
  }

  bool keyPress(QWidget *target, const QKeyEvent *key) {
    // The same press passed on to a parent that its child left it to. A later press's event may
    // lie where the last one did when the last one's release reached no widget (its window
    // closed under the key): that one goes to another widget, not up the same chain.
    if (key == lastKey_ && key->key() == lastKeyCode_ && key->timestamp() == lastKeyTime_ && lastKeyTarget_ &&
        (target == lastKeyTarget_ || target->isAncestorOf(lastKeyTarget_)))
      return lastKeySwallowed_;
    lastKey_ = key;
    lastKeyCode_ = key->key();
    lastKeyTime_ = key->timestamp();
    lastKeyTarget_ = target;
    lastKeySwallowed_ = false;
    latestRepeats_ = false;
    if (isModifier(key->key())) return false;
    const bool timedBySystem = key->timestamp() != 0;
    const quint64 time = timedBySystem ? key->timestamp() : quint64(clock_.elapsed());
    latestRepeats_ =
        held_.key == key->key() &&
        (key->isAutoRepeat() || (held_.released && timedBySystem && key->timestamp() == held_.releaseTime));
    if (!latestRepeats_) {
      held_ = {.key = key->key(), .pressesControl = pressesControl(target, key->key())};
    } else {
      held_.released = false;
      // Once the key's press began or confirmed something, the rest of its hold reaches nothing,
      // however long after the press it repeats.
      if (held_.spent) {
        if (burst_.kind == Kind::Key) burst_.time = time;
        lastKeySwallowed_ = true;
        swallowedKeys_.insert(key->key());
        return true;
      }
    }
    // Return and Enter are one key: a keyboard has both, and either confirms.
    const int code = key->key() == Qt::Key_Enter ? int(Qt::Key_Return) : key->key();
    const bool follows = burst_.kind == Kind::Key && burst_.key == code &&
                         (latestRepeats_ || (timedBySystem == burst_.timedBySystem && soon(burst_.time, time)));
    if (!pressesControl(target, key->key())) {
      // The rest of a spent burst reaches nothing, even the text field that a dialog it opened
      // gave the keyboard to. Otherwise another key, or a blank typed into a text, ends the
      // burst: what follows is a new intent.
      if (follows && burst_.spent) {
        burst_.time = time;
        lastKeySwallowed_ = true;
        swallowedKeys_.insert(key->key());
        return true;
      }
      burst_ = {};
      return false;
    }
    if (!follows) burst_ = {.kind = Kind::Key, .key = code};
    burst_.time = time;
    burst_.timedBySystem = timedBySystem;
    lastKeySwallowed_ = follows && burst_.spent;
    if (lastKeySwallowed_) swallowedKeys_.insert(key->key());
    return lastKeySwallowed_;
  }

  static bool isModifier(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta ||
           key == Qt::Key_AltGr;
  }

  static bool pressesControl(const QWidget *target, int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    if (key != Qt::Key_Space && key != Qt::Key_Select) return false;
    // A list takes text for its search, but Space there picks or opens its current row.
    return !target->testAttribute(Qt::WA_InputMethodEnabled) || qobject_cast<const QAbstractItemView *>(target);
  }

  QElapsedTimer clock_;
  Burst burst_;
  bool lastMouseSwallowed_ = false;
  Qt::MouseButtons swallowedButtons_;
  Held held_;
  bool latestRepeats_ = false;
  // The key press seen last, until a release: a press passed on to parents is seen once each.
  const QKeyEvent *lastKey_ = nullptr;
  int lastKeyCode_ = 0;
  quint64 lastKeyTime_ = 0;
  QPointer<QWidget> lastKeyTarget_;
  bool lastKeySwallowed_ = false;
  QSet<int> swallowedKeys_;
};

}  // namespace

namespace press_burst {

void watch() { PressBurst::instance(); }

void spend() {
  if (PressBurst *burst = PressBurst::instance()) burst->spend();
}

bool latestByKeyboard() {
  const PressBurst *burst = PressBurst::instance();
  return burst && burst->latestByKeyboard();
}

bool latestRepeats() {
  const PressBurst *burst = PressBurst::instance();
  return burst && burst->latestRepeats();
}

bool keyActs(const QKeyEvent *key) {
  if (key->isAutoRepeat() || latestRepeats()) return false;
  spend();
  return true;
}

}  // namespace press_burst
