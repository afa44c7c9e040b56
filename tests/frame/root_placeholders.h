// Stand-ins for the sign-in screens, the forced password reset and the signed-in shell, so that
// the root's tests see which screen it chose and how a page follows theme, text size and
// language, without the real screens' services.
#pragma once

#include "core/state/app_state.h"
#include "l10n/app_localizations.h"
#include "shared/brand_views.h"
#include "shared/button_variant.h"
#include "theme/theme.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace root_placeholders {

// A page of the root that sets its texts in retranslate(), once when it is built and again on
// every change of language.
class Page : public QWidget {
 public:
  // The constructor only names the page, so that it can be found by object name, and lets it paint
  // its own background. It cannot set the texts, because retranslate() is still pure virtual while
  // Page is being built; each derived constructor calls it as its last step.
  Page(const QString &name, QWidget *parent) : QWidget(parent) {
    setObjectName(name);
    setAutoFillBackground(true);
  }

 protected:
  virtual void retranslate() = 0;
  // The event goes on to QWidget after the texts are set, whatever its type, so the base class's
  // own handling of changes still runs.
  void changeEvent(QEvent *event) override {
    if (event->type() == QEvent::LanguageChange) retranslate();
    QWidget::changeEvent(event);
  }
};

// The style is passed as a pointer to a member of AppTypography, so callers name a style rather
// than hand over its values. Plain text keeps a translation that contains "<" or "&" from being
// read as markup. The label has no parent until a layout takes it.
inline QLabel *textLabel(TextStyle AppTypography::*style, TextTone tone = TextTone::ink) {
  auto *label = new QLabel;
  label->setWordWrap(true);
  label->setTextFormat(Qt::PlainText);
  applyTextStyle(label, style, tone);
  return label;
}

// The fixed width includes the margins: a card of 440 leaves at most 440 - 2 * 32 = 376 for its
// content. The layout must stay a QVBoxLayout, since the screens cast box->layout() to that type.
inline QFrame *card(int width) {
  auto *frame = new QFrame;
  frame->setProperty("card", true);
  frame->setFixedWidth(width);
  auto *layout = new QVBoxLayout(frame);
  layout->setContentsMargins(32, 32, 32, 32);
  layout->setSpacing(12);
  return frame;
}

// The equal stretches above and below keep the content in the middle at any height. The page must
// not have a layout yet, because a widget accepts only one. Adding the content also makes it a
// child of the page.
inline void centre(QWidget *page, QWidget *content) {
  auto *layout = new QVBoxLayout(page);
  layout->addStretch(1);
  layout->addWidget(content, 0, Qt::AlignHCenter);
  layout->addStretch(1);
}

// The logo beside the product's name and its line.
struct BrandRow {
  // These widgets start without a parent. The labels pass to the row in the constructor, and the
  // row to the screen whose layout takes it, so BrandRow only points to them and deletes nothing.
  QWidget *row = new QWidget;
  QLabel *name = textLabel(&AppTypography::screenTitle);
  QLabel *tagline = textLabel(&AppTypography::captionText, TextTone::muted);

  BrandRow() {
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(new VemtorLogo);
    auto *names = new QVBoxLayout;
    names->setSpacing(0);
    names->addWidget(name);
    names->addWidget(tagline);
    // The stretch of 1 gives the names the width that the logo leaves free.
    layout->addLayout(names, 1);
  }
  // BrandRow is no widget and receives no LanguageChange itself, so the page that holds it must
  // call this from its own retranslate().
  void retranslate(const AppLocalizations &l10n) {
    name->setText(l10n.appName());
    tagline->setText(l10n.privateFreightNetwork());
  }
};

inline QLineEdit *field(bool password = false) {
  auto *edit = new QLineEdit;
  if (password) edit->setEchoMode(QLineEdit::Password);
  return edit;
}

// The placeholder disappears once something is typed; the accessible name stays, so assistive
// tools can still tell the fields apart.
inline void setHint(QLineEdit *edit, const QString &hint) {
  edit->setPlaceholderText(hint);
  edit->setAccessibleName(hint);
}

inline QPushButton *filledButton() {
  auto *button = new QPushButton;
  setButtonVariant(button, ButtonVariant::Filled);
  // Stands in for the real screen, which owns the action.
  button->setEnabled(false);
  return button;
}

class SignInPlaceholder : public Page {
 public:
  explicit SignInPlaceholder(QWidget *parent) : Page(QStringLiteral("signInScreen"), parent) {
    QFrame *box = card(440);
    // The cast holds because card() installs a QVBoxLayout. It is needed for addSpacing(), which
    // QLayout does not have.
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    layout->addWidget(brand_.row);
    layout->addSpacing(12);
    layout->addWidget(title_);
    layout->addWidget(phone_);
    layout->addWidget(send_);
    centre(this, box);
    // This comes last, when the member initialisers have made the labels, field and button. Called
    // from this constructor, it runs this class's own override.
    retranslate();
  }

 protected:
  void retranslate() override {
    // The localizations are looked up on each call and not kept, so a call after a language change
    // reads the new ones.
    const AppLocalizations &l10n = AppLocalizations::of(this);
    brand_.retranslate(l10n);
    title_->setText(l10n.signIn());
    setHint(phone_, l10n.phoneNumber());
    send_->setText(l10n.sendVerificationCode());
  }

 private:
  BrandRow brand_;
  QLabel *title_ = textLabel(&AppTypography::sectionTitle);
  QLineEdit *phone_ = field();
  QPushButton *send_ = filledButton();
};

class ForcedPasswordResetPlaceholder : public Page {
 public:
  explicit ForcedPasswordResetPlaceholder(QWidget *parent) : Page(QStringLiteral("forcedPasswordResetScreen"), parent) {
    QFrame *box = card(460);
    auto *layout = static_cast<QVBoxLayout *>(box->layout());
    layout->addWidget(brand_.row);
    layout->addSpacing(12);
    // The element type is spelled out because the pointers have three different types, from which
    // a plain braced list could not deduce one. The order is the order on screen, from top to
    // bottom.
    for (QWidget *w : std::initializer_list<QWidget *>{title_, help_, password_, confirm_, submit_})
      layout->addWidget(w);
    centre(this, box);
    retranslate();
  }

 protected:
  void retranslate() override {
    const AppLocalizations &l10n = AppLocalizations::of(this);
    brand_.retranslate(l10n);
    title_->setText(l10n.createNewPassword());
    help_->setText(l10n.forcedPasswordHelp());
    setHint(password_, l10n.newPassword());
    setHint(confirm_, l10n.confirmPassword());
    submit_->setText(l10n.setPasswordAndContinue());
  }

 private:
  BrandRow brand_;
  QLabel *title_ = textLabel(&AppTypography::sectionTitle);
  QLabel *help_ = textLabel(&AppTypography::bodyMedium, TextTone::muted);
  QLineEdit *password_ = field(true);
  QLineEdit *confirm_ = field(true);
  QPushButton *submit_ = filledButton();
};

class ShellPlaceholder : public Page {
 public:
  ShellPlaceholder(AppState *state, QWidget *parent) : Page(QStringLiteral("appShell"), parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QWidget;
    bar->setProperty("appBar", true);
    // Without this attribute a plain QWidget may leave out the background that a style sheet gives
    // it.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(64);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(20, 0, 20, 0);
    barLayout->setSpacing(12);
    barLayout->addWidget(new VemtorLogo);
    title_->setProperty("appBarTitle", true);
    barLayout->addWidget(title_, 1);
    // A null state and a session without a user both end as an empty optional. The company is
    // copied once, here, so neither a later change of session nor retranslate() alters the name in
    // the bar.
    const std::optional<Company> company =
        state && state->session().user() ? std::optional<Company>(state->session().user()->company) : std::nullopt;
    auto *companyName = textLabel(&AppTypography::bodyMedium, TextTone::muted);
    // This undoes the wrapping that textLabel() turns on, so a long company name stays on one line
    // in the bar, which is 64 high.
    companyName->setWordWrap(false);
    companyName->setText(company ? company->companyName : QStringLiteral("Vemtor"));
    barLayout->addWidget(companyName, 0);
    barLayout->addWidget(new CompanyAvatar(company, 18));
    layout->addWidget(bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 24, 24, 24);
    QFrame *box = card(520);
    box->layout()->addWidget(heading_);
    box->layout()->addWidget(empty_);
    // The alignment keeps the card at its own size in the top left corner; the stretch after it
    // takes the height that is left.
    body->addWidget(box, 0, Qt::AlignLeft | Qt::AlignTop);
    body->addStretch(1);
    layout->addLayout(body, 1);
    retranslate();
  }

 protected:
  void retranslate() override {
    const AppLocalizations &l10n = AppLocalizations::of(this);
    title_->setText(l10n.exchange());
    heading_->setText(l10n.availableLoads());
    empty_->setText(l10n.noLoadsMatch());
  }

 private:
  // Made without textLabel(), because the constructor marks it with the appBarTitle property
  // instead of applying a text style.
  QLabel *title_ = new QLabel;
  QLabel *heading_ = textLabel(&AppTypography::screenTitle);
  QLabel *empty_ = textLabel(&AppTypography::bodyMedium, TextTone::muted);
};

// The three makers share one signature, so a function pointer of one type can hold each of them.
// Only the shell's maker uses the state.
inline QWidget *makeSignInPlaceholder(AppState *, QWidget *parent) { return new SignInPlaceholder(parent); }

inline QWidget *makeForcedPasswordResetPlaceholder(AppState *, QWidget *parent) {
  return new ForcedPasswordResetPlaceholder(parent);
}

inline QWidget *makeShellPlaceholder(AppState *state, QWidget *parent) { return new ShellPlaceholder(state, parent); }

}  // namespace root_placeholders
