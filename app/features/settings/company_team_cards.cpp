/*
 * Builds the two kinds of row on the company team page and holds the rules behind their texts and
 * enabled actions. Both card constructors follow one path: they work out a title and a dot-joined
 * subtitle from the record, lay a leading mark, the two labels and an optional control side by
 * side, and add that row to the panel's column. A card keeps its widgets but not the record, so
 * changed data needs a new card, and what a click does is left to the callbacks handed in. The
 * rules in company_team take plain values and touch no widget.
 */
#include "features/settings/company_team_cards.h"

#include "core/records/json_read.h"
#include "shared/button_variant.h"
#include "shared/fixed_date_format.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kTeamAvatar = 40;

// The member's initials on a circle in the primary container colour.
class TeamInitialsCircle : public QLabel {
 public:
  explicit TeamInitialsCircle(const QString &text) {
    showAsPlainText(this)->setText(text);
    setObjectName(QStringLiteral("memberAvatar"));
    setFixedSize(kTeamAvatar, kTeamAvatar);
    setAlignment(Qt::AlignCenter);
    applyTextStyle(this, &AppTypography::bodyMedium);
    applyTextWeight(this, 800);
  }

 protected:
  // Replaces QLabel's own painting: the circle first, then the text over it. The theme is read at
  // each paint, so a repaint after a theme change brings the new colours with nothing to update
  // here. The pen is off for the ellipse, which would otherwise get an outline, and is set again
  // for the text.
  void paintEvent(QPaintEvent *) override {
    const VemtorTheme &theme = VemtorTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.scheme.primaryContainer);
    painter.drawEllipse(rect());
    painter.setPen(theme.scheme.onPrimaryContainer);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
  }
};

QLabel *teamTitleLabel(const QString &name, const QString &text) {
  auto *label = plainLabel(text);
  label->setObjectName(name);
  // A name on one line, elided where the card is narrower: the card stays a row's height and
  // its menu beside the name.
  label->setMinimumWidth(1);
  applyTextStyle(label, &AppTypography::bodyLarge);
  applyTextWeight(label, 900);
  return label;
}

// Unlike the title, this label wraps and its text can be selected with the mouse, so a phone
// number can be copied from it.
QLabel *teamSubtitleLabel(const QString &name, const QString &text) {
  auto *label = plainLabel(text);
  label->setObjectName(name);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  applyTextStyle(label, &AppTypography::bodySmall, TextTone::muted);
  return label;
}

// Empty parts are dropped so that no separator is left over: "Viewer", "" and "last active X" give
// "Viewer · last active X", and nothing but empty parts gives an empty string.
QString joinedByDots(const QStringList &parts) {
  QStringList kept;
  for (const QString &part : parts)
    if (!part.isEmpty()) kept.append(part);
  return kept.join(QStringLiteral(" · "));
}

// A role is one of a set, named by the server: a line of it, as a drop-down's entry shows it, so
// that a card's subtitle wraps between short words.
QString teamRoleText(const std::optional<QString> &label, const QString &role) {
  // The label is tested for empty as well as for missing; an empty one would otherwise hide the
  // role.
  return long_text::lineOf(label && !label->isEmpty() ? *label : role, long_text::kEntryChars);
}

// Takes out blanks inside the text too, so "+1 555 01" becomes "+155501". Other signs stay, so
// "555-01" and "55501" still differ.
QString withoutAnyBlank(const QString &text) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  return QString(text).remove(blanks);
}

}  // namespace

QString company_team::initials(const QString &name) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  // The first two words are near the beginning of a name of any length.
  const QStringList parts = name.left(200).trimmed().split(blanks, Qt::SkipEmptyParts);
  // Reached for an empty or blank name, and so also for a member without a user, for whom the card
  // passes an empty name.
  if (parts.isEmpty()) return QStringLiteral("?");
  QString out;
  // The bound covers a single word: "ada lovelace king" gives "AL", "ada" gives "A".
  for (qsizetype i = 0; i < qMin<qsizetype>(2, parts.size()); ++i) out += parts[i].left(1).toUpper();
  return out;
}

QString company_team::date(const std::optional<QString> &text) {
  // No time gives an empty string, on which the cards leave out the whole "last active" or
  // "expires" part, its words included.
  return text ? fixedDateOrText(*text, FixedDatePattern::dayAndTime) : QString();
}

bool company_team::canAcceptInvitation(const UserProfile &user, const CompanyInvitation &invitation) {
  // A company id of 0 counts as belonging to no company. It is tested first, so for a user with a
  // company the phones are not compared at all.
  return user.company.id == 0 && withoutAnyBlank(user.phone.value_or(QString())) == withoutAnyBlank(invitation.phone);
}

std::optional<qint64> company_team::memberLimit(const JsonValue &usage) {
  if (!usage.isMap()) return std::nullopt;
  bool whole = false;
  // The flag is tested rather than the number, so a limit of 0 is kept. "25" gives 25; "25.5",
  // "many" or an empty text give none.
  const qint64 limit = json_read::textForm(usage.toMap().value(QStringLiteral("member_limit"))).toLongLong(&whole);
  return whole ? std::optional<qint64>(limit) : std::nullopt;
}

// An owner looking at a dispatcher gets all three actions, and none on the own entry. Another
// manager gets role change and removal on a dispatcher, only the role change on the own entry, and
// nothing on the owner's. Whether the user may manage members at all is not asked here: the page
// then passes no menu.
MemberActions MemberActions::of(const CompanyMember &member, bool isOwner, bool ownEntry) {
  const bool owner = member.role == QLatin1String("owner");
  return {.canChangeRole = !owner, .canTransfer = isOwner && !ownEntry, .canRemove = !owner && !ownEntry};
}

// The title falls back from the name to the phone to the word "Member", while the initials come
// from the name alone: a member known only by phone has "?" in the circle.
TeamMemberCard::TeamMemberCard(const CompanyMember &member, const std::optional<Menu> &menu)
    : avatar_(new TeamInitialsCircle(company_team::initials(member.user ? member.user->name : QString()))) {
  // The same text as the key under which the page runs this member's actions. The page looks up
  // the busy state by this name, so the two must change together.
  setObjectName(QStringLiteral("member%1").arg(member.userId));
  QString title = QStringLiteral("Member");
  if (member.user && !member.user->name.isEmpty())
    title = member.user->name;
  else if (member.user && member.user->phone)
    title = *member.user->phone;
  const QString phone = member.user ? member.user->phone.value_or(QString()) : QString();
  const QString lastActive = company_team::date(member.lastActiveAt);
  title_ = teamTitleLabel(QStringLiteral("memberTitle"), title);
  subtitle_ =
      teamSubtitleLabel(QStringLiteral("memberSubtitle"),
                        joinedByDots({teamRoleText(member.roleLabel, member.role), phone,
                                      lastActive.isEmpty() ? QString() : QStringLiteral("last active ") + lastActive}));

  auto *row = new QHBoxLayout;
  row->setSpacing(14);
  row->addWidget(avatar_, 0, Qt::AlignVCenter);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  // The stretch gives the spare width to the texts and so keeps the menu button at the far end of
  // the row.
  row->addLayout(texts, 1);
  // Without a menu the button and the three actions stay null, which a caller must test before
  // using them.
  if (menu) {
    menuButton_ = new QToolButton;
    menuButton_->setObjectName(QStringLiteral("memberActions"));
    menuButton_->setAutoRaise(true);
    menuButton_->setFixedSize(40, 40);
    menuButton_->setIconSize(QSize(22, 22));
    setThemedIcon(menuButton_, QStringLiteral("more_vert"), icon_colour::ink, 22);
    menuButton_->setToolTip(QStringLiteral("Member actions"));
    menuButton_->setAccessibleName(QStringLiteral("Member actions"));
    // The popup belongs to the button and is the context of the connections below, so the
    // callbacks go when the card goes.
    auto *popup = new QMenu(menuButton_);
    const auto add = [popup](const QString &text, bool enabled, std::function<void()> act) {
      QAction *action = popup->addAction(text);
      action->setEnabled(enabled);
      QObject::connect(action, &QAction::triggered, popup, [act = std::move(act)] {
        if (act) act();
      });
      return action;
    };
    // An action that is not allowed is still listed, only disabled, so the menu has the same three
    // entries for each member.
    changeRole_ = add(QStringLiteral("Change role"), menu->enabled.canChangeRole, menu->changeRole);
    transfer_ = add(QStringLiteral("Transfer ownership"), menu->enabled.canTransfer, menu->transfer);
    remove_ = add(QStringLiteral("Remove member"), menu->enabled.canRemove, menu->remove);
    connect(menuButton_, &QToolButton::clicked, popup,
            [this, popup] { popup->popup(menuButton_->mapToGlobal(QPoint(0, menuButton_->height()))); });
    row->addWidget(menuButton_, 0, Qt::AlignVCenter);
  }
  column()->addLayout(row);
}

QString TeamMemberCard::title() const { return title_->text(); }
QString TeamMemberCard::subtitle() const { return subtitle_->text(); }
QString TeamMemberCard::avatarText() const { return avatar_->text(); }

// Whether `onJoin` is set decides both the title and the button: a joinable invitation names the
// company, any other the person invited, by name or else by phone.
TeamInvitationCard::TeamInvitationCard(const CompanyInvitation &invitation, std::function<void()> onJoin) {
  setObjectName(QStringLiteral("invitation%1").arg(invitation.id));
  const QString company = invitation.companyName.value_or(QStringLiteral("company"));
  QString title;
  if (onJoin)
    title = QStringLiteral("Join ") + company;
  else
    title = invitation.name && !invitation.name->isEmpty() ? *invitation.name : invitation.phone;
  const QString expires = company_team::date(invitation.expiresAt);
  title_ = teamTitleLabel(QStringLiteral("invitationTitle"), title);
  subtitle_ = teamSubtitleLabel(QStringLiteral("invitationSubtitle"),
                                joinedByDots({teamRoleText(invitation.roleLabel, invitation.role), invitation.phone,
                                              expires.isEmpty() ? QString() : QStringLiteral("expires ") + expires}));
  auto *row = new QHBoxLayout;
  row->setSpacing(14);
  row->addWidget(new ThemedIcon(QStringLiteral("mail_outline"), 24, icon_colour::muted), 0, Qt::AlignVCenter);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  row->addLayout(texts, 1);
  if (onJoin) {
    join_ = new QPushButton(QStringLiteral("Join"));
    join_->setObjectName(QStringLiteral("joinInvitation"));
    join_->setAccessibleName(QStringLiteral("Join"));
    setButtonVariant(join_, ButtonVariant::Filled);
    // `onJoin` is moved from here, so tests of it must come earlier. With the card as context, the
    // connection ends with it.
    connect(join_, &QPushButton::clicked, this, std::move(onJoin));
    row->addWidget(join_, 0, Qt::AlignVCenter);
  }
  column()->addLayout(row);
}

QString TeamInvitationCard::title() const { return title_->text(); }
QString TeamInvitationCard::subtitle() const { return subtitle_->text(); }
