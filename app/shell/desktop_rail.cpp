/*
 * Builds a fixed column of icon entries with an avatar at its foot and turns their clicks into the
 * callbacks of `Actions`; the rail never changes the current section by itself. The shell's state
 * comes back through update(), which moves the highlight, sets the badge, shows or hides the
 * administration entry and refreshes the avatar. Entries are kept in one hash by name, so the
 * constructor, entryName() and retranslate() must use the same strings. Entries paint themselves,
 * while the divider lines and the avatar's focus ring are painted by the rail.
 */
#include "shell/desktop_rail.h"

#include "l10n/app_localizations.h"
#include "shared/brand_views.h"
#include "shared/focus_ring.h"
#include "shared/icons.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"
#include "shell/desktop_window_shell.h"
#include "theme/theme.h"

#include <QEvent>
#include <QMetaEnum>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr int kIconSize = 22;

// The avatar entry: the company's round picture, pressed like any entry.
class AvatarButton : public QAbstractButton {
 public:
  using QAbstractButton::QAbstractButton;
  QSize sizeHint() const override { return {44, 44}; }

 protected:
  // QAbstractButton leaves this pure virtual, so an override is required; it stays empty because
  // the avatar laid over the button is all there is to see.
  void paintEvent(QPaintEvent *) override {}
  // The picture covers the button, so the rail draws its focus ring around it.
  void focusInEvent(QFocusEvent *event) override {
    QAbstractButton::focusInEvent(event);
    // The ring lies outside this button, in the rail's own painting, so repainting the button
    // alone would not show or clear it.
    if (parentWidget()) parentWidget()->update();
  }
  void focusOutEvent(QFocusEvent *event) override {
    QAbstractButton::focusOutEvent(event);
    if (parentWidget()) parentWidget()->update();
  }
};
}  // namespace

RailButton::RailButton(const QString &icon, QWidget *parent) : QAbstractButton(parent), icon_(icon) {
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
}

void RailButton::setLabel(const QString &label) {
  setToolTip(label);
  setAccessibleName(label);
}

void RailButton::setSelected(bool selected) {
  // DesktopRail::update() calls this for every section that has an entry, so an unchanged state
  // must not cost a repaint.
  if (selected_ == selected) return;
  selected_ = selected;
  QWidget::update();
}

void RailButton::setBadge(int count) {
  if (badge_ == count) return;
  badge_ = count;
  QWidget::update();
}

void RailButton::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor white(Qt::white);
  // Selection outranks pressing, and both outrank hovering: a selected entry stays at 0.16 while
  // pressed, and an unselected one goes from 0.06 under the pointer to 0.10 when down.
  if (selected_ || isDown())
    painter.fillPath(
        [&] {
          QPainterPath path;
          path.addRoundedRect(QRectF(rect()), 12, 12);
          return path;
        }(),
        withOpacity(white, selected_ ? 0.16 : 0.10));
  else if (underMouse())
    painter.fillPath(
        [&] {
          QPainterPath path;
          path.addRoundedRect(QRectF(rect()), 12, 12);
          return path;
        }(),
        withOpacity(white, 0.06));
  // The rail is of the primary colour, so the keyboard's ring is drawn in its icons' white.
  if (focus_ring::shows(this)) focus_ring::paintInside(painter, QRectF(rect()), 12, white);
  const QColor iconColor = selected_ ? white : withOpacity(white, 0.70);
  const QPixmap pixmap = tintedIcon(icon_, kIconSize, iconColor, devicePixelRatioF());
  painter.drawPixmap((width() - kIconSize) / 2, (height() - kIconSize) / 2, pixmap);
  if (badge_ > 0) {
    const QString text = QString::number(badge_);
    QFont font = this->font();
    font.setPixelSize(10);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    // The badge starts 2 pixels right of the centre, at x = 24 on a 44-pixel entry. The minimum
    // width of 16 equals the height, so a short number sits in a circle; text 12 pixels wide
    // stretches it to a pill of 20.
    const QRectF badge(width() / 2.0 + 2, 1, qMax(16, textWidth + 8), 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(VemtorTheme::current().scheme.error);
    painter.drawRoundedRect(badge, 8, 8);
    painter.setPen(VemtorTheme::current().scheme.onError);
    painter.drawText(badge, Qt::AlignCenter, text);
  }
}

// The optional is tested first, so nobody signed in gives false and the empty value is never read.
bool offersAdminSection(const std::optional<UserProfile> &user) { return user && user->isAdministrator(); }

DesktopRail::DesktopRail(Actions actions, QWidget *parent) : QWidget(parent), actions_(std::move(actions)) {
  setObjectName(QStringLiteral("desktopRail"));
  setFixedWidth(kWidth);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 12, 0, 10);
  layout->setSpacing(4);
  layout->setAlignment(Qt::AlignHCenter);
  // Makes a click handler for one section. The handler copies `section`, because the parameter is
  // gone by the time the entry is clicked, and reads actions_ through `this` at that moment.
  auto select = [this](ShellSection section) { return [this, section] { actions_.selectSection(section); }; };
  addEntry(layout, QStringLiteral("exchange"), QStringLiteral("view_list"), select(ShellSection::Exchange));
  // Chats has an action of its own instead of selectSection, yet entryName() still knows the
  // section, so update() can highlight this entry.
  addEntry(layout, QStringLiteral("chats"), QStringLiteral("chat_bubble_outline"), [this] { actions_.openChats(); });
  addEntry(layout, QStringLiteral("notifications"), QStringLiteral("notifications_none"),
           select(ShellSection::Notifications));
  addDivider(layout);
  addEntry(layout, QStringLiteral("postLoad"), QStringLiteral("add_box_outlined"), [this] { actions_.postLoad(); });
  addEntry(layout, QStringLiteral("postVehicle"), QStringLiteral("local_shipping_outlined"),
           [this] { actions_.postVehicle(); });
  addEntry(layout, QStringLiteral("myPosts"), QStringLiteral("playlist_add_check"), select(ShellSection::MyPosts));
  addDivider(layout);
  addEntry(layout, QStringLiteral("advertising"), QStringLiteral("campaign_outlined"),
           select(ShellSection::Advertisements));
  addDivider(layout);
  addEntry(layout, QStringLiteral("admin"), QStringLiteral("admin_panel_settings"), select(ShellSection::Admin));
  // The stretch takes the spare height and so holds the entries after it, and the avatar, at the
  // bottom.
  layout->addStretch(1);
  addEntry(layout, QStringLiteral("feedback"), QStringLiteral("feedback_outlined"), select(ShellSection::Feedback));
  addDivider(layout);
  addEntry(layout, QStringLiteral("settings"), QStringLiteral("settings_outlined"), select(ShellSection::Settings));
  // The layout's own spacing of 4 still applies between the two widgets, so 8 - 4 = 4 pixels are
  // added to make a gap of 8.
  layout->addSpacing(8 - layout->spacing());
  avatarButton_ = new AvatarButton(this);
  avatarButton_->setObjectName(QStringLiteral("railAvatar"));
  avatarButton_->setCursor(Qt::PointingHandCursor);
  avatarButton_->setFixedSize(44, 44);
  avatar_ = new CompanyAvatar(std::nullopt, 22, avatarButton_);
  // Without this the picture, a child on top of the button, would receive the clicks meant for it.
  avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
  avatar_->initialsBox()->setOnDarkSurface(true);
  avatar_->setGeometry(0, 0, 44, 44);
  connect(avatarButton_, &QAbstractButton::clicked, this, [this] { actions_.selectSection(ShellSection::Profile); });
  layout->addWidget(avatarButton_, 0, Qt::AlignHCenter);
  // No user is known yet, so the entry stays hidden until update() is given an administrator.
  entries_.value(QStringLiteral("admin"))->hide();
  // This comes last because it dereferences the entries and the avatar button, which must all
  // exist by then.
  retranslate();
}

// Creates an entry and files it under `name`, by which update(), entryFor() and retranslate() find
// it. The rail is the button's parent and owns it; the hash holds plain pointers. A new name needs
// a label in retranslate(), and a case in entryName() if it stands for a section.
RailButton *DesktopRail::addEntry(QVBoxLayout *layout, const QString &name, const QString &icon,
                                  std::function<void()> action) {
  auto *button = new RailButton(icon, this);
  button->setObjectName(QStringLiteral("rail_") + name);
  connect(button, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
  layout->addWidget(button, 0, Qt::AlignHCenter);
  entries_.insert(name, button);
  return button;
}

// The widget only reserves 40 by 9 pixels in the layout. The property marks it for the rail's
// paintEvent, which draws the line at its place.
void DesktopRail::addDivider(QVBoxLayout *layout) {
  auto *line = new QWidget(this);
  line->setFixedSize(40, 9);
  line->setProperty("railDivider", true);
  layout->addWidget(line, 0, Qt::AlignHCenter);
}

// This overload hides the inherited update() within the class, so a plain repaint of the rail has
// to be requested as QWidget::update().
void DesktopRail::update(ShellSection current, int unreadNotifications, const std::optional<UserProfile> &user) {
  const QMetaEnum sections = QMetaEnum::fromType<ShellSection>();
  for (int i = 0; i < sections.keyCount(); ++i) {
    const auto section = ShellSection(sections.value(i));
    // The profile has no entry and is skipped, so while it is the current section no entry is left
    // selected.
    if (RailButton *entry = entryFor(section)) entry->setSelected(current == section);
  }
  RailButton *notifications = entries_.value(QStringLiteral("notifications"));
  notifications->setBadge(unreadNotifications);
  // The badge is drawn; a screen reader hears the count from the entry's description.
  notifications->setAccessibleDescription(unreadNotifications > 0
                                              ? QString::number(unreadNotifications) + QLatin1Char(' ') +
                                                    AppLocalizations::of(this).unread().toLower()
                                              : QString());
  entries_.value(QStringLiteral("admin"))->setVisible(offersAdminSection(user));
  // The avatar is made again only when the company or its picture changed, so its picture
  // is not reloaded by every change of the application state.
  const std::optional<qint64> companyId = user ? std::optional<qint64>(user->company.id) : std::nullopt;
  const QString picture = user ? user->company.profilePictureUrl.value_or(QString()) : QString();
  // user_ still holds the previous user here, so this comparison must stay ahead of the assignment
  // below. The first test makes sure both users are present or both absent, which is why user_->
  // can be read once `user` is known to be set.
  const bool sameAvatar = user_.has_value() == user.has_value() && companyId == avatarCompanyId_ &&
                          picture == avatarPicture_ &&
                          (!user || user_->company.companyName == user->company.companyName);
  user_ = user;
  if (!sameAvatar) {
    avatarCompanyId_ = companyId;
    avatarPicture_ = picture;
    avatar_->setCompany(user ? std::optional<Company>(user->company) : std::nullopt);
  }
  // The avatar's label comes from user_, so the labels are set again even when the picture was
  // kept.
  retranslate();
}

// Gives the name under which the constructor filed the section's entry; an empty name means that
// there is none. The switch has no default, which lets a compiler warn when a new section is not
// handled.
QString DesktopRail::entryName(ShellSection section) {
  switch (section) {
    case ShellSection::Exchange:
      return QStringLiteral("exchange");
    case ShellSection::Chats:
      return QStringLiteral("chats");
    case ShellSection::MyPosts:
      return QStringLiteral("myPosts");
    case ShellSection::Notifications:
      return QStringLiteral("notifications");
    case ShellSection::Profile:
      break;  // the avatar
    case ShellSection::Advertisements:
      return QStringLiteral("advertising");
    case ShellSection::Feedback:
      return QStringLiteral("feedback");
    case ShellSection::Admin:
      return QStringLiteral("admin");
    case ShellSection::Settings:
      return QStringLiteral("settings");
  }
  return {};
}

// QHash::value() returns a null pointer for a name it does not hold, so the profile's empty name
// gives null and callers must test the result.
RailButton *DesktopRail::entryFor(ShellSection section) const { return entries_.value(entryName(section)); }

// The lookups are dereferenced without a test, so every name used here must have been passed to
// addEntry() by the constructor. Labels set here serve as tooltip and accessible name at once.
void DesktopRail::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  entries_.value(QStringLiteral("exchange"))->setLabel(l10n.exchange());
  entries_.value(QStringLiteral("chats"))->setLabel(l10n.chats());
  entries_.value(QStringLiteral("notifications"))->setLabel(l10n.notifications());
  entries_.value(QStringLiteral("postLoad"))->setLabel(l10n.postLoad());
  entries_.value(QStringLiteral("postVehicle"))->setLabel(l10n.postVehicle());
  entries_.value(QStringLiteral("myPosts"))->setLabel(l10n.myPosts());
  entries_.value(QStringLiteral("advertising"))->setLabel(l10n.advertising());
  entries_.value(QStringLiteral("admin"))->setLabel(l10n.admin());
  entries_.value(QStringLiteral("feedback"))->setLabel(l10n.feedback());
  entries_.value(QStringLiteral("settings"))->setLabel(l10n.settings());
  // With a user the avatar is labelled with the company's name, otherwise with the translated word
  // for the profile.
  const QString avatarLabel = user_ ? user_->company.companyName : l10n.profile();
  setPlainToolTip(avatarButton_, avatarLabel);
  avatarButton_->setAccessibleName(long_text::lineOf(avatarLabel));
}

void DesktopRail::changeEvent(QEvent *event) {
  // The texts are looked up through this widget, so a new parent is treated like a change of
  // language.
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::ParentChange) retranslate();
  QWidget::changeEvent(event);
}

void DesktopRail::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.fillRect(rect(), DesktopWindowShell::frameColor());
  const QColor line = withOpacity(Qt::white, 0.24);
  for (QObject *child : children()) {
    auto *w = qobject_cast<QWidget *>(child);
    if (w && w->property("railDivider").toBool() && w->isVisible())
      painter.fillRect(QRect(w->x() + 8, w->y() + w->height() / 2, w->width() - 16, 1), line);
  }
  if (focus_ring::shows(avatarButton_)) {
    const QRectF around(avatarButton_->geometry());
    // Half the height as the radius, 22 for the 44-pixel button, makes the ring a circle like the
    // picture.
    focus_ring::paint(painter, around, around.height() / 2, Qt::white);
  }
}
