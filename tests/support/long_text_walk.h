// The walk of every screen with the texts people read, and the values of the sets the client
// compares, a pasted log's length (1.2 MB), with a megabyte without a blank pasted into every
// field it reaches: which windows and accounts a run walks, the walk itself with the event
// loop's longest block per screen, and the pastes. The walk test judges what each screen shows
// and that none freezes; the walk benchmark prints how long each held the loop against its
// budget. Header only, as the walk is.
#pragma once

#include "backend/sample_admin.h"
#include "backend/sample_long_strings.h"
#include "shared/text_entry.h"
#include "support/loop_watch.h"
#include "support/screen_walk.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

namespace long_text_walk {

// The length of every text people read, and of the paste.
inline constexpr qsizetype kLength = 1200000;
inline constexpr qsizetype kPasteLength = 1000000;

// What a run walks: the window, and whose rail; of the account's rail, the settings or the other
// sections, or both. From VEMTOR_WALK_WINDOW ("smallest", the default, or "wide", 1280 x 860) and
// VEMTOR_WALK_ACCOUNTS ("user" for the sample account's rail, "user-settings" or "user-other" for
// its settings or its other sections, "console" for the administrator's console and the sign-in
// screen, all by default).
struct Part {
  bool smallest = true;
  bool user = true;
  bool console = true;
  bool settings = true;
  bool otherSections = true;

  static Part fromEnvironment() {
    Part part;
    part.smallest = qEnvironmentVariable("VEMTOR_WALK_WINDOW") != QLatin1String("wide");
    const QString accounts = qEnvironmentVariable("VEMTOR_WALK_ACCOUNTS");
    if (accounts.startsWith(QLatin1String("user"))) part.console = false;
    if (accounts == QLatin1String("user-settings")) part.otherSections = false;
    if (accounts == QLatin1String("user-other")) part.settings = false;
    if (accounts == QLatin1String("console")) part.user = false;
    return part;
  }
  bool walks(ShellSection section) const {
    if (section == ShellSection::Admin) return console;
    return user && (section == ShellSection::Settings ? settings : otherSections);
  }
  // The kinds of dialog the run's sections and accounts declare.
  QList<DialogPart> dialogParts() const {
    QList<DialogPart> parts;
    if (user) parts << DialogPart::User << DialogPart::LongText;
    if (console) parts << DialogPart::Console << DialogPart::SignedOut;
    return parts;
  }
};

// Makes the offscreen screen the smallest window's size when the run walks it. From a program's
// start, before the application is made.
inline void prepareScreen(const Part &part) {
  if (part.smallest) screen_walk::useScreenOfSize(screen_walk::kSmallestWindow);
}

// A screen or dialog reached, its window, and the event loop's longest block since the screen
// before (its opening, its load and its settling).
using Visitor = std::function<void(screen_walk::ScreenWalk &walk, const QString &name, QWidget *window,
                                   const screen_walk::LoopWatch::Block &opening)>;

// Walks `part` as its accounts: the sample account every section its rail offers that the part
// wants, the administrator the console, and signed out the sign-in screen's dialogs, each with a
// program of its own started against the stand-in with the long texts. `watch` measures from each
// start (which counts towards the first screen: the shell opens on the board) and is reset after
// each visit, so that what a visitor does (its checks, its pastes) is not the next screen's.
// False when a program did not start.
inline bool walk(const Part &part, screen_walk::LoopWatch &watch, const Visitor &visit) {
  const auto isConsole = [](ShellSection section) { return section == ShellSection::Admin; };
  QList<std::pair<const char *, std::function<bool(ShellSection)>>> accounts;
  if (part.user)
    accounts.append({sample::kToken,
                     [part, isConsole](ShellSection section) { return !isConsole(section) && part.walks(section); }});
  if (part.console) {
    accounts.append({sample::kAdminToken, isConsole});
    accounts.append({"", nullptr});
  }
  for (const auto &[token, wanted] : std::as_const(accounts)) {
    screen_walk::ScreenWalk::Options options;
    options.token = token;
    options.boardFilters = true;
    if (part.smallest) {
      options.window = screen_walk::kSmallestWindow;
      options.textScale = screen_walk::kLargestText;
    }
    options.standin = [](StandinServer &server, RealtimeStandin &realtime) {
      sample_long_strings::install(server, &realtime, kLength, sample_long_strings::Reach::AlsoValuesOfSets);
    };
    screen_walk::ScreenWalk walk(options);
    const auto visitMeasured = [&](const QString &name, QWidget *window) {
      const screen_walk::LoopWatch::Block opening = watch.worst();
      visit(walk, name, window, opening);
      watch.reset();
    };
    watch.start();
    if (!walk.start()) return false;
    if (wanted)
      walk.walk(visitMeasured, wanted);
    else
      walk.walkSignedOut(visitMeasured);
    watch.stop();
  }
  return true;
}

inline QString textOf(const QWidget *field) {
  if (const auto *line = qobject_cast<const QLineEdit *>(field)) return line->text();
  if (const auto *plain = qobject_cast<const QPlainTextEdit *>(field)) return plain->toPlainText();
  if (const auto *rich = qobject_cast<const QTextEdit *>(field)) return rich->toPlainText();
  return {};
}

// The fields of `window` a user can type into: shown, enabled and not read-only.
inline QList<QWidget *> editableFields(QWidget *window) {
  QList<QWidget *> fields;
  for (QWidget *widget : window->findChildren<QWidget *>()) {
    if (!widget->isVisibleTo(window) || !widget->isEnabled()) continue;
    const auto *line = qobject_cast<const QLineEdit *>(widget);
    const auto *plain = qobject_cast<const QPlainTextEdit *>(widget);
    const auto *rich = qobject_cast<const QTextEdit *>(widget);
    if ((line && !line->isReadOnly()) || (plain && !plain->isReadOnly()) || (rich && !rich->isReadOnly()))
      fields << widget;
  }
  return fields;
}

// A megabyte pasted into a field, and a key typed after it: the UI thread's own work in the
// loop's longest block at each, and what the field took.
struct Paste {
  QString field;
  double pasteMs = 0;
  double keyMs = 0;
  // Whether the field was still there after the paste (a dialog may close with it): only then
  // is what it took known and a key typed after it.
  bool stayed = false;
  qsizetype taken = 0;
  bool cutTold = false;
};

// Puts the megabyte without a blank (an encoded file, a line of minified data) into every field
// of `window` with Ctrl+V and types a key after it. Each field gets back what it held.
inline QList<Paste> pasteIntoEveryField(QWidget *window, screen_walk::LoopWatch &watch) {
  QList<Paste> pastes;
  static const QString kPaste = [] {
    const QString blob = QStringLiteral("JVBERi0xLjcKJcfsj6IKNSAwIG9iago8PC9MZW5ndGggNiAwIFI+PgpzdHJlYW0K");
    QString paste;
    paste.reserve(kPasteLength);
    while (paste.size() < kPasteLength) paste += blob;
    paste.truncate(kPasteLength);
    return paste;
  }();
  for (QWidget *widget : editableFields(window)) {
    QPointer<QWidget> field(widget);
    if (!field->isVisible()) continue;
    Paste paste;
    // By the name a screen reader gives it, which every field of ours has.
    paste.field =
        QStringLiteral("%1 \"%2\"")
            .arg(QString::fromLatin1(field->metaObject()->className()),
                 (field->accessibleName().isEmpty() ? field->objectName() : field->accessibleName()).left(40));
    const QString before = textOf(field);
    QGuiApplication::clipboard()->setText(kPaste);
    field->setFocus();
    watch.reset();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    // The loop lays out and paints what the paste changed.
    QTest::qWait(50);
    paste.pasteMs = watch.worst().ownMs;
    if (field) {
      paste.stayed = true;
      paste.taken = textOf(field).size() - before.size();
      paste.cutTold = text_entry::cutNote(field) != nullptr;
      watch.reset();
      QTest::keyClick(field, Qt::Key_X);
      QTest::qWait(20);
      paste.keyMs = watch.worst().ownMs;
    }
    pastes << paste;
    if (auto *line = qobject_cast<QLineEdit *>(field.data()))
      line->setText(before);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(field.data()))
      plain->setPlainText(before);
    else if (auto *rich = qobject_cast<QTextEdit *>(field.data()))
      rich->setPlainText(before);
  }
  QGuiApplication::clipboard()->clear();
  return pastes;
}

}  // namespace long_text_walk
