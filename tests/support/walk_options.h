// What a walk of every screen is asked to do (its session, its window, its text size, what it
// does with each dialog it opens) and how long it waits for what the program does: the screen of
// the offscreen platform, and the waits of the sanitized build. Header only.
#pragma once

#include "backend/sample_data.h"
#include "shared/dialog_kind.h"
#include "support/standin_thread.h"
#include "support/walk_controls.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSize>
#include <functional>

namespace screen_walk {

// How much longer the walks wait for what the program does in the sanitized build, which runs
// some ten times slower (and a form of 400,000 characters takes seconds to go out there on a
// busy machine). A wait counts only when what it waits for never comes.
#ifdef __SANITIZE_ADDRESS__
inline constexpr int kSlowness = 4;
#else
inline constexpr int kSlowness = 1;
#endif
// How long a pressed action may take to open its dialog (or a saved one to close).
inline constexpr int kDialogWaitMs = 10000 * kSlowness;
// How long a layer the program lays out at once (a message's actions and their tiles) may take.
inline constexpr int kLayerWaitMs = 1000 * kSlowness;
// The smallest window the host allows, and the largest text size the settings offer.
inline constexpr QSize kSmallestWindow{900, 640};
inline constexpr int kLargestText = 125;

// Makes the offscreen platform's one screen `size` large, so that a dialog's room is what a small
// laptop's screen gives it. From a test's initMain, before the application starts.
inline void useScreenOfSize(QSize size) {
  const QString config =
      QDir::temp().filePath(QStringLiteral("vemtor-walk-screen-%1.json").arg(QCoreApplication::applicationPid()));
  QFile file(config);
  if (file.open(QIODevice::WriteOnly))
    file.write(QStringLiteral(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": %1, "height": %2}]})")
                   .arg(size.width())
                   .arg(size.height())
                   .toLatin1());
  qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
}

struct WalkOptions {
  QSize window{1280, 860};
  // The saved session the program starts with: the sample account's by default; the
  // administrator's rail offers the console too (the stand-in answers the administrator's other
  // requests as it answers the sample account's, but the administrator has no company).
  QByteArray token = sample::kToken;
  // Runs in the stand-in's thread before its first answer: the switches of a walk.
  StandinThread::Work standin;
  // How long the loop must have been idle, with no request under way, before a screen counts
  // as settled; and how long a screen may take at most, beyond what a loaded machine takes (a
  // start with megabyte answers, under the sanitizers with four programs to a core, over a
  // minute): a step that never settles is said (settle()).
  int quietMs = 200;
  int settleCapMs = 180000;
  // Also opens the board's filter panel, as a screen of its own ("board filters").
  bool boardFilters = false;
  // The text size chosen in the settings, in percent, as a user would choose it after starting.
  int textScale = 100;
  // Called for each dialog of a kind that edits a stored record (dialog_kind.h), once visited,
  // with the press that opened it, which opens it again.
  std::function<void(QWidget *dialog, DialogKind kind, const std::function<bool()> &press)> storedRecord;
  // Called for each dialog of any kind, once visited (after storedRecord), with the press that
  // opened it, which opens it again; one that the visit of its own dialogs closed is opened again
  // for it.
  std::function<void(QWidget *dialog, DialogKind kind, const std::function<bool()> &press)> anyDialog;
  // The walk presses what opens each dialog from the keyboard (walk_controls.h) rather than with
  // the pointer.
  bool byKeyboard = false;
  // Closes each dialog the walk opened, once visited, as a user would (Escape, Cancel); what is
  // left open after it is closed as Cancel does. Unset, the walk closes it as Cancel does.
  std::function<void(QWidget *dialog, DialogKind kind)> close;
  // Called once each dialog so closed is gone and the program has settled, with the dialog's name
  // ("dialog <kind>") and what held the keyboard when the press that opened it was made (nothing
  // noted when the walk pressed with the pointer).
  std::function<void(const QString &dialog, const Opener &opener)> closed;
};

}  // namespace screen_walk
