/*
 * Turns typing into server searches with a pause in between. An edit restarts the timer, and its
 * timeout or the clear button leads to search(), which hands the text to the state's chat refresh.
 * The applied search comes back through setAppliedSearch, which fills the field the first time and
 * afterwards just shows or hides the clear button.
 */
#include "features/chat/list/chat_search_field.h"

#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/chat/common/chat_widgets.h"
#include "l10n/app_localizations.h"
#include "shared/icons.h"
#include "shared/plain_text.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>

ChatSearchField::ChatSearchField(QWidget *parent)
    : QWidget(parent),
      field_(plainField()),
      clear_(new ChatIconButton(QStringLiteral("close"))),
      debounce_(new QTimer(this)) {
  setObjectName(QStringLiteral("chatSearchField"));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(16, 0, 16, 8);
  row->setSpacing(4);
  field_->setObjectName(QStringLiteral("chatSearchInput"));
  field_->addAction(themedIcon(QStringLiteral("search"), 18, icon_colour::muted), QLineEdit::LeadingPosition);
  row->addWidget(field_, 1);
  clear_->setObjectName(QStringLiteral("chatSearchClear"));
  clear_->hide();
  row->addWidget(clear_);
  debounce_->setSingleShot(true);
  debounce_->setInterval(kDebounce);
  connect(debounce_, &QTimer::timeout, this, [this] { search(field_->text()); });
  // textEdited reports the user's edits and not setText() or clear(), so filling the field from
  // code starts no search. Starting a running timer begins the wait anew: keystrokes at 0, 100 and
  // 200 ms give one search at about 450 ms.
  connect(field_, &QLineEdit::textEdited, this, [this] { debounce_->start(); });
  connect(clear_, &QToolButton::clicked, this, &ChatSearchField::clear);
}

void ChatSearchField::setAppliedSearch(const QString &search) {
  // The field starts with the applied search, so a new list column keeps it; later the typed
  // text is the user's.
  if (!started_) {
    started_ = true;
    field_->setText(search);
  }
  // Follows the applied search, not the typed text: the button stays hidden while a first search
  // is still being typed.
  clear_->setVisible(!search.isEmpty());
}

void ChatSearchField::search(const QString &text) {
  // Drops a wait still running. Without this, clearing shortly after a keystroke would be followed
  // by a second, needless search when the timer ran out.
  debounce_->stop();
  if (AppState *state = AppState::of(this))
    runDetached(state->chats().refreshChats(text), QStringLiteral("search chats"));
}

void ChatSearchField::clear() {
  field_->clear();
  search(QString());
}

void ChatSearchField::retranslate() {
  const AppLocalizations &texts = AppLocalizations::of(this);
  field_->setPlaceholderText(texts.searchChats());
  field_->setAccessibleName(texts.searchChats());
  clear_->setLabel(texts.clearSearch());
}

void ChatSearchField::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}
