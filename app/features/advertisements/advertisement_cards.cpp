/*
 * Builds the cards of the advertising screens from the server's JSON records. A card reads its
 * record in its constructor and has no setter for it, so new data means a new card. BalanceCard
 * also keeps resizing its tiles as its width or their texts change. AdvertisementCard takes its
 * text from campaignLines and its buttons from the kCampaignActions table, and leaves what a
 * button does to the CampaignChanges object it was given.
 */
#include "features/advertisements/advertisement_cards.h"

#include "core/records/json_read.h"
#include "features/advertisements/advertising_format.h"
#include "features/advertisements/campaign_changes.h"
#include "shared/flow_layout.h"
#include "shared/icons.h"
#include "shared/long_text.h"
#include "shared/money_text.h"
#include "shared/plain_text.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Passed by name to the icons as the source of their colour, so the theme is read when they call
// it and not when the card is built.
QColor primary() { return VemtorTheme::current().scheme.primary; }

// An action a campaign's status may allow, and its button (in the card's order: Pause, Resume, End).
struct CampaignAction {
  const char *action;
  const char *objectName;
  const char *text;
  const char *icon;
  // An initializer_list does not own its array. The entries of the static table below keep theirs
  // for the whole run; a CampaignAction made as a local variable would lose its array with its
  // scope.
  std::initializer_list<const char *> statuses;
};
// The position of an entry also selects the member that receives its button, through `places` in
// addActions, so both have to be extended or reordered together. A status that no entry lists gets
// no button.
const CampaignAction kCampaignActions[] = {
    {"pause", "campaignPause", "Pause", "pause", {"active", "approved", "pending_review"}},
    {"resume", "campaignResume", "Resume", "play_arrow", {"paused"}},
    {"complete", "campaignEnd", "End", "stop_circle", {"active", "approved", "paused", "pending_review"}},
};

constexpr int kBalanceTileHeight = 98;

// The compact chip of a campaign's status: small text on a rounded tonal surface.
class StatusChip : public PlainLabel {
 public:
  explicit StatusChip(const QString &text) : PlainLabel(text) {
    setObjectName(QStringLiteral("statusChip"));
    applyTextStyle(this, &AppTypography::chipLabel);
    setContentsMargins(10, 3, 10, 3);
    // A status of the server's, of any length, is elided where the card is narrower than it.
    setMinimumWidth(1);
  }

 protected:
  // The surface and its border are drawn first, then the base class puts the text on top.
  void paintEvent(QPaintEvent *event) override {
    const VemtorTheme &theme = VemtorTheme::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(path, theme.scheme.secondaryContainer);
    painter.setPen(QPen(theme.scheme.outlineVariant, 1));
    painter.drawPath(path);
    // The base class opens a painter of its own on this widget, and two may not be active on it at
    // once.
    painter.end();
    PlainLabel::paintEvent(event);
  }
};

// A wrapping title that asks for its one-line width, so that a line of the flow gives it all
// the room there is before it wraps. A title of any length shows its beginning within a title's
// bound, which is all that is measured.
class TitleLabel : public PlainLabel {
 public:
  explicit TitleLabel(const QString &text)
      : PlainLabel(long_text::beginningOf(text, long_text::kTitleChars, long_text::kTitleLines).text) {
    setWordWrap(true);
  }
  // A wrapping label would by itself suggest a narrower width of several lines. Here the width is
  // that of the text on one line plus the margins and 2 pixels to spare, so a text of 200 pixels
  // without margins asks for 202; the height is still the wrapped one.
  QSize sizeHint() const override {
    const QSize wrapped = PlainLabel::sizeHint();
    const QMargins m = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(text()) + m.left() + m.right() + 2, wrapped.height());
  }
};

QString counter(const JsonObject &record, QLatin1StringView key) {
  return advertising::text(record, key, QStringLiteral("0"));
}

}  // namespace

BalanceTile::BalanceTile(const QString &label, const QString &value, bool highlighted, QWidget *parent)
    : QWidget(parent), value_(plainLabel(value)), label_(plainLabel(label)), highlighted_(highlighted) {
  setObjectName(QStringLiteral("balanceTile"));
  // The card gives every tile its width and the height its text needs, 98 px at least.
  setMinimumHeight(kBalanceTileHeight);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(4);
  value_->setObjectName(QStringLiteral("tileValue"));
  applyTextStyle(value_, &AppTypography::screenTitle);
  label_->setObjectName(QStringLiteral("tileLabel"));
  label_->setWordWrap(true);
  applyTextStyle(label_, &AppTypography::bodySmall, TextTone::muted);
  column->addWidget(value_);
  column->addWidget(label_);
  // When the card makes this tile taller than its own text needs, the spare height goes below the
  // label.
  column->addStretch(1);
  setAccessibleName(label + QStringLiteral(": ") + value);
}

QString BalanceTile::label() const { return label_->text(); }

QString BalanceTile::value() const { return value_->text(); }

void BalanceTile::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  // Half a pixel in, so that the edge of the widget does not cut the one-pixel border.
  path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  painter.fillPath(path, highlighted_ ? theme.scheme.primaryContainer : theme.scheme.surfaceContainerHighest);
  painter.setPen(QPen(theme.scheme.outlineVariant, 1));
  painter.drawPath(path);
}

BalanceCard::BalanceCard(const JsonObject &balance, QWidget *parent) : QFrame(parent) {
  setObjectName(QStringLiteral("balanceCard"));
  setProperty("card", true);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(0);
  auto *heading = new QHBoxLayout;
  heading->setSpacing(10);
  heading->addWidget(new ThemedIcon(QStringLiteral("account_balance_wallet"), 24, primary));
  auto *title = plainLabel(QStringLiteral("Advertising balance"));
  applyTextStyle(title, &AppTypography::sectionTitle);
  heading->addWidget(title, 1);
  column->addLayout(heading);
  column->addSpacing(14);
  auto *tiles = new FlowLayout(10, 10);
  // Each tile goes into the flow, which places it, and into tiles_, which fitTiles walks to size
  // it. A tile missing from tiles_ would keep a size of its own and stand out from the rest.
  const auto tile = [&](const QString &label, const char *key, bool highlighted) {
    auto *t = new BalanceTile(label, moneyText(advertising::cents(balance, QLatin1StringView(key))), highlighted);
    tiles_.append(t);
    tiles->addWidget(t);
  };
  tile(QStringLiteral("Available"), "available_cents", true);
  tile(QStringLiteral("Reserved for running ads"), "locked_cents", false);
  tile(QStringLiteral("Spent"), "spent_cents", false);
  tile(QStringLiteral("Total added"), "paid_cents", false);
  column->addLayout(tiles);
  column->addSpacing(10);
  auto *note = plainLabel(
      QStringLiteral("Running campaigns reserve their remaining budget. When you end a campaign, only the money "
                     "already spent stays charged and the unused balance becomes available again."));
  note->setObjectName(QStringLiteral("balanceNote"));
  note->setWordWrap(true);
  applyTextStyle(note, &AppTypography::bodySmall, TextTone::muted);
  column->addWidget(note);
}

bool BalanceCard::event(QEvent *event) {
  // A new text size changes the height the tiles' texts need.
  if (event->type() == QEvent::LayoutRequest) fitTiles();
  return QFrame::event(event);
}

void BalanceCard::resizeEvent(QResizeEvent *event) {
  QFrame::resizeEvent(event);
  fitTiles();
}

void BalanceCard::fitTiles() {
  // The 32 pixels are the column's left and right margins of 16 each, set in the constructor.
  const int content = contentsRect().width() - 32;
  // Three tiles of 180 with two gaps of 10 take 560 pixels, and all four take 750. Below 560 two
  // tiles share a line: 400 gives (400 - 10) / 2 = 195 each. The lower limit of 0 matters while
  // the card is still narrower than its margins.
  const int tileWidth = content >= 560 ? 180 : qMax(0, (content - 10) / 2);
  int tileHeight = kBalanceTileHeight;
  // The height is asked for the coming width, before any tile is resized. One label that wraps
  // onto more lines raises all tiles, and they never fall below 98 pixels.
  for (const BalanceTile *t : std::as_const(tiles_)) tileHeight = qMax(tileHeight, t->heightForWidth(tileWidth));
  for (BalanceTile *t : std::as_const(tiles_)) {
    if (t->width() != tileWidth) t->setFixedWidth(tileWidth);
    // Minimum and maximum are both compared, since a new tile already has the 98-pixel minimum but
    // no maximum yet.
    if (t->minimumHeight() != tileHeight || t->maximumHeight() != tileHeight) t->setFixedHeight(tileHeight);
  }
}

QStringList campaignLines(const JsonObject &campaign) {
  using namespace advertising;
  const QString status = text(campaign, QLatin1StringView("status"));
  QStringList lines;
  lines.append(humanize(text(campaign, QLatin1StringView("type"))));
  // Money is still held while the status reserves it; afterwards the same place in the line names
  // what went back. The two amounts come from different keys of the record.
  const QString held =
      isReserving(status)
          ? QStringLiteral("reserved ") + moneyText(cents(campaign, QLatin1StringView("remaining_cents")))
          : QStringLiteral("unspent returned ") + moneyText(cents(campaign, QLatin1StringView("unspent_cents")));
  // The three values are filled in by a single call, so a percent sign inside one of them is not
  // read as a placeholder.
  lines.append(QStringLiteral("Budget %1 - spent %2 - %3")
                   .arg(moneyText(cents(campaign, QLatin1StringView("budget_cents"))),
                        moneyText(cents(campaign, QLatin1StringView("spent_cents"))), held));
  lines.append(date(text(campaign, QLatin1StringView("starts_at"))) + QStringLiteral(" to ") +
               date(text(campaign, QLatin1StringView("ends_at"))));
  lines.append(QStringLiteral("%1 impressions - %2 clicks - %3 chats started")
                   .arg(counter(campaign, QLatin1StringView("impressions")),
                        counter(campaign, QLatin1StringView("clicks")),
                        counter(campaign, QLatin1StringView("chats_started"))));
  const JsonValue countries = campaign.value(QLatin1StringView("target_countries"));
  // A missing, null or empty list, or a value that is no array, leaves the line out. Codes keep
  // the order in which they were sent.
  if (countries.isArray() && !countries.toArray().isEmpty()) {
    QStringList codes;
    for (const JsonValue &code : countries.toArray()) codes.append(json_read::textForm(code));
    lines.append(QStringLiteral("Countries: ") + codes.join(QStringLiteral(", ")));
  }
  const QString reason = text(campaign, QLatin1StringView("rejection_reason"));
  if (!reason.isEmpty()) lines.append(QStringLiteral("Reason: ") + reason);
  return lines;
}

AdvertisementCard::AdvertisementCard(const JsonObject &campaign, std::function<void()> onOpen,
                                     const CampaignChanges *changes, QWidget *parent)
    : PressableCard(parent), campaign_(campaign), onOpen_(std::move(onOpen)) {
  setObjectName(QStringLiteral("advertisementCard"));
  setProperty("card", true);
  connect(this, &PressableCard::pressed, this, [this] {
    // The detail screen passes an empty function, and calling one of those would throw.
    if (onOpen_) onOpen_();
  });
  const QString status = advertising::text(campaign, QLatin1StringView("status"));
  const QString titleText = advertising::text(campaign, QLatin1StringView("title"), QStringLiteral("Campaign"));
  setAccessibleName(long_text::lineOf(titleText));

  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(14, 14, 14, 14);
  row->setSpacing(12);
  icon_ = new ThemedIcon(advertising::statusIcon(status), 28, primary);
  icon_->setObjectName(QStringLiteral("statusIcon"));
  row->addWidget(icon_, 0, Qt::AlignTop);

  auto *column = new QVBoxLayout;
  column->setSpacing(0);
  auto *titleLine = new FlowLayout(8, 6);
  title_ = new TitleLabel(titleText);
  title_->setObjectName(QStringLiteral("campaignTitle"));
  applyTextStyle(title_, &AppTypography::cardTitle);
  titleLine->addWidget(title_);
  status_ = new StatusChip(advertising::humanize(status));
  titleLine->addWidget(status_);
  column->addLayout(titleLine);
  column->addSpacing(6);
  // The lines end with the reviewer's reason, of any length.
  details_ = new LongText(campaignLines(campaign).join(QLatin1Char('\n')));
  details_->setTitle(titleText);
  details_->label()->setObjectName(QStringLiteral("campaignDetails"));
  // This reads back what the two labels show, so it has to come after both have been created.
  setAccessibleDescription(status_->text() + QLatin1Char('\n') + details_->label()->text());
  applyTextStyle(details_->label(), &AppTypography::bodySmall, TextTone::muted);
  column->addWidget(details_);

  // The layout has no parent yet. It either joins the column, which then owns it, or is deleted
  // here; leaving it out of both would leak it. Adding it while empty would leave 12 pixels of
  // blank space under the text.
  auto *buttons = new FlowLayout(8, 8);
  addActions(status, changes, buttons);
  if (buttons->count() > 0) {
    column->addSpacing(12);
    column->addLayout(buttons);
  } else {
    delete buttons;
  }
  row->addLayout(column, 1);
}

void AdvertisementCard::addActions(const QString &status, const CampaignChanges *changes, QLayout *buttons) {
  // Only a campaign named by a whole number can be addressed in a request.
  const std::optional<qint64> id = advertising::campaignId(campaign_);
  // With no usable id or no `changes` the card has no buttons, and pauseButton(), resumeButton()
  // and endButton() return null. Callers have to expect that for a single button too.
  if (!id || !changes) return;
  // In the order of kCampaignActions. For "paused" the loop passes over the first entry and fills
  // resume_ and end_, while pause_ stays null.
  QPushButton **places[] = {&pause_, &resume_, &end_};
  for (std::size_t i = 0; i < std::size(kCampaignActions); ++i) {
    const CampaignAction &allowed = kCampaignActions[i];
    if (std::none_of(allowed.statuses.begin(), allowed.statuses.end(),
                     [&status](const char *s) { return status == QLatin1StringView(s); }))
      continue;
    const QString text = QString::fromLatin1(allowed.text);
    auto *button = new QPushButton(text);
    button->setObjectName(QString::fromLatin1(allowed.objectName));
    button->setAccessibleName(text);
    // A child without a cursor of its own would show the card's.
    button->setCursor(Qt::ArrowCursor);
    setThemedIcon(button, QString::fromLatin1(allowed.icon), primary);
    // The action word is handed over, not the text on the button: the one marked End stands for
    // "complete".
    changes->bind(button, *id, QString::fromLatin1(allowed.action));
    buttons->addWidget(button);
    *places[i] = button;
  }
}

// This is the beginning that TitleLabel kept, which for a very long title is shorter than the one
// in the record.
QString AdvertisementCard::title() const { return title_->text(); }

QString AdvertisementCard::statusText() const { return status_->text(); }

QString AdvertisementCard::details() const { return details_->text(); }

QString AdvertisementCard::statusIconName() const { return icon_->iconName(); }

EmptyCampaignsCard::EmptyCampaignsCard(QWidget *parent) : QFrame(parent) {
  setObjectName(QStringLiteral("emptyCampaignsCard"));
  setProperty("card", true);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(18, 18, 18, 18);
  auto *text = plainLabel(QStringLiteral("No campaigns yet. Create a sponsored listing or banner."));
  // Lets the sentence take more lines in a narrow window instead of forcing the card's width.
  text->setWordWrap(true);
  applyTextStyle(text, &AppTypography::bodyMedium);
  column->addWidget(text);
}
