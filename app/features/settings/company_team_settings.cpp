/*
 * Shows the company team and carries out the changes the user makes to it. For reading, load()
 * runs fetch() through the loader, and show() replaces all cards with new ones made from the
 * result. For changing, a button or menu entry calls act(), which starts a coroutine under a key;
 * it sends its request and ends in thenReload(), so that the cards follow the server's new state.
 * A coroutine can outlast the page, so it holds the page weakly and tests that pointer after a
 * wait before using the page again.
 */
#include "features/settings/company_team_settings.h"

#include "core/errors.h"
#include "core/records/json_read.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/settings/company_team_cards.h"
#include "features/settings/company_team_dialogs.h"
#include "features/settings/settings_detail.h"
#include "shared/button_variant.h"
#include "shared/company_documents.h"
#include "shared/confirm_dialog.h"
#include "shared/content_scroll_area.h"
#include "shared/flow_layout.h"
#include "shared/load_state_pages.h"
#include "shared/message_bar.h"
#include "shared/page_header.h"
#include "shared/plain_text.h"
#include "shared/pull_to_refresh.h"
#include "shared/record_actions.h"
#include "shared/record_focus.h"
#include "shared/screen_loader.h"
#include "shared/step_controls.h"
#include "shared/themed_icon.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTeamPendingPath = QStringLiteral("/company/invitations/pending");
const QString kTeamMembersPath = QStringLiteral("/company/members");
// Inviting is the page's one action that is on no listed member or invitation.
const QString kInviteKey = QStringLiteral("invite");

// The two answers list invitations in the same form under different keys, so one reader serves
// both.
QList<CompanyInvitation> readTeamInvitations(const JsonObject &object, QLatin1StringView key) {
  return json_read::Reader(object).strictList<CompanyInvitation>(key, &CompanyInvitation::fromJson);
}

// The name a confirmation gives the member.
QString confirmationName(const CompanyMember &member) {
  // An empty name is replaced too, or the question would begin with " will lose access" and name
  // nobody.
  return member.user && !member.user->name.isEmpty() ? member.user->name : QStringLiteral("This member");
}

// A column of cards on a widget of its own: the list the keyboard stays in when cards are made anew.
QVBoxLayout *teamCardColumn() {
  // The layout stands for both itself and its widget, which is reached through parentWidget() and
  // has no parent until the page adds it to its rows.
  auto *column = new QVBoxLayout(new QWidget);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  return column;
}

}  // namespace

// The parts are made in the initializer list and then laid out from top to bottom. The state is
// looked up from the parent when there is one, and may be null, so later uses test it.
CompanyTeamSettings::CompanyTeamSettings(std::function<void()> onBack, bool /*compact*/, QWidget *parent)
    : QWidget(parent),
      state_(AppState::of(parent ? static_cast<QObject *>(parent) : this)),
      header_(new PageHeader(std::move(onBack), PageHeader::Refresh::WithTooltip)),
      list_(contentScrollArea()),
      rows_(new QVBoxLayout(new QWidget)),
      invite_(new QPushButton(QStringLiteral("Invite"))),
      count_(new SettingsChip(QStringLiteral("teamCountChip"), QStringLiteral("people_outline"),
                              &approvedDocumentColour, QString())),
      roleChip_(
          new SettingsChip(QStringLiteral("teamRoleChip"), QStringLiteral("badge"), icon_colour::primary, QString())),
      membersHeader_(settingsHeader()),
      invitationsHeader_(settingsHeader()),
      noInvitations_(new SoftPanel),
      memberRows_(teamCardColumn()),
      invitationRows_(teamCardColumn()) {
  setObjectName(QStringLiteral("companyTeamSettings"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(header_);

  // The heading with the invite button, the chips, the members, the invitations.
  rows_->setContentsMargins(18, 18, 18, 18);
  rows_->setSpacing(10);
  auto *heading = new QHBoxLayout;
  heading->setSpacing(12);
  heading->addWidget(new ThemedIcon(QStringLiteral("people_outline"), 26, icon_colour::ink));
  auto *title = plainLabel(QStringLiteral("Company team"));
  title->setObjectName(QStringLiteral("teamHeading"));
  applyTextStyle(title, &AppTypography::sectionTitle);
  applyTextWeight(title, 900);
  heading->addWidget(title, 1);
  invite_->setObjectName(QStringLiteral("inviteMember"));
  invite_->setAccessibleName(invite_->text());
  setButtonVariant(invite_, ButtonVariant::Filled);
  setThemedIcon(invite_, QStringLiteral("person_add"), icon_colour::onPrimary, 18);
  // Held weakly by the handlers below: a reload or a message that arrives after the page has gone
  // finds a null pointer and leaves the page alone.
  QPointer<CompanyTeamSettings> self(this);
  changes_ = new RecordActions(record_kind::kTeamMember,
                               {[self]() -> QCoro::Task<> { return self ? self->load() : nothingToDo(); },
                                [self](const QString &text) {
                                  if (self) MessageBar::show(self, text);
                                },
                                /*ownCopy=*/true},
                               this);
  // Which actions are running is known to changes_ alone; this signal makes the buttons follow it.
  connect(changes_, &RecordActions::busyChanged, this, &CompanyTeamSettings::showBusy);
  connect(invite_, &QPushButton::clicked, this, [this] {
    act(
        kInviteKey, [this] { return invite(); }, QStringLiteral("invite an operator"));
  });
  heading->addWidget(invite_);
  rows_->addLayout(heading);

  auto *chips = new SoftPanel;
  chips->setObjectName(QStringLiteral("teamChips"));
  auto *flow = new FlowLayout(8, 8);
  flow->addWidget(count_);
  flow->addWidget(roleChip_);
  chips->column()->addLayout(flow);
  rows_->addWidget(chips);

  membersHeader_->setText(QStringLiteral("Active operators"));
  rows_->addWidget(membersHeader_);
  // The column goes in as a widget rather than as a layout, because show() needs that widget to
  // keep the keyboard within the list.
  rows_->addWidget(memberRows_->parentWidget());
  invitationsHeader_->setText(QStringLiteral("Pending invitations"));
  rows_->addWidget(invitationsHeader_);
  rows_->addWidget(invitationRows_->parentWidget());
  noInvitations_->setObjectName(QStringLiteral("noInvitations"));
  auto *none = plainLabel(QStringLiteral("No pending invitations."));
  applyTextStyle(none, &AppTypography::bodyMedium, TextTone::muted);
  noInvitations_->column()->addWidget(none);
  rows_->addWidget(noInvitations_);
  // Takes up the spare height, so that a short team stays at the top instead of spreading over the
  // page.
  rows_->addStretch(1);

  list_->setObjectName(QStringLiteral("teamList"));
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->viewport()->setAutoFillBackground(false);
  // The scroll area takes over the widget that rows_ was made on, which had no parent until now.
  list_->setWidget(rows_->parentWidget());
  body_ = new LoadStatePages(list_, QStringLiteral("teamError"));
  column->addWidget(body_, 1);

  // The two depend on each other: the loader calls load(), and load() hands its request to
  // loader_->run(). So loader_ must exist before load() is first called.
  loader_ = new ScreenLoader(
      body_, [this] { return load(); }, QStringLiteral("load the company team"));
  // Pressed by the keys, the refresh keeps the keyboard while the team loads (step_controls.h),
  // and a press meanwhile loads nothing more.
  connect(loader_, &ScreenLoader::stateChanged, this,
          [this] { ::showBusy(header_->refreshButton(), loader_->isLoading()); });
  connect(header_, &PageHeader::refreshRequested, this, [this] {
    if (!loader_->isLoading()) loader_->start();
  });
  // Pulling calls load() directly, which still passes through the loader, so its result reaches
  // the page in the same way.
  pull_ = new PullToRefresh(
      list_, [this] { return load(); }, QStringLiteral("refresh the company team"));
  header_->setTitle(QStringLiteral("Company team"));
  header_->retranslate();
  // Another account is signed in now: the team shown goes at once, and the loader loads its own.
  connect(loader_, &ScreenLoader::sessionChanged, this, &CompanyTeamSettings::clearCards);
  // Started last, when the pages, the cards' columns and the connections that a load reports to
  // are all in place.
  loader_->start();
}

bool CompanyTeamSettings::isLoading() const { return loader_->isLoading(); }
const std::optional<QString> &CompanyTeamSettings::error() const { return loader_->error(); }
QString CompanyTeamSettings::countText() const { return count_->text(); }
QString CompanyTeamSettings::roleText() const { return roleChip_->text(); }
// Asks for the panel's own hidden flag; isVisible() would also be false whenever the page itself
// is not on screen.
bool CompanyTeamSettings::showsNoInvitations() const { return !noInvitations_->isHidden(); }

std::optional<UserProfile> CompanyTeamSettings::user() const {
  return state_ ? state_->session().user() : std::nullopt;
}

// Without a profile the answer is no. It decides whether the invite button is shown and whether
// the member cards get a menu.
bool CompanyTeamSettings::canManage() const {
  const std::optional<UserProfile> profile = user();
  return profile && profile->canCompany(QStringLiteral("company.members.manage"));
}

// Reads the pending invitations, then the members, and merges them. If that fails while the
// session still holds, it asks for the user's own invitations once more and returns those alone,
// or throws the first failure when there are none. It uses the client but no member of the page,
// so it does not depend on the page during its waits.
QCoro::Task<CompanyTeamSettings::Loaded> CompanyTeamSettings::fetch(QPointer<ApiClient> api) {
  if (!api) throw AppError(QStringLiteral("Not signed in."));
  // C++ allows no co_await inside a catch handler, so the failure is kept here and the second
  // attempt is made after the handler has ended.
  std::exception_ptr failure;
  try {
    QCoro::Task<JsonObject> pendingRequest = api->get(kTeamPendingPath);
    const JsonObject pending = co_await std::move(pendingRequest);
    QCoro::Task<JsonObject> membersRequest = api->get(kTeamMembersPath);
    const JsonObject answer = co_await std::move(membersRequest);
    // An answer without "data" is read on as an empty object instead of ending here.
    const JsonObject data = json_read::Reader(answer).strictObject(QLatin1StringView("data")).value_or(JsonObject());
    const json_read::Reader team(data);
    Loaded loaded;
    loaded.members = team.strictList<CompanyMember>(QLatin1StringView("members"), &CompanyMember::fromJson);
    // The user's own invitations first; one the company also lists is shown once.
    QSet<qint64> listed;
    // The order of the two lists decides which copy stays: own ids 4 and 7 with company ids 7 and
    // 9 give 4, 7, 9, where 7 is the one from the user's own list.
    for (const QList<CompanyInvitation> &part : {readTeamInvitations(pending, QLatin1StringView("data")),
                                                 readTeamInvitations(data, QLatin1StringView("pending_invitations"))})
      for (const CompanyInvitation &invitation : part)
        if (!listed.contains(invitation.id)) {
          listed.insert(invitation.id);
          loaded.invitations.append(invitation);
        }
    loaded.memberLimit = company_team::memberLimit(data.value(QStringLiteral("usage")));
    loaded.role = team.textOrNone(QLatin1StringView("current_user_role"));
    co_return loaded;
  } catch (const SessionEnded &) {
    // An ended session is passed on at once, since a second request would not help. This handler
    // must stand before the general one, which would otherwise catch it.
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  // Without a company the members cannot load, but the invitations addressed to the user can
  // still be joined.
  QList<CompanyInvitation> own;
  try {
    // The client may have gone during the waits above, so the weak pointer is tested again.
    if (api) {
      QCoro::Task<JsonObject> again = api->get(kTeamPendingPath);
      const JsonObject answer = co_await std::move(again);
      own = readTeamInvitations(answer, QLatin1StringView("data"));
    }
  } catch (const SessionEnded &) {
    throw;
  } catch (...) {
  }
  // With no invitation to show, the first failure is reported. A failure of the second attempt is
  // dropped above and leaves `own` empty, so it ends here too.
  if (own.isEmpty()) std::rethrow_exception(failure);
  // The member list stays empty, so show() writes "0 members" and makes invitation cards only.
  Loaded alone;
  alone.invitations = std::move(own);
  co_return alone;
}

// The one way data comes to the page, whether the loader, a pull or a finished change asks for it.
// A null client is passed on when there is no state, and fetch() turns that into an error.
QCoro::Task<> CompanyTeamSettings::load() {
  QCoro::Task<Loaded> request = fetch(state_ ? state_->api() : nullptr);
  std::function<void(Loaded)> showLoaded = [this](Loaded loaded) { show(loaded); };
  QCoro::Task<> loading = loader_->run(std::move(request), std::move(showLoaded));
  co_await std::move(loading);
}

// Hides the cards at once but deletes them later, when control is back in the event loop. Calling
// it with no cards does nothing.
void CompanyTeamSettings::clearCards() {
  for (QWidget *card : members_) card->deleteLater();
  for (QWidget *card : invitations_) card->deleteLater();
  for (QVBoxLayout *column : {memberRows_, invitationRows_})
    while (QLayoutItem *item = column->takeAt(0)) {
      // Taking an item out of the layout leaves its widget a visible child of the column's widget,
      // so the old card would stay on screen until its deletion. Deleting the item does not delete
      // the card.
      if (item->widget()) item->widget()->hide();
      delete item;
    }
  // Emptied right away, so that showBusy() cannot reach a card that is waiting to be deleted.
  members_.clear();
  invitations_.clear();
}

// The order matters: the focus is noted before clearCards(), because a hidden widget loses the
// keyboard, and is restored only when the new cards are in the lists.
void CompanyTeamSettings::show(const Loaded &loaded) {
  // The cards are made anew with every load: the keyboard stays with its member or invitation,
  // or, that one gone (joined, removed), goes to the card that took its place.
  RecordFocus memberFocus(memberRows_->parentWidget(), RecordFocus::widgets(members_));
  RecordFocus invitationFocus(invitationRows_->parentWidget(), RecordFocus::widgets(invitations_));
  // A card's button may be what led here, so the old cards go later.
  clearCards();
  role_ = loaded.role;
  const std::optional<UserProfile> profile = user();
  const bool manage = canManage();
  // Ownership is read from this answer, while the right to manage comes from the signed-in
  // profile. That is why a change to the user's own standing refreshes the app state before the
  // page is loaded again.
  const bool owner = role_ == QLatin1String("owner");
  invite_->setVisible(manage);
  // Five members with a limit of 25 read "5 / 25 members", without a limit "5 members".
  QString count = QString::number(loaded.members.size());
  if (loaded.memberLimit) count += QStringLiteral(" / ") + QString::number(*loaded.memberLimit);
  count_->setText(count + QStringLiteral(" members"));
  const QString roleLabel = profile ? profile->companyRoleLabel.value_or(QString()) : QString();
  roleChip_->setText(profile && profile->companyRoleLabel ? roleLabel : QStringLiteral("Company member"));

  QPointer<CompanyTeamSettings> self(this);
  for (const CompanyMember &member : loaded.members) {
    std::optional<TeamMemberCard::Menu> menu;
    // Each card's actions are those of the member as this load read it; the next load, which
    // every change ends with, makes the cards anew.
    const QString key = QStringLiteral("member%1").arg(member.userId);
    if (manage) {
      const bool ownEntry = profile && member.userId == profile->id;
      // The callbacks keep their own copy of the member, because `loaded` is gone by the time an
      // entry is picked.
      menu = TeamMemberCard::Menu{
          MemberActions::of(member, owner, ownEntry),
          [self, key, member] {
            if (self)
              self->act(
                  key, [self, member] { return self->changeRole(member); }, QStringLiteral("change a member's role"));
          },
          [self, key, member] {
            if (self)
              self->act(
                  key, [self, member] { return self->transferOwnership(member); },
                  QStringLiteral("hand over ownership"));
          },
          [self, key, member] {
            if (self)
              self->act(
                  key, [self, member] { return self->remove(member); }, QStringLiteral("remove a member"));
          }};
    }
    auto *card = new TeamMemberCard(member, menu);
    RecordFocus::markRow(card, key);
    members_.append(card);
    memberRows_->addWidget(card);
  }
  for (const CompanyInvitation &invitation : loaded.invitations) {
    std::function<void()> onJoin;
    // Only an invitation this user can accept gets a callback; the others become cards without a
    // button. Without a profile none can be joined.
    if (profile && company_team::canAcceptInvitation(*profile, invitation))
      onJoin = [self, invitation] {
        if (self)
          self->act(
              QStringLiteral("invitation%1").arg(invitation.id), [self, invitation] { return self->join(invitation); },
              QStringLiteral("join a company"));
      };
    auto *card = new TeamInvitationCard(invitation, std::move(onJoin));
    RecordFocus::markRow(card, QStringLiteral("invitation%1").arg(invitation.id));
    invitations_.append(card);
    invitationRows_->addWidget(card);
  }
  noInvitations_->setVisible(loaded.invitations.isEmpty());
  // New buttons start out idle, but a change reloads the page before it has ended, so its busy
  // state has to be put on the new cards.
  showBusy();
  memberFocus.restore(RecordFocus::widgets(members_));
  invitationFocus.restore(RecordFocus::widgets(invitations_));
}

// Sets each button from changes_ anew, so nothing has to be remembered between calls. The leading
// `::` is needed because this method hides the free function of the same name.
void CompanyTeamSettings::showBusy() {
  ::showBusy(invite_, changes_->isBusy(kInviteKey));
  for (TeamMemberCard *card : std::as_const(members_))
    if (card->menuButton()) ::showBusy(card->menuButton(), changes_->isBusy(card->objectName()));
  for (TeamInvitationCard *card : std::as_const(invitations_))
    if (card->joinButton()) ::showBusy(card->joinButton(), changes_->isBusy(card->objectName()));
}

// The common end of every change: wait for the request, refresh the app state if asked, then load
// the page. If the request throws, the rest is skipped and the failure passes to the calling
// coroutine, which then shows no success message either.
QCoro::Task<> CompanyTeamSettings::thenReload(QCoro::Task<JsonObject> request, Refresh refresh) {
  QPointer<CompanyTeamSettings> self(this);
  // Held apart from the page: state_ cannot be read once the page has gone, yet the refresh is
  // still carried out for the rest of the app.
  QPointer<AppState> state = state_;
  co_await std::move(request);
  if (refresh == Refresh::AllFirst && state) {
    QCoro::Task<> refreshing = state->refreshAll();
    co_await std::move(refreshing);
  }
  // Only the reload needs the page. The request and the refresh are done by now, so leaving here
  // loses nothing.
  if (!self) co_return;
  QCoro::Task<> reloading = load();
  co_await std::move(reloading);
}

// Each change is started here, so changes_ knows of it and can report it as busy. The key's prefix
// keeps equal ids apart: member 7 runs under "member7", invitation 7 under "invitation7".
void CompanyTeamSettings::act(const QString &key, std::function<QCoro::Task<>()> action, const QString &what) {
  changes_->start(key, std::move(action), what);
}

QCoro::Task<> CompanyTeamSettings::invite() {
  QPointer<CompanyTeamSettings> self(this);
  QCoro::Task<std::optional<InviteMemberResult>> asking = InviteMemberDialog::ask(this);
  const std::optional<InviteMemberResult> result = co_await std::move(asking);
  // The dialog may stay open for long, and the page or the state can go meanwhile. A cancelled
  // dialog ends here too, before any request is made.
  if (!result || !self || !state_) co_return;
  const QJsonObject body{{QStringLiteral("phone"), result->phone},
                         {QStringLiteral("name"), result->name},
                         {QStringLiteral("role"), result->role}};
  QCoro::Task<> sending = thenReload(state_->api()->post(QStringLiteral("/company/invitations"), body));
  co_await std::move(sending);
  // Reached only if nothing above threw. The page is tested again, since it can go during the
  // request or the reload.
  if (self) MessageBar::show(this, QStringLiteral("Invitation sent."));
}

// The invitation is taken by value and lives in the coroutine's frame: the reload replaces the
// card whose callback held it, and the message at the end still needs the company's name.
QCoro::Task<> CompanyTeamSettings::join(CompanyInvitation invitation) {
  QPointer<CompanyTeamSettings> self(this);
  QPointer<AppState> state = state_;
  if (!state) co_return;
  const QString path = QStringLiteral("/company/invitations/%1/accept").arg(invitation.id);
  const QJsonObject empty;
  // Joining gives the user a company and with it other rights. show() reads those from the app
  // state, so that is refreshed before the page is loaded.
  QCoro::Task<> sending = thenReload(state->api()->post(path, empty), Refresh::AllFirst);
  co_await std::move(sending);
  if (self)
    MessageBar::show(this, QStringLiteral("Joined ") + invitation.companyName.value_or(QStringLiteral("company")) +
                               QStringLiteral("."));
}

QCoro::Task<> CompanyTeamSettings::changeRole(CompanyMember member) {
  QPointer<CompanyTeamSettings> self(this);
  QCoro::Task<std::optional<QString>> asking = ChooseRoleDialog::ask(this, member.role);
  const std::optional<QString> role = co_await std::move(asking);
  // Choosing the role the member already has counts as no change and sends nothing.
  if (!role || *role == member.role || !self || !state_) co_return;
  const QString path = QStringLiteral("/company/members/%1/role").arg(member.userId);
  const QJsonObject body{{QStringLiteral("role"), *role}};
  QCoro::Task<> sending = thenReload(state_->api()->put(path, body));
  co_await std::move(sending);
}

// Goes the same way as changeRole(): ask, test that the page and the state are still there, send,
// reload. The card is not taken out here; it goes when the reloaded list no longer has the member.
QCoro::Task<> CompanyTeamSettings::remove(CompanyMember member) {
  QPointer<CompanyTeamSettings> self(this);
  QCoro::Task<bool> asking =
      confirmAction(this, QStringLiteral("Remove member?"),
                    confirmationName(member) + QStringLiteral(" will lose access to this company."),
                    QStringLiteral("Remove"), QStringLiteral("Cancel"));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !self || !state_) co_return;
  const QString path = QStringLiteral("/company/members/%1").arg(member.userId);
  QCoro::Task<> sending = thenReload(state_->api()->del(path));
  co_await std::move(sending);
}

QCoro::Task<> CompanyTeamSettings::transferOwnership(CompanyMember member) {
  QPointer<CompanyTeamSettings> self(this);
  QCoro::Task<bool> asking =
      confirmAction(this, QStringLiteral("Transfer ownership?"),
                    confirmationName(member) +
                        QStringLiteral(" will become the only company owner. Your role becomes company admin."),
                    QStringLiteral("Transfer"), QStringLiteral("Cancel"));
  const bool confirmed = co_await std::move(asking);
  if (!confirmed || !self || !state_) co_return;
  QPointer<AppState> state = state_;
  // The confirmation word is fixed text and not typed by the user; it is sent only after the
  // question above was answered with "Transfer".
  const QJsonObject body{{QStringLiteral("user_id"), member.userId},
                         {QStringLiteral("confirmation"), QStringLiteral("TRANSFER")}};
  // The user's own role changes along with the member's, so the app state is refreshed first;
  // otherwise the new cards would be built with the rights from before the transfer.
  QCoro::Task<> sending =
      thenReload(state->api()->post(QStringLiteral("/company/transfer-ownership"), body), Refresh::AllFirst);
  co_await std::move(sending);
}

// Only the header is retranslated, as the page's other texts are fixed strings. The event is then
// passed on, so that QWidget's own handling still takes place.
void CompanyTeamSettings::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) header_->retranslate();
  QWidget::changeEvent(event);
}
