#include "root_screens.h"

#include "core/state/app_state.h"
#include "theme/media_query.h"
#include "theme/theme.h"
#include "l10n/app_localizations.h"
#include "shared/brand_views.h"
#include "shared/icons.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

class LaunchScreen : public QWidget {
 public:
  explicit LaunchScreen(QWidget *parent) : QWidget(parent) { setObjectName(QStringLiteral("launchScreen")); }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.fillRect(rect(), VemtorTheme::current().scaffoldBackground);
    constexpr int kIcon = 72;
    // In logical pixels: a 400 x 300 window puts the icon at 164, 114. The pixel ratio goes to the
    // pixmap call alone.
    const QRect box((width() - kIcon) / 2, (height() - kIcon) / 2, kIcon, kIcon);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(box, brandIconPixmap(kIcon, devicePixelRatioF()));
  }
};

// A page on the theme's page background.
class Page : public QWidget {
 public:
  Page(const QString &name, QWidget *parent) : QWidget(parent) { setObjectName(name); }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter(this).fillRect(rect(), VemtorTheme::current().scaffoldBackground);
  }
};

// The context supplies the text scale, since the new label has no parent to ask yet. The colour is
// copied from the current theme into the label's palette here, so a later theme change does not
// reach it by itself.
QLabel *styledLabel(const QString &text, const TextStyle &style, const QWidget *context, bool muted = false) {
  auto *label = new QLabel(text);
  label->setFont(style.font(MediaData::of(context).textScaler, label->font()));
  label->setWordWrap(true);
  const VemtorTheme &theme = VemtorTheme::current();
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, muted ? theme.muted : theme.ink);
  label->setPalette(p);
  return label;
}

// Callers add their content through layout() and cast it to QVBoxLayout for extra spacing, so the
// layout type must stay. The margins take 64 of the width: a 440 card leaves 376 for content, less
// any border.
QFrame *card(int width) {
  auto *frame = new QFrame;
  frame->setProperty("card", true);
  frame->setFixedWidth(width);
  auto *layout = new QVBoxLayout(frame);
  layout->setContentsMargins(32, 32, 32, 32);
  layout->setSpacing(12);
  return frame;
}

// Equal stretches above and below keep the content in the middle at any height. The page must not
// have a layout yet, as a widget takes only one.
QWidget *centred(QWidget *page, QWidget *content) {
  auto *layout = new QVBoxLayout(page);
  layout->addStretch(1);
  layout->addWidget(content, 0, Qt::AlignHCenter);
  layout->addStretch(1);
  return page;
}

QWidget *brandRow(const QWidget *context, const AppLocalizations &l10n) {
  auto *row = new QWidget;
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  layout->addWidget(new VemtorLogo);
  auto *names = new QVBoxLayout;
  names->setSpacing(0);
  const AppTypography type = AppTypography::of(context);
  names->addWidget(styledLabel(l10n.appName(), type.screenTitle, context));
  // Muted, so that the second line stands back behind the app's name.
  names->addWidget(styledLabel(l10n.privateFreightNetwork(), type.captionText, context, true));
  layout->addLayout(names, 1);
  return row;
}

QLineEdit *field(const QString &hint, bool password = false) {
  auto *edit = new QLineEdit;
  edit->setPlaceholderText(hint);
  if (password) edit->setEchoMode(QLineEdit::Password);
  return edit;
}

QPushButton *filledButton(const QString &text) {
  auto *button = new QPushButton(text);
  // Set before the button is first shown: a style sheet rule that selects on a property is not
  // applied again by itself when the property changes later.
  button->setProperty("variant", QStringLiteral("filled"));
  // Stands in for the real screen, which owns the action.
  button->setEnabled(false);
  return button;
}

}  // namespace

QWidget *makeLaunchScreen(QWidget *parent) { return new LaunchScreen(parent); }

QWidget *makeSignInPlaceholder(AppState *, QWidget *parent) {
  auto *page = new Page(QStringLiteral("signInScreen"), parent);
  const AppLocalizations &l10n = AppLocalizations::of(page);
  QFrame *box = card(440);
  box->layout()->addWidget(brandRow(page, l10n));
  // addSpacing() belongs to QBoxLayout, hence the cast; the 12 comes on top of the layout's own
  // spacing.
  static_cast<QVBoxLayout *>(box->layout())->addSpacing(12);
  box->layout()->addWidget(styledLabel(l10n.signIn(), AppTypography::of(page).sectionTitle, page));
  box->layout()->addWidget(field(l10n.phoneNumber()));
  box->layout()->addWidget(filledButton(l10n.sendVerificationCode()));
  return centred(page, box);
}

QWidget *makeForcedPasswordResetPlaceholder(AppState *, QWidget *parent) {
  auto *page = new Page(QStringLiteral("forcedPasswordResetScreen"), parent);
  const AppLocalizations &l10n = AppLocalizations::of(page);
  const AppTypography type = AppTypography::of(page);
  QFrame *box = card(460);
  box->layout()->addWidget(brandRow(page, l10n));
  static_cast<QVBoxLayout *>(box->layout())->addSpacing(12);
  box->layout()->addWidget(styledLabel(l10n.createNewPassword(), type.sectionTitle, page));
  box->layout()->addWidget(styledLabel(l10n.forcedPasswordHelp(), type.bodyMedium, page, true));
  box->layout()->addWidget(field(l10n.newPassword(), true));
  box->layout()->addWidget(field(l10n.confirmPassword(), true));
  box->layout()->addWidget(filledButton(l10n.setPasswordAndContinue()));
  return centred(page, box);
}

QWidget *makeShellPlaceholder(AppState *state, QWidget *parent) {
  auto *page = new Page(QStringLiteral("appShell"), parent);
  const AppLocalizations &l10n = AppLocalizations::of(page);
  const AppTypography type = AppTypography::of(page);
  auto *layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto *bar = new QWidget;
  bar->setProperty("appBar", true);
  // A plain QWidget needs this attribute to be drawn with a styled background.
  bar->setAttribute(Qt::WA_StyledBackground);
  bar->setFixedHeight(64);
  auto *barLayout = new QHBoxLayout(bar);
  barLayout->setContentsMargins(20, 0, 20, 0);
  barLayout->setSpacing(12);
  barLayout->addWidget(new VemtorLogo);
  auto *title = new QLabel(l10n.exchange());
  title->setProperty("appBarTitle", true);
  // The title takes the spare width, which pushes the company name and avatar to the right edge.
  barLayout->addWidget(title, 1);
  // Both the state and its user may be null. Without a user the bar shows the fixed name, and the
  // avatar below gets an empty optional instead of a company.
  const QString company = state && state->user() ? state->user()->company.companyName : QStringLiteral("Vemtor");
  barLayout->addWidget(styledLabel(company, type.bodyMedium, page, true), 0);
  const std::optional<Company> avatarCompany =
      state && state->user() ? std::optional<Company>(state->user()->company) : std::nullopt;
  barLayout->addWidget(new CompanyAvatar(avatarCompany, 18));
  layout->addWidget(bar);
  auto *body = new QVBoxLayout;
  body->setContentsMargins(24, 24, 24, 24);
  QFrame *box = card(520);
  box->layout()->addWidget(styledLabel(l10n.availableLoads(), type.screenTitle, page));
  box->layout()->addWidget(styledLabel(l10n.noLoadsMatch(), type.bodyMedium, page, true));
  // The alignment keeps the card at its own size in the top left corner, and the stretch after it
  // takes the remaining height.
  body->addWidget(box, 0, Qt::AlignLeft | Qt::AlignTop);
  body->addStretch(1);
  layout->addLayout(body, 1);
  return page;
}
