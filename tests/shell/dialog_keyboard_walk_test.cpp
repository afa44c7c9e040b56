// test-label: walk a11y
// Every kind of dialog the program declares (dialog_kind.h), opened from the keyboard where a
// user opens it and closed by Escape, or by its Cancel (its Close where it has none) reached by
// the keyboard and pressed with Return: the keyboard comes back to the control that opened it,
// in the same window; where that control is gone, to a control that took its place in the same
// screen, never to the rail nor nowhere. Return on Cancel cancels: it never presses the dialog's
// default button. And every list in a dialog is reachable by Tab, so that it is usable by keys.
//
// A run walks one account and one way of closing (VEMTOR_WALK_ACCOUNTS: "user-settings",
// "user-board" or "user-others" for the sample account's settings, its board and chats or its
// other sections, with texts long enough for "Show all", or "console" for the administrator's
// console and the sign-in screen;
// VEMTOR_WALK_WAY: "escape" or "cancel"); ctest runs each pair on its own
// (tests/shell/tests.cmake), all of them when run by hand.
#include "backend/sample_long_strings.h"
#include "shared/confirm_dialog.h"
#include "shared/message_bar.h"
#include "shared/window_overlay.h"
#include "support/screen_walk.h"
#include "support/window_manager.h"

#include <QAbstractItemView>
#include <QMap>
#include <QTest>
#include <optional>

namespace {

enum class Way { Escape, Cancel };

// Texts a little longer than a screen shows at once: "Show all" appears, the walk stays quick.
constexpr qsizetype kLongerThanShown = 4000;

QString described(const QWidget *w) {
  if (!w) return QStringLiteral("nowhere");
  return QStringLiteral("%1 \"%2\" (%3)")
      .arg(QString::fromLatin1(w->metaObject()->className()), w->accessibleName(), w->objectName());
}

// The button that cancels `dialog` as a user finds it: its Cancel, else its Close, else, of a
// dialog that only shows and acts on its own rows (the devices), its Done.
QAbstractButton *cancelOf(QWidget *dialog) {
  if (auto *confirm = qobject_cast<ConfirmDialog *>(dialog)) return confirm->cancelButton();
  for (const QString &text : {QStringLiteral("Cancel"), QStringLiteral("Close"), QStringLiteral("Done")})
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
      if (!button->isVisibleTo(dialog) || !button->isEnabled()) continue;
      if (button->text().remove(QLatin1Char('&')) == text || button->accessibleName() == text) return button;
    }
  return nullptr;
}

// The lists in `window` that Tab does not reach: the keys cannot use them.
QStringList listsOutOfTabsReach(QWidget *window) {
  QStringList found;
  for (QAbstractItemView *list : window->findChildren<QAbstractItemView *>())
    if (list->isVisibleTo(window) && !(list->focusPolicy() & Qt::TabFocus) && !list->focusProxy())
      found << described(list) + QStringLiteral(" is a list that Tab does not reach");
  return found;
}

// What the program sends by itself meanwhile (receipts, typing, drafts, the realtime sign-on, a
// banner's counters), which no press of the user's sends.
bool sentByItself(const StandinRequest &request) {
  for (const char *part : {"/read", "/delivered", "/typing", "/draft", "/broadcasting/", "/api/ads/", "/api/drafts/"})
    if (request.path.contains(QLatin1String(part))) return true;
  return false;
}

// Where `w` is drawn in `window`: held inside each scrolling view around it, as what lies past a
// view's edge is reached by scrolling, in the order it lies there.
QRect drawnPlace(QWidget *w, QWidget *window) {
  QRect place(w->mapTo(window, QPoint()), w->size());
  for (QWidget *up = w->parentWidget(); up && up != window; up = up->parentWidget())
    if (auto *area = qobject_cast<QAbstractScrollArea *>(up->parentWidget()); area && area->viewport() == up) {
      const QRect view(up->mapTo(window, QPoint()), up->size());
      place = QRect(
          QPoint(qBound(view.left(), place.left(), view.right()), qBound(view.top(), place.top(), view.bottom())),
          QPoint(qBound(view.left(), place.right(), view.right()), qBound(view.top(), place.bottom(), view.bottom())));
    }
  return place;
}

// The layer over the window that `w` is drawn in (a sheet, a form laid over the window), if any.
const QWidget *layerOf(const QWidget *w) {
  const QWidget *layer = nullptr;
  for (; w && !w->isWindow(); w = w->parentWidget())
    if (qobject_cast<const WindowOverlay *>(w)) layer = w;
  return layer;
}

// The stops of Tab in `window` that go back up: the next stop lies wholly above the one before,
// in the same column (their spans across overlap) and the same layer. Tab follows the order
// things are drawn in, top to bottom in each column; it goes round, from the stop drawn first.
QStringList tabGoesUp(QWidget *window) {
  const auto isStop = [window](QWidget *w) {
    return w->window() == window && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisible() &&
           w->isEnabled() && !screen_walk::insideStockControl(w);
  };
  QList<QWidget *> stops;
  for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
    if (isStop(w)) stops << w;
  if (stops.isEmpty()) return {};
  qsizetype first = 0;
  for (qsizetype i = 1; i < stops.size(); ++i) {
    const QRect a = drawnPlace(stops.at(i), window), b = drawnPlace(stops.at(first), window);
    if (a.top() < b.top() || (a.top() == b.top() && a.left() < b.left())) first = i;
  }
  stops = stops.mid(first) + stops.first(first);
  QStringList found;
  for (qsizetype i = 1; i < stops.size(); ++i) {
    QWidget *before = stops.at(i - 1), *w = stops.at(i);
    if (layerOf(before) != layerOf(w)) continue;
    const QRect a = drawnPlace(before, window), b = drawnPlace(w, window);
    if (b.bottom() < a.top() && b.left() < a.right() && a.left() < b.right())
      found << QStringLiteral("Tab goes up from %1 to %2").arg(described(before), described(w));
  }
  return found;
}

// The part of `w` in sight in `window`: what lies past a view's edge is out of sight.
QRect inSight(const QWidget *w, const QWidget *window) {
  QRect shown(w->mapTo(window, QPoint()), w->size());
  for (const QWidget *up = w->parentWidget(); up && up != window; up = up->parentWidget())
    shown &= QRect(up->mapTo(window, QPoint()), up->size());
  return shown;
}

bool isField(const QWidget *w) {
  return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w) ||
         qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QTextEdit *>(w);
}

// What a message shown in `window` hides of its fields: a field under the bar, or, in a dialog
// (a window of its own, or a card laid over the program's window) that had room to grow by the
// bar's place, a field in sight before that is no longer.
QStringList fieldsAMessageHides(QWidget *window) {
  QWidget *host = window;
  for (QWidget *card : window->findChildren<QWidget *>())
    if (card->isVisible() && card->property("messageBarInside").toBool()) host = card;
  QList<QPointer<QWidget>> whole;
  for (QWidget *w : host->findChildren<QWidget *>())
    if (isField(w) && w->isVisible() && inSight(w, window).height() == w->height()) whole << w;
  const int heightBefore = host->height();
  QPointer<MessageBar> bar =
      MessageBar::show(host, QStringLiteral("A message about one of these fields"), std::chrono::milliseconds(120));
  QTest::qWait(40);
  QStringList found;
  if (bar) {
    const QRect place = inSight(bar, window);
    const bool roomToGrow = host == window     ? false
                            : host->isWindow() ? host->height() < host->maximumHeight()
                                               : host->height() < window->height() - 48;
    for (const QPointer<QWidget> &field : std::as_const(whole)) {
      if (!field) continue;
      const QRect shown = inSight(field, window);
      if (shown.intersects(place))
        found << described(field) + QStringLiteral(" lies under the message bar");
      else if (roomToGrow && shown.height() < field->height())
        found << described(field) + QStringLiteral(" went out of sight for the message bar (%1 px, room to grow)")
                                        .arg(host->height() - heightBefore);
    }
  }
  // Gone, with the room it took.
  if (!QTest::qWaitFor([&bar] { return !bar; }, 2000)) found << QStringLiteral("the message bar stayed");
  return found;
}

bool onTheRail(const QWidget *w) {
  for (; w; w = w->parentWidget())
    if (qobject_cast<const DesktopRail *>(w)) return true;
  return false;
}

// Where the keyboard is wrong once the dialog opened from `opener` closed; empty when right.
QString keyboardBackProblem(const screen_walk::Opener &opener, QWidget *window) {
  if (!opener.noted()) return QStringLiteral("the walk pressed no control from the keyboard to open it");
  // The window the press was made in, or the program's once that one (a dialog) went too.
  QWidget *top = opener.window ? opener.window.data() : window;
  QWidget *now = top->focusWidget();
  const QString was = QStringLiteral("%1 \"%2\" (%3)")
                          .arg(QString::fromLatin1(opener.className), opener.accessibleName, opener.objectName);
  QWidget *control = opener.now();
  if (control && control->isVisible() && control->isEnabled())
    return now == control
               ? QString()
               : QStringLiteral("the keyboard is on %1, not on %2, which opened it").arg(described(now), was);
  // The control went: a control that took its place in the same screen has the keyboard.
  if (!now || !now->isVisible() || !now->isEnabled())
    return QStringLiteral("%1 went and the keyboard is on %2").arg(was, described(now));
  if (onTheRail(now) || (now->window() == window && !window->isAncestorOf(now)))
    return QStringLiteral("%1 went and the keyboard left the screen for %2").arg(was, described(now));
  return {};
}

struct Part {
  bool user = true;
  bool console = true;
  // Of the sample account's sections, those of one share alone: the settings, the board and the
  // chats, or the others; all of them when unset.
  std::optional<int> share;
  QList<Way> ways{Way::Escape, Way::Cancel};

  static int shareOf(ShellSection section) {
    if (section == ShellSection::Settings) return 0;
    return section == ShellSection::Exchange || section == ShellSection::Chats ? 1 : 2;
  }
  // Whether the sample account's walk goes through `section`.
  bool walks(ShellSection section) const {
    if (!user || section == ShellSection::Admin) return false;
    return !share || *share == shareOf(section);
  }

  static Part fromEnvironment() {
    Part part;
    const QString accounts = qEnvironmentVariable("VEMTOR_WALK_ACCOUNTS");
    if (!accounts.isEmpty()) {
      part.user = accounts.startsWith(QLatin1String("user"));
      part.console = accounts == QLatin1String("console");
      const QStringList shares{QStringLiteral("user-settings"), QStringLiteral("user-board"),
                               QStringLiteral("user-others")};
      if (shares.contains(accounts)) part.share = int(shares.indexOf(accounts));
    }
    const QString way = qEnvironmentVariable("VEMTOR_WALK_WAY");
    if (way == QLatin1String("escape")) part.ways = {Way::Escape};
    if (way == QLatin1String("cancel")) part.ways = {Way::Cancel};
    return part;
  }
};

}  // namespace

class DialogKeyboardWalkTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase();
  void walkClosesEveryKindOfDialog();
  void theKeyboardComesBackToWhatOpenedTheDialog_data();
  void theKeyboardComesBackToWhatOpenedTheDialog();
  void tabFollowsTheOrderThingsAreDrawnIn_data();
  void tabFollowsTheOrderThingsAreDrawnIn();
  void aMessageBarNeverLiesOverAField_data();
  void aMessageBarNeverLiesOverAField();

 private:
  void walk(Way way, const char *token);

  // Per way: the screens and dialogs met, and what was wrong with each dialog.
  QMap<QString, QStringList> reached_;
  QStringList order_;
  QMap<QString, QStringList> problems_;
  // Per screen and dialog met: where Tab goes against the order things are drawn in.
  QStringList drawnOrder_;
  QMap<QString, QStringList> drawn_;
  // Per screen and dialog met: the fields a message shown there hides.
  QMap<QString, QStringList> messages_;
};

void DialogKeyboardWalkTest::initTestCase() {
  const Part part = Part::fromEnvironment();
  QElapsedTimer clock;
  clock.start();
  for (const Way way : part.ways) {
    if (part.user) walk(way, sample::kToken);
    if (part.console) {
      walk(way, sample::kAdminToken);
      walk(way, "");
    }
  }
  qInfo().noquote() << QStringLiteral("closed %1 dialogs in %2 s").arg(order_.size()).arg(clock.elapsed() / 1000.0);
}

void DialogKeyboardWalkTest::walk(Way way, const char *token) {
  const QString wayName = way == Way::Escape ? QStringLiteral("Escape") : QStringLiteral("Cancel");
  screen_walk::ScreenWalk::Options options;
  options.token = token;
  options.byKeyboard = true;
  // The board's filter panel is a screen of its own: Tab walks it before the list under it.
  options.boardFilters = true;
  const bool user = qstrcmp(token, sample::kToken) == 0;
  if (user)
    options.standin = [](StandinServer &server, RealtimeStandin &realtime) {
      sample_long_strings::install(server, &realtime, kLongerThanShown);
    };
  QMap<QString, QStringList> faults;
  // Whether Cancel pressed the default button instead: the dialog asked something of the server.
  qsizetype requestsBefore = 0;
  screen_walk::ScreenWalk *walking = nullptr;
  options.close = [&](QWidget *dialog, DialogKind) {
    requestsBefore = walking->standin().requests().size();
    // A dialog window gives the activation back to the window it was opened over; a layer drawn
    // over the window keeps it.
    QWidget *below = window_manager::windowBelow(dialog);
    if (way == Way::Escape) {
      QWidget *focus = QApplication::focusWidget();
      window_manager::pressClosingKey(focus && (focus == dialog || dialog->isAncestorOf(focus)) ? focus : dialog,
                                      Qt::Key_Escape, below);
      return;
    }
    QAbstractButton *cancel = cancelOf(dialog);
    if (!cancel) {
      const std::optional<DialogKind> kind = dialogKindOf(dialog);
      faults[QStringLiteral("dialog ") + (kind ? dialogKindName(*kind) : QString())]
          << QStringLiteral("it has no Cancel nor Close");
      return;
    }
    cancel->setFocus(Qt::TabFocusReason);
    window_manager::pressClosingKey(cancel, Qt::Key_Return, below);
  };
  options.closed = [&](const QString &dialog, const screen_walk::Opener &opener) {
    QString key = wayName + QStringLiteral(", ") + dialog;
    for (int n = 2; problems_.contains(key); ++n) key = wayName + QStringLiteral(", %1 (%2)").arg(dialog).arg(n);
    QStringList found = faults.take(dialog);
    const QString back = keyboardBackProblem(opener, walking->window());
    if (!back.isEmpty()) found << back;
    // Nothing but reads: closing the dialog sent nothing (a default button pressed would).
    const QList<StandinRequest> log = walking->standin().requests();
    for (qsizetype i = requestsBefore; i < log.size(); ++i)
      if (log.at(i).method != "GET" && !sentByItself(log.at(i)))
        found << QStringLiteral("closing it sent %1 %2").arg(QString::fromLatin1(log.at(i).method), log.at(i).path);
    order_ << key;
    problems_.insert(key, found);
    requestsBefore = log.size();
  };
  screen_walk::ScreenWalk walk(options);
  walking = &walk;
  QVERIFY(walk.start());
  const auto visit = [&](const QString &name, QWidget *window) {
    reached_[wayName] << name;
    if (name.startsWith(QLatin1String("dialog "))) faults[name] << listsOutOfTabsReach(window);
    QString key = wayName + QStringLiteral(", ") + name;
    for (int n = 2; drawn_.contains(key); ++n) key = wayName + QStringLiteral(", %1 (%2)").arg(name).arg(n);
    drawnOrder_ << key;
    drawn_.insert(key, tabGoesUp(window));
    // Once per screen and dialog: in the walk that closes by Escape.
    if (way == Way::Escape) messages_.insert(key, fieldsAMessageHides(window));
  };
  if (!*token)
    walk.walkSignedOut(visit);
  else
    walk.walk(visit, [user](ShellSection section) {
      return user ? Part::fromEnvironment().walks(section) : section == ShellSection::Admin;
    });
}

void DialogKeyboardWalkTest::walkClosesEveryKindOfDialog() {
  const Part part = Part::fromEnvironment();
  QList<ShellSection> sections;
  const QMetaEnum all = QMetaEnum::fromType<ShellSection>();
  for (int i = 0; i < all.keyCount(); ++i)
    if ((ShellSection(all.value(i)) == ShellSection::Admin) ? part.console : part.walks(ShellSection(all.value(i))))
      sections << ShellSection(all.value(i));
  QList<DialogPart> parts;
  if (part.user) parts << DialogPart::User << DialogPart::LongText;
  if (part.console) parts << DialogPart::Console << DialogPart::SignedOut;
  for (const QString &way : reached_.keys()) {
    const QStringList missing = screen_walk::notReached(reached_.value(way), sections, parts);
    QVERIFY2(missing.isEmpty(),
             qPrintable(way + QStringLiteral(", not reached: ") + missing.join(QStringLiteral(", "))));
  }
}

void DialogKeyboardWalkTest::theKeyboardComesBackToWhatOpenedTheDialog_data() {
  QTest::addColumn<QString>("dialog");
  for (const QString &key : std::as_const(order_)) QTest::newRow(qPrintable(key)) << key;
}

void DialogKeyboardWalkTest::theKeyboardComesBackToWhatOpenedTheDialog() {
  QFETCH(QString, dialog);
  const QStringList found = problems_.value(dialog);
  QVERIFY2(found.isEmpty(), qPrintable(dialog + QStringLiteral(":\n  ") + found.join(QStringLiteral("\n  "))));
}

void DialogKeyboardWalkTest::tabFollowsTheOrderThingsAreDrawnIn_data() {
  QTest::addColumn<QString>("screen");
  for (const QString &key : std::as_const(drawnOrder_)) QTest::newRow(qPrintable(key)) << key;
}

void DialogKeyboardWalkTest::tabFollowsTheOrderThingsAreDrawnIn() {
  QFETCH(QString, screen);
  const QStringList found = drawn_.value(screen);
  QVERIFY2(found.isEmpty(), qPrintable(screen + QStringLiteral(":\n  ") + found.join(QStringLiteral("\n  "))));
}

void DialogKeyboardWalkTest::aMessageBarNeverLiesOverAField_data() {
  QTest::addColumn<QString>("screen");
  if (messages_.isEmpty()) QSKIP("The walk that closes by Escape shows the messages.");
  for (const QString &key : std::as_const(drawnOrder_))
    if (messages_.contains(key)) QTest::newRow(qPrintable(key)) << key;
}

void DialogKeyboardWalkTest::aMessageBarNeverLiesOverAField() {
  QFETCH(QString, screen);
  const QStringList found = messages_.value(screen);
  QVERIFY2(found.isEmpty(), qPrintable(screen + QStringLiteral(":\n  ") + found.join(QStringLiteral("\n  "))));
}

QTEST_MAIN(DialogKeyboardWalkTest)
#include "dialog_keyboard_walk_test.moc"
