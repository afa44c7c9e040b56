// The room actions of a conversation, offered in the open conversation's header (with "Close
// chat") and on each row of the conversation list: a drop-down menu with a mute submenu, and
// the same actions as a bottom sheet (the row's "More" swipe action) with its own sheet of mute
// choices. The menu keeps no state: it is built from the conversation's flags when it opens.
#pragma once

#include "core/records/account_records.h"

#include <QPointer>
#include <QToolButton>
#include <functional>
#include <optional>

class ModalSheet;
#include <QMenu>

struct ChatActionsMenuConfig {
  using Action = std::function<void()>;
  Action onReport;  // the entry is disabled without it
  Action onCloseChat;
  Action onArchive;
  Action onUnarchive;
  Action onMarkUnread;
  Action onTogglePin;
  // Mute for `minutes`, for ever (mute and no minutes), or unmute (mute false).
  std::function<void(bool mute, std::optional<int> minutes)> onMute;
  Action onClear;
  Action onBlock;  // the entry is disabled without it
  Action onDelete;
  // Whether a change of the chat, a block or a report of its participant runs (none: never): its
  // entries show it, off, in a menu or sheet opened meanwhile.
  std::function<bool()> chatBusy;
  std::function<bool()> blockBusy;
  std::function<bool()> reportBusy;
  bool isPinned = false;
  bool isMuted = false;
  bool isArchived = false;
  bool showCloseChat = false;
  // What heads the actions sheet: the conversation's title and the other participant.
  QString title;
  std::optional<UserProfile> avatar;
};

class ChatActionsMenu : public QToolButton {
  Q_OBJECT
 public:
  // `icon` names the shared icon of the button; the tooltip is "Chat actions" unless given.
  explicit ChatActionsMenu(const QString &icon, QWidget *parent = nullptr);
  void setConfig(ChatActionsMenuConfig config);
  const ChatActionsMenuConfig &config() const { return config_; }
  void setTooltipText(const std::optional<QString> &tooltip);
  void retranslate();
  // The menu open from this button, if any.
  QMenu *openMenu() const;

  // The drop-down's entries (at least 230 wide), each closing the menu and running its action.
  static QMenu *buildMenu(const ChatActionsMenuConfig &config, QWidget *parent);
  // The actions as a modal bottom sheet over `context`'s window.
  static ModalSheet *showMobileActions(QWidget *context, const ChatActionsMenuConfig &config);
  // The three mute choices as a second sheet.
  static ModalSheet *showMobileMuteOptions(QWidget *context,
                                           std::function<void(bool mute, std::optional<int> minutes)> onMute);

 protected:
  void changeEvent(QEvent *event) override;

 private:
  void toggleMenu();

  std::optional<QString> tooltip_;
  ChatActionsMenuConfig config_;
  QPointer<QMenu> menu_;
};
