// test-label: walk
// What the user did not change goes back as the server holds it. Every kind of dialog that the
// program's list of dialogs marks as editing a stored record (shared/dialog_kind.h) is opened
// where a user opens it, with every text people read and every value of a set longer than every
// bound of the kit's fields and editors, and saved twice: once as it opened, once after one other
// member was changed. The stand-in compares each change request with the record as it told the
// client (backend/held_records.h): a member sent cut to a beginning, emptied or otherwise changed
// fails the dialog's row by the member's name; after the change, only the member changed may
// differ. The rows come from the list, so a kind marked later is walked without a line added
// here (tests/support/screen_walk.h opens it). One start as the administrator, whose rail offers
// My posts as well as the console.
#include "backend/held_records.h"
#include "backend/sample_admin.h"
#include "backend/sample_long_strings.h"
#include "shared/button_variant.h"
#include "shared/long_text.h"
#include "shared/message_bar.h"
#include "shared/text_entry.h"
#include "shared/toggle_switch.h"
#include "support/screen_walk.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QTest>

namespace {

// Past the editor's bound (long_text::kEditorChars) and so past every field's.
constexpr qsizetype kLength = 12000;
static_assert(kLength > long_text::kEditorChars);

// The dialog's main button: its filled one, as the kit's frame lays it out.
QPushButton *primaryOf(QWidget *dialog) {
  QPushButton *primary = nullptr;
  for (QPushButton *button : dialog->findChildren<QPushButton *>())
    if (button->isVisible() && button->isEnabled() && button->property("variant").toString() == QLatin1String("filled"))
      primary = button;
  return primary;
}

// Changes one member as a user would, and says which control: a short figure given a digit in
// front, else a check box or a switch turned, else a short text (one the field shows whole)
// lengthened by a word. A figure first, as a record holds it more surely than a flag.
QString changeOneMember(QWidget *dialog) {
  QAbstractButton *flag = nullptr;
  for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
    if (!flag && button->isVisible() && button->isEnabled() &&
        (qobject_cast<QCheckBox *>(button) || qobject_cast<ToggleSwitch *>(button)))
      flag = button;
  PlainField *text = nullptr;
  for (PlainField *field : dialog->findChildren<PlainField *>()) {
    if (!field->isVisible() || !field->isEnabled() || field->isReadOnly()) continue;
    const QString shown = field->text();
    if (shown.isEmpty() || shown.size() > 40 || shown.contains(QLatin1Char('\n'))) continue;
    bool number = false;
    shown.toDouble(&number);
    if (number) {
      // A digit in front changes what the figure is worth (49.90 becomes 149.90), as one
      // after its decimals may not.
      field->setFocus();
      field->home(false);
      QTest::keyClick(field, Qt::Key_1);
      return screen_walk::describe(field);
    }
    if (!text) text = field;
  }
  if (flag) {
    flag->click();
    return screen_walk::describe(flag);
  }
  if (!text) return {};
  text->setFocus();
  text->end(false);
  QTest::keyClicks(text, QStringLiteral(" 2"));
  return screen_walk::describe(text);
}

// The differences found in `comparisons`: every member cut or emptied, and every other difference
// beyond the `changed` the walk made itself.
QStringList faultsIn(const QList<held_records::Comparison> &comparisons, int changed) {
  if (comparisons.isEmpty()) return {QStringLiteral("sent no change of a record the stand-in holds")};
  QStringList faults;
  QStringList others;
  for (const held_records::Comparison &comparison : comparisons)
    for (const held_records::Member &member : comparison.differences()) {
      const QString said =
          QStringLiteral("%1: %2 %3").arg(comparison.request, member.path, held_records::verdictName(member.verdict)) +
          (member.sent >= 0 ? QStringLiteral(" (%1 of %2 characters sent)").arg(member.sent).arg(member.held)
                            : QString());
      if (member.verdict == held_records::Verdict::Changed)
        others << said;
      else
        faults << said;
    }
  if (others.size() != changed || !faults.isEmpty()) faults << others;
  if (changed > 0 && others.isEmpty()) faults << QStringLiteral("the member changed went back unchanged");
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

struct Trip {
  bool reached = false;
  QStringList unchanged;
  QStringList changed;
};

}  // namespace

class RoundTripWalkTest : public QObject {
  Q_OBJECT
 public:
  static void initMain() { screen_walk::useScreenOfSize(QSize(1600, 1000)); }

 private Q_SLOTS:
  void initTestCase();
  void cleanupTestCase();
  void whatTheUserLeftGoesBackAsHeld_data();
  void whatTheUserLeftGoesBackAsHeld();

 private:
  // Saves the dialog with its main button; false, with the reason in `faults`, when it stays open.
  bool save(QWidget *dialog, QStringList &faults);
  QList<held_records::Comparison> takeComparisons();
  int comparisonCount();
  void roundTrip(QWidget *dialog, DialogKind kind, const std::function<bool()> &press);

  std::unique_ptr<screen_walk::ScreenWalk> walk_;
  std::shared_ptr<held_records::Records> records_;
  QMap<QString, Trip> trips_;
};

bool RoundTripWalkTest::save(QWidget *dialog, QStringList &faults) {
  QPointer<QWidget> shown(dialog);
  QPushButton *primary = primaryOf(dialog);
  if (!primary) {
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
  (void)QTest::qWaitFor([&] { return comparisonCount() > 0; }, screen_walk::kDialogWaitMs);
  walk_->settle();
  return true;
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

void RoundTripWalkTest::roundTrip(QWidget *dialog, DialogKind kind, const std::function<bool()> &press) {
  Trip &trip = trips_[dialogKindName(kind)];
  trip.reached = true;
  takeComparisons();
  if (save(dialog, trip.unchanged)) trip.unchanged << faultsIn(takeComparisons(), 0);

  QWidget *again = walk_->dialogOpenedBy(press);
  if (!again) {
    trip.changed << QStringLiteral("did not open again");
    return;
  }
  const QString changed = changeOneMember(again);
  if (changed.isEmpty()) {
    trip.changed << QStringLiteral("offers no short field, check box or switch to change");
    return;
  }
  takeComparisons();
  if (save(again, trip.changed)) trip.changed << faultsIn(takeComparisons(), 1);
  for (QString &fault : trip.changed) fault = changed + QStringLiteral(" changed; ") + fault;
}

void RoundTripWalkTest::initTestCase() {
  screen_walk::ScreenWalk::Options options;
  options.token = sample::kAdminToken;
  options.window = QSize(1400, 900);
  options.standin = [this](StandinServer &server, RealtimeStandin &realtime) {
    storeSettings(server);
    sample_long_strings::install(server, &realtime, kLength, sample_long_strings::Reach::AlsoValuesOfSets);
    records_ = held_records::Records::install(server);
  };
  options.storedRecord = [this](QWidget *dialog, DialogKind kind, const std::function<bool()> &press) {
    roundTrip(dialog, kind, press);
  };
  walk_ = std::make_unique<screen_walk::ScreenWalk>(options);
  QVERIFY(walk_->start());
  // The sections that hold the marked kinds: the rail's sections named by their rows, and the
  // console for the console's.
  QSet<QString> sections;
  for (const DialogKindInfo &info : dialogKinds())
    if (info.editsStoredRecord)
      sections.insert(info.part == DialogPart::Console ? QStringLiteral("Admin") : QString::fromLatin1(info.section));
  const QMetaEnum names = QMetaEnum::fromType<ShellSection>();
  walk_->walk(
      [](const QString &, QWidget *) {},
      [&](ShellSection section) { return sections.contains(QString::fromLatin1(names.valueToKey(int(section)))); });
}

void RoundTripWalkTest::cleanupTestCase() { walk_.reset(); }

void RoundTripWalkTest::whatTheUserLeftGoesBackAsHeld_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("afterAChange");
  for (const DialogKindInfo &info : dialogKinds()) {
    if (!info.editsStoredRecord) continue;
    const QString name = QString::fromLatin1(info.name);
    QTest::newRow(qPrintable(name + QStringLiteral(", saved as it opened"))) << name << false;
    QTest::newRow(qPrintable(name + QStringLiteral(", saved after one other member changed"))) << name << true;
  }
}

void RoundTripWalkTest::whatTheUserLeftGoesBackAsHeld() {
  QFETCH(QString, kind);
  QFETCH(bool, afterAChange);
  const Trip trip = trips_.value(kind);
  QVERIFY2(trip.reached, qPrintable(QStringLiteral("the walk did not open dialog ") + kind));
  const QStringList &faults = afterAChange ? trip.changed : trip.unchanged;
  QVERIFY2(faults.isEmpty(), qPrintable(kind + QStringLiteral(":\n  ") + faults.join(QStringLiteral("\n  "))));
}

QTEST_MAIN(RoundTripWalkTest)
#include "round_trip_walk_test.moc"
