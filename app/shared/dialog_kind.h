// Every kind of dialog the kit's frame builds, each declared once: a short name that stays the
// same across versions and languages, and the part of the program a user opens it from. The
// frame records the kind on the dialog it builds (dialog_layout.h takes it), so that checks over
// every dialog can tell each one's kind, which kinds they have met and which not. A kind that
// edits a record the server holds says so, so that a check over every such kind can save each
// one unchanged and compare what goes back with what the server holds.
#pragma once

#include <QString>

#include <optional>
#include <span>

class QWidget;

enum class DialogKind {
  // The kit's own, shown from many screens: each is declared with one place a user opens it.
  Confirmation,
  FullText,
  DatePicker,
  Share,
  NewLoad,
  NewVehicle,
  EditLoad,
  EditVehicle,
  PostingDenied,
  // The sample account's screens.
  SaveFilter,
  ChatNote,
  ReportChat,
  ForwardPicker,
  MessageInfo,
  EditMessage,
  DeleteMessage,
  ShareLocation,
  NewCampaign,
  ImageCrop,
  Feedback,
  Password,
  Devices,
  Passkeys,
  PasskeyName,
  TwoFactorSetup,
  RecoveryCodes,
  TwoFactorManagement,
  SecurityCode,
  AccountDeletion,
  InviteMember,
  ChooseRole,
  NewTicket,
  // The administrator's console.
  ConsoleForm,
  ConsoleOption,
  StepUp,
  ReviewAccount,
  PublicContent,
  AppDownloads,
  Plan,
  EditPlan,
  AdRates,
  AuditEntry,
  ReportReview,
  // The console's forms that edit a stored record: their own kinds, beside the console form that
  // asks for something new.
  CompanyVerification,
  UserCompanyVerification,
  AdminRole,
  BusinessType,
  // Before signing in.
  CountryPicker,
};

// Who opens a kind: the signed-in account in one of its sections; the same, where a text is longer
// than a screen shows at once ("Show all"); the administrator, in the console or in what only an
// administrator's account has (two-step verification turned on); someone at the sign-in screens;
// or no one without a change sent first (a set-up's recovery codes show once its code was
// accepted, a refused post's reason once it was sent), which a walk that changes nothing never
// meets.
enum class DialogPart { User, LongText, Console, SignedOut, AfterAChange };

struct DialogKindInfo {
  DialogKind kind;
  // Short, lower case, stable: "report review", "two-step setup".
  const char *name;
  DialogPart part;
  // The section of the rail a user opens it from, by the section's key ("Exchange", "Chats",
  // "Settings"...); none for the console's and the sign-in screens'.
  const char *section = nullptr;
  // It edits a record the server holds, and what the user did not change must go back as the
  // server holds it.
  bool editsStoredRecord = false;
};

// Every kind, in the order above.
std::span<const DialogKindInfo> dialogKinds();
const DialogKindInfo &dialogKindInfo(DialogKind kind);
QString dialogKindName(DialogKind kind);

// Records `kind` on `dialog` (the window, or the layer over the window, that the user sees).
void setDialogKind(QWidget *dialog, DialogKind kind);
// The kind recorded on `dialog`, if the frame recorded one.
std::optional<DialogKind> dialogKindOf(const QWidget *dialog);
