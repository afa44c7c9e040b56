/*
 * Keeps the loaded tickets in a flat list model and draws each row as a card. setTickets and
 * setSelectedId change the model and announce the rows concerned; the delegate then reads subject,
 * details, date, icon and selection back through data() and never touches a ticket itself.
 * sizeHint and paint work out the same insets, padding and line heights separately, so a change to
 * one needs the matching change in the other.
 */
#include "features/support/ticket_list.h"

#include "features/support/support_format.h"
#include "shared/icons.h"
#include "shared/long_text.h"
#include "shared/rounded_panel.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QPainterPath>

namespace {

// The list's inset around the cards and the room between two of them.
constexpr int kInset = 12;
constexpr int kGap = 8;
// Inside a card.
constexpr int kPadH = 12;
constexpr int kPadV = 10;
constexpr int kIcon = 22;
constexpr int kSpacing = 12;

QFont styleFont(const QWidget *view, TextStyle AppTypography::*style) {
  return (AppTypography::of(view).*style).font(MediaData::of(view).textScaler, view->font());
}

// The card of a row: the inset at the sides, half the gap above and below (the list's own
// inset at its ends).
QRect cardRect(const QStyleOptionViewItem &option, const QModelIndex &index) {
  const bool first = index.row() == 0;
  const bool last = index.row() + 1 == index.model()->rowCount();
  // Two neighbours each give half of kGap, so with 8 the cards stand 4 + 4 pixels apart. A single
  // row is both first and last and gets 12 above and below.
  return option.rect.adjusted(kInset, first ? kInset : kGap / 2, -kInset, last ? -kInset : -kGap / 2);
}

}  // namespace

void TicketListModel::setTickets(const QList<SupportTicket> &tickets) {
  const bool sameRows = tickets.size() == tickets_.size() &&
                        std::equal(tickets.cbegin(), tickets.cend(), tickets_.cbegin(),
                                   [](const SupportTicket &a, const SupportTicket &b) { return a.id == b.id; });
  // A ticket added, removed or moved changes the ids by position and resets the whole model, which
  // makes attached views drop their current row.
  if (!sameRows) {
    beginResetModel();
    tickets_ = tickets;
    endResetModel();
    return;
  }
  for (qsizetype i = 0; i < tickets.size(); ++i) {
    // Both lists have the same length here, so one index serves both. Naming no roles in
    // dataChanged means that any of them may have changed.
    if (tickets[i] == tickets_[i]) continue;
    tickets_[i] = tickets[i];
    Q_EMIT dataChanged(index(int(i)), index(int(i)));
  }
}

void TicketListModel::setSelectedId(std::optional<qint64> id) {
  if (id == selectedId_) return;
  // The former id is kept so that the row losing the tint is announced as well as the one gaining
  // it. An id without a row announces nothing but stays stored, and setTickets leaves it alone, so
  // its ticket shows as selected once it is loaded.
  const std::optional<qint64> before = selectedId_;
  selectedId_ = id;
  for (qsizetype i = 0; i < tickets_.size(); ++i)
    if ((before && tickets_[i].id == *before) || (id && tickets_[i].id == *id))
      Q_EMIT dataChanged(index(int(i)), index(int(i)), {SelectedRole});
}

// A valid parent is a ticket, and tickets have no children.
int TicketListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(tickets_.size()); }

QVariant TicketListModel::data(const QModelIndex &index, int role) const {
  if (!index.isValid() || index.row() >= tickets_.size()) return {};
  const SupportTicket &ticket = tickets_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      return ticket.subject;
    case Qt::AccessibleTextRole:
      return long_text::lineOf(ticket.subject);
    case Qt::AccessibleDescriptionRole:
      return QStringList{ticket.reference, support::humanize(ticket.status), support::humanize(ticket.priority),
                         support::shortDate(ticket.createdAt)}
          .join(QStringLiteral(", "));
    case IdRole:
      return ticket.id;
    // Two lines joined by a line break: paint splits them there, and sizeHint reserves exactly two
    // footnote lines for them.
    case DetailsRole:
      return QString(ticket.reference + QStringLiteral("\n") + support::humanize(ticket.status) +
                     QStringLiteral(" - ") + support::humanize(ticket.priority));
    case DateRole:
      return support::shortDate(ticket.createdAt);
    case IconRole:
      return support::statusIcon(ticket.status);
    case SelectedRole:
      return selectedId_ && ticket.id == *selectedId_;
    default:
      return {};
  }
}

QSize TicketRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const {
  const QWidget *view = option.widget;
  // Without a view there are no fonts to measure, so a fixed size stands in.
  if (!view) return {390, 80};
  // Title line, 2 pixels, two footnote lines, the same steps by which paint moves y. With line
  // heights of 20 and 16 that is 20 + 2 + 32 = 54; padding adds 20, and a middle row adds 4 + 4,
  // giving 82.
  const int text = QFontMetrics(styleFont(view, &AppTypography::cardTitle)).lineSpacing() + 2 +
                   2 * QFontMetrics(styleFont(view, &AppTypography::footnote)).lineSpacing();
  const bool first = index.row() == 0;
  const bool last = index.row() + 1 == index.model()->rowCount();
  const int around = (first ? kInset : kGap / 2) + (last ? kInset : kGap / 2);
  const auto *list = qobject_cast<const QAbstractScrollArea *>(view);
  // The viewport's width leaves out a visible scroll bar, which the view's own width would
  // include.
  return {list ? list->viewport()->width() : view->width(), std::max(text, kIcon) + 2 * kPadV + around};
}

void TicketRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const {
  const QWidget *view = option.widget;
  if (!view) return;
  const VemtorTheme &theme = VemtorTheme::current();
  const QRect card = cardRect(option, index);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // Half a pixel inwards puts the one-pixel border on pixel centres, so its straight edges stay
  // sharp under antialiasing.
  path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  const bool selected = index.data(TicketListModel::SelectedRole).toBool();
  painter->fillPath(path, selected ? withOpacity(QColor::fromRgba(kBrandSeed), 0.12) : theme.scheme.surface);
  painter->setPen(QPen(theme.border, 1));
  painter->drawPath(path);

  const QRect inner = card.adjusted(kPadH, kPadV, -kPadH, -kPadV);
  painter->drawPixmap(inner.left(), inner.top(),
                      tintedIcon(index.data(TicketListModel::IconRole).toString(), kIcon, theme.scheme.primary,
                                 painter->device()->devicePixelRatioF()));
  const QFont title = styleFont(view, &AppTypography::cardTitle);
  const QFont small = styleFont(view, &AppTypography::footnote);
  const QFontMetrics titleMetrics(title), smallMetrics(small);
  const QString date = index.data(TicketListModel::DateRole).toString();
  const int dateWidth = date.isEmpty() ? 0 : smallMetrics.horizontalAdvance(date);
  const int left = inner.left() + kIcon + kSpacing;
  // QRect::right() is one less than left plus width, hence the + 1. With an inner left of 24 and a
  // width of 300 the edge is 324; a date 60 wide moves the text's end to 324 - 72 = 252. The
  // detail lines keep the same limit.
  const int right = inner.right() + 1 - (dateWidth ? dateWidth + kSpacing : 0);
  int y = inner.top();
  painter->setFont(title);
  painter->setPen(theme.ink);
  painter->drawText(QRect(left, y, right - left, titleMetrics.lineSpacing()),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    long_text::elided(titleMetrics, index.data(Qt::DisplayRole).toString(), right - left));
  y += titleMetrics.lineSpacing() + 2;
  painter->setFont(small);
  painter->setPen(theme.muted);
  for (const QString &line : index.data(TicketListModel::DetailsRole).toString().split(QLatin1Char('\n'))) {
    painter->drawText(QRect(left, y, right - left, smallMetrics.lineSpacing()),
                      Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      long_text::elided(smallMetrics, line, right - left));
    y += smallMetrics.lineSpacing();
  }
  if (dateWidth)
    painter->drawText(QRect(inner.right() + 1 - dateWidth, inner.top(), dateWidth, smallMetrics.lineSpacing()),
                      Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, date);
  if ((option.state & QStyle::State_HasFocus) && view->hasFocus()) paintFocusRing(*painter, QRectF(card), 8);
  painter->restore();
}
