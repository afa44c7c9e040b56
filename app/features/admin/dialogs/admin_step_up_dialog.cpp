/*
 * Builds the step-up window and drives it from two pieces of state: the chosen method and the SMS
 * challenge held in challengeId_. A change of method, of the code's text or of the sending state
 * leads to refresh(), which works out from them what is visible, enabled and labelled, so the
 * handlers do not set button states themselves. The send button runs sendSms() through sms_, whose
 * running key is what isSending() reports and what holds back cancelling. askAdminStepUp() wraps
 * the window in a task that gives result() once the window is accepted.
 */
#include "features/admin/dialogs/admin_step_up_dialog.h"
#include "shared/plain_text.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/records/json_read.h"
#include "core/task_util.h"
#include "features/admin/page_kit/admin_page_requests.h"
#include "shared/await_dialog.h"
#include "shared/busy_spinner.h"
#include "shared/dialog_layout.h"
#include "shared/labelled_field.h"
#include "shared/record_actions.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

const QString kStepUpSmsPath = QStringLiteral("/admin/finance/verification/sms");
// The step's key of the SMS: one code asked for at a time.
const QString kSmsKey = QStringLiteral("sms");

// A member of the SMS answer as its text; none when absent.
std::optional<QString> smsAnswerText(const JsonObject &answer, const char *key) {
  // Absence is settled before the conversion, so a missing member stays nullopt and never turns
  // into some text; canVerify() and refresh() rely on that when they ask whether a challenge is
  // held.
  const JsonValue value = answer.value(QLatin1StringView(key));
  if (json_read::isAbsent(value)) return std::nullopt;
  return json_read::textForm(value);
}

// The field's validator lets a partial code such as "123" stand while it is typed; this check is
// the one that demands all six digits, so "12345" fails and "123456" passes.
bool isSixDigitCode(const QString &code) {
  static const QRegularExpression kSixDigits(QStringLiteral("^\\d{6}$"));
  return kSixDigits.match(code).hasMatch();
}

}  // namespace

// Without a challenge the "otp_challenge_id" entry is left out altogether instead of being sent as
// null.
JsonObject AdminStepUpResult::toJson() const {
  JsonObject out;
  out.insert(QStringLiteral("verification_method"), method);
  out.insert(QStringLiteral("verification_code"), code);
  if (challengeId) out.insert(QStringLiteral("otp_challenge_id"), *challengeId);
  return out;
}

// The spinner is built on send_, so send_ must stay declared before spinner_ in the class: members
// are initialised in the order of declaration, not in the order of this list.
AdminStepUpDialog::AdminStepUpDialog(QPointer<ApiClient> api, bool twoFactorEnabled, QWidget *parent)
    : QDialog(parent),
      api_(std::move(api)),
      method_(new QComboBox),
      send_(new QPushButton),
      spinner_(new ButtonSpinner(send_, 18)),
      sent_(plainLabel()),
      code_(plainField()),
      error_(plainLabel()),
      cancel_(new QPushButton(QStringLiteral("Cancel"))),
      verify_(new QPushButton(QStringLiteral("Verify and apply"))) {
  // Made before the signals are connected and before the first refresh(), which asks isSending()
  // and through it this object.
  sms_ = new RecordActions(QStringLiteral("admin.stepUpSms"), {}, this);
  setObjectName(QStringLiteral("admin-step-up-dialog"));
  const QString title = QStringLiteral("Verify administrator action");
  setPlainWindowTitle(this, title);
  setFixedWidth(kWidth);
  keepDialogOnScreen(this, DialogKind::StepUp);

  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  auto *heading = new QHBoxLayout;
  heading->setSpacing(10);
  heading->addWidget(new ThemedIcon(QStringLiteral("security"), 26, icon_colour::primary));
  auto *titleLabel = plainLabel(title);
  titleLabel->setWordWrap(true);
  applyTextStyle(titleLabel, &AppTypography::sectionTitle);
  heading->addWidget(titleLabel, 1);
  column->addLayout(heading);

  auto *intro = plainLabel(
      QStringLiteral("For security, this financial action requires fresh verification. The code is used only for "
                     "this request."));
  intro->setWordWrap(true);
  applyTextStyle(intro, &AppTypography::bodyMedium, TextTone::muted);
  column->addWidget(intro);

  method_->setObjectName(QStringLiteral("adminStepUpMethod"));
  method_->setAccessibleName(QStringLiteral("Verification"));
  // The order of the two items decides the starting method: with two-step verification on, index 0
  // is the authenticator; otherwise SMS is the only entry and takes index 0. The change handler is
  // connected further down, so filling the box does not run it.
  if (twoFactorEnabled) method_->addItem(QStringLiteral("Authenticator app"), kTotp);
  method_->addItem(QStringLiteral("SMS verification code"), kSms);
  method_->setCurrentIndex(0);
  column->addWidget(labelledField(QStringLiteral("Verification"), method_));

  send_->setObjectName(QStringLiteral("adminStepUpSend"));
  setThemedIcon(send_, QStringLiteral("sms"), icon_colour::primary, 18);
  column->addWidget(send_, 0, Qt::AlignLeft);
  sent_->setObjectName(QStringLiteral("adminStepUpSent"));
  sent_->setWordWrap(true);
  applyTextStyle(sent_, &AppTypography::bodySmall, TextTone::muted);
  column->addWidget(sent_);

  const QString codeLabel = QStringLiteral("6-digit verification code");
  code_->setObjectName(QStringLiteral("adminStepUpCode"));
  code_->setAccessibleName(codeLabel);
  code_->setMaxLength(6);
  // The effect stays on the field for good at half opacity; refresh() only switches it on while
  // the field is disabled and off while it takes input.
  codeFade_ = new QGraphicsOpacityEffect(code_);
  codeFade_->setOpacity(0.5);
  code_->setGraphicsEffect(codeFade_);
  code_->setInputMethodHints(Qt::ImhDigitsOnly);
  // Zero to six digits are accepted so that the field can be emptied and typed into one digit at a
  // time; a pattern of exactly six would not describe the states in between.
  code_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,6}")), code_));
  code_->addAction(themedIcon(QStringLiteral("password"), 18, icon_colour::muted), QLineEdit::LeadingPosition);
  QWidget *codeField = labelledField(codeLabel, code_);
  error_->setObjectName(QStringLiteral("adminStepUpError"));
  error_->setWordWrap(true);
  applyTextStyle(error_, &AppTypography::bodySmall, TextTone::error);
  codeField->layout()->addWidget(error_);
  column->addWidget(codeField);

  verify_->setObjectName(QStringLiteral("adminStepUpVerify"));
  setThemedIcon(verify_, QStringLiteral("verified_user"), icon_colour::onPrimary, 18);
  column->addSpacing(4);
  column->addLayout(dialogButtonRow({.secondary = {cancel_}, .primary = verify_}));

  // A code typed for one method means nothing to the other, so it is dropped together with its
  // error. The held challenge is kept: going back to SMS finds the code field still open.
  // refresh() is called outright because clearing an already empty field emits no textChanged.
  connect(method_, &QComboBox::currentIndexChanged, this, [this] {
    code_->clear();
    setError(std::nullopt);
    refresh();
  });
  connect(sms_, &RecordActions::busyChanged, this, &AdminStepUpDialog::refresh);
  connect(send_, &QPushButton::clicked, this, [this] {
    sms_->start(
        kSmsKey, [this] { return sendSms(); }, QStringLiteral("send the verification SMS"));
  });
  // textEdited comes only from the user's typing, so a code set by sendSms() does not clear the
  // error line; textChanged, connected next, comes from both and keeps the verify button in step
  // with either.
  connect(code_, &QLineEdit::textEdited, this, [this] { setError(std::nullopt); });
  connect(code_, &QLineEdit::textChanged, this, &AdminStepUpDialog::refresh);
  connect(cancel_, &QPushButton::clicked, this, &AdminStepUpDialog::reject);
  // The condition is checked again at the click, so accepting does not depend on the button's
  // enabled state alone.
  connect(verify_, &QPushButton::clicked, this, [this] {
    if (canVerify()) accept();
  });
  setError(std::nullopt);
  refresh();
  if (method() == kTotp) code_->setFocus();
}

QString AdminStepUpDialog::method() const { return method_->currentData().toString(); }

// The authenticator needs only six digits; SMS also needs a challenge for the server to match the
// code with. "123456" is therefore enough with "totp" but not with "sms" before a code has been
// sent.
bool AdminStepUpDialog::canVerify() const {
  return isSixDigitCode(code_->text().trimmed()) && (method() == kTotp || challengeId_.has_value());
}

// The braces fill the struct by position: method, code, challenge. Reordering the fields of
// AdminStepUpResult would mix them up, partly without a compile error, as the first two are both
// texts.
AdminStepUpResult AdminStepUpDialog::result() const { return {method(), code_->text().trimmed(), challengeId_}; }

bool AdminStepUpDialog::isSending() const { return sms_ && sms_->runs(kSmsKey); }

QCoro::Task<> AdminStepUpDialog::sendSms() {
  // The window can be destroyed while the request is awaited. The coroutine then resumes with a
  // dangling "this", so it must check this pointer before it touches a member again.
  QPointer<AdminStepUpDialog> self(this);
  QPointer<ApiClient> api = api_;
  setError(std::nullopt);
  refresh();
  std::optional<QString> failure;
  JsonObject answer;
  try {
    // A client that is already gone takes the same way as a failed request: the exception is
    // caught below and its text ends in the error line.
    if (!api) throw AppError(QStringLiteral("Not signed in."));
    // A named local lives in the coroutine's frame across the await, whatever the request keeps of
    // it.
    const QJsonObject empty;
    QCoro::Task<JsonObject> request = api->post(kStepUpSmsPath, empty);
    answer = co_await std::move(request);
  } catch (const std::exception &error) {
    // Only a local is written here, since the window may be gone by now; the members follow after
    // the check of self.
    failure = errorText(error);
  }
  if (!self) co_return;
  if (failure) {
    // A failed request leaves the earlier challenge and its texts alone, so a code from the
    // previous SMS can still be entered.
    setError(failure);
  } else {
    // The three members are replaced together, so the line about the sent code always describes
    // the current challenge. An answer without "challenge_id" drops the old one, which closes the
    // code field and turns canVerify() false for SMS.
    challengeId_ = smsAnswerText(answer, "challenge_id");
    maskedPhone_ = smsAnswerText(answer, "masked_phone");
    deliveryChannel_ = smsAnswerText(answer, "delivery_channel");
    // A test server hands the code back, as the sign-in's does; it goes into the field only.
    if (const std::optional<QString> debugCode = smsAnswerText(answer, "debug_code");
        debugCode && !debugCode->isEmpty())
      code_->setText(*debugCode);
  }
  // Must come before the focus is set: it enables the code field, and a disabled field takes no
  // focus.
  refresh();
  // The code goes into the field that has just opened.
  if (challengeId_ && code_->isEnabled()) code_->setFocus();
}

// Both the Cancel button and the Escape key end here, so one check covers them.
void AdminStepUpDialog::reject() {
  if (!isSending()) QDialog::reject();
}

void AdminStepUpDialog::closeEvent(QCloseEvent *event) {
  if (isSending()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
}

// The line is hidden, not just emptied, so that it takes no room in the layout. The window's
// height is not adjusted here; refresh() does that.
void AdminStepUpDialog::setError(const std::optional<QString> &text) {
  error_->setText(text.value_or(QString()));
  error_->setVisible(text.has_value());
}

void AdminStepUpDialog::refresh() {
  const bool sms = method() == kSms;
  const bool sending = isSending();
  method_->setEnabled(!sending);
  send_->setVisible(sms);
  send_->setText(challengeId_ ? QStringLiteral("Send a new code") : QStringLiteral("Send SMS code"));
  send_->setAccessibleName(send_->text());
  send_->setEnabled(!sending);
  spinner_->setSpinning(sending);
  if (!sending) setThemedIcon(send_, QStringLiteral("sms"), icon_colour::primary, 18);
  sent_->setVisible(sms && challengeId_.has_value());
  // Both values go in with a single arg() call, so a "%2" inside the first would not be replaced
  // by the second. When the answer names neither, the line reads "Code sent by SMS to the
  // administrator phone."
  sent_->setText(QStringLiteral("Code sent by %1 to %2.")
                     .arg(deliveryChannel_.value_or(QStringLiteral("SMS")),
                          maskedPhone_.value_or(QStringLiteral("the administrator phone"))));
  // An authenticator code can be typed at once; an SMS code only when a challenge is held.
  code_->setEnabled(!sms || challengeId_.has_value());
  // A field that takes no code yet is drawn faded, as other disabled controls are.
  codeFade_->setEnabled(!code_->isEnabled());
  cancel_->setEnabled(!sending);
  verify_->setEnabled(canVerify());
  // Rows have been shown or hidden above, so the height has to follow; the width is fixed.
  adjustSize();
}

// The explicit optional in the reader gives it the same type as the task's result, in which an
// empty value stands for a cancelled window.
QCoro::Task<std::optional<AdminStepUpResult>> askAdminStepUp(QWidget *parent, bool twoFactorEnabled) {
  auto *dialog = new AdminStepUpDialog(adminApi(parent), twoFactorEnabled, parent);
  auto read = [](AdminStepUpDialog *shown) { return std::optional<AdminStepUpResult>(shown->result()); };
  QCoro::Task<std::optional<AdminStepUpResult>> answer = awaitDialog(dialog, read);
  co_return co_await std::move(answer);
}
