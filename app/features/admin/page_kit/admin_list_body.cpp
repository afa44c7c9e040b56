#include "features/admin/page_kit/admin_list_body.h"
#include "shared/plain_text.h"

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
  empty_->setVisible(cards.isEmpty());
  list_->setVisible(!cards.isEmpty());
}
