// The board's post cards, painted: a load with its route, status, dates, equipment, weight,
// notes, company and rate; a vehicle with its truck type, status, place, date, capacity and
// preferred destination. A sponsored post is tinted in its highlight colour and carries a chip.
// Each card has a share button and a contact button (disabled on the user's own company's
// posts). The board's list delegate and the single-card view of the shared-post sheet paint
// with the same functions.
#pragma once

#include "core/records/exchange_records.h"

#include <QFont>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QRect>
#include <functional>
#include <variant>

class QPainter;
class QWidget;

using BoardPost = std::variant<FreightLoad, VehiclePost>;

// Fonts, colours and tinted icons of the cards, read from the widget that shows them whenever
// the theme or the text size changes.
// The cards' own texts in the language of the moment.
struct PostCardTexts {
  QString contact, ownLoad, ownVehicle, shareLoad, shareVehicle;
  // The texts of the language table in scope at `place`; English where there is none.
  static PostCardTexts of(const QObject *place);
};

struct PostCardStyle {
  PostCardTexts texts;
  QFont title, rate, chip, tag, body, button;
  QColor card, border, ink, muted, grey, primary, onPrimary, urgentFill, urgentInk, statusFill, statusInk, tagFill,
      disabledFill, disabledInk, hover;
  qreal pixelRatio = 1;
  QHash<QString, QPixmap> icons;  // by name, tinted in their one colour
  // The contact button's width on a load card and on a vehicle card, worked out once.
  int loadContactWidth = 0;
  int vehicleContactWidth = 0;

  static PostCardStyle of(const QWidget *widget);
  int cardHeight() const;
  // The narrowest card that shows a usual route ("Prishtinë, XK" to "München, DE") whole
  // beside its status chip, in these fonts; a narrower card cuts the route.
  int routeCardWidth() const;
  // routeCardWidth() for the fonts `widget` would paint with, without the colours and icons.
  static int routeCardWidthFor(const QWidget *widget);
  const QPixmap &icon(const QString &name) const;
};

enum class PostCardPart { none, share, contact };

// Where a card's buttons are, for the hit test.
struct PostCardButtons {
  QRect share;
  QRect contact;
  PostCardPart at(const QPoint &point) const;
};

struct PostCardState {
  bool ownPost = false;
  PostCardPart hovered = PostCardPart::none;
  PostCardPart focused = PostCardPart::none;  // ringed: the keyboard is on it
};

PostCardButtons postCardButtons(const QRect &card, const BoardPost &post, const PostCardStyle &style);
// Where the card's tags are, left to right (a load's dates, equipment and weight; a vehicle's
// place, date, capacity and destination): each as wide as its text where all fit, the widest
// giving way first where they do not; the ones that cannot fit at all are left out from the end.
QList<QRect> postCardTags(const QRect &card, const BoardPost &post, const PostCardStyle &style);
void paintPostCard(QPainter &painter, const QRect &card, const BoardPost &post, const PostCardStyle &style,
                   const PostCardState &state);

// Texts of the cards.
QString postContactText(const PostCardTexts &texts, const BoardPost &post, bool ownPost);
QString postShareTooltip(const PostCardTexts &texts, const BoardPost &post);
// What a screen reader hears of a card: the route (a load) or the truck type (a vehicle), then
// the status, dates, price or capacity, company and the rest of what the card shows.
QString postCardAccessibleName(const BoardPost &post);
QString postCardAccessibleDescription(const BoardPost &post);
// The post belongs to the company of the signed-in user (a user without a company owns none).
bool isOwnPost(const BoardPost &post, qint64 userCompanyId);
std::optional<qint64> postAdvertisementId(const BoardPost &post);
