// test-label: walk
// A change the user sent belongs to its record until its answer comes, wherever the user goes.
// Every kind of dialog the program declares (shared/dialog_kind.h) that sends a change
// (shared/dialog_changes.h), and every form on a screen that sends one (shared/change_forms.h), is
// reached where a user reaches it and sent while the server holds back its answers to changes;
// then the dialog is closed with Escape, or the screen left and come back to, the view is opened
// again and its submit pressed again, and only then the server answers. The row passes when no
// change reached the server twice (every request other than GET counts, to any route, named by
// its method, its path and the ids its body names, so that one campaign or edit is one request),
// with the view opened again holding its submit while the first change travels and, once it
// landed, free again and showing what the server holds (a stored record's edited member as it
// was sent). A dialog whose opener stays busy until the answer (it sends once it closed) opens
// nothing meanwhile, and one that keeps the user until its answer (the posting forms) holds its
// submit there: both hold as well. The kinds that send nothing, and those no walk meets without a change sent
// first, are named with their reason. The rows come from the program's lists, so a kind or form
// added later is walked, or missed by name, without a line added here.
//
// A run walks one part (VEMTOR_WALK_ACCOUNTS: "user-settings", "user-chats", "user-other" or
// "console"; all by default); ctest runs the parts on their own (tests/shell/tests.cmake).
#include "backend/held_answers.h"
#include "backend/sample_admin.h"
#include "features/admin/lists/admin_support_page.h"
#include "features/chat/actions/forward_chat_picker.h"
#include "shared/change_forms.h"
#include "shared/city_autocomplete.h"
#include "shared/date_time_picker.h"
#include "shared/dialog_changes.h"
#include "shared/message_bar.h"
#include "shared/record_focus.h"
#include "support/screen_walk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <algorithm>

namespace {

// Which sections and accounts a run walks: of the sample account's rail the settings, the
// conversations or the other sections, and the administrator's console.
struct Part {
  bool settings = true;
  bool chats = true;
  bool otherSections = true;
  bool console = true;

  static Part fromEnvironment() {
    Part part;
    const QString accounts = qEnvironmentVariable("VEMTOR_WALK_ACCOUNTS");
    if (accounts == QLatin1String("user-settings")) part = {true, false, false, false};
    if (accounts == QLatin1String("user-chats")) part = {false, true, false, false};
    if (accounts == QLatin1String("user-other")) part = {false, false, true, false};
    if (accounts == QLatin1String("console")) part = {false, false, false, true};
    return part;
  }
  bool walksSection(const QString &section) const {
    if (section == QLatin1String("Admin")) return console;
    if (section == QLatin1String("Settings")) return settings;
    if (section == QLatin1String("Chats")) return chats;
    return otherSections;
  }
  bool walksUser() const { return settings || chats || otherSections; }
  // Whether the run meets the kind, where the program's list says a user opens it.
  bool meets(const DialogKindInfo &info) const {
    if (info.part == DialogPart::Console) return console;
    if (info.part == DialogPart::User || info.part == DialogPart::LongText)
      return walksSection(QString::fromLatin1(info.section));
    return false;
  }
};

Part part() { return Part::fromEnvironment(); }

// The dialog's main button: its filled one, as the kit's frame lays it out.
QPushButton *primaryOf(QWidget *dialog) {
  QPushButton *primary = nullptr;
  for (QPushButton *button : dialog->findChildren<QPushButton *>())
    if (button->isVisible() && button->property("variant").toString() == QLatin1String("filled")) primary = button;
  return primary;
}

// The record a row's control acts on (record_focus.h), or none for a control of no row.
QString recordOf(const QWidget *control) {
  for (const QWidget *w = control; w; w = w->parentWidget())
    if (RecordFocus::isRow(w)) return RecordFocus::keyOf(w);
  return {};
}

// The button that sends the change of a dialog of `info`'s kind; for a row's control, that of the
// row of `record` when one is named, else the first free one.
QAbstractButton *submitOf(QWidget *dialog, const DialogChangeInfo &info, const QString &record = {}) {
  if (info.sends == DialogSends::MainButton) return primaryOf(dialog);
  const QString name = QString::fromLatin1(info.note);
  // A choice of several: the first that is not the current one.
  if (name.endsWith(QLatin1Char('_'))) {
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
      if (button->objectName().startsWith(name) && button->isVisible() && button->isEnabled() &&
          button->accessibleDescription().isEmpty())
        return button;
    return nullptr;
  }
  const QList<QAbstractButton *> controls = dialog->findChildren<QAbstractButton *>(name);
  for (QAbstractButton *button : controls)
    if (button->isVisible() && (record.isEmpty() ? button->isEnabled() : recordOf(button) == record)) return button;
  for (QAbstractButton *button : controls)
    if (button->isVisible() && record.isEmpty()) return button;
  return nullptr;
}

// Whether `control` holds its presses for a change on its way: off, or marked busy while it keeps
// the keyboard (step_controls.h).
bool holds(const QAbstractButton *control) { return !control->isEnabled() || control->property("busy").toBool(); }

QString nameOf(const QWidget *widget) {
  const QString name = widget->accessibleName().isEmpty() ? widget->objectName() : widget->accessibleName();
  return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), name.left(40));
}

// What a user types into an empty field, by what the field is for.
QString entryFor(QLineEdit *field) {
  const QString name =
      (field->accessibleName() + QLatin1Char(' ') + field->placeholderText() + QLatin1Char(' ') + field->objectName())
          .toLower();
  if (field->echoMode() == QLineEdit::Password)
    return name.contains(QLatin1String("current")) ? QStringLiteral("vemtor-demo") : QStringLiteral("Walk-Passw0rd-26");
  if (name.contains(QLatin1String("mail"))) return QStringLiteral("walk.member@example.com");
  if (name.contains(QLatin1String("code"))) return QStringLiteral("000000");
  if (name.contains(QLatin1String("url")) || name.contains(QLatin1String("link")))
    return QStringLiteral("https://example.com/walk");
  if (name.contains(QLatin1String("countr"))) return QStringLiteral("DE");
  if (name.contains(QLatin1String("phone"))) return QStringLiteral("+38344123456");
  const Qt::InputMethodHints numbers = Qt::ImhDigitsOnly | Qt::ImhFormattedNumbersOnly;
  if (field->inputMethodHints() & numbers) return QStringLiteral("12");
  for (const char *figure : {"amount", "budget", "price", "rate", "cents", "days", "limit", "size", "number"})
    if (name.contains(QLatin1String(figure))) return QStringLiteral("12");
  return QStringLiteral("Walk entry");
}

// Answers the pickers of a form's days as a user would: tomorrow, at ten.
class TomorrowPicker : public DateTimePicker {
 public:
  QCoro::Task<std::optional<QDate>> pickDate(QWidget *, QString, QDate, QDate first, QDate last) override {
    co_return std::clamp(QDate::currentDate().addDays(1), first, last);
  }
  QCoro::Task<std::optional<QTime>> pickTime(QWidget *, QString, QTime) override { co_return QTime(10, 0); }
};

// Whether `field` belongs to a city's search, which takes a city only when one of its
// suggestions is picked.
bool inCitySearch(const QWidget *field) {
  for (const QWidget *w = field; w; w = w->parentWidget())
    if (qobject_cast<const CityAutocomplete *>(w)) return true;
  return false;
}

// Fills what a user must fill before the dialog sends: every empty field, a first choice in every
// drop-down without one, a city picked from its suggestions, a chat chosen to forward to. Where
// nothing was empty, a text is lengthened by a word (an edit that changes nothing may send
// nothing). Answers whether it filled anything.
bool fillIn(QWidget *dialog) {
  bool filled = false;
  for (QLineEdit *field : dialog->findChildren<QLineEdit *>()) {
    if (!field->isVisible() || !field->isEnabled() || field->isReadOnly() || !field->text().isEmpty()) continue;
    if (qobject_cast<QComboBox *>(field->parentWidget()) || inCitySearch(field)) continue;
    if (field->objectName().contains(QLatin1String("search"))) continue;
    field->setFocus();
    QTest::keyClicks(field, entryFor(field));
    filled = true;
  }
  QPlainTextEdit *written = nullptr;
  for (QPlainTextEdit *field : dialog->findChildren<QPlainTextEdit *>()) {
    if (!field->isVisible() || !field->isEnabled() || field->isReadOnly()) continue;
    if (!field->toPlainText().trimmed().isEmpty()) {
      if (!written) written = field;
      continue;
    }
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Walk text of a change"));
    filled = true;
  }
  for (QComboBox *box : dialog->findChildren<QComboBox *>())
    if (box->isVisible() && box->isEnabled() && box->currentIndex() < 0 && box->count() > 0) {
      box->setCurrentIndex(0);
      Q_EMIT box->activated(0);
      filled = true;
    }
  // A choice other than the one stored (a member's role), where the main button waits for one.
  if (QPushButton *primary = primaryOf(dialog); primary && !primary->isEnabled())
    for (QRadioButton *choice : dialog->findChildren<QRadioButton *>())
      if (choice->isVisible() && choice->isEnabled() && !choice->isChecked()) {
        choice->click();
        filled = true;
        break;
      }
  if (!filled && written) {
    written->setFocus();
    written->moveCursor(QTextCursor::End);
    QTest::keyClicks(written, QStringLiteral(" 2"));
    filled = true;
  }
  // A city is searched for and its first suggestion picked, from the keyboard.
  dialog->window()->activateWindow();
  (void)QTest::qWaitForWindowActive(dialog->window(), 1000);
  for (CityAutocomplete *city : dialog->findChildren<CityAutocomplete *>()) {
    auto *field = city->findChild<QLineEdit *>();
    if (!field || !city->isVisible() || !field->text().isEmpty()) continue;
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Pri"));
    if (QTest::qWaitFor([&] { return city->suggestionList()->isVisible(); }, screen_walk::kDialogWaitMs)) {
      QTest::keyClick(field, Qt::Key_Down);
      QTest::keyClick(field, Qt::Key_Return);
      filled = true;
    }
  }
  // A day is chosen for every empty day of a post.
  TomorrowPicker tomorrow;
  DateTimePicker::setCurrent(&tomorrow);
  for (PostDateField *day : dialog->findChildren<PostDateField *>())
    if (day->isVisible() && day->text().isEmpty()) {
      QTest::mouseClick(day->lineEdit(), Qt::LeftButton);
      (void)QTest::qWaitFor([&] { return !day->text().isEmpty(); }, 1000);
      filled = true;
    }
  DateTimePicker::setCurrent(nullptr);
  if (auto *picker = qobject_cast<ForwardChatPicker *>(dialog); picker && picker->selectedChatIds().isEmpty()) {
    QListView *list = picker->list();
    if (list->model()->rowCount() > 0)
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
  }
  return filled;
}

// Changes one short member of a stored record as a user would, and says which field and what it
// shows now: a figure given a digit in front, else a text lengthened by a word.
std::optional<std::pair<QPointer<QLineEdit>, QString>> changeOneMember(QWidget *dialog) {
  const screen_walk::ShortField found = screen_walk::shortFieldOf(dialog, [](QLineEdit *field) {
    return field->echoMode() != QLineEdit::Normal || qobject_cast<QComboBox *>(field->parentWidget()) ||
           inCitySearch(field);
  });
  if (!found.field) return std::nullopt;
  screen_walk::changeShortField(found);
  return std::pair{QPointer<QLineEdit>(found.field), found.field->text()};
}

// What a row found: whether the walk met it, what went wrong, and the changes the server got.
struct Trip {
  bool reached = false;
  QStringList faults;
  QStringList changes;
};

}  // namespace

class TravellingChangeWalkTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase();
  void cleanupTestCase();
  void aDialogSendsItsChangeOnce_data();
  void aDialogSendsItsChangeOnce();
  void aFormSendsItsChangeOnce_data();
  void aFormSendsItsChangeOnce();

 private:
  void walkAs(const QByteArray &token, const std::function<bool(ShellSection)> &wanted);
  void sendTwice(QWidget *dialog, DialogKind kind, const std::function<bool()> &press);
  void sendFormTwice(const ChangeFormInfo &form, QWidget *window);
  // Presses `submit` (and what the dialogs it opens in turn ask for) and waits until the server
  // got a change; false, said in `trip`, when none came.
  bool pressAndSend(QAbstractButton *submit, Trip &trip);
  // Follows a press: fills and confirms each dialog it opens on top, until a change reaches the
  // server or nothing more happens.
  void confirmWhatOpens(const QList<QWidget *> &before, int depth);
  // Closes `dialog` as a user does, with Escape; whether it closed.
  bool closeWithEscape(QWidget *dialog);
  // Presses `press` while the answers are held and waits for the dialog it opens; none when the
  // press offered nothing (a busy opener) or nothing opened once the server was quiet.
  QWidget *reopen(const std::function<bool()> &press);
  // Lets the program work until the stand-in has been quiet (every request answered or held)
  // for `quietMs`, or until `done` holds (answered then).
  bool quietUnless(const std::function<bool()> &done, int quietMs);
  void quiet();
  int changeCount();
  QStringList takeChanges();
  void hold();
  void release();
  void closeNewDialogs(const QList<QWidget *> &before);
  static QStringList twice(const QStringList &changes);

  std::unique_ptr<screen_walk::ScreenWalk> walk_;
  std::shared_ptr<HeldAnswers> held_;
  QMap<QString, Trip> dialogs_;
  QMap<QString, Trip> forms_;
};

void TravellingChangeWalkTest::hold() {
  walk_->standin().run([this](StandinServer &, RealtimeStandin &) { held_->hold(); });
}

void TravellingChangeWalkTest::release() {
  walk_->standin().run([this](StandinServer &, RealtimeStandin &) { held_->release(); });
}

int TravellingChangeWalkTest::changeCount() {
  int count = 0;
  walk_->standin().run([&](StandinServer &, RealtimeStandin &) { count = int(held_->changes().size()); });
  return count;
}

QStringList TravellingChangeWalkTest::takeChanges() {
  QStringList changes;
  walk_->standin().run([&](StandinServer &, RealtimeStandin &) {
    changes = held_->changes();
    held_->clearChanges();
  });
  return changes;
}

QStringList TravellingChangeWalkTest::twice(const QStringList &changes) {
  QStringList found;
  for (const QString &change : changes)
    if (changes.count(change) > 1 && !found.contains(change)) found << change;
  return found;
}

bool TravellingChangeWalkTest::quietUnless(const std::function<bool()> &done, int quietMs) {
  QElapsedTimer clock;
  clock.start();
  qint64 quietSince = 0;
  int seen = walk_->standin().received();
  // The freeze guard: a step that never quiets is the walk's time lost, not a verdict.
  while (clock.elapsed() < 60000) {
    QTest::qWait(20);
    if (done && done()) return true;
    const int received = walk_->standin().received();
    if (received != seen || received != walk_->standin().answered()) {
      seen = received;
      quietSince = clock.elapsed();
    } else if (clock.elapsed() - quietSince >= quietMs) {
      return false;
    }
  }
  return false;
}

void TravellingChangeWalkTest::quiet() { quietUnless({}, 400); }

void TravellingChangeWalkTest::closeNewDialogs(const QList<QWidget *> &before) {
  for (QWidget *d : walk_->dialogsOpen()) {
    if (before.contains(d)) continue;
    if (auto *box = qobject_cast<QDialog *>(d))
      box->reject();
    else if (!QMetaObject::invokeMethod(d, "dismiss"))
      QMetaObject::invokeMethod(d, "close");
  }
}

void TravellingChangeWalkTest::confirmWhatOpens(const QList<QWidget *> &before, int depth) {
  if (depth > 3) return;
  const int changes = changeCount();
  QPointer<QWidget> opened;
  (void)QTest::qWaitFor(
      [&] {
        for (QWidget *d : walk_->dialogsOpen())
          if (!before.contains(d)) opened = d;
        return opened || changeCount() > changes;
      },
      1500 * screen_walk::kSlowness);
  if (!opened || changeCount() > changes) return;
  quiet();
  if (!opened || !opened->isVisible()) return;
  fillIn(opened);
  // Confirmed with what its kind sends by, else its main button.
  const std::optional<DialogKind> kind = dialogKindOf(opened);
  QAbstractButton *confirm = kind && dialogChangeInfo(*kind).sends != DialogSends::Nothing
                                 ? submitOf(opened, dialogChangeInfo(*kind))
                                 : primaryOf(opened);
  if (!confirm || !confirm->isEnabled()) return;
  const QList<QWidget *> now = walk_->dialogsOpen();
  confirm->click();
  confirmWhatOpens(now, depth + 1);
}

bool TravellingChangeWalkTest::pressAndSend(QAbstractButton *submit, Trip &trip) {
  const int before = changeCount();
  const QList<QWidget *> open = walk_->dialogsOpen();
  const QString name = nameOf(submit);
  QPointer<QAbstractButton> pressed(submit);
  submit->click();
  confirmWhatOpens(open, 0);
  // What the program said instead: a message bar in the dialog or over the window.
  QString said;
  const auto sent = [&] {
    for (QWidget *top : QApplication::topLevelWidgets())
      for (const MessageBar *bar : top->findChildren<MessageBar *>())
        if (bar->isVisible()) said = bar->text();
    return changeCount() > before;
  };
  if (QTest::qWaitFor(sent, screen_walk::kDialogWaitMs)) return true;
  trip.faults
      << QStringLiteral("%1 sent no change: %2").arg(name, said.isEmpty() ? QStringLiteral("nothing said") : said);
  return false;
}

bool TravellingChangeWalkTest::closeWithEscape(QWidget *dialog) {
  QPointer<QWidget> shown(dialog);
  if (!walk_->isOpen(shown)) return true;
  QWidget *target = shown->focusWidget() ? shown->focusWidget() : shown.data();
  QTest::keyClick(target, Qt::Key_Escape);
  return QTest::qWaitFor([&] { return !walk_->isOpen(shown); }, screen_walk::kLayerWaitMs);
}

QWidget *TravellingChangeWalkTest::reopen(const std::function<bool()> &press) {
  // What the closing ended has ended (a step's coroutine resumes in a later turn of the loop).
  quiet();
  const QList<QWidget *> before = walk_->dialogsOpen();
  if (!press()) return nullptr;
  QPointer<QWidget> dialog;
  // A dialog opens at once, or after what it loads first; nothing more coming, none opens.
  quietUnless(
      [&] {
        for (QWidget *d : walk_->dialogsOpen())
          if (!before.contains(d)) dialog = d;
        return bool(dialog);
      },
      600);
  if (dialog) quiet();
  return dialog;
}

void TravellingChangeWalkTest::sendTwice(QWidget *dialog, DialogKind kind, const std::function<bool()> &press) {
  Trip &trip = dialogs_[dialogKindName(kind)];
  // A kind met again elsewhere (a confirmation) was sent where it was met first.
  if (trip.reached) return;
  trip.reached = true;
  const DialogChangeInfo &info = dialogChangeInfo(kind);
  if (info.sends == DialogSends::Nothing) return;
  QList<QWidget *> under = walk_->dialogsOpen();
  under.removeAll(dialog);
  QPointer<QWidget> first(dialog);
  // The dialogs it was opened from (a form that asks for a code), which opening it again needs.
  QList<QPointer<QWidget>> opener;
  for (QWidget *w = dialog->parentWidget(); w; w = w->parentWidget())
    if (qobject_cast<QDialog *>(w)) opener << w;
  walk_->settle();
  takeChanges();

  // Sent while the server holds its answer back: a stored record with one member changed, else
  // with what a user must fill.
  std::optional<std::pair<QPointer<QLineEdit>, QString>> changed;
  if (dialogKindInfo(kind).editsStoredRecord) changed = changeOneMember(first);
  fillIn(first);
  QAbstractButton *submit = submitOf(first, info);
  if (!submit || !submit->isEnabled()) {
    trip.faults << QStringLiteral("offers no free control to send with");
    return;
  }
  // The record of the row pressed, whose control the dialog opened again must hold.
  const QString record = recordOf(submit);
  hold();
  if (!pressAndSend(submit, trip)) {
    release();
    walk_->settle();
    closeNewDialogs(under);
    walk_->settle();
    return;
  }
  // Left as a user leaves a dialog whose answer is slow.
  if (first && !closeWithEscape(first)) {
    // It keeps the user until the answer comes (the posting forms do): Escape and a second press
    // there reach nothing.
    if (QAbstractButton *again = submitOf(first, info, record)) {
      if (!holds(again)) trip.faults << QStringLiteral("offers its submit again while its change travels");
      again->click();
    }
  } else if (!std::all_of(opener.cbegin(), opener.cend(),
                          [](const QPointer<QWidget> &d) { return d && d->isVisible(); })) {
    // The dialog it was opened from went with the change (a code that confirms a form): opened
    // again, it is that dialog's.
  } else if (QPointer<QWidget> again = reopen(press)) {
    // Opened again while the first change travels: busy, its submit held, whatever is filled in.
    fillIn(again);
    QAbstractButton *secondSubmit = submitOf(again, info, record);
    const QStringList firstChanges = [this] {
      QStringList changes;
      walk_->standin().run([&](StandinServer &, RealtimeStandin &) { changes = held_->changes(); });
      return changes;
    }();
    const bool free = secondSubmit && !holds(secondSubmit);
    const QString pressed = secondSubmit ? nameOf(secondSubmit) : QString();
    // A row's record no longer listed (the server took its removal before answering) offers
    // nothing to press again.
    if (!secondSubmit && record.isEmpty())
      trip.faults << QStringLiteral("opened again without its control to send with");
    if (secondSubmit) {
      const QList<QWidget *> open = walk_->dialogsOpen();
      secondSubmit->click();
      confirmWhatOpens(open, 0);
    }
    QTest::qWait(200);
    release();
    walk_->settle();
    // A free submit holds nothing: it sent the change again (told below), or nothing, or, where
    // the press reached the next record's row because the first one's is busy, that record's.
    if (free) {
      QStringList second;
      walk_->standin().run([&](StandinServer &, RealtimeStandin &) { second = held_->changes(); });
      second = second.mid(firstChanges.size());
      const bool another = !second.isEmpty() && std::none_of(second.cbegin(), second.cend(), [&](const QString &c) {
        return firstChanges.contains(c);
      });
      if (!another)
        trip.faults << QStringLiteral("opened again with %1 free while the first change travels").arg(pressed);
    }
    // Once the first change landed the dialog opened again is free again (or has said so and
    // closed).
    if (walk_->isOpen(again))
      if (QAbstractButton *after = submitOf(again, info, record); after && after->property("busy").toBool())
        trip.faults << QStringLiteral("still busy once the first change landed");
  }
  release();
  walk_->settle();
  closeNewDialogs(under);
  walk_->settle();
  trip.changes = takeChanges();
  for (const QString &change : twice(trip.changes)) trip.faults << QStringLiteral("sent twice: ") + change;

  // The record as the server holds it: opened once more, the member changed shows as sent.
  if (changed && changed->first) {
    const QString expected = changed->second;
    const QString field = nameOf(changed->first);
    if (QPointer<QWidget> last = walk_->dialogOpenedBy(press)) {
      bool shows = false;
      for (QLineEdit *edit : last->findChildren<QLineEdit *>())
        if (edit->isVisible() && edit->text() == expected) shows = true;
      if (!shows) trip.faults << QStringLiteral("opened after the change landed without %1 as sent").arg(field);
      closeNewDialogs(under);
      walk_->settle();
    }
  }
}

void TravellingChangeWalkTest::sendFormTwice(const ChangeFormInfo &form, QWidget *window) {
  Trip &trip = forms_[QString::fromLatin1(form.name)];
  if (trip.reached) return;
  trip.reached = true;
  const auto find = [&](const char *name) -> QWidget * {
    for (QWidget *w : window->findChildren<QWidget *>(QString::fromLatin1(name)))
      if (w->isVisible()) return w;
    return nullptr;
  };
  const auto submitNow = [&] { return qobject_cast<QAbstractButton *>(find(form.submit)); };
  QWidget *field = find(form.field);
  QAbstractButton *submit = submitNow();
  if (!field || !submit) {
    trip.faults << QStringLiteral("shows no %1 or %2").arg(QLatin1String(form.field), QLatin1String(form.submit));
    return;
  }
  walk_->settle();
  takeChanges();
  // The user's change: a word added to the stored value, or a reply typed.
  const auto type = [](QWidget *into, const QString &text) {
    into->setFocus();
    if (auto *line = qobject_cast<QLineEdit *>(into)) line->end(false);
    if (auto *plain = qobject_cast<QPlainTextEdit *>(into)) plain->moveCursor(QTextCursor::End);
    QTest::keyClicks(into, text);
  };
  const auto textOf = [](QWidget *of) {
    if (auto *line = qobject_cast<QLineEdit *>(of)) return line->text();
    if (auto *plain = qobject_cast<QPlainTextEdit *>(of)) return plain->toPlainText();
    return QString();
  };
  type(field, form.editsStoredRecord ? QStringLiteral(" Walk") : QStringLiteral("Walk reply"));
  const QString sent = textOf(field);
  hold();
  if (!pressAndSend(submit, trip)) {
    release();
    walk_->settle();
    return;
  }
  // Left and come back to, while the change travels.
  AppShell *shell = walk_->shell();
  const auto section = ShellSection(QMetaEnum::fromType<ShellSection>().keyToValue(form.section));
  switch (form.place) {
    case ChangeFormPlace::Section:
      // To a section that sends nothing of its own (the board counts its banners' impressions).
      shell->setSection(section == ShellSection::Feedback ? ShellSection::Settings : ShellSection::Feedback);
      quiet();
      shell->setSection(section);
      break;
    case ChangeFormPlace::SupportTicket:
      if (auto *settings = shell->findChild<SettingsScreen *>()) {
        settings->closeSubPage();
        quiet();
        settings->openSubPage(SettingsSubPage::Support);
        quiet();
        if (auto *support = qobject_cast<SupportScreen *>(settings->subPage());
            support && !support->tickets().isEmpty())
          support->select(support->tickets().first().id);
      }
      break;
    case ChangeFormPlace::ConsoleTicket:
      if (auto *console = shell->findChild<AdminScreen *>()) {
        const int tab = console->tabs()->index();
        console->tabs()->setIndex(tab == 0 ? 1 : 0);
        quiet();
        console->tabs()->setIndex(tab);
        quiet();
        if (auto *support = qobject_cast<AdminSupportPage *>(console->page(tab));
            support && !support->tickets().isEmpty())
          support->select(support->tickets().first().id);
      }
      break;
  }
  quiet();
  QAbstractButton *again = submitNow();
  QWidget *againField = find(form.field);
  if (!again || !againField) {
    trip.faults << QStringLiteral("not shown again after coming back");
  } else {
    if (!holds(again)) trip.faults << QStringLiteral("came back with its submit free while the first change travels");
    // A user who does not see the change sends it again.
    if (!form.editsStoredRecord && textOf(againField).isEmpty()) type(againField, QStringLiteral("Walk reply"));
    again->click();
  }
  QTest::qWait(200);
  release();
  walk_->settle();
  trip.changes = takeChanges();
  for (const QString &change : twice(trip.changes)) trip.faults << QStringLiteral("sent twice: ") + change;
  if (QAbstractButton *after = submitNow(); after && after->property("busy").toBool())
    trip.faults << QStringLiteral("still busy once the change landed");
  // A stored record shows what the server holds: the value sent, not the one from before it.
  if (form.editsStoredRecord)
    if (QWidget *shown = find(form.field); shown && textOf(shown) != sent)
      trip.faults << QStringLiteral("shows \"%1\" once \"%2\" landed").arg(textOf(shown).left(60), sent.left(60));
}

void TravellingChangeWalkTest::walkAs(const QByteArray &token, const std::function<bool(ShellSection)> &wanted) {
  screen_walk::ScreenWalk::Options options;
  options.token = token;
  options.standin = [this](StandinServer &server, RealtimeStandin &) { held_ = HeldAnswers::install(server); };
  options.anyDialog = [this](QWidget *dialog, DialogKind kind, const std::function<bool()> &press) {
    sendTwice(dialog, kind, press);
  };
  walk_ = std::make_unique<screen_walk::ScreenWalk>(options);
  QVERIFY2(walk_->start(), "the program did not start");
  const QMap<QString, ChangeFormPlace> screens{
      {QStringLiteral("support ticket"), ChangeFormPlace::SupportTicket},
      {QStringLiteral("console support ticket"), ChangeFormPlace::ConsoleTicket}};
  walk_->walk(
      [&](const QString &name, QWidget *window) {
        for (const ChangeFormInfo &form : changeForms()) {
          const bool here = form.place == ChangeFormPlace::Section
                                ? name == QStringLiteral("section ") + QString::fromLatin1(form.section)
                                : screens.value(name, ChangeFormPlace::Section) == form.place && screens.contains(name);
          if (here) sendFormTwice(form, window);
        }
      },
      wanted);
  walk_.reset();
}

void TravellingChangeWalkTest::initTestCase() {
  const Part run = part();
  const QMetaEnum sections = QMetaEnum::fromType<ShellSection>();
  if (run.walksUser())
    walkAs(sample::kToken, [run, sections](ShellSection section) {
      return section != ShellSection::Admin && run.walksSection(QString::fromLatin1(sections.valueToKey(int(section))));
    });
  if (run.console) walkAs(sample::kAdminToken, [](ShellSection section) { return section == ShellSection::Admin; });
}

void TravellingChangeWalkTest::cleanupTestCase() { walk_.reset(); }

void TravellingChangeWalkTest::aDialogSendsItsChangeOnce_data() {
  QTest::addColumn<int>("kind");
  for (const DialogKindInfo &info : dialogKinds()) QTest::newRow(info.name) << int(info.kind);
}

void TravellingChangeWalkTest::aDialogSendsItsChangeOnce() {
  QFETCH(int, kind);
  const DialogKindInfo &info = dialogKindInfo(DialogKind(kind));
  const DialogChangeInfo &change = dialogChangeInfo(DialogKind(kind));
  if (change.sends == DialogSends::Nothing)
    QSKIP(qPrintable(QStringLiteral("sends nothing: ") + QString::fromLatin1(change.note)));
  if (info.part == DialogPart::AfterAChange) QSKIP("no walk meets it without a change sent first");
  if (info.part == DialogPart::SignedOut) QSKIP("the sign-in screen's kinds send nothing");
  if (!part().meets(info)) QSKIP("another run walks where it opens");
  const Trip trip = dialogs_.value(QString::fromLatin1(info.name));
  QVERIFY2(trip.reached, qPrintable(QStringLiteral("the walk did not open dialog ") + QString::fromLatin1(info.name)));
  QVERIFY2(
      trip.faults.isEmpty(),
      qPrintable(QString::fromLatin1(info.name) + QStringLiteral(":\n  ") + trip.faults.join(QStringLiteral("\n  ")) +
                 QStringLiteral("\n  changes: ") + trip.changes.join(QStringLiteral(", "))));
}

void TravellingChangeWalkTest::aFormSendsItsChangeOnce_data() {
  QTest::addColumn<QString>("form");
  for (const ChangeFormInfo &form : changeForms()) QTest::newRow(form.name) << QString::fromLatin1(form.name);
}

void TravellingChangeWalkTest::aFormSendsItsChangeOnce() {
  QFETCH(QString, form);
  for (const ChangeFormInfo &info : changeForms()) {
    if (QString::fromLatin1(info.name) != form) continue;
    if (!part().walksSection(QString::fromLatin1(info.section))) QSKIP("another run walks where it shows");
    const Trip trip = forms_.value(form);
    QVERIFY2(trip.reached, qPrintable(QStringLiteral("the walk did not reach form ") + form));
    QVERIFY2(trip.faults.isEmpty(),
             qPrintable(form + QStringLiteral(":\n  ") + trip.faults.join(QStringLiteral("\n  ")) +
                        QStringLiteral("\n  changes: ") + trip.changes.join(QStringLiteral(", "))));
  }
}

QTEST_MAIN(TravellingChangeWalkTest)
#include "travelling_change_walk_test.moc"
