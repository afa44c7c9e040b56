// The content of a console page that lists cards: the card list, or a centred muted text when
// nothing is listed.
#pragma once

#include "features/admin/page_kit/admin_card_list.h"

#include <QWidget>

class QLabel;

class AdminListBody : public QWidget {
 public:
  // `name` names the list; the text is named `name` + "Empty".
  AdminListBody(const QString &emptyText, const QString &name, QWidget *parent = nullptr);

  AdminCardList *list() const { return list_; }
  QLabel *emptyLabel() const { return empty_; }
  // Shows the cards, or the text when there are none.
  void setCards(const QList<AdminCard> &cards);

 private:
  QLabel *empty_;
  AdminCardList *list_;
};
