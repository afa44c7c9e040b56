// The ways a user presses a control for one intent, from one list: the tests of a burst of presses
// cross their cases with every kind here. Clicks go through the window system as user_clicks.h
// makes them; keys reach what holds the keyboard at the moment of each press (the open menu, else
// the focused control), each press timed as the window system times a key, so that a burst's
// presses are told apart by their own times and not by how long the test waited between them.
#pragma once

#include "support/user_clicks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace press_kinds {

enum class Press {
  DoubleClick,             // a fast double-click on the control
  TripleClick,             // three clicks 60 ms apart
  SpaceTwice,              // Space twice on the control holding the keyboard
  ReturnTwice,             // Return twice
  HeldReturn,              // Return held down: the key's auto-repeat
  ConfirmDoubleClicked,    // the control once, then its dialog's confirm double-clicked
  ConfirmTripleClicked,    // the same, triple-clicked
  SlowSecondPress,         // pressed again while its answer is slow
  SecondView,              // pressed again from a second view of the record while its answer is slow
  HeldConfirm,             // the control once, then its dialog confirmed by Return held until the answer is in
  DoubleClickOpensDialog,  // a double-click that opens a dialog: the dialog must take the keyboard
  ReturnInDialog,          // Return once on a focused button inside a dialog: that button acts, not the default
  HeldOnRow,               // Return or Space held on a row of a list or on a card: it acts once
};

struct Kind {
  Press press;
  const char *name;
};

inline const QList<Kind> &all() {
  static const QList<Kind> kinds{
      {Press::DoubleClick, "double click"},
      {Press::TripleClick, "triple click"},
      {Press::SpaceTwice, "Space twice"},
      {Press::ReturnTwice, "Return twice"},
      {Press::HeldReturn, "held Return"},
      {Press::ConfirmDoubleClicked, "confirm double-clicked"},
      {Press::ConfirmTripleClicked, "confirm triple-clicked"},
      {Press::SlowSecondPress, "again while slow"},
      {Press::SecondView, "from a second view"},
      {Press::HeldConfirm, "a held key that confirmed a dialog"},
      {Press::DoubleClickOpensDialog, "a double-click that opens a dialog"},
      {Press::ReturnInDialog, "Return on a focused button inside a dialog"},
      {Press::HeldOnRow, "a held Return or Space on a row or card"},
  };
  return kinds;
}

// Quick presses that are each an intent of their own, or one intent that needs them all: the rule
// of bursts must let every one of them act.
enum class QuickPress {
  TwoControls,        // one control clicked, another beside it at once
  WordSelected,       // a word of a text field selected by a double-click
  TypedAndSentTwice,  // "ok", Return, "ok", Return typed fast into a field that sends on Return
  SpaceTabSpace,      // Space, Tab, Space: two controls of a form pressed in a row
  BlankLineInEditor,  // Return twice in a multi-line editor: a blank line
};

struct Quick {
  QuickPress press;
  const char *name;
};

inline const QList<Quick> &quick() {
  static const QList<Quick> kinds{
      {QuickPress::TwoControls, "two controls pressed quickly"},
      {QuickPress::WordSelected, "a word selected by double-click in a field"},
      {QuickPress::TypedAndSentTwice, "\"ok\" Return \"ok\" Return typed fast"},
      {QuickPress::SpaceTabSpace, "Space-Tab-Space through a form"},
      {QuickPress::BlankLineInEditor, "Return twice in a multi-line editor"},
  };
  return kinds;
}

// How the window system tells a held key. X11 repeats a held key after its repeat delay (660 ms
// unless set otherwise, longer than the double-click interval), each repeat a release and a press
// at one time. Qt flags the pair as a repeat only when it finds the press already queued as it
// reads the release; a busy program reads the release alone, and the pair comes unflagged.
enum class Repeats {
  Flagged,         // every pair flagged, as Qt tells them when it has the time
  FirstUnflagged,  // the first pair unflagged, the rest flagged
  Unflagged,       // none flagged
};
constexpr int kRepeatDelayMs = 660;
constexpr int kRepeatGapMs = 40;

// The kinds that are one burst on the control itself (no dialog's confirm, no slow answer).
inline bool isBurst(Press press) {
  return press == Press::DoubleClick || press == Press::TripleClick || press == Press::SpaceTwice ||
         press == Press::ReturnTwice || press == Press::HeldReturn;
}

inline bool byKeyboard(Press press) {
  return press == Press::SpaceTwice || press == Press::ReturnTwice || press == Press::HeldReturn ||
         press == Press::ReturnInDialog || press == Press::HeldOnRow;
}

inline bool confirmsByClicks(Press press) {
  return press == Press::ConfirmDoubleClicked || press == Press::ConfirmTripleClicked;
}

inline int clicksOf(Press press) { return press == Press::TripleClick || press == Press::ConfirmTripleClicked ? 3 : 2; }

// The time between two clicks or keys of one burst, well within the desktop's double-click interval.
constexpr int kBurstGapMs = 60;

// A burst of `count` clicks at the screen's point `place`; `between(i)` runs after the i-th click
// but the last (an answer arriving, the list drawn again), whatever it lands on by then.
inline void clicks(QPoint place, int count, const std::function<void(int)> &between = {}) {
  const int first = user_clicks::freshClickTime();
  for (int i = 0; i < count; ++i) {
    user_clicks::clickAtScreen(place, first + i * kBurstGapMs);
    if (i + 1 < count && between) between(i);
  }
  QTest::lastMouseTimestamp = first + (count - 1) * kBurstGapMs;
}

// What a key press reaches now: the open menu, else the control holding the keyboard, else the
// active dialog or window.
inline QWidget *keyboardHolder() {
  if (QWidget *popup = QApplication::activePopupWidget()) return popup->focusWidget() ? popup->focusWidget() : popup;
  if (QWidget *focus = QApplication::focusWidget()) return focus;
  if (QWidget *modal = QApplication::activeModalWidget()) return modal;
  return QApplication::activeWindow();
}

// Makes `target` at `pos` the control the keyboard presses: a menu's entry made active, a list's
// row made current, else the control given the keyboard.
inline QWidget *takeKeyboard(QWidget *target, QPoint pos) {
  if (auto *menu = qobject_cast<QMenu *>(target)) {
    menu->setActiveAction(menu->actionAt(pos));
    return menu;
  }
  if (auto *view = target ? qobject_cast<QAbstractItemView *>(target->parentWidget()) : nullptr;
      view && target == view->viewport()) {
    view->setCurrentIndex(view->indexAt(pos));
    view->setFocus(Qt::TabFocusReason);
    return view;
  }
  if (target) {
    target->activateWindow();
    target->setFocus(Qt::TabFocusReason);
  }
  // The user finds the control and only then presses: what its focus set going has settled. A
  // list drawn again meanwhile (an answer that came in) made the control anew: none is given,
  // and the keys go to what holds the keyboard, which stayed with the record.
  const QPointer<QWidget> given = target;
  QTest::qWait(50);
  return given;
}

// The time of a key press that belongs to no earlier one; the window system's clock for keys.
inline ulong &keyClock() {
  static ulong time = 1000000;
  return time;
}

// Tells whether a key event was passed on from the widget it was sent to: that widget left it to
// its parents (a tool button in a dialog leaves Return to the dialog's default button).
class PassedOn : public QObject {
 public:
  PassedOn(const QObject *to, const QEvent *event) : to_(to), event_(event) { qApp->installEventFilter(this); }
  ~PassedOn() override { qApp->removeEventFilter(this); }
  bool passedOn() const { return passedOn_; }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event == event_ && watched != to_ && watched->isWidgetType()) passedOn_ = true;
    return false;
  }

 private:
  const QObject *to_;
  const QEvent *event_;
  bool passedOn_ = false;
};

// Whether the widget it is sent to took the key itself.
inline bool sendKey(QWidget *to, QEvent::Type type, Qt::Key code, bool autoRepeat, ulong time) {
  if (!to) return false;
  const QString text = code == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
  QKeyEvent event(type, code, Qt::NoModifier, text, autoRepeat);
  event.setTimestamp(time);
  PassedOn passing(to, &event);
  QApplication::sendEvent(to, &event);
  return event.isAccepted() && !passing.passedOn();
}

// A burst of `count` presses of `code`: the first on `first` (given the keyboard), each of the
// others on what holds the keyboard by then; `between(i)` runs after the i-th press but the last.
// Held, the key's presses after the first are its auto-repeat, and it is released at the end.
// Answers whether the control took the first press itself (a button outside a dialog leaves
// Return to its window, as a menu of this style leaves Space); if not, nothing follows it.
inline bool keys(QWidget *first, Qt::Key code, int count, bool held, const std::function<void(int)> &between = {}) {
  ulong &clock = keyClock();
  clock += 10000;
  QPointer<QWidget> holder = first;
  bool taken = false;
  for (int i = 0; i < count; ++i) {
    // The control given the keyboard may have been made again meanwhile: the keyboard stayed
    // with its record.
    if (i > 0 || !holder) holder = keyboardHolder();
    const ulong time = clock + ulong(i * kBurstGapMs);
    const bool took = sendKey(holder, QEvent::KeyPress, code, held && i > 0, time);
    if (i == 0) taken = took;
    if (!taken) {
      sendKey(keyboardHolder(), QEvent::KeyRelease, code, false, time + 10);
      break;
    }
    QCoreApplication::processEvents();
    // The release reaches what holds the keyboard by then, as the key's own release does.
    sendKey(keyboardHolder(), QEvent::KeyRelease, code, held && i + 1 < count, time + 10);
    QCoreApplication::processEvents();
    if (i + 1 < count && between) between(i);
  }
  clock += ulong(count * kBurstGapMs);
  return taken;
}

// `code` held down on `first` (given the keyboard), its repeats told as `repeats` says, each to
// what holds the keyboard by then, until `done()` answers true (an answer in, a list drawn
// again), then a few more, then released. Where no answer comes, the hold ends after a few
// thousand repeats (half a minute or more of them, however busy the machine): what the test
// checks next fails by its own words.
inline void hold(QWidget *first, Qt::Key code, Repeats repeats, const std::function<bool()> &done) {
  ulong &clock = keyClock();
  clock += 10000;
  ulong time = clock;
  // The window a dialog was opened over: the window manager activates it when the dialog closes.
  const QWidget *opener = first->window()->parentWidget();
  const QPointer<QWidget> below = opener ? opener->window() : nullptr;
  sendKey(first, QEvent::KeyPress, code, false, time);
  // The repeat delay passes: what the press began settles meanwhile (a dialog closed, the window
  // below active again), and the repeats reach what holds the keyboard then.
  QTest::qWait(kBurstGapMs);
  if (!QApplication::activeWindow() && below && below->isVisible()) {
    below->activateWindow();
    QTest::qWait(kBurstGapMs);
  }
  time += kRepeatDelayMs;
  constexpr int kMostRepeats = 3000;
  int after = 0;
  for (int pair = 0; after < 3 && pair < kMostRepeats; ++pair, time += kRepeatGapMs) {
    const bool flagged = repeats == Repeats::Flagged || (repeats == Repeats::FirstUnflagged && pair > 0);
    sendKey(keyboardHolder(), QEvent::KeyRelease, code, flagged, time);
    sendKey(keyboardHolder(), QEvent::KeyPress, code, flagged, time);
    // The key's repeats come on while answers arrive.
    QTest::qWait(10);
    if (done()) ++after;
  }
  sendKey(keyboardHolder(), QEvent::KeyRelease, code, false, time + 15);
  QCoreApplication::processEvents();
  clock = time + 1000;
}

// The burst of `press` on the control at `pos` of `target` (one of the burst kinds). Answers
// whether the control took it: false for a key it leaves to others.
inline bool burst(Press press, QWidget *target, QPoint pos, const std::function<void(int)> &between = {}) {
  switch (press) {
    case Press::SpaceTwice:
      return keys(takeKeyboard(target, pos), Qt::Key_Space, 2, false, between);
    case Press::ReturnTwice:
      return keys(takeKeyboard(target, pos), Qt::Key_Return, 2, false, between);
    case Press::HeldReturn:
      return keys(takeKeyboard(target, pos), Qt::Key_Return, 4, true, between);
    default:
      clicks(user_clicks::placeOf(target, pos), clicksOf(press), between);
      return true;
  }
}

}  // namespace press_kinds
