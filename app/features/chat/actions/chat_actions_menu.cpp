/*
 * Turns one ChatActionsMenuConfig into either a drop-down or a bottom sheet. On a click,
 * toggleMenu closes an open menu or has buildMenu create a new one from the stored config; the
 * sheet side is static, gets its config from the caller and leads from its mute row to a second
 * sheet. Flags and busy functions are read once during building, so a menu or sheet that is
 * already open does not follow later changes. The menu's entries hold copies of the callbacks, so
 * the config may be replaced meanwhile.
 */
#include "features/chat/actions/chat_actions_menu.h"

#include "features/chat/common/chat_widgets.h"
#include "l10n/app_localizations.h"
#include "shared/elided_text.h"
#include "shared/icons.h"
#include "shared/modal_sheet.h"
#include "shared/popup_placement.h"
#include "theme/theme.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kMenuMinWidth = 230;
// Mute times are in minutes: 8 x 60 = 480 and 7 x 24 x 60 = 10080.
constexpr int kEightHours = 480;
constexpr int kOneWeek = 10080;

// The tint is the theme's colour at the time of the call, so a changed theme shows in the next
// menu that is built.
QIcon menuIcon(const QString &name, const QWidget *widget) {
  return tintedIconSet(name, 20, VemtorTheme::current().scheme.onSurfaceVariant, widget->devicePixelRatioF());
}

// Calling an empty std::function throws std::bad_function_call, so an action that was not given is
// skipped.
void run(const ChatActionsMenuConfig::Action &action) {
  if (action) action();
}

// No function counts as never busy, which lets a caller pass {} for an entry that needs no such
// check.
bool runs(const std::function<bool()> &busy) { return busy && busy(); }

// Takes Qt's own translation of the word and strips the mnemonic marker, so "&Close" becomes
// "Close".
QString standardCloseText() { return QCoreApplication::translate("QPlatformTheme", "Close").remove(QLatin1Char('&')); }

// The header of a sheet: a leading view, the title and a round close button.
QWidget *sheetHeader(QWidget *leading, const QString &title, ModalSheet *sheet) {
  auto *header = new QWidget;
  auto *row = new QHBoxLayout(header);
  row->setContentsMargins(4, 0, 0, 8);
  row->setSpacing(12);
  // The sheet of mute choices passes no leading view, and its header then starts with the title.
  if (leading) row->addWidget(leading);
  auto *text = new ElidedText(1);
  text->setObjectName(QStringLiteral("chatActionsSheetTitle"));
  applyTextStyle(text, &AppTypography::sectionTitle);
  text->setText(title);
  row->addWidget(text, 1, Qt::AlignVCenter);
  auto *close = new ChatIconButton(QStringLiteral("close"));
  close->setObjectName(QStringLiteral("chatActionsSheetClose"));
  close->setLabel(standardCloseText());
  QObject::connect(close, &QToolButton::clicked, sheet, &ModalSheet::dismiss);
  row->addWidget(close);
  return header;
}

QFrame *sheetDivider() {
  auto *line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFixedHeight(1);
  line->setProperty("sheetDivider", true);
  return line;
}

}  // namespace

ChatActionsMenu::ChatActionsMenu(const QString &icon, QWidget *parent) : QToolButton(parent) {
  setObjectName(QStringLiteral("chatActionsMenu"));
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  setIconSize(QSize(20, 20));
  setFixedSize(40, 40);
  connect(this, &QToolButton::clicked, this, &ChatActionsMenu::toggleMenu);
  setIcon(themedIcon(icon, 20, icon_colour::ink));
}

void ChatActionsMenu::setConfig(ChatActionsMenuConfig config) { config_ = std::move(config); }

void ChatActionsMenu::setTooltipText(const std::optional<QString> &tooltip) {
  tooltip_ = tooltip;
  retranslate();
}

void ChatActionsMenu::retranslate() {
  // A tooltip that was given wins over the translated default and stays as it is when the language
  // changes.
  const QString label = tooltip_.value_or(AppLocalizations::of(this).chatActions());
  setToolTip(label);
  setAccessibleName(label);
}

// WA_DeleteOnClose deletes a closed menu only later, from the event loop, so menu_ can still point
// to a hidden one; visibility tells it from an open one.
QMenu *ChatActionsMenu::openMenu() const { return menu_ && menu_->isVisible() ? menu_ : nullptr; }

void ChatActionsMenu::toggleMenu() {
  if (QMenu *open = openMenu()) {
    open->close();
    return;
  }
  menu_ = buildMenu(config_, this);
  // Lines up the right edges of menu and button: with a button 40 wide and a menu 230 wide, x is
  // 40 - 230 = -190 and y is 40, just below the button.
  popup_placement::popupInsideWindow(menu_, mapToGlobal(QPoint(width() - menu_->sizeHint().width(), height())), this);
}

void ChatActionsMenu::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QToolButton::changeEvent(event);
}

QMenu *ChatActionsMenu::buildMenu(const ChatActionsMenuConfig &config, QWidget *parent) {
  const AppLocalizations &texts = AppLocalizations::of(parent);
  auto *menu = new QMenu(parent);
  menu->setObjectName(QStringLiteral("chatActionsDropDown"));
  // The parent owns the menu, but each close deletes it, so menus do not pile up on a button that
  // lives long.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setMinimumWidth(kMenuMinWidth);
  // Each entry runs after the menu has closed, from the event loop, as a tap would.
  const auto add = [&](QMenu *into, const QString &icon, const QString &text, ChatActionsMenuConfig::Action action,
                       const std::function<bool()> &busy) {
    QAction *entry = into->addAction(menuIcon(icon, parent), text);
    // Off both without an action and while work runs; busy is asked here and not again at the
    // click.
    entry->setEnabled(bool(action) && !runs(busy));
    // With parent as the connection's context, the action is not run once the parent is destroyed.
    // It is captured by value because the parameter ends with this call.
    QObject::connect(entry, &QAction::triggered, parent, [action] { run(action); });
    return entry;
  };
  // Closing the chat gets no busy function, so it stays available while a change runs.
  if (config.showCloseChat)
    add(menu, QStringLiteral("close_fullscreen"), QStringLiteral("Close chat"), config.onCloseChat, {});
  if (config.isArchived)
    add(menu, QStringLiteral("unarchive"), QStringLiteral("Move to inbox"), config.onUnarchive, config.chatBusy);
  else
    add(menu, QStringLiteral("archive"), texts.archiveChat(), config.onArchive, config.chatBusy);
  add(menu, config.isPinned ? QStringLiteral("push_pin_filled") : QStringLiteral("push_pin"),
      config.isPinned ? texts.unpinChat() : texts.pinChat(), config.onTogglePin, config.chatBusy);
  // Copied for the lambdas below, which outlive this call and its reference to the config.
  const auto mute = config.onMute;
  if (config.isMuted) {
    add(
        menu, QStringLiteral("notifications_active"), texts.unmuteNotifications(),
        [mute] {
          if (mute) mute(false, std::nullopt);
        },
        config.chatBusy);
  } else {
    QMenu *choices = menu->addMenu(menuIcon(QStringLiteral("notifications_off"), parent), texts.muteNotifications());
    choices->setObjectName(QStringLiteral("chatMuteSubmenu"));
    choices->setEnabled(!runs(config.chatBusy));
    // Eight hours ends in mute(true, 480); the last choice passes no minutes, which means for
    // ever.
    const std::pair<QString, std::optional<int>> options[] = {{texts.muteForEightHours(), kEightHours},
                                                              {texts.muteForOneWeek(), kOneWeek},
                                                              {texts.muteAlways(), std::nullopt}};
    for (const auto &[label, minutes] : options) {
      QAction *entry = choices->addAction(label);
      QObject::connect(entry, &QAction::triggered, parent, [mute, minutes] {
        if (mute) mute(true, minutes);
      });
    }
  }
  add(menu, QStringLiteral("mark_chat_unread"), texts.markAsUnread(), config.onMarkUnread, config.chatBusy);
  // Report and block below ask busy functions of their own, so a running change of the chat, such
  // as archiving, leaves them available.
  add(menu, QStringLiteral("flag"), texts.reportUser(), config.onReport, config.reportBusy);
  menu->addSeparator();
  add(menu, QStringLiteral("block"), texts.block(), config.onBlock, config.blockBusy);
  add(menu, QStringLiteral("clear_all"), texts.clearChat(), config.onClear, config.chatBusy);
  add(menu, QStringLiteral("delete_outline"), texts.deleteChatQuestion(), config.onDelete, config.chatBusy);
  return menu;
}

ModalSheet *ChatActionsMenu::showMobileActions(QWidget *context, const ChatActionsMenuConfig &config) {
  const AppLocalizations &texts = AppLocalizations::of(context);
  auto *sheet = new ModalSheet(context, texts.chatActions());
  sheet->setObjectName(QStringLiteral("chatActionsSheet"));
  ChatParticipantAvatar *avatar = nullptr;
  if (config.avatar) {
    avatar = new ChatParticipantAvatar(24);
    avatar->setParticipant(*config.avatar);
  }
  sheet->addContent(sheetHeader(avatar, config.title, sheet));
  // Turns null when the widget is destroyed, where a raw pointer kept in the entry's lambda would
  // dangle.
  QPointer<QWidget> opener(context);
  // The entries of the chat's own changes; off while one runs.
  QList<QPushButton *> chatEntries;
  const auto mute = config.onMute;
  if (config.isMuted) {
    chatEntries << sheet->addEntry(QStringLiteral("notifications_active"), texts.unmuteNotifications(), [mute] {
      if (mute) mute(false, std::nullopt);
    });
  } else {
    // The choices come in a sheet of their own once this one has gone, and only while the row
    // that opened it is still there.
    chatEntries << sheet->addEntry(QStringLiteral("notifications_off"), texts.muteNotifications(), [opener, mute] {
      // The zero timer fires from the event loop after the tap has been handled. The check inside
      // also covers an opener that was already gone at the tap and so could not serve as the
      // timer's context.
      QTimer::singleShot(0, opener, [opener, mute] {
        if (opener) showMobileMuteOptions(opener, mute);
      });
    });
  }
  chatEntries << sheet->addEntry(QStringLiteral("mark_chat_unread"), texts.markAsUnread(), config.onMarkUnread);
  chatEntries << sheet->addEntry(config.isPinned ? QStringLiteral("push_pin_filled") : QStringLiteral("push_pin"),
                                 config.isPinned ? texts.unpinChat() : texts.pinChat(), config.onTogglePin);
  if (config.isArchived)
    chatEntries << sheet->addEntry(QStringLiteral("unarchive"), QStringLiteral("Move to inbox"), config.onUnarchive);
  else
    chatEntries << sheet->addEntry(QStringLiteral("archive"), texts.archiveChat(), config.onArchive);
  chatEntries << sheet->addEntry(QStringLiteral("clear_all"), texts.clearChat(), config.onClear);
  sheet->addContent(sheetDivider());
  // Report and block stay out of chatEntries, so the loop at the end does not switch them off.
  sheet->addEntry(QStringLiteral("flag"), texts.reportUser(), config.onReport)
      ->setEnabled(bool(config.onReport) && !runs(config.reportBusy));
  QPushButton *block = sheet->addEntry(QStringLiteral("block"), texts.block(), config.onBlock);
  block->setEnabled(bool(config.onBlock) && !runs(config.blockBusy));
  block->setProperty("tone", QStringLiteral("error"));
  QPushButton *remove = sheet->addEntry(QStringLiteral("delete_outline"), texts.deleteChatQuestion(), config.onDelete);
  remove->setProperty("tone", QStringLiteral("error"));
  // Delete stands below the divider with report and block but counts as a change of the chat, so
  // it joins the list.
  chatEntries << remove;
  // Comes after the last entry is added, so that none in the list is missed. It only switches
  // entries off; when nothing runs they keep the state they were created with.
  if (runs(config.chatBusy))
    for (QPushButton *entry : std::as_const(chatEntries)) entry->setEnabled(false);
  return sheet;
}

// Takes the callback by value and gives each entry its own copy, so the choices do not depend on
// the sheet that led here.
ModalSheet *ChatActionsMenu::showMobileMuteOptions(QWidget *context,
                                                   std::function<void(bool mute, std::optional<int> minutes)> onMute) {
  const AppLocalizations &texts = AppLocalizations::of(context);
  auto *sheet = new ModalSheet(context, texts.muteNotifications());
  sheet->setObjectName(QStringLiteral("chatMuteSheet"));
  sheet->addContent(sheetHeader(nullptr, texts.muteNotifications(), sheet));
  const std::pair<QString, std::optional<int>> options[] = {
      {texts.muteForEightHours(), kEightHours}, {texts.muteForOneWeek(), kOneWeek}, {texts.muteAlways(), std::nullopt}};
  for (const auto &[label, minutes] : options)
    sheet->addEntry(QStringLiteral("schedule"), label, [onMute, minutes = minutes] {
      if (onMute) onMute(true, minutes);
    });
  return sheet;
}
