#include "features/chat/chat_slots.h"

#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/chat/chat_display.h"
#include "features/chat/chat_widgets.h"
#include "l10n/app_localizations.h"
#include "shared/icons.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

// ---- Selection toolbar.

MessageSelectionToolbar::MessageSelectionToolbar(ChatSelectionActions actions, QWidget *parent)
    : QWidget(parent),
      count_(new QLabel),
      clear_(new QPushButton),
      copy_(new QPushButton),
      forward_(new QPushButton),
      star_(new QPushButton),
      delete_(new QPushButton) {
  setObjectName(QStringLiteral("messageSelectionToolbar"));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(16, 8, 16, 12);
  count_->setObjectName(QStringLiteral("selectionCount"));
  applyTextStyle(count_, &AppTypography::buttonLabel);
  row->addWidget(count_, 1);
  const std::pair<QPushButton *, std::function<void()>> buttons[] = {{clear_, actions.clear},
                                                                     {copy_, actions.copy},
                                                                     {forward_, actions.forward},
                                                                     {star_, actions.star},
                                                                     {delete_, actions.remove}};
  for (const auto &[button, action] : buttons) {
    button->setProperty("variant", QStringLiteral("text"));
    row->addWidget(button);
    connect(button, &QPushButton::clicked, this, [action] {
      if (action) action();
    });
  }
}

void MessageSelectionToolbar::setCount(int count) { count_->setText(QString::number(count)); }

QString MessageSelectionToolbar::countText() const { return count_->text(); }

void MessageSelectionToolbar::retranslate() {
  const AppLocalizations &texts = AppLocalizations::of(this);
  clear_->setText(texts.clear());
  copy_->setText(texts.copy());
  forward_->setText(texts.forward());
  star_->setText(texts.star());
  delete_->setText(texts.delete_());
}
