// The sample account signed in, a window with the state and texts, and a date picker that
// answers as scripted: what the posting dialog tests drive.
#pragma once

#include "l10n/app_localizations_scope.h"
#include "shared/city_autocomplete.h"
#include "shared/date_time_picker.h"
#include "shared/message_bar.h"
#include "shared/posting/post_dialog_frame.h"
#include "shared/posting/post_dialogs.h"
#include "support/chat_fixture.h"
#include "support/record_fixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QJsonDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

// Drives the posting dialogs through real key and mouse events, with date and time answers taken
// from queues instead of a picker on screen. The fixture's constructor installs the scripted
// picker and shows the root window. An open call then starts the dialog's task, finds its frame
// under the root and keeps it for the field helpers, which use it without a null check, so a
// dialog must be opened first. What was typed and saved is read back from the requests recorded by
// the chat fixture.
struct ScriptedPicker : DateTimePicker {
  struct Asked {
    QDate initial, first, last;
  };
  QList<std::optional<QDate>> dates;
  QList<std::optional<QTime>> times;
  QList<Asked> asked;

  QCoro::Task<std::optional<QDate>> pickDate(QWidget *, QString, QDate initial, QDate first, QDate last) override {
    asked.append({initial, first, last});
    // An empty queue and a queued empty optional both answer as a cancel, so a test that scripts
    // nothing gets a cancelled picker.
    co_return dates.isEmpty() ? std::nullopt : dates.takeFirst();
  }
  QCoro::Task<std::optional<QTime>> pickTime(QWidget *, QString, QTime) override {
    co_return times.isEmpty() ? std::nullopt : times.takeFirst();
  }
};

struct PostingFixture {
  explicit PostingFixture(bool withRealtime = false) : chats(withRealtime) {
    DateTimePicker::setCurrent(&picker);
    new AppLocalizationsScope(&root);
    AppState::provide(&root, chats.state.get());
    root.resize(1200, 900);
    root.show();
    QApplication::setActiveWindow(&root);
    if (!QTest::qWaitForWindowActive(&root)) qWarning("The window did not become active");
  }
  // The current picker points at a member, so it is cleared before that member is destroyed.
  ~PostingFixture() { DateTimePicker::setCurrent(nullptr); }

  // Opens a dialog and waits until a new post's draft was asked for.
  PostDialogFrame *openLoad(std::optional<FreightLoad> load = std::nullopt) {
    return open(showPostLoadDialog(&root, load), QStringLiteral("postLoadDialog"), QStringLiteral("load"), !load);
  }
  PostDialogFrame *openVehicle(std::optional<VehiclePost> vehicle = std::nullopt) {
    return open(showPostVehicleDialog(&root, vehicle), QStringLiteral("postVehicleDialog"), QStringLiteral("vehicle"),
                !vehicle);
  }
  PostDialogFrame *open(QCoro::Task<> task, const QString &name, const QString &kind, bool isNew) {
    // Counted before the wait, so requests of earlier dialogs don't satisfy it: with 1 already
    // recorded, the wait lasts until there are 2.
    const qsizetype drafts = chats.to("GET", "/drafts/" + kind + "/default").size();
    // A fresh outcome for each dialog, so isClosed() tells of the latest one opened.
    closed = std::make_shared<test_detail::Outcome>();
    test_detail::driveVoid(std::move(task), closed);
    frame = root.findChild<PostDialogFrame *>(name);
    if (isNew) QTest::qWaitFor([&] { return chats.to("GET", "/drafts/" + kind + "/default").size() > drafts; });
    QTest::qWait(30);
    return frame;
  }

  // The line edit whose accessible name is `name` (a required field's carries " *").
  QLineEdit *edit(const QString &name) const {
    for (QLineEdit *e : frame->findChildren<QLineEdit *>())
      if (e->accessibleName() == name || e->accessibleName() == name + QStringLiteral(" *")) return e;
    qWarning("No field %s", qPrintable(name));
    return nullptr;
  }
  // Matches the accessible name exactly; unlike edit(), it accepts no added " *".
  CityAutocomplete *city(const QString &name) const {
    for (CityAutocomplete *c : frame->findChildren<CityAutocomplete *>())
      if (c->lineEdit()->accessibleName() == name) return c;
    return nullptr;
  }
  QComboBox *combo() const { return frame->findChild<QComboBox *>(); }

  void type(const QString &field, const QString &text) {
    QLineEdit *e = edit(field);
    e->setFocus();
    QTest::keyClicks(e, text);
  }
  // Types into a city field and clicks the suggestion in `row`.
  bool pickCity(const QString &field, const QString &text, int row = 0) {
    CityAutocomplete *c = city(field);
    c->lineEdit()->setFocus();
    QTest::keyClicks(c->lineEdit(), text);
    QListWidget *list = c->suggestionList();
    // Rows count from 0, so row 2 needs at least three suggestions. Waiting for loading to end
    // keeps the list from changing under the click.
    if (!QTest::qWaitFor([&] { return list->isVisible() && list->count() > row && !c->isLoading(); }, 3000))
      return false;
    // Item rectangles are in viewport coordinates, and the viewport is what receives the mouse.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    return true;
  }
  // Clicks a date field with the picker scripted to answer `date` and `time` (none: cancel).
  void chooseDate(const QString &field, std::optional<QDate> date, std::optional<QTime> time = std::nullopt) {
    // Queued before the click, since the click is what makes the dialog ask.
    picker.dates.append(date);
    picker.times.append(time);
    QTest::mouseClick(edit(field), Qt::LeftButton);
  }
  // Chooses the equipment with the keyboard, as a person would.
  void chooseEquipment(qint64 id) {
    QComboBox *box = combo();
    box->setFocus();
    // Moves only downwards: from index 0 to target 2 takes two presses. An unknown id gives -1, so
    // no key is pressed and the choice stays.
    const int target = box->findData(id);
    while (box->currentIndex() < target) QTest::keyClick(box, Qt::Key_Down);
  }
  void publish() { QTest::mouseClick(frame->publishButton(), Qt::LeftButton); }
  QString message() const {
    // The form's messages show in its card; once it is gone, over the window.
    MessageBar *bar = MessageBar::current(frame ? frame->card() : const_cast<QWidget *>(&root));
    return bar ? bar->text() : QString();
  }
  // A save without a payload still adds an empty object, so the list's size equals the number of
  // saves.
  QList<QJsonObject> draftSaves(const QString &kind) const {
    QList<QJsonObject> out;
    for (const StandinRequest &r : chats.to("PUT", "/drafts/" + kind + "/default"))
      out.append(r.json().value(QStringLiteral("payload")).toObject());
    return out;
  }
  bool isClosed() const { return closed && closed->done; }

  // A file that can't be opened gives a warning and an empty object.
  static QJsonObject fixture(const QString &name) {
    QFile file(qEnvironmentVariable("VEMTOR_TEST_DATA") + QStringLiteral("/posting/") + name);
    if (!file.open(QIODevice::ReadOnly)) qWarning("Missing fixture %s", qPrintable(name));
    return QJsonDocument::fromJson(file.readAll()).object();
  }

  // Members are destroyed in reverse order, so the root and its widgets go before the picker and
  // the state they use.
  ChatFixture chats;
  ScriptedPicker picker;
  QWidget root;
  // Becomes null by itself once the dialog is deleted, which message() relies on.
  QPointer<PostDialogFrame> frame;
  std::shared_ptr<test_detail::Outcome> closed;
};
