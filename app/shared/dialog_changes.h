// What each kind of dialog (dialog_kind.h) sends to the server, declared once beside the kinds:
// the control a user presses to send its change, or why it sends none. A change a dialog sends
// belongs to its record (sent_change.h, record_actions.h), so that a check over every kind can
// send each one while the server is slow to answer, close the dialog, open it again, press again,
// and expect one request; the kinds that send nothing are named there with their reason.
#pragma once

#include "shared/dialog_kind.h"

#include <span>

enum class DialogSends {
  // Its main button (the filled one of the kit's frame) sends the change: from the dialog, or
  // through the screen that opened it once it closed.
  MainButton,
  // A button of its own, named by `control`: one of its rows' (a device's log-out), or one of the
  // choices it offers in place of a main button.
  Control,
  // It sends nothing; `reason` says why.
  Nothing,
};

struct DialogChangeInfo {
  DialogKind kind;
  DialogSends sends;
  // For Control, the object name of the button that sends (a name ending in "_" is the beginning
  // of the names of its choices, one button each, the current one described as such); for
  // Nothing, why it sends nothing.
  const char *note = nullptr;
};

// Every kind, in the order of dialog_kind.h.
std::span<const DialogChangeInfo> dialogChanges();
const DialogChangeInfo &dialogChangeInfo(DialogKind kind);
