// test-label: walk
// What the user did not change goes back as the server holds it, and what the user changed goes
// back with exactly that change. Every form that edits a stored record, from the program's own
// lists (the dialog kinds marked so in shared/dialog_kind.h and the screen forms of
// shared/change_forms.h), is opened where a user opens it with every text people read and every
// value of a set held in one class of stored values, and saved after each kind of edit: none; one
// other member changed; and each long text edited at its end, at its start, with a part in its
// middle pasted over, and replaced whole (support/held_edits.h). The stand-in judges each change
// request member by member against the record as it told the client, with exactly the edits the
// walk made (backend/held_records.h): a member sent cut, emptied, rewritten (its line breaks or
// spaces in other forms) or otherwise changed fails the row, which names the form, the class and
// the edit, by the member's name. A text too long to edit in place must say so and go back whole
// unless it was replaced; every other is edited in place. No step may hold the program for the
// walks' freeze guard. Forms and sections come from the lists, so a form marked later is walked
// without a line added here (tests/support/screen_walk.h opens the dialogs).
//
// The classes: 1,500 and 12,000 characters of lines, 400,000 characters without a blank or a line
// break, and lines holding every line break and special space an editor keeps in forms of its own
// (sample_long_texts::Shape). Each class and account is a run of its own (tests/shell/tests.cmake):
// VEMTOR_ROUND_TRIP_CLASS ("1500", "12000", "400000" or "spaces") and VEMTOR_ROUND_TRIP_ACCOUNT
// ("user": the sample account's My posts and company profile; "console": the administrator's
// console); without them, a run walks every one.
#include "backend/held_records.h"
#include "backend/sample_admin.h"
#include "backend/sample_long_strings.h"
#include "core/state/app_state.h"
#include "core/state/record_marks.h"
#include "shared/change_forms.h"
#include "shared/city_autocomplete.h"
#include "shared/message_bar.h"
#include "shared/text_entry.h"
#include "shared/toggle_switch.h"
#include "support/held_edits.h"
#include "support/loop_watch.h"
#include "support/screen_walk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QTest>
#include <algorithm>

namespace {

// A form laid in a screen that edits a stored record, as its screen recorded it.
bool isStoredRecordForm(const QWidget *widget) {
  const std::optional<ChangeForm> form = changeFormOf(widget);
  return form && changeFormInfo(*form).editsStoredRecord;
}

using sample_long_texts::Shape;

struct HeldClass {
  const char *key;
  const char *name;
  qsizetype size;
  Shape shape;
  // Whether its texts are too long to edit in place: in a one-line field (which lays its whole
  // line out at every key), and in a multi-line editor.
  bool asideInField;
  bool asideInEditor;
};

const QList<HeldClass> &heldClasses() {
  static const QList<HeldClass> kClasses{
      {"1500", "1,500 characters", 1500, Shape::Lines, false, false},
      {"12000", "12,000 characters", 12000, Shape::Lines, true, false},
      {"400000", "400,000 characters without a blank", 400000, Shape::Unbroken, true, true},
      {"spaces", "line breaks and special spaces", 1500, Shape::BreaksAndSpaces, false, false},
  };
  return kClasses;
}

// The saves of each form, one per kind of edit.
enum class Trip { AsOpened, OtherMember, AtTheEnd, AtTheStart, MiddlePastedOver, ReplacedWhole };
constexpr Trip kTrips[] = {Trip::AsOpened,   Trip::OtherMember,      Trip::AtTheEnd,
                           Trip::AtTheStart, Trip::MiddlePastedOver, Trip::ReplacedWhole};

std::optional<held_edits::Edit> textEditOf(Trip trip) {
  switch (trip) {
    case Trip::AtTheEnd:
      return held_edits::Edit::AtTheEnd;
    case Trip::AtTheStart:
      return held_edits::Edit::AtTheStart;
    case Trip::MiddlePastedOver:
      return held_edits::Edit::MiddlePastedOver;
    case Trip::ReplacedWhole:
      return held_edits::Edit::ReplacedWhole;
    default:
      return std::nullopt;
  }
}

QString nameOf(Trip trip) {
  if (trip == Trip::AsOpened) return QStringLiteral("saved as it opened");
  if (trip == Trip::OtherMember) return QStringLiteral("one other member changed");
  return QStringLiteral("each long text ") + held_edits::nameOf(*textEditOf(trip));
}

enum class Account { User, Console };

// A form that edits a stored record, as the lists declare it.
struct Form {
  QString name;
  Account account;
  // The rail's section that shows it or opens it.
  QString section;
};

QList<Form> storedRecordForms() {
  QList<Form> forms;
  for (const DialogKindInfo &info : dialogKinds())
    if (info.editsStoredRecord)
      forms.append({QString::fromLatin1(info.name), info.part == DialogPart::Console ? Account::Console : Account::User,
                    info.part == DialogPart::Console ? QStringLiteral("Admin") : QString::fromLatin1(info.section)});
  for (const ChangeFormInfo &info : changeForms())
    if (info.editsStoredRecord)
      forms.append({QString::fromLatin1(info.name), Account::User, QString::fromLatin1(info.section)});
  return forms;
}

struct Run {
  HeldClass held;
  Account account;
};

// The runs the environment names, or every one.
QList<Run> runsFromEnvironment() {
  const QString wantedClass = qEnvironmentVariable("VEMTOR_ROUND_TRIP_CLASS");
  const QString wantedAccount = qEnvironmentVariable("VEMTOR_ROUND_TRIP_ACCOUNT");
  QList<Run> runs;
  for (const HeldClass &held : heldClasses()) {
    if (!wantedClass.isEmpty() && wantedClass != QLatin1String(held.key)) continue;
    for (const auto &[account, name] : {std::pair{Account::User, "user"}, std::pair{Account::Console, "console"}})
      if (wantedAccount.isEmpty() || wantedAccount == QLatin1String(name)) runs.append({held, account});
  }
  return runs;
}

QString rowOf(const QString &form, const HeldClass &held, Trip trip) {
  return QStringLiteral("%1, %2, %3").arg(form, QLatin1String(held.name), nameOf(trip));
}

// A freeze, as the screen walks judge it (tests/shell/screen_walk_test.cpp): the event loop held
// by the UI thread's own work for a second, eight in the sanitizers' build.
#ifdef __SANITIZE_ADDRESS__
constexpr double kFreezeMs = 8000;
#else
constexpr double kFreezeMs = 1000;
#endif

// Waits at most the dialogs' wait for `done`, running the event loop without the pauses of
// QTest::qWaitFor: a change's body goes to the network's own thread a piece per turn of the
// loop, and a pause per turn makes a body of megabytes take seconds to leave.
bool waitFor(const std::function<bool()> &done) {
  QElapsedTimer clock;
  clock.start();
  QTimer wake;
  wake.start(5);
  while (!done()) {
    if (clock.elapsed() > screen_walk::kDialogWaitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// Waits until no change of any record runs (an open dialog keeps its record busy): a form is
// pressed again, and what opens a dialog again is pressed, only once the record's last change has
// ended (a press on a busy record sends and opens nothing). The answer to a change of 400,000
// characters takes seconds in the sanitized build, after the walk has seen the request.
void waitForChangesToEnd(AppState *state) {
  (void)waitFor([state] {
    const QList<RecordMarks *> marks = state->findChildren<RecordMarks *>();
    return std::all_of(marks.cbegin(), marks.cend(), [](const RecordMarks *m) { return m->isIdle(); });
  });
}

// A text long enough to count as one of the class's (the shortest class has 1,500 characters).
constexpr qsizetype kLongText = 1000;

// The dialog's main button, the filled one the kit's frame lays out, enabled or not.
QPushButton *mainButtonOf(QWidget *dialog) {
  QPushButton *primary = nullptr;
  for (QPushButton *button : dialog->findChildren<QPushButton *>())
    if (button->isVisible() && button->property("variant").toString() == QLatin1String("filled")) primary = button;
  return primary;
}

QString valueOf(QWidget *control) {
  if (auto *field = qobject_cast<PlainField *>(control)) return field->value();
  if (auto *editor = qobject_cast<PlainEditor *>(control)) return editor->value();
  return {};
}

bool holdsAside(QWidget *control) {
  if (auto *field = qobject_cast<PlainField *>(control)) return field->holdsAside();
  if (auto *editor = qobject_cast<PlainEditor *>(control)) return editor->holdsAside();
  return false;
}

// The kit's fields and editors of `form` a user can reach: shown, enabled, and editable or
// holding their text aside.
QList<QWidget *> textControlsOf(QWidget *form) {
  QList<QWidget *> controls;
  for (QWidget *widget : form->findChildren<QWidget *>()) {
    auto *field = qobject_cast<PlainField *>(widget);
    auto *editor = qobject_cast<PlainEditor *>(widget);
    if ((!field && !editor) || !widget->isVisible() || !widget->isEnabled()) continue;
    if (!holdsAside(widget) && (field ? field->isReadOnly() : editor->isReadOnly())) continue;
    controls.append(widget);
  }
  return controls;
}

// Changes one member as a user would, and says which control: a short figure given a digit in
// front, else a check box or a switch turned, else a short text (one the field shows whole)
// lengthened by a word, else another entry of a drop-down. A figure first, as a record holds it
// more surely than a flag.
QString changeOneMember(QWidget *form) {
  QAbstractButton *flag = nullptr;
  for (QAbstractButton *button : form->findChildren<QAbstractButton *>())
    if (!flag && button->isVisible() && button->isEnabled() &&
        (qobject_cast<QCheckBox *>(button) || qobject_cast<ToggleSwitch *>(button)))
      flag = button;
  const screen_walk::ShortField found =
      screen_walk::shortFieldOf(form, [](QLineEdit *field) { return !qobject_cast<PlainField *>(field); });
  if (found.figure) {
    screen_walk::changeShortField(found);
    return screen_walk::describe(found.field);
  }
  if (flag) {
    flag->click();
    return screen_walk::describe(flag);
  }
  if (found.field) {
    screen_walk::changeShortField(found);
    return screen_walk::describe(found.field);
  }
  // The last entry offered: not the held value, nor its beginning (a stored value lengthened from
  // an offered one), which another version of the record may hold.
  for (QComboBox *box : form->findChildren<QComboBox *>()) {
    if (!box->isVisible() || !box->isEnabled()) continue;
    const QString current = box->currentData().toString();
    for (int i = box->count() - 1; i >= 0; --i)
      if (!current.startsWith(box->itemData(i).toString())) {
        box->setCurrentIndex(i);
        return screen_walk::describe(box);
      }
  }
  return {};
}

// Fills, while the dialog's main button waits for it, the next empty text a new change asks for
// (a reason): none of the record's own.
void fillWhatTheChangeAsks(QWidget *dialog) {
  QPushButton *primary = mainButtonOf(dialog);
  for (QWidget *control : textControlsOf(dialog)) {
    if (!primary || primary->isEnabled()) return;
    if (!valueOf(control).isEmpty()) continue;
    control->setFocus();
    QTest::keyClicks(control, QStringLiteral("Checked by the round trip."));
  }
}

// A request's members judged: those sent otherwise than held or than their edit, those changed
// where no edit was expected, and the edits that reached a member.
struct Judged {
  QStringList faults;
  QStringList others;
  QSet<qsizetype> reached;
};

Judged judged(const QString &request, const QList<held_records::Member> &members) {
  Judged out;
  for (const held_records::Member &member : members) {
    if (member.edit >= 0) out.reached.insert(member.edit);
    if (member.verdict == held_records::Verdict::Same) continue;
    QString said = QStringLiteral("%1: %2 %3").arg(request, member.path, held_records::verdictName(member.verdict));
    if (member.sent >= 0) said += QStringLiteral(" (%1 of %2 characters sent)").arg(member.sent).arg(member.held);
    if (member.editLost) said += QStringLiteral(", as held: the edit was lost");
    if (member.verdict == held_records::Verdict::Changed && member.edit < 0)
      out.others << said;
    else
      out.faults << said;
  }
  return out;
}

// The differences found in `comparisons`: every member sent otherwise than held or than its edit,
// beyond the `changed` members the walk changed itself, and every edit that reached no member.
// A record told in several versions is judged against the one that leaves the fewest faults: a
// member the user changed may match another version best.
QStringList faultsIn(const QList<held_records::Comparison> &comparisons, int changed,
                     const QList<held_records::Edit> &edits) {
  if (comparisons.isEmpty()) return {QStringLiteral("sent no change of a record the stand-in holds")};
  Judged all;
  for (const held_records::Comparison &comparison : comparisons) {
    Judged best = judged(comparison.request, comparison.members);
    const auto score = [changed](const Judged &j) {
      return j.faults.size() * 1000 + std::abs(j.others.size() - changed);
    };
    for (const QList<held_records::Member> &members : comparison.alternatives)
      if (Judged other = judged(comparison.request, members); score(other) < score(best)) best = std::move(other);
    all.faults << best.faults;
    all.others << best.others;
    all.reached.unite(best.reached);
  }
  QStringList faults = all.faults;
  if (all.others.size() != changed || !faults.isEmpty()) faults << all.others;
  if (changed > 0 && all.others.isEmpty()) faults << QStringLiteral("the member changed went back unchanged");
  for (qsizetype i = 0; i < edits.size(); ++i)
    if (!all.reached.contains(i))
      faults << QStringLiteral("the edit of a text of %1 characters reached no member sent").arg(edits[i].held.size());
  return faults;
}

// The platform settings as another client stored them: the sample holds few public texts, so one of
// each kind the editors hold (a line, a text, lines, questions, a download entry) is stored before
// the walk, through the stand-in's own route.
void storeSettings(StandinServer &server) {
  const QJsonObject publicContent{
      {"brand", QJsonObject{{"product_name", "Vemtor"},
                            {"registered_office", "Vemtor L.L.C., Rr. Agim Ramadani 15, 10000 Prishtinë, Kosovo"},
                            {"address_lines", QJsonArray{"Rr. Agim Ramadani 15", "10000 Prishtinë, Kosovo"}}}},
      {"landing",
       QJsonObject{{"hero_pills", QJsonArray{"Verified carriers", "Live loads board"}},
                   {"joining_questions", QJsonArray{QJsonObject{{"question", "Who can join Vemtor?"},
                                                                {"answer", "Transport companies and forwarders."}}}}}}};
  const QJsonObject appDownloads{{"windows", QJsonObject{{"label", "Vemtor for Windows"},
                                                         {"store_url", "https://apps.microsoft.com/detail/vemtor"},
                                                         {"direct_url", "/downloads/Vemtor-Windows.msix"},
                                                         {"preferred_link_type", "store"}}}};
  const StandinHandler save = server.routeFor("PUT", QStringLiteral("/api/admin/platform-settings"));
  for (const auto &[key, part] :
       {std::pair{"public_content", publicContent}, std::pair{"app_downloads", appDownloads}}) {
    StandinRequest request;
    request.method = "PUT";
    request.path = QStringLiteral("/api/admin/platform-settings");
    request.headers.insert("authorization", QByteArray("Bearer ") + sample::kAdminToken);
    request.body = QJsonDocument(QJsonObject{{QLatin1String(key), part}}).toJson();
    if (save) save(request);
  }
}

struct Outcome {
  bool reached = false;
  // The form holds no long text a user edits, so the edit had nothing to act on.
  bool nothingToEdit = false;
  QStringList faults;
};

}  // namespace

class RoundTripWalkTest : public QObject {
  Q_OBJECT
 public:
  static void initMain() { screen_walk::useScreenOfSize(QSize(1600, 1000)); }

 private Q_SLOTS:
  void initTestCase();
  void cleanupTestCase();
  void whatTheUserDidGoesBackExactly_data();
  void whatTheUserDidGoesBackExactly();

 private:
  using Opener = std::function<QWidget *()>;
  using Saver = std::function<bool(QWidget *, QStringList &)>;

  void walk(const Run &run);
  // Saves `form` once per kind of edit; `open` opens it again after a save.
  void tripsOf(const QString &form, QWidget *first, const Opener &open, const Saver &save, bool isDialog);
  // Edits every long text of `form` a user can reach as `edit` says; the edits the stand-in is to
  // find, with what the controls said about them in `faults`.
  QList<held_records::Edit> editLongTexts(QWidget *form, held_edits::Edit edit, QStringList &faults);
  // Saves a dialog with its main button; false, with the reason in `faults`, when it stays open.
  bool saveDialog(QWidget *dialog, QStringList &faults);
  // Saves a screen's form with its save button; false, with the reason, when nothing was sent.
  bool saveForm(QWidget *form, QStringList &faults);
  std::optional<QString> memberTelling(const QString &text);
  void expect(const QList<held_records::Edit> &edits);
  QList<held_records::Comparison> takeComparisons();
  int comparisonCount();

  std::unique_ptr<screen_walk::ScreenWalk> walk_;
  std::shared_ptr<held_records::Records> records_;
  screen_walk::LoopWatch watch_;
  const HeldClass *held_ = nullptr;
  QMap<QString, Outcome> outcomes_;
};

void RoundTripWalkTest::initTestCase() {
  watch_.start();
  for (const Run &run : runsFromEnvironment()) walk(run);
  watch_.stop();
}

void RoundTripWalkTest::walk(const Run &run) {
  held_ = &run.held;
  screen_walk::ScreenWalk::Options options;
  options.token = run.account == Account::Console ? sample::kAdminToken : sample::kToken;
  options.window = QSize(1400, 900);
  options.standin = [this, run](StandinServer &server, RealtimeStandin &realtime) {
    if (run.account == Account::Console) storeSettings(server);
    sample_long_strings::install(server, &realtime, run.held.size, sample_long_strings::Reach::AlsoValuesOfSets,
                                 run.held.shape);
    records_ = held_records::Records::install(server);
  };
  options.storedRecord = [this](QWidget *dialog, DialogKind kind, const std::function<bool()> &press) {
    // The record's action stays busy until the list holds the last save's answer, which may come
    // after the walk settled (a settings page of megabytes read again): pressed again once free.
    const auto open = [this, press]() -> QWidget * {
      for (int attempt = 0; attempt < 3; ++attempt) {
        if (QWidget *again = walk_->dialogOpenedBy(press)) return again;
        walk_->settle();
      }
      return nullptr;
    };
    tripsOf(
        dialogKindName(kind), dialog, open, [this](QWidget *d, QStringList &faults) { return saveDialog(d, faults); },
        true);
  };
  walk_ = std::make_unique<screen_walk::ScreenWalk>(options);
  QVERIFY(walk_->start());
  QSet<QString> sections;
  for (const Form &form : storedRecordForms())
    if (form.account == run.account) sections.insert(form.section);
  const QMetaEnum names = QMetaEnum::fromType<ShellSection>();
  // The screens' forms, once their section shows.
  const auto visit = [this](const QString &, QWidget *window) {
    QList<QPointer<QWidget>> forms;
    for (QWidget *widget : window->findChildren<QWidget *>())
      if (isStoredRecordForm(widget) && widget->isVisible()) forms.append(widget);
    for (const QPointer<QWidget> &shown : forms)
      if (shown)
        tripsOf(
            changeFormInfo(*changeFormOf(shown)).name, shown, [shown] { return shown.data(); },
            [this](QWidget *f, QStringList &faults) { return saveForm(f, faults); }, false);
  };
  walk_->walk(visit, [&](ShellSection section) {
    return sections.contains(QString::fromLatin1(names.valueToKey(int(section))));
  });
  walk_.reset();
  records_.reset();
}

void RoundTripWalkTest::cleanupTestCase() { walk_.reset(); }

void RoundTripWalkTest::tripsOf(const QString &form, QWidget *first, const Opener &open, const Saver &save,
                                bool isDialog) {
  for (const Trip trip : kTrips) {
    Outcome &outcome = outcomes_[rowOf(form, *held_, trip)];
    outcome.reached = true;
    if (trip != Trip::AsOpened) waitForChangesToEnd(walk_->state());
    QPointer<QWidget> shown(trip == Trip::AsOpened ? first : open());
    if (!shown) {
      outcome.faults << QStringLiteral("did not open again");
      continue;
    }
    watch_.reset();
    const auto leave = [this, &shown, isDialog] {
      if (!isDialog || !shown) return;
      if (auto *box = qobject_cast<QDialog *>(shown.data()))
        box->reject();
      else if (!QMetaObject::invokeMethod(shown, "dismiss"))
        QMetaObject::invokeMethod(shown, "close");
      walk_->settle();
    };
    QList<held_records::Edit> edits;
    int changed = 0;
    QString what;
    if (trip == Trip::OtherMember) {
      what = changeOneMember(shown);
      if (what.isEmpty()) {
        outcome.faults << QStringLiteral("offers no short field, check box, switch or drop-down to change");
        leave();
        continue;
      }
      changed = 1;
    } else if (const std::optional<held_edits::Edit> edit = textEditOf(trip)) {
      edits = editLongTexts(shown, *edit, outcome.faults);
      if (edits.isEmpty() && outcome.faults.isEmpty()) {
        outcome.nothingToEdit = true;
        leave();
        continue;
      }
    }
    if (isDialog) fillWhatTheChangeAsks(shown);
    expect(edits);
    takeComparisons();
    if (save(shown, outcome.faults)) outcome.faults << faultsIn(takeComparisons(), changed, edits);
    expect({});
    if (const double worst = watch_.worst().ownMs; worst >= kFreezeMs)
      outcome.faults << QStringLiteral("the program was held %1 ms at once").arg(qRound(worst));
    if (!what.isEmpty())
      for (QString &fault : outcome.faults) fault = what + QStringLiteral(" changed; ") + fault;
  }
}

QList<held_records::Edit> RoundTripWalkTest::editLongTexts(QWidget *form, held_edits::Edit edit, QStringList &faults) {
  QList<held_records::Edit> edits;
  for (QWidget *control : textControlsOf(form)) {
    // A city is chosen from the list, not typed: its field's text is a search.
    bool search = false;
    for (QWidget *up = control->parentWidget(); up && up != form; up = up->parentWidget())
      search = search || qobject_cast<CityAutocomplete *>(up);
    if (search) continue;
    const QString before = valueOf(control);
    // A text of the record's own, held whole, for people (not a list edited as text, nor the
    // program's, nor a value of a set, which goes back as its form writes such values).
    if (before.size() < kLongText) continue;
    const std::optional<QString> member = memberTelling(before);
    if (!member || sample_long_strings::namesValueOfASet(*member)) continue;
    const QString name = screen_walk::describe(control);
    const bool aside = holdsAside(control);
    if (aside != (qobject_cast<PlainField *>(control) ? held_->asideInField : held_->asideInEditor))
      faults << name + (aside ? QStringLiteral(" holds a text of %1 characters aside, too long to edit in place")
                              : QStringLiteral(" edits a text of %1 characters in place, where it must hold it aside"))
                           .arg(before.size());
    if (aside && !held_edits::noticeIn(control)) faults << name + QStringLiteral(" holds its text aside unsaid");
    held_edits::press(control, edit, before);
    edits.append(
        {before, aside && edit != held_edits::Edit::ReplacedWhole ? before : held_edits::withEdit(before, edit)});
    if (valueOf(control) != edits.last().edited)
      faults << name + QStringLiteral(" holds %1 characters after the edit, where %2 are due")
                           .arg(valueOf(control).size())
                           .arg(edits.last().edited.size());
  }
  return edits;
}

bool RoundTripWalkTest::saveDialog(QWidget *dialog, QStringList &faults) {
  QPointer<QWidget> shown(dialog);
  QPushButton *primary = mainButtonOf(dialog);
  if (!primary || !primary->isEnabled()) {
    faults << QStringLiteral("has no main button to save with");
    return false;
  }
  primary->click();
  // A refusal is told in a message bar for a few seconds.
  QString said;
  const bool closed = QTest::qWaitFor(
      [&] {
        if (const MessageBar *bar = shown ? MessageBar::current(primary) : nullptr) said = bar->text();
        return !walk_->isOpen(shown);
      },
      screen_walk::kDialogWaitMs);
  if (!closed) {
    faults << QStringLiteral("stayed open after %1 was pressed: %2")
                  .arg(primary->text(), said.isEmpty() ? QStringLiteral("nothing said") : said);
    // Closed as Cancel would, so that the record's actions offer it again.
    if (auto *box = qobject_cast<QDialog *>(dialog))
      box->reject();
    else if (!QMetaObject::invokeMethod(dialog, "dismiss"))
      QMetaObject::invokeMethod(dialog, "close");
    walk_->settle();
    return false;
  }
  // A form closes before its owner sends the change.
  (void)waitFor([&] { return comparisonCount() > 0; });
  waitForChangesToEnd(walk_->state());
  walk_->settle();
  return true;
}

bool RoundTripWalkTest::saveForm(QWidget *form, QStringList &faults) {
  QAbstractButton *save = changeFormSubmit(form);
  if (!save || !save->isVisible() || !save->isEnabled()) {
    faults << QStringLiteral("has no save button to press");
    return false;
  }
  save->click();
  const bool sent = waitFor([&] { return comparisonCount() > 0; });
  waitForChangesToEnd(walk_->state());
  walk_->settle();
  if (!sent) {
    const MessageBar *bar = MessageBar::current(form);
    faults << QStringLiteral("sent nothing after %1 was pressed: %2")
                  .arg(save->text(), bar ? bar->text() : QStringLiteral("nothing said"));
  }
  return sent;
}

std::optional<QString> RoundTripWalkTest::memberTelling(const QString &text) {
  std::optional<QString> member;
  walk_->standin().run([&](StandinServer &, RealtimeStandin &) { member = records_->memberTelling(text); });
  return member;
}

void RoundTripWalkTest::expect(const QList<held_records::Edit> &edits) {
  walk_->standin().run([&](StandinServer &, RealtimeStandin &) { records_->expectEdits(edits); });
}

int RoundTripWalkTest::comparisonCount() {
  int count = 0;
  walk_->standin().run([&](StandinServer &, RealtimeStandin &) { count = int(records_->comparisons().size()); });
  return count;
}

QList<held_records::Comparison> RoundTripWalkTest::takeComparisons() {
  QList<held_records::Comparison> taken;
  walk_->standin().run([&](StandinServer &, RealtimeStandin &) {
    taken = records_->comparisons();
    records_->clearComparisons();
  });
  return taken;
}

void RoundTripWalkTest::whatTheUserDidGoesBackExactly_data() {
  QTest::addColumn<QString>("row");
  for (const Run &run : runsFromEnvironment())
    for (const Form &form : storedRecordForms()) {
      if (form.account != run.account) continue;
      for (const Trip trip : kTrips) {
        const QString row = rowOf(form.name, run.held, trip);
        QTest::newRow(qPrintable(row)) << row;
      }
    }
}

void RoundTripWalkTest::whatTheUserDidGoesBackExactly() {
  QFETCH(QString, row);
  const Outcome outcome = outcomes_.value(row);
  QVERIFY2(outcome.reached, "the walk did not reach the form");
  if (outcome.nothingToEdit) QSKIP("the form holds no long text a user edits");
  QVERIFY2(outcome.faults.isEmpty(),
           qPrintable(row + QStringLiteral(":\n  ") + outcome.faults.join(QStringLiteral("\n  "))));
}

QTEST_MAIN(RoundTripWalkTest)
#include "round_trip_walk_test.moc"
