/*
 * Measures and paints the cards of freight loads and vehicles straight onto a QPainter, with no
 * widgets inside a card. PostCardStyle::of first gathers fonts, colours, tinted icons and texts
 * for a widget; the painting and the rectangles of tags and buttons are then worked out from the
 * card's rectangle, the post and that style. Nothing is remembered between calls, so hit testing
 * agrees with the picture only when given the same three values. A style is a snapshot and has to
 * be made again when the theme, text size, language or pixel ratio changes. Card height comes from
 * the style alone and is the same for both kinds of post.
 */
#include "features/exchange/post_card.h"

#include "features/exchange/post_card_format.h"
#include "l10n/app_localizations_scope.h"
#include "shared/focus_ring.h"
#include "shared/icons.h"
#include "shared/long_text.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {

// These measures serve the painting as well as cardHeight and routeCardWidth, so a distance
// changed in one place has to follow in the others.
constexpr int kPad = 16;
constexpr int kRadius = 12;
constexpr int kItemGap = 8;
constexpr int kRailWidth = 74;
constexpr int kRailHeight = 18;
constexpr int kTagIcon = 15;
constexpr int kShareSize = 36;
constexpr int kColumnGap = 20;
// These four are fixed, while the other colours of a card come from the theme or from the post's
// advertisement.
const QColor kGrey(0x64, 0x70, 0x6A);
const QColor kRailOrigin(0x0F, 0x5F, 0x4C);
const QColor kRailLine(0x8A, 0xA0, 0x9A);
const QColor kRailDestination(0xC6, 0x75, 0x21);

QString place(const QString &city, const QString &country) {
  return QStringList{long_text::lineOf(city), long_text::lineOf(country)}.join(QStringLiteral(", "));
}

// A text's width in whole pixels, rounded up: the integral advance can be a fraction short of
// what the eliding needs, which would cut a text that fits.
// A text of any length (a city, a company) is measured on its one line's beginning.
int textWidth(const QFont &font, const QString &text) {
  // An advance of 40.2 gives 41 + 1 = 42, so the text still fits when the same width is later used
  // for eliding.
  return int(std::ceil(QFontMetricsF(font).horizontalAdvance(long_text::lineOf(text)))) + 1;
}

int chipHeight(const PostCardStyle &s) { return QFontMetrics(s.chip).height() + 8; }
// The taller of text and icon counts: a text 12 high still gives 15 + 10 = 25.
int tagHeight(const PostCardStyle &s) { return std::max(QFontMetrics(s.tag).height(), kTagIcon) + 10; }
// A button is at least 38 high and grows with large text: a text 20 high gives 38, one of 30 gives
// 46.
int buttonHeight(const PostCardStyle &s) { return std::max(38, QFontMetrics(s.button).height() + 16); }
int titleRowHeight(const PostCardStyle &s) { return std::max(QFontMetrics(s.title).height(), chipHeight(s)); }

// A small labelled box in the title row. An invalid border colour means no outline, and an empty
// icon name means the text starts at the left margin.
struct Chip {
  QString text;
  QColor fill, border, ink;
  QString icon;  // a style icon, or none
};

int chipWidth(const PostCardStyle &s, const Chip &chip) {
  // The 20 is the margin of 10 on both sides, and an icon adds its 14 and a gap of 4. drawChip
  // spends the same amounts, so the two must change together.
  return textWidth(s.chip, chip.text) + 20 + (chip.icon.isEmpty() ? 0 : 14 + 4);
}

void drawChip(QPainter &p, const PostCardStyle &s, const QRect &r, const Chip &chip) {
  p.setPen(chip.border.isValid() ? QPen(chip.border, 1) : Qt::NoPen);
  p.setBrush(chip.fill);
  p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  int x = r.left() + 10;
  if (!chip.icon.isEmpty()) {
    p.drawPixmap(x, r.top() + (r.height() - 14) / 2, s.icon(chip.icon));
    x += 18;
  }
  p.setFont(s.chip);
  p.setPen(chip.ink);
  // QRect::right() is one less than left plus width, hence the + 1. A chip of 100 without an icon
  // leaves 99 - 10 - 10 + 1 = 80 for its text.
  const QRect text(x, r.top(), r.right() - 10 - x + 1, r.height());
  p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, long_text::elided(QFontMetrics(s.chip), chip.text, text.width()));
}

// Draws the link between origin and destination, with x as its left end. The circles end 9 pixels
// in from each side and the line starts at 12, which leaves a gap of 3 before the pens' widths.
void drawRail(QPainter &p, int x, int centreY) {
  const QRectF box(x, centreY - kRailHeight / 2.0, kRailWidth, kRailHeight);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kRailLine, 1.5));
  p.drawLine(QPointF(box.left() + 12, box.center().y()), QPointF(box.right() - 12, box.center().y()));
  p.setPen(QPen(kRailOrigin, 2));
  p.drawEllipse(QRectF(box.left() + 1, box.center().y() - 4, 8, 8));
  p.setPen(QPen(kRailDestination, 2));
  p.drawEllipse(QRectF(box.right() - 9, box.center().y() - 4, 8, 8));
}

struct Tag {
  QString icon;
  QString text;
};

// This comes to 39, so a tag of the narrowest width has 9 pixels left for its text.
constexpr int kTagChrome = 8 + kTagIcon + 6 + 10;  // around a tag's text: its icon and margins
constexpr int kNarrowestTag = 48;

// Widths of a row of tags within `width`: each as wide as its text where all fit; where they do
// not, the widest give way first, down to a width they share, so a long text (a city of any
// length) never leaves the others out. Tags that cannot have the narrowest width are dropped
// from the end.
QList<int> tagWidths(const PostCardStyle &s, const QList<Tag> &tags, int width) {
  QList<int> natural;
  for (const Tag &tag : tags) natural.append(kTagChrome + textWidth(s.tag, tag.text));
  // Each round tries to fit the tags that remain. If the shared width comes out too small, the
  // last tag goes and the round is repeated with one gap fewer.
  while (!natural.isEmpty()) {
    const int room = width - kItemGap * int(natural.size() - 1);
    // The limit is found on a sorted copy, because the widths returned must stay in the order of
    // the tags.
    QList<int> ascending = natural;
    std::sort(ascending.begin(), ascending.end());
    // The widest a tag may be: what is left shared by those wider than what is left to share.
    int left = room;
    // If no tag exceeds its share, this stays the widest natural width and nothing is cut.
    int widest = ascending.last();
    for (int i = 0; i < ascending.size(); ++i) {
      // Tags of 80, 100 and 200 in a width of 316 have 300 to share after two gaps. The 80 is
      // under its share of 100, the 100 under 110, and the 200 is over the remaining 120, so the
      // widths become 80, 100 and 120.
      const int share = left / int(ascending.size() - i);
      if (ascending[i] > share) {
        widest = share;
        break;
      }
      left -= ascending[i];
    }
    if (widest >= kNarrowestTag) {
      for (int &w : natural) w = std::min(w, widest);
      return natural;
    }
    // Three long tags in a width of 100 would get 28 each and two would get 46, both under 48, so
    // only the first is kept.
    natural.removeLast();
  }
  // An empty list means that not even one tag has room, and the row stays blank.
  return natural;
}

// Lists a post's tags in the order they are shown. tagWidths drops from the end, so the order is
// also their importance: a vehicle's preferred destination is the first to go.
QList<Tag> tagsOf(const BoardPost &post) {
  if (const auto *load = std::get_if<FreightLoad>(&post))
    return {{QStringLiteral("calendar_today"), formatLoadDateRange(*load)},
            {QStringLiteral("inventory"), load->equipmentType},
            {QStringLiteral("scale"), cardNumberText(load->weight) + QStringLiteral(" kg")}};
  const auto &vehicle = std::get<VehiclePost>(post);
  // A date that cannot be formatted is shown as it was received.
  QList<Tag> tags{
      {QStringLiteral("location_city"), vehicle.currentCity},
      {QStringLiteral("calendar_today"), formatFreightDateTime(vehicle.availableDate).value_or(vehicle.availableDate)},
      {QStringLiteral("scale"), cardNumberText(vehicle.capacity) + QStringLiteral(" kg")}};
  const QString destination = long_text::lineOf(vehicle.destinationPreference.value_or(QString())).trimmed();
  if (!destination.isEmpty()) tags.append({QStringLiteral("route"), destination});
  return tags;
}

void drawTags(QPainter &p, const PostCardStyle &s, const QList<QRect> &rects, const QList<Tag> &tags) {
  const QFontMetrics fm(s.tag);
  p.setFont(s.tag);
  // There may be fewer rectangles than tags, so the loop runs over the rectangles. Both lists come
  // from tagsOf in the same order, which is why one index serves both.
  for (int i = 0; i < rects.size(); ++i) {
    const QRect &r = rects[i];
    p.setPen(Qt::NoPen);
    p.setBrush(s.tagFill);
    p.drawRoundedRect(QRectF(r), r.height() / 2.0, r.height() / 2.0);
    p.drawPixmap(r.left() + 8, r.top() + (r.height() - kTagIcon) / 2, s.icon(tags[i].icon));
    const QRect text(r.left() + 8 + kTagIcon + 6, r.top(), r.width() - kTagChrome, r.height());
    p.setPen(s.ink);
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, long_text::elided(fm, tags[i].text, text.width()));
  }
}

// The title row: leading texts (the route or the truck type) and chips after them. Chips that
// leave the texts too little room are dropped from the end; the texts are elided last.
void drawTitleRow(QPainter &p, const PostCardStyle &s, const QRect &row, const QStringList &texts, bool rail,
                  QList<Chip> chips) {
  const QFontMetrics fm(s.title);
  // This is computed anew at each call because chips are being removed between calls. Each chip
  // counts with the gap that follows it.
  const auto chipsWidth = [&] {
    int w = 0;
    for (const Chip &c : chips) w += chipWidth(s, c) + kItemGap;
    return w;
  };
  int textsWidth = 0;
  for (const QString &t : texts) textsWidth += textWidth(s.title, t);
  // With a rail this is 74 + 16 + 8 = 98: the rail, a gap on either side of it, and the gap after
  // the last text.
  const int fixed = (rail ? kRailWidth + 2 * kItemGap : 0) + kItemGap;
  while (chips.size() > 1 && textsWidth + fixed + chipsWidth() > row.width()) chips.removeLast();
  // The first chip is kept however little room there is, so the difference can be negative and is
  // held at zero.
  const int room = std::max(0, row.width() - fixed - chipsWidth());
  QList<int> widths;
  for (const QString &t : texts) widths.append(textWidth(s.title, t));
  if (textsWidth > room) {
    // A short text keeps its width and the other takes the rest. In a room of 200, widths of 60
    // and 180 become 60 and 140, while 150 and 150 become 100 each.
    if (widths.size() == 2) {
      const int half = room / 2;
      if (widths[0] <= half)
        widths[1] = room - widths[0];
      else if (widths[1] <= half)
        widths[0] = room - widths[1];
      else
        widths = {half, room - half};
    } else {
      widths[0] = room;
    }
  }
  const int centre = row.center().y();
  int x = row.left();
  p.setFont(s.title);
  for (int i = 0; i < texts.size(); ++i) {
    p.setPen(s.ink);
    p.drawText(QRect(x, row.top(), widths[i], row.height()), Qt::AlignVCenter | Qt::AlignLeft,
               long_text::elided(fm, texts[i], widths[i]));
    x += widths[i] + kItemGap;
    // The rail follows the first text only, and x steps over it by the same amounts that were
    // counted in the fixed part.
    if (rail && i == 0) {
      drawRail(p, x, centre);
      x += kRailWidth + kItemGap;
    }
  }
  const int h = chipHeight(s);
  for (const Chip &chip : chips) {
    // The remaining chip may be wider than what is left of the row, so it is narrowed to the row's
    // end and its text elided. Under 24 pixels hardly any text would remain, so drawing stops.
    const int w = std::min(chipWidth(s, chip), row.right() + 1 - x);
    if (w < 24) break;
    drawChip(p, s, QRect(x, centre - h / 2, w, h), chip);
    x += w + kItemGap;
  }
}

QString companyLine(const Company &company) {
  return long_text::lineOf(company.companyName) + QStringLiteral(" - ") +
         long_text::lineOf(company.verificationLevel).toUpper();
}

void drawCompanyLine(QPainter &p, const PostCardStyle &s, const QRect &line, const Company &company) {
  p.drawPixmap(line.left(), line.top() + (line.height() - kTagIcon) / 2, s.icon(QStringLiteral("business")));
  const QRect text = line.adjusted(kTagIcon + 6, 0, 0, 0);
  const QString value = companyLine(company);
  p.setFont(s.body);
  p.setPen(s.grey);
  p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, long_text::elided(QFontMetrics(s.body), value, text.width()));
}

// Both kinds of post carry the same advertisement fields, which lets one template serve them. A
// missing or blank label becomes "Featured". The fill is mixed into the background passed in,
// which the caller has already tinted, and the border is translucent over it.
template <typename Post>
Chip featuredChip(const PostCardStyle &s, const Post &post, const QColor &card) {
  const QColor highlight = sponsoredHighlightColor(post.advertisementHighlightColor, s.primary);
  const QString label = long_text::lineOf(post.advertisementLabel.value_or(QString())).trimmed();
  return Chip{label.isEmpty() ? QStringLiteral("Featured") : label, blend(card, highlight, 0.18),
              withOpacity(highlight, 0.48), s.ink, QStringLiteral("campaign")};
}

// The parts are the left margin, the icon, the gap, the text and the right margin: 62 pixels
// besides the text.
int contactWidth(const PostCardStyle &s, const QString &text) { return 16 + 18 + 8 + textWidth(s.button, text) + 20; }

// A currency is a code of a few letters, but the server may send any text: the rate keeps a
// line's beginning of it, and its column is never wider than two contact buttons.
QString rateText(const FreightLoad &load) {
  return cardNumberText(load.rate) + QLatin1Char(' ') + long_text::lineOf(load.currency);
}

// Wide enough for either contact text, so a card keeps its shape when the owner changes.
int contactButtonWidth(const PostCardStyle &s, const BoardPost &post) {
  return std::holds_alternative<FreightLoad>(post) ? s.loadContactWidth : s.vehicleContactWidth;
}

int rightColumnWidth(const PostCardStyle &s, const BoardPost &post) {
  int w = contactButtonWidth(s, post);
  // With a button width of 150, a rate of 120 gives a column of 150, one of 220 gives 220, and one
  // of 400 is held at 300 and elided when drawn.
  if (const auto *load = std::get_if<FreightLoad>(&post)) w = std::clamp(textWidth(s.rate, rateText(*load)), w, 2 * w);
  return w;
}

// The card's texts and tags, beside the right column of the rate and the buttons.
QRect leftColumn(const QRect &card, const BoardPost &post, const PostCardStyle &s) {
  const QRect inner = card.adjusted(kPad, kPad, -kPad, -kPad);
  // On a card too narrow for both columns the width stops at zero, and tagWidths then returns no
  // tags.
  return QRect(inner.left(), inner.top(), std::max(0, inner.width() - rightColumnWidth(s, post) - kColumnGap),
               inner.height());
}

// The fonts and the measures that follow from them.
PostCardStyle cardFonts(const QWidget *widget) {
  // Colours and icons are left out here, so routeCardWidthFor can measure a card without rendering
  // any pixmaps.
  const AppTypography type = AppTypography::of(widget);
  const AppTypography::TextTheme text = type.textTheme();
  const DesktopPreferenceTextScaler scaler = MediaData::of(widget).textScaler;
  PostCardStyle s;
  s.title = text.titleMedium.font(scaler, widget->font());
  s.rate = text.titleLarge.font(scaler, widget->font());
  s.chip = type.chipLabel.font(scaler, widget->font());
  s.tag = text.labelSmall.font(scaler, widget->font());
  s.body = type.bodySmall.font(scaler, widget->font());
  s.button = type.buttonLabel.font(scaler, widget->font());
  // Painted exactly as measured: the list's viewport must not fill in attributes of its own.
  for (QFont *font : {&s.title, &s.rate, &s.chip, &s.tag, &s.body, &s.button})
    font->setResolveMask(QFont::AllPropertiesResolved);
  s.texts = PostCardTexts::of(widget);
  // Empty posts are enough, because postContactText looks only at which kind of post it is given.
  const BoardPost load = FreightLoad();
  const BoardPost vehicle = VehiclePost();
  // The button is sized for the longer of the two texts it may carry. This is also why
  // paintPostCard can draw the label without eliding it.
  s.loadContactWidth = std::max(contactWidth(s, postContactText(s.texts, load, false)),
                                contactWidth(s, postContactText(s.texts, load, true)));
  s.vehicleContactWidth = std::max(contactWidth(s, postContactText(s.texts, vehicle, false)),
                                   contactWidth(s, postContactText(s.texts, vehicle, true)));
  return s;
}

}  // namespace

PostCardStyle PostCardStyle::of(const QWidget *widget) {
  const VemtorTheme &theme = VemtorTheme::current();
  PostCardStyle s = cardFonts(widget);
  s.card = theme.cardBackground;
  s.border = theme.border;
  s.ink = theme.ink;
  s.muted = theme.scheme.onSurfaceVariant;
  s.grey = kGrey;
  s.primary = theme.scheme.primary;
  s.onPrimary = theme.scheme.onPrimary;
  s.urgentFill = theme.scheme.errorContainer;
  s.urgentInk = theme.scheme.onErrorContainer;
  s.statusFill = theme.scheme.secondaryContainer;
  s.statusInk = theme.scheme.onSecondaryContainer;
  s.tagFill = theme.scheme.surfaceContainerHighest;
  s.disabledFill = withOpacity(theme.ink, 0.12);
  s.disabledInk = withOpacity(theme.ink, 0.38);
  s.hover = withOpacity(theme.scheme.primary, 0.08);
  // The icons below are rendered for this ratio, so a move to a screen with another one needs a
  // new style.
  s.pixelRatio = widget->devicePixelRatioF();
  // The key is separate from the drawing's name, so one drawing can be held in two colours, as for
  // "chat" and "chatDisabled".
  const auto add = [&](const QString &key, const QString &name, int size, const QColor &colour) {
    s.icons.insert(key, tintedIcon(name, size, colour, s.pixelRatio));
  };
  for (const char *name : {"calendar_today", "inventory", "scale", "business", "location_city", "route"})
    add(QLatin1String(name), QLatin1String(name), kTagIcon, kGrey);
  add(QStringLiteral("truck"), QStringLiteral("local_shipping_outlined"), 28, kGrey);
  add(QStringLiteral("campaign"), QStringLiteral("campaign_outlined"), 14, theme.ink);
  add(QStringLiteral("share"), QStringLiteral("share"), 18, theme.scheme.primary);
  add(QStringLiteral("chat"), QStringLiteral("chat_bubble_outline"), 18, theme.scheme.onPrimary);
  add(QStringLiteral("chatDisabled"), QStringLiteral("chat_bubble_outline"), 18, s.disabledInk);
  return s;
}

// An unknown name gives an empty pixmap, which draws nothing. The reference points into this
// style's table, so it must not be kept beyond the style or across a change to its icons.
const QPixmap &PostCardStyle::icon(const QString &name) const {
  static const QPixmap none;
  const auto it = icons.constFind(name);
  return it == icons.constEnd() ? none : *it;
}

// Gives the width at which a sample route, an urgent chip and a sample rate fit side by side at
// this text size. ExchangeScreen::ensureLayout compares the board's width with it, so changing the
// samples moves the point where the layouts switch.
int PostCardStyle::routeCardWidth() const {
  // The three gaps stand before the rail, after it and after the second text, as in drawTitleRow.
  const int route = textWidth(title, QStringLiteral("Prishtinë, XK")) +
                    textWidth(title, QStringLiteral("München, DE")) + kRailWidth + 3 * kItemGap;
  const int chip = chipWidth(*this, Chip{QStringLiteral("Urgent"), {}, {}, {}, {}}) + kItemGap;
  const int right = std::max(loadContactWidth, textWidth(rate, QStringLiteral("12,500 EUR")));
  return 2 * kPad + route + chip + kColumnGap + right;
}

int PostCardStyle::routeCardWidthFor(const QWidget *widget) { return cardFonts(widget).routeCardWidth(); }

// Takes the taller of the two columns, counting a line for notes whether or not a post has them.
// With a rate 28 high and a button of 38, the right column is 28 + 8 + 36 + 8 + 38 = 118, which
// makes a card of 150 if the left one is shorter.
int PostCardStyle::cardHeight() const {
  const int bodyLine = QFontMetrics(body).height();
  const int left = titleRowHeight(*this) + 10 + tagHeight(*this) + 8 + bodyLine + 6 + bodyLine;
  const int right = QFontMetrics(rate).height() + 8 + kShareSize + 8 + buttonHeight(*this);
  return 2 * kPad + std::max(left, right);
}

// Points on the contact button are reported for the user's own posts too, so whether a click there
// does anything is up to the caller.
PostCardPart PostCardButtons::at(const QPoint &point) const {
  if (share.contains(point)) return PostCardPart::share;
  if (contact.contains(point)) return PostCardPart::contact;
  return PostCardPart::none;
}

// Gives the buttons' places for painting and for hit testing alike. Share hangs below the rate or
// the truck picture, and contact stands on the bottom edge, so a taller card widens the space
// between them.
PostCardButtons postCardButtons(const QRect &card, const BoardPost &post, const PostCardStyle &s) {
  const QRect inner = card.adjusted(kPad, kPad, -kPad, -kPad);
  const int cw = contactButtonWidth(s, post);
  const int bh = buttonHeight(s);
  // The 28 is the size of the truck picture that a vehicle shows where a load has its rate.
  const int topOfShare = std::holds_alternative<FreightLoad>(post) ? QFontMetrics(s.rate).height() : 28;
  PostCardButtons b;
  b.share = QRect(inner.right() + 1 - kShareSize, inner.top() + topOfShare + 8, kShareSize, kShareSize);
  // The button takes its own width and not the column's, so a long rate widens the column but
  // leaves the button as it is.
  b.contact = QRect(inner.right() + 1 - cw, inner.bottom() + 1 - bh, cw, bh);
  return b;
}

// Gives one rectangle for each tag that has room, in the order of tagsOf. The top repeats the
// steps paintPostCard takes down the card, the title row and then 10 pixels, so a change there
// belongs here as well.
QList<QRect> postCardTags(const QRect &card, const BoardPost &post, const PostCardStyle &s) {
  const QRect left = leftColumn(card, post, s);
  const int top = left.top() + titleRowHeight(s) + 10;
  const int h = tagHeight(s);
  QList<QRect> rects;
  int x = left.left();
  for (const int w : tagWidths(s, tagsOf(post), left.width())) {
    rects.append(QRect(x, top, w, h));
    x += w + kItemGap;
  }
  return rects;
}

PostCardTexts PostCardTexts::of(const QObject *place) {
  const AppLocalizations &l10n = AppLocalizationsScope::nearestOrEnglish(place);
  // The texts are assigned by position. As they are all strings, a changed order would still
  // compile and put the wrong words on the buttons.
  return PostCardTexts{l10n.contactPrivately(), l10n.yourLoad(), l10n.yourVehicle(), l10n.shareLoad(),
                       l10n.shareVehicle()};
}

QString postContactText(const PostCardTexts &texts, const BoardPost &post, bool ownPost) {
  if (!ownPost) return texts.contact;
  return std::holds_alternative<FreightLoad>(post) ? texts.ownLoad : texts.ownVehicle;
}

QString postShareTooltip(const PostCardTexts &texts, const BoardPost &post) {
  return std::holds_alternative<FreightLoad>(post) ? texts.shareLoad : texts.shareVehicle;
}

// A load is named by its route and a vehicle by its truck type, matching the leading texts of the
// painted title row.
QString postCardAccessibleName(const BoardPost &post) {
  if (const auto *load = std::get_if<FreightLoad>(&post))
    return place(load->originCity, load->originCountry) + QStringLiteral(" → ") +
           place(load->destinationCity, load->destinationCountry);
  return long_text::lineOf(std::get<VehiclePost>(post).truckType);
}

// Puts into words what the card shows, including texts that painting may elide or drop for lack of
// room.
QString postCardAccessibleDescription(const BoardPost &post) {
  QStringList parts;
  if (const auto *load = std::get_if<FreightLoad>(&post)) {
    parts << (load->urgent ? QStringLiteral("Urgent") : QStringLiteral("Open")) << formatLoadDateRange(*load)
          << rateText(*load) << companyLine(load->company) << long_text::lineOf(load->equipmentType)
          << cardNumberText(load->weight) + QStringLiteral(" kg") << long_text::lineOf(load->referenceNumber)
          << long_text::lineOf(load->notes.value_or(QString())).simplified();
  } else {
    const auto &vehicle = std::get<VehiclePost>(post);
    parts << vehicle.status << long_text::lineOf(vehicle.currentCity)
          << formatFreightDateTime(vehicle.availableDate).value_or(vehicle.availableDate)
          << cardNumberText(vehicle.capacity) + QStringLiteral(" kg") << companyLine(vehicle.company)
          << long_text::lineOf(vehicle.destinationPreference.value_or(QString())).trimmed();
  }
  // Each part is a line's beginning, whatever the server sent (a status, a currency, a date it
  // could not read): a screen reader reads the description whole at each visit.
  for (QString &part : parts) part = long_text::lineOf(part);
  // Absent values such as missing notes are taken out last, so that no doubled commas are left in
  // the joined text.
  parts.removeAll(QString());
  return parts.join(QStringLiteral(", "));
}

bool isOwnPost(const BoardPost &post, qint64 userCompanyId) {
  // An id of 0 stands for no company. Without this test a post whose company id is also 0 would
  // count as the user's own.
  if (userCompanyId == 0) return false;
  return std::visit([&](const auto &p) { return p.company.id == userCompanyId; }, post);
}

std::optional<qint64> postAdvertisementId(const BoardPost &post) {
  return std::visit([](const auto &p) { return p.activeAdvertisementId; }, post);
}

// Paints one card from the frame inwards, with y moving down the left column and the right column
// placed from the card's edges. The painter's state is saved and restored, so the next card starts
// from the caller's settings.
void paintPostCard(QPainter &p, const QRect &card, const BoardPost &post, const PostCardStyle &s,
                   const PostCardState &state) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  const bool featured = std::visit([](const auto &x) { return x.featured; }, post);
  const std::optional<QString> highlightText =
      std::visit([](const auto &x) { return x.advertisementHighlightColor; }, post);
  // A featured card is tinted with 0.06 of its highlight colour. The result is passed on to the
  // chips, so their fills match the card beneath them.
  const QColor background = featured ? blend(s.card, sponsoredHighlightColor(highlightText, s.primary), 0.06) : s.card;
  QPainterPath frame;
  frame.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
  p.fillPath(frame, background);
  p.setPen(QPen(s.border, 1));
  p.drawPath(frame);

  const QRect inner = card.adjusted(kPad, kPad, -kPad, -kPad);
  const int right = rightColumnWidth(s, post);
  const QRect left = leftColumn(card, post, s);
  const int titleH = titleRowHeight(s);
  const int bodyLine = QFontMetrics(s.body).height();
  int y = left.top();

  if (const auto *load = std::get_if<FreightLoad>(&post)) {
    // The order decides what survives a narrow card: the urgent or open chip comes first and
    // stays, and the reference number comes last and is dropped first.
    QList<Chip> chips;
    chips.append(load->urgent ? Chip{QStringLiteral("Urgent"), s.urgentFill, QColor(), s.urgentInk, {}}
                              : Chip{QStringLiteral("Open"), s.statusFill, QColor(), s.statusInk, {}});
    if (load->featured) chips.append(featuredChip(s, *load, background));
    chips.append(Chip{load->referenceNumber, background, s.border, s.ink, {}});
    drawTitleRow(p, s, QRect(left.left(), y, left.width(), titleH),
                 {place(load->originCity, load->originCountry), place(load->destinationCity, load->destinationCountry)},
                 true, chips);
    y += titleH + 10;
    drawTags(p, s, postCardTags(card, post, s), tagsOf(post));
    y += tagHeight(s) + 8;
    const QString notes = load->notes.value_or(QString());
    // Without notes the company line moves up into their place, while the card keeps its height.
    if (!notes.isEmpty()) {
      p.setFont(s.body);
      p.setPen(s.muted);
      p.drawText(QRect(left.left(), y, left.width(), bodyLine), Qt::AlignVCenter | Qt::AlignLeft,
                 long_text::elided(QFontMetrics(s.body), long_text::lineOf(notes), left.width()));
      y += bodyLine + 6;
    }
    drawCompanyLine(p, s, QRect(left.left(), y, left.width(), bodyLine), load->company);
    // The rate at the top of the right column.
    p.setFont(s.rate);
    p.setPen(s.ink);
    // The rate is aligned to the right edge and elided at the column's width, which
    // rightColumnWidth limits to two buttons.
    p.drawText(QRect(inner.right() + 1 - right, inner.top(), right, QFontMetrics(s.rate).height()),
               Qt::AlignRight | Qt::AlignVCenter, long_text::elided(QFontMetrics(s.rate), rateText(*load), right));
  } else {
    const auto &vehicle = std::get<VehiclePost>(post);
    // A vehicle's status is free text from the post, so it is cut to a line's beginning before it
    // is set in capitals.
    QList<Chip> chips{Chip{long_text::lineOf(vehicle.status).toUpper(), s.statusFill, QColor(), s.statusInk, {}}};
    if (vehicle.featured) chips.append(featuredChip(s, vehicle, background));
    drawTitleRow(p, s, QRect(left.left(), y, left.width(), titleH), {vehicle.truckType}, false, chips);
    y += titleH + 10;
    drawTags(p, s, postCardTags(card, post, s), tagsOf(post));
    y += tagHeight(s) + 8;
    drawCompanyLine(p, s, QRect(left.left(), y, left.width(), bodyLine), vehicle.company);
    p.drawPixmap(inner.right() + 1 - 28, inner.top(), s.icon(QStringLiteral("truck")));
  }

  // The buttons.
  const PostCardButtons buttons = postCardButtons(card, post, s);
  p.setPen(QPen(s.border, 1));
  p.setBrush(state.hovered == PostCardPart::share ? s.hover : QColor(Qt::transparent));
  p.drawEllipse(QRectF(buttons.share).adjusted(0.5, 0.5, -0.5, -0.5));
  p.drawPixmap(buttons.share.left() + (kShareSize - 18) / 2, buttons.share.top() + (kShareSize - 18) / 2,
               s.icon(QStringLiteral("share")));
  const QRect contact = buttons.contact;
  // The user's own post gets the disabled colours, and hovering over its contact button changes
  // nothing.
  QColor fill = state.ownPost ? s.disabledFill : s.primary;
  if (!state.ownPost && state.hovered == PostCardPart::contact) fill = blend(s.primary, s.onPrimary, 0.08);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(contact), contact.height() / 2.0, contact.height() / 2.0);
  const QString label = postContactText(s.texts, post, state.ownPost);
  const int labelWidth = textWidth(s.button, label);
  const int contentWidth = 18 + 8 + labelWidth;
  // Icon and label are centred as one block. A label of 100 makes it 126 wide, so in a button of
  // 162 it starts 18 pixels from the left.
  int x = contact.left() + (contact.width() - contentWidth) / 2;
  p.drawPixmap(x, contact.top() + (contact.height() - 18) / 2,
               s.icon(state.ownPost ? QStringLiteral("chatDisabled") : QStringLiteral("chat")));
  p.setFont(s.button);
  p.setPen(state.ownPost ? s.disabledInk : s.onPrimary);
  // The text starts after the icon's 18 and the gap of 8. Two spare pixels keep its last letter
  // from being clipped.
  p.drawText(QRect(x + 26, contact.top(), labelWidth + 2, contact.height()), Qt::AlignVCenter | Qt::AlignLeft, label);
  // The focus rings come last, so that the buttons' fills do not cover them.
  if (state.focused == PostCardPart::share) focus_ring::paint(p, QRectF(buttons.share), kShareSize / 2.0);
  if (state.focused == PostCardPart::contact) focus_ring::paint(p, QRectF(contact), contact.height() / 2.0);
  p.restore();
}
