// The support screen's ticket list: a model over the loaded tickets that also knows which one
// is selected, and the delegate that paints each ticket as a rounded card (status icon,
// subject, reference, status and priority, date), tinted while selected.
#pragma once

#include "core/records/support_records.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>
#include <optional>

class TicketListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { IdRole = Qt::UserRole + 1, DetailsRole, DateRole, IconRole, SelectedRole };
  using QAbstractListModel::QAbstractListModel;

  // A list with the same tickets in the same order only updates the rows that changed.
  void setTickets(const QList<SupportTicket> &tickets);
  void setSelectedId(std::optional<qint64> id);
  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;

 private:
  QList<SupportTicket> tickets_;
  std::optional<qint64> selectedId_;
};

class TicketRowDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
