/*
 * Shows one advertisement as a card with a picture, a chip, the advertiser's texts and two
 * buttons, plus the placeholder used when there is none. The constructor and setBanner store the
 * record, then refresh texts, buttons, impression and picture from it. Loading the picture,
 * opening the link and starting the chat are coroutines that may outlive the widget, so each holds
 * a QPointer to it and checks that after waiting. opening_ and startingChat_ drive the busy look
 * of the buttons, and creativeLoad_ tells the current picture load from outdated ones.
 */
#include "features/exchange/exchange_banner_ad.h"

#include "core/errors.h"
#include "core/net/api_client.h"
#include "core/state/app_state.h"
#include "core/task_util.h"
#include "features/exchange/ad_events.h"
#include "features/exchange/post_card_format.h"
#include "platform/url_launcher.h"
#include "shared/busy_spinner.h"
#include "shared/image_decoder.h"
#include "shared/long_text.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shared/record_actions.h"
#include "shared/step_controls.h"
#include "shared/themed_icon.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

constexpr int kCreativeWidth = 220;
constexpr int kCreativeHeight = 120;
constexpr int kRadius = 12;
constexpr std::chrono::milliseconds kNoLinkMessage{4000};

// Worked out at each call and not stored, so that a banner using the fallback follows the theme in
// force.
QColor highlightOf(const AdvertisementBanner &banner) {
  return sponsoredHighlightColor(banner.highlightColor, VemtorTheme::current().scheme.primary);
}

// The chip before the company name: a campaign icon and the label in the highlight colour.
class BannerChip : public QLabel {
 public:
  BannerChip() {
    showAsPlainText(this);
    setObjectName(QStringLiteral("bannerChip"));
    applyTextStyle(this, &AppTypography::chipLabel);
  }
  void setHighlight(const QColor &c) {
    highlight_ = c;
    update();
  }
  QSize sizeHint() const override {
    const QFontMetrics fm(labelFont());
    // 8 before the icon, 14 for it, 4 between and 10 after the text: a label 60 wide makes a chip
    // of 96. paintEvent starts the text at 26, the sum of the first three, so the numbers belong
    // together. Both use labelFont, because the heavier weight can be wider than the plain font.
    return QSize(8 + 14 + 4 + fm.horizontalAdvance(text()) + 10, fm.height() + 8);
  }
  // With the minimum equal to the full size, the layout does not squeeze the chip; the company
  // name beside it gives way instead.
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(withOpacity(highlight_, 0.48), 1));
    p.setBrush(withOpacity(highlight_, 0.18));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    // The chip lies on the banner's tinted card; a dark highlight on a dark theme is lightened.
    const QColor surface = blend(blend(VemtorTheme::current().cardBackground, highlight_, 0.08), highlight_, 0.18);
    const QColor ink = readableOn(highlight_, surface);
    p.drawPixmap(8, (height() - 14) / 2, tintedIcon(QStringLiteral("campaign_outlined"), 14, ink, devicePixelRatioF()));
    p.setFont(labelFont());
    p.setPen(ink);
    p.drawText(rect().adjusted(26, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
  }

 private:
  QFont labelFont() const {
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    return f;
  }

  QColor highlight_;
};

}  // namespace

// ---- Buttons.

BannerButton::BannerButton(QString icon, bool filled, QWidget *parent)
    : QAbstractButton(parent), icon_(std::move(icon)), filled_(filled), spinner_(new BusySpinner(16, this)) {
  // The spinner is a plain child outside any layout: setBusy shows it and resizeEvent keeps it
  // centred.
  spinner_->hide();
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
}

void BannerButton::setFillColor(const QColor &color) {
  fill_ = color;
  update();
}

// Changes only the look: the spinner replaces the icon and label. It does not disable the button,
// so refusing further presses is left to the caller.
void BannerButton::setBusy(bool busy) {
  busy_ = busy;
  spinner_->setVisible(busy);
  update();
}

QSize BannerButton::sizeHint() const {
  const QFontMetrics fm(font());
  // 16 + 18 + 8 + 20 around the text: a label 50 wide gives 112. paintEvent centres the 76 of
  // icon, gap and label in it, so they start at 18.
  return QSize(16 + 18 + 8 + fm.horizontalAdvance(text()) + 20, std::max(38, fm.height() + 16));
}

void BannerButton::resizeEvent(QResizeEvent *event) {
  QAbstractButton::resizeEvent(event);
  spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}

void BannerButton::changeEvent(QEvent *event) {
  // sizeHint is measured with the font, so the layout has to ask for it again.
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
  QAbstractButton::changeEvent(event);
}

void BannerButton::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = box.height() / 2;
  QColor ink;
  // A button that is disabled because it is busy keeps its normal colours; only one that is
  // disabled while idle turns grey.
  if (!isEnabled() && !busy_) {
    p.setPen(filled_ ? Qt::NoPen : QPen(withOpacity(theme.ink, 0.12), 1));
    p.setBrush(filled_ ? withOpacity(theme.ink, 0.12) : QColor(Qt::transparent));
    ink = withOpacity(theme.ink, 0.38);
  } else if (filled_) {
    p.setPen(Qt::NoPen);
    // Under the pointer, a little of the text colour is mixed into the fill, so the hover shows on
    // light and dark fills alike.
    p.setBrush(underMouse() ? blend(fill_, onColor(fill_), 0.08) : fill_);
    ink = onColor(fill_);
  } else {
    p.setPen(QPen(theme.scheme.outline, 1));
    p.setBrush(underMouse() ? withOpacity(theme.scheme.primary, 0.08) : QColor(Qt::transparent));
    ink = theme.scheme.primary;
  }
  p.drawRoundedRect(box, radius, radius);
  // Drawn before the busy return below, so that a busy button holding the keyboard still shows its
  // focus ring.
  if (hasFocus()) {
    p.setPen(QPen(theme.scheme.primary, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
  }
  // The spinner is a child widget and paints itself over the empty shape.
  if (busy_) return;
  const QFontMetrics fm(font());
  const int content = 18 + 8 + fm.horizontalAdvance(text());
  const int x = (width() - content) / 2;
  p.drawPixmap(x, (height() - 18) / 2, tintedIcon(icon_, 18, ink, devicePixelRatioF()));
  p.setPen(ink);
  // The label starts 26 after the icon's left edge: 18 for the icon and 8 for the gap, as counted
  // in `content`.
  p.drawText(QRect(x + 26, 0, width() - x - 26, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

// ---- Creative.

BannerCreative::BannerCreative(QWidget *parent) : QWidget(parent) {
  setObjectName(QStringLiteral("bannerCreative"));
  setFixedSize(kCreativeWidth, kCreativeHeight);
}

void BannerCreative::setLook(Look look, QPixmap picture) {
  look_ = look;
  picture_ = std::move(picture);
  update();
}

void BannerCreative::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath clip;
  clip.addRoundedRect(QRectF(rect()), 10, 10);
  // The clip rounds the corners of all the looks and cuts off what a covering picture has beyond
  // the box.
  p.setClipPath(clip);
  if (look_ == Look::image && !picture_.isNull()) {
    // Cover the box, cropping the longer side around the middle.
    const QSizeF scaled = QSizeF(picture_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    const QRectF target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                        scaled.height());
    p.drawPixmap(target, picture_, QRectF(picture_.rect()));
    return;
  }
  if (look_ == Look::gradient) {
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, theme.scheme.primary);
    gradient.setColorAt(1, theme.scheme.secondary);
    p.fillRect(rect(), gradient);
    p.drawPixmap((width() - 36) / 2, (height() - 36) / 2,
                 tintedIcon(QStringLiteral("campaign_outlined"), 36, Qt::white, devicePixelRatioF()));
    return;
  }
  // The plain fill alone is the loading look; a failed picture adds the icon. An image look with a
  // null picture also ends up here.
  p.fillRect(rect(), theme.scheme.primaryContainer);
  if (look_ == Look::failed)
    p.drawPixmap(
        (width() - 36) / 2, (height() - 36) / 2,
        tintedIcon(QStringLiteral("campaign_outlined"), 36, theme.scheme.onPrimaryContainer, devicePixelRatioF()));
}

// ---- The banner.

ExchangeBannerAd::ExchangeBannerAd(AdvertisementBanner banner, std::function<void()> onChatStarted, QWidget *parent)
    : QFrame(parent),
      banner_(std::move(banner)),
      onChatStarted_(std::move(onChatStarted)),
      creative_(new BannerCreative),
      chip_(new BannerChip),
      company_(plainLabel()),
      title_(plainLabel()),
      line_(plainLabel()),
      open_(new BannerButton(QStringLiteral("open_in_new"), false)),
      chat_(new BannerButton(QStringLiteral("chat_bubble_outline"), true)) {
  setObjectName(QStringLiteral("exchangeBannerAd"));
  setMinimumHeight(std::max(112, kCreativeHeight));
  company_->setObjectName(QStringLiteral("bannerCompany"));
  title_->setObjectName(QStringLiteral("bannerTitle"));
  line_->setObjectName(QStringLiteral("bannerLine"));
  open_->setObjectName(QStringLiteral("bannerOpen"));
  chat_->setObjectName(QStringLiteral("bannerChat"));
  applyTextStyle(company_, &AppTypography::buttonLabel);
  // The name shares its line with the chip beside the picture: in the smallest window with the
  // largest text, a long one gives way to a few characters rather than widen the board past it.
  company_->setMinimumWidth(1);
  applyTextStyle(title_, &AppTypography::cardTitle);
  applyTextStyle(line_, &AppTypography::bodySmall, TextTone::muted);
  title_->setWordWrap(true);
  line_->setWordWrap(true);
  open_->setText(QStringLiteral("Open"));
  chat_->setText(QStringLiteral("Chat"));
  for (BannerButton *b : {open_, chat_}) b->setAccessibleName(b->text());

  // The child widgets were created without a parent; this layout makes them children of the
  // banner, which then owns them.
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(creative_, 0, Qt::AlignTop);
  auto *right = new QVBoxLayout;
  right->setContentsMargins(14, 14, 14, 14);
  right->setSpacing(6);
  auto *chipRow = new QHBoxLayout;
  chipRow->setSpacing(8);
  chipRow->addWidget(chip_);
  chipRow->addWidget(company_);
  chipRow->addStretch(1);
  right->addLayout(chipRow);
  right->addWidget(title_);
  right->addWidget(line_);
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addWidget(open_);
  buttons->addWidget(chat_);
  buttons->addStretch(1);
  right->addLayout(buttons);
  right->addStretch(1);
  row->addLayout(right, 1);

  connect(open_, &QAbstractButton::clicked, this,
          [this] { runDetached(openBanner(), QStringLiteral("open the advertisement")); });
  // The chat goes through the kit's step: one contact per press of the advertiser, wherever the
  // banner is shown, and a double-click contacts once.
  auto *chats = new RecordActions(QStringLiteral("advertisementContact"), {}, this);
  connect(chat_, &QAbstractButton::clicked, this, [this, chats] {
    // The id is read at the moment of the press, so after setBanner the step is keyed by the new
    // advertisement.
    chats->start(
        QString::number(banner_.id), [this] { return startChat(); }, QStringLiteral("start the advertisement's chat"));
  });
  // Must follow the layout code: retranslate calls setVisible on the company label, and a widget
  // that is shown while it has no parent opens as a window of its own.
  retranslate();
  updateButtons();
  // The impression is counted when the banner is built, not when it scrolls into view.
  recordImpression();
  runDetached(loadCreative(), QStringLiteral("load the advertisement's picture"));
}

void ExchangeBannerAd::setBanner(AdvertisementBanner banner) {
  // An equal record changes nothing, so a list refresh that brings the same banner neither
  // repaints it nor loads its picture again.
  if (banner == banner_) return;
  // Compared before the move below overwrites the old address.
  const bool creativeChanged = banner.creativeUrl != banner_.creativeUrl;
  banner_ = std::move(banner);
  retranslate();
  updateButtons();
  recordImpression();
  if (creativeChanged) runDetached(loadCreative(), QStringLiteral("load the advertisement's picture"));
  update();
}

// Gives a link only for a well-formed http or https address with a host. Absent or blank text,
// another scheme, or a bare host name, whose scheme is empty, all give nothing, and openBanner
// then shows a message instead.
std::optional<QUrl> ExchangeBannerAd::webLink(const std::optional<QString> &text) {
  const QString trimmed = text.value_or(QString()).trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  const QUrl url(trimmed, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) || url.host().isEmpty())
    return std::nullopt;
  return url;
}

void ExchangeBannerAd::retranslate() {
  // The cast holds because the constructor puts a BannerChip in chip_, and nothing here replaces
  // it.
  auto *chip = static_cast<BannerChip *>(chip_);
  chip->setText(banner_.previewOnly ? QStringLiteral("Your banner preview") : QStringLiteral("Advertisement"));
  chip->setHighlight(highlightOf(banner_));
  chip->updateGeometry();
  const QString company = banner_.companyName.value_or(QString()).trimmed();
  // The advertiser's name on one line: a long one is elided on its beginning, so the buttons
  // below and the board beside stay in the window.
  company_->setText(long_text::lineOf(company));
  // The tooltip carries the whole name, since the label may show only its beginning.
  setPlainToolTip(company_, company);
  // Without a name the label is hidden, so that it does not take up spacing beside the chip.
  company_->setVisible(!company.isEmpty());
  // The advertiser's headline: its beginning within a title's bound.
  title_->setText(long_text::beginningOf(banner_.title, long_text::kTitleChars, long_text::kTitleLines).text);
  line_->setText(banner_.previewOnly ? QStringLiteral("Other users will see this sponsored banner here.")
                                     : QStringLiteral("Open this sponsored offer or start a private chat."));
  chat_->setFillColor(highlightOf(banner_));
}

void ExchangeBannerAd::updateButtons() {
  // The open button is disabled while its coroutine runs, which is what stops a second press;
  // openBanner has no check of its own for that.
  open_->setBusy(opening_);
  open_->setEnabled(!opening_);
  chat_->setBusy(startingChat_);
  // Busy, the chat keeps the keyboard it holds rather than hand it to the board's list; its step
  // refuses the presses meanwhile.
  showBusy(chat_, startingChat_);
  // Comes last so that a preview's chat stays disabled whatever the lines above set. The open
  // button keeps working on a preview.
  if (banner_.previewOnly) chat_->setEnabled(false);
}

void ExchangeBannerAd::recordImpression() {
  // Previews are not counted, and an updated record with the same id is not counted twice. Only
  // the last id is remembered, so showing A, then B, then A again counts three impressions.
  if (banner_.previewOnly || lastImpressionId_ == banner_.id) return;
  lastImpressionId_ = banner_.id;
  if (AppState *state = AppState::of(this)) sendAdEvent(state->api(), banner_.id, AdTrackingEvent::impression);
}

QCoro::Task<> ExchangeBannerAd::loadCreative() {
  // Each call takes a new number, including one that ends at once for lack of an address. An older
  // download that finishes later then finds its number outdated and cannot cover the newer look.
  const int generation = ++creativeLoad_;
  const QString address = banner_.creativeUrl.value_or(QString()).trimmed();
  if (address.isEmpty()) {
    creative_->setLook(BannerCreative::Look::gradient);
    co_return;
  }
  creative_->setLook(BannerCreative::Look::loading);
  QPointer<ExchangeBannerAd> self(this);
  // A plain pointer is enough because it is used only before the first co_await; a use after one
  // would need a guard like the QPointer in startChat.
  AppState *state = AppState::of(this);
  // Decoded off the UI thread, no larger than the box it covers: the banner arrives while the
  // board draws its first rows.
  const QSize box = (QSizeF(creative_->size()) * creative_->devicePixelRatioF()).toSize();
  QPixmap picture;
  if (state) {
    try {
      QCoro::Task<QByteArray> download = state->api()->getBytes(address);
      const QByteArray bytes = co_await std::move(download);
      QCoro::Task<QPixmap> decoding = image_decoder::load(bytes, box);
      picture = co_await std::move(decoding);
    } catch (...) {
      // A failed picture is only logged. The null pixmap then leads to the failed look, as it does
      // when there is no AppState.
      logFailure(QStringLiteral("load the advertisement's picture"), std::current_exception());
    }
  }
  // `self` is tested first, because creativeLoad_ is a member and may not be read once the widget
  // is gone.
  if (!self || generation != creativeLoad_) co_return;
  creative_->setLook(picture.isNull() ? BannerCreative::Look::failed : BannerCreative::Look::image, picture);
}

QCoro::Task<> ExchangeBannerAd::openBanner() {
  // Fixed before any waiting, so the page that opens belongs to the banner that was pressed even
  // if setBanner replaces the record meanwhile.
  const std::optional<QUrl> link = webLink(banner_.destinationUrl);
  if (!link) {
    MessageBar::show(this, QStringLiteral("This advertisement has no link yet."), kNoLinkMessage);
    co_return;
  }
  QPointer<ExchangeBannerAd> self(this);
  opening_ = true;
  updateButtons();
  const AdvertisementBanner banner = banner_;
  // A launcher set on the banner takes precedence over the platform's.
  UrlLauncher &launcher = launcher_ ? *launcher_ : platformUrlLauncher();
  AppState *state = AppState::of(this);
  std::optional<QString> failure;
  try {
    if (!banner.previewOnly && state) {
      // The click is counted before the page opens; without it the page stays closed.
      QCoro::Task<JsonObject> click = state->api()->post(QStringLiteral("/ads/%1/click").arg(banner.id), QJsonObject{});
      co_await std::move(click);
    }
    // If the banner disappeared while the click was being sent, the page is not opened any more.
    if (!self) co_return;
    QCoro::Task<bool> open = launcher.openExternal(*link);
    const bool opened = co_await std::move(open);
    if (!opened) failure = QStringLiteral("Could not open advertisement link.");
  } catch (...) {
    // Catching everything here means the code below is reached after a failure too; otherwise
    // opening_ would stay true and the button disabled.
    failure = errorText(std::current_exception());
  }
  if (!self) co_return;
  if (failure) MessageBar::show(this, *failure);
  opening_ = false;
  updateButtons();
}

QCoro::Task<> ExchangeBannerAd::startChat() {
  // The flag refuses a second contact while one is running, even when the call does not come
  // through the button's step.
  if (banner_.previewOnly || startingChat_) co_return;
  QPointer<ExchangeBannerAd> self(this);
  // Guarded, and checked for null, because the application state is reached through the widget
  // tree and a banner may stand without one.
  QPointer<AppState> state = AppState::of(this);
  if (!state) co_return;
  startingChat_ = true;
  updateButtons();
  std::optional<QString> failure;
  try {
    QCoro::Task<> contact = state->exchange().contactAdvertisement(banner_);
    co_await std::move(contact);
  } catch (...) {
    failure = errorText(std::current_exception());
  }
  if (!self) co_return;
  if (failure)
    MessageBar::show(this, *failure);
  else if (onChatStarted_)
    onChatStarted_();
  // The callback may close the view that holds this banner, so the pointer is checked again before
  // the members are touched.
  if (!self) co_return;
  startingChat_ = false;
  updateButtons();
}

void ExchangeBannerAd::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath frame;
  frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
  // BannerChip::paintEvent assumes this same 0.08 tint when it picks its text colour.
  p.fillPath(frame, blend(theme.cardBackground, highlightOf(banner_), 0.08));
  p.setPen(QPen(theme.border, 1));
  p.drawPath(frame);
}

void ExchangeBannerAd::changeEvent(QEvent *event) {
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange ||
      event->type() == QEvent::LanguageChange) {
    // The theme may have changed the primary colour a banner without its own colour takes.
    retranslate();
    update();
  }
  QFrame::changeEvent(event);
}

// ---- Placeholder.

ExchangeBannerPlaceholder::ExchangeBannerPlaceholder(QWidget *parent) : QFrame(parent), text_(plainLabel()) {
  setObjectName(QStringLiteral("exchangeBannerPlaceholder"));
  text_->setObjectName(QStringLiteral("bannerPlaceholderText"));
  // The text wraps and takes the whole stretch of the row, so a narrow board makes the placeholder
  // taller and not wider.
  text_->setWordWrap(true);
  text_->setText(QStringLiteral("Sponsored banners will appear here when an approved campaign is active."));
  applyTextStyle(text_, &AppTypography::bodySmall, TextTone::muted);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(16, 14, 16, 14);
  row->setSpacing(12);
  row->addWidget(new ThemedIcon(QStringLiteral("campaign_outlined"), 22, icon_colour::muted), 0, Qt::AlignVCenter);
  row->addWidget(text_, 1, Qt::AlignVCenter);
}

void ExchangeBannerPlaceholder::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(VemtorTheme::current().border, 1));
  // Only the outline is drawn, so the background behind the placeholder shows through, unlike the
  // filled card of a real banner.
  p.setBrush(Qt::NoBrush);
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}
