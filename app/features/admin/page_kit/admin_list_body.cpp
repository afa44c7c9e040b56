#include "features/admin/page_kit/admin_list_body.h"
#include "shared/plain_text.h"
#include "shared/record_focus.h"

#include "theme/theme.h"

#include <QLabel>
#include <QVBoxLayout>

AdminListBody::AdminListBody(const QString &emptyText, const QString &name, QWidget *parent)
    : QWidget(parent), empty_(plainLabel(emptyText)), list_(new AdminCardList) {
  auto *stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  empty_->setObjectName(name + QStringLiteral("Empty"));
  empty_->setAlignment(Qt::AlignCenter);
  applyTextStyle(empty_, &AppTypography::bodyMedium, TextTone::muted);
  stack->addWidget(empty_, 1);
  list_->setObjectName(name);
  stack->addWidget(list_, 1);
}

void AdminListBody::setCards(const QList<AdminCard> &cards) {
  list_->cardModel()->setCards(cards);
  // The last card gone with the keyboard on it: the keyboard stays on the list's place, where a
  // screen reader reads that nothing is left, and goes back to the cards when they come.
  QWidget *shown = cards.isEmpty() ? static_cast<QWidget *>(empty_) : list_;
  QWidget *hidden = cards.isEmpty() ? static_cast<QWidget *>(list_) : empty_;
  shown->show();
  RecordFocus::handOver(hidden, shown);
  hidden->hide();
}
