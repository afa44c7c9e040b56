/*
 * Draws the wallpaper swatches, the doodle pattern and the preview, and joins them in a card that
 * folds open from its header. A click on a swatch or on the doodles box only calls the owner's
 * callback; the owner stores the choice and hands it back through showChoice(), which updates
 * header, box, swatches and preview together. A swatch's checked state drives a fade value that
 * its own painting and the shadow painted by its parent both read. Swatches and preview refer to
 * the entries of chatWallpaperOptions without copying them.
 */
#include "features/settings/chat_wallpaper_picker.h"

#include "features/settings/settings_tile.h"
#include "l10n/app_localizations.h"
#include "shared/flow_layout.h"
#include "shared/icons.h"
#include "shared/plain_text.h"
#include "theme/media_query.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int kSwatchRadius = 4;
constexpr int kSwatchGap = 12;
constexpr int kPreviewHeight = 210;
constexpr int kSelectionMs = 160;

QColor swatchColour(const ChatWallpaperOption &option, bool dark) {
  return QColor::fromRgba(dark ? option.dark : option.light);
}

// The ink on a swatch: black at 87 % on light, white on dark (70 % for the default's name).
QColor swatchInk(bool dark, bool name) {
  if (!dark) return QColor::fromRgbF(0, 0, 0, 0.87);
  return QColor::fromRgbF(1, 1, 1, name ? 0.70 : 1.0);
}

// The swatches in their wrapping rows, with the selected one's soft shadow painted beneath it.
class SwatchRows : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  // A parent paints before its children, so the shadow lies under the swatches. During a change of
  // selection two swatches can have one at once, the old fading out and the new coming in.
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QColor shadow = VemtorTheme::current().scheme.shadow;
    for (auto *swatch : findChildren<WallpaperSwatch *>(Qt::FindDirectChildrenOnly)) {
      const double t = swatch->selection();
      if (t <= 0) continue;
      // A blur of 10 four pixels down, as rings of falling strength.
      const QRectF box = QRectF(swatch->geometry()).translated(0, 4);
      constexpr int kRings = 5;
      for (int i = kRings; i >= 1; --i) {
        const double spread = 10.0 * i / kRings;
        QColor ring = shadow;
        // At full selection each ring has an alpha of 0.12 / 5 = 0.024. The rings reach 1 to 5
        // pixels beyond the box, so all five overlap close to it, adding up to nearly 0.12, and
        // only the largest is left at the outer edge.
        ring.setAlphaF(0.12 * t / kRings);
        painter.setBrush(ring);
        painter.drawRoundedRect(box.adjusted(-spread / 2, -spread / 2, spread / 2, spread / 2),
                                kSwatchRadius + spread / 2, kSwatchRadius + spread / 2);
      }
    }
  }
};

}  // namespace

// The grid starts at a fixed point in the top left corner, so a larger size adds shapes without
// moving the others. The painter's pen and brush are restored for the caller.
void paintSettingsDoodles(QPainter &painter, const QSizeF &size, bool dark) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink = dark ? QColor::fromRgbF(1, 1, 1, 0.055) : withOpacity(QColor::fromRgb(kBrandInk), 0.07);
  QPen pen(ink, 1.1);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  // Rows fall at y = 20, 92, 164; divided by 72 and rounded these give 0, 1, 2, so the second row
  // is the first one shifted. Both loops run past the size, so shapes that cross the right or
  // bottom edge are cut there instead of missing.
  for (double y = 20; y < size.height() + 80; y += 72) {
    const bool odd = qRound(y / 72) % 2 == 1;
    for (double x = 20; x < size.width() + 90; x += 96) {
      const double cx = odd ? x + 48 : x;
      painter.drawEllipse(QPointF(cx, y), 11, 11);
      painter.drawRoundedRect(QRectF(cx + 26, y - 9, 30, 18), 5, 5);
      painter.drawLine(QPointF(cx - 24, y + 21), QPointF(cx + 8, y + 42));
    }
  }
  painter.restore();
}

// The option is kept by reference and must outlive the swatch, as the entries of
// chatWallpaperOptions do.
WallpaperSwatch::WallpaperSwatch(const ChatWallpaperOption &option, QWidget *parent)
    : QAbstractButton(parent), option_(option), fade_(new QVariantAnimation(this)) {
  const QString label(option.label);
  setObjectName(QStringLiteral("swatch_") + QString(option.key));
  setToolTip(label);
  setAccessibleName(label);
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(kSize, kSize);
  fade_->setDuration(kSelectionMs);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
    selection_ = value.toDouble();
    update();
    // The shadow lies outside the swatch, so the parent has to repaint too. It reaches 5 pixels to
    // the sides and 5 + 4 = 9 below, which the margins of 12 and 16 cover.
    if (parentWidget()) parentWidget()->update(geometry().adjusted(-12, -12, 12, 16));
  });
  // The look follows the checked state, the state a screen reader hears, whatever set it.
  connect(this, &QAbstractButton::toggled, this, &WallpaperSwatch::showSelection);
}

void WallpaperSwatch::setSelected(bool selected) { setChecked(selected); }

// A swatch that is not visible, as in a folded card, takes its final look at once; otherwise the
// change fades.
void WallpaperSwatch::showSelection(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  fade_->stop();
  if (!isVisible()) {
    selection_ = selected ? 1 : 0;
    update();
    return;
  }
  // Starts from the value reached so far: a fade in that is interrupted at 0.4 runs back from 0.4
  // without a jump. Both ends are doubles, since QVariantAnimation needs one type to interpolate.
  fade_->setStartValue(selection_);
  fade_->setEndValue(selected ? 1.0 : 0.0);
  fade_->start();
}

void WallpaperSwatch::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  const bool dark = theme.dark;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath box;
  box.addRoundedRect(QRectF(rect()), kSwatchRadius, kSwatchRadius);
  painter.fillPath(box, swatchColour(option_, dark));
  if (selection_ > 0) {
    // A pen is centred on its outline, so the box is drawn in by half the width to keep the border
    // inside the swatch: 1.5 pixels for the full 3.
    const double w = 3 * selection_;
    painter.setPen(QPen(withOpacity(theme.scheme.onSurface, selection_), w));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2), kSwatchRadius, kSwatchRadius);
  }
  if (option_.key == QLatin1StringView("default")) {
    QFont font = AppTypography::of(this).badgeLabel.font(MediaData::of(this).textScaler, this->font());
    painter.setFont(font);
    painter.setPen(swatchInk(dark, true));
    painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap, QString(option_.label));
  } else if (selected_) {
    constexpr int kCheck = 28;
    const QPixmap check = tintedIcon(QStringLiteral("check"), kCheck, swatchInk(dark, false), devicePixelRatioF());
    painter.setOpacity(selection_);
    painter.drawPixmap((width() - kCheck) / 2, (height() - kCheck) / 2, check);
  }
  if (hasFocus()) {
    // The check mark may have left the painter partly transparent. The focus outline, 5 pixels in,
    // stays clear of the selection border.
    painter.setOpacity(1);
    painter.setPen(QPen(theme.scheme.primary, 2, Qt::DotLine));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(5, 5, -5, -5), kSwatchRadius, kSwatchRadius);
  }
}

// Begins with the first option, so painting has a valid one before showOption() is called.
WallpaperPreview::WallpaperPreview(QWidget *parent) : QWidget(parent), option_(&chatWallpaperOptions.front()) {
  setObjectName(QStringLiteral("wallpaperPreview"));
  setFixedHeight(kPreviewHeight);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void WallpaperPreview::showOption(const ChatWallpaperOption &option, bool doodles) {
  // Options are compared by address, which is enough because each is one entry of a lasting table.
  // Showing the same choice again costs no repaint.
  if (option_ == &option && doodles_ == doodles) return;
  option_ = &option;
  doodles_ = doodles;
  update();
}

// The layer is transparent apart from the doodles, so another wallpaper colour reuses it; a change
// of brightness, size or pixel ratio draws it anew. At 400 by 210 and a ratio of 1.5 it holds 600
// by 315 pixels.
const QPixmap &WallpaperPreview::doodleLayer(bool dark) {
  const qreal dpr = devicePixelRatioF();
  const QSize pixels = size() * dpr;
  if (!layer_.isNull() && layerDark_ == dark && layer_.size() == pixels) return layer_;
  layer_ = QPixmap(pixels);
  // Set before painting, so the doodles are drawn in the widget's own coordinates and stay sharp
  // on a scaled screen.
  layer_.setDevicePixelRatio(dpr);
  layer_.fill(Qt::transparent);
  QPainter painter(&layer_);
  paintSettingsDoodles(painter, QSizeF(size()), dark);
  layerDark_ = dark;
  ++doodleDraws_;
  return layer_;
}

void WallpaperPreview::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath box;
  box.addRoundedRect(QRectF(rect()), 12, 12);
  // The clip rounds the corners of the colour and the doodles alike.
  painter.setClipPath(box);
  painter.fillRect(rect(), swatchColour(*option_, theme.dark));
  if (doodles_) painter.drawPixmap(0, 0, doodleLayer(theme.dark));

  // The sample bubble at the right edge.
  QFont font = AppTypography::of(this).bodyMedium.font(MediaData::of(this).textScaler, this->font());
  // The weight is set before measuring, so the bubble fits the bold text.
  font.setWeight(QFont::ExtraBold);
  const QFontMetrics metrics(font);
  const QString text = QStringLiteral("Wallpaper preview");
  const QSize bubble(metrics.horizontalAdvance(text) + 28, metrics.height() + 20);
  // With text 130 wide and 20 high the bubble is 158 by 40; in a preview of 400 by 210 it starts
  // at x = 400 - 16 - 158 = 226 and y = 85.
  const QRect place(width() - 16 - bubble.width(), (height() - bubble.height()) / 2, bubble.width(), bubble.height());
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(theme.dark ? 0xFF075E54 : 0xFFD7F8D8));
  painter.drawRoundedRect(place, 14, 14);
  painter.setFont(font);
  painter.setPen(theme.dark ? QColor(Qt::white) : QColor::fromRgb(kBrandInk));
  painter.drawText(place, Qt::AlignCenter, text);
}

ChatWallpaperPicker::ChatWallpaperPicker(QWidget *parent)
    : QWidget(parent),
      header_(new SettingsTile(QStringLiteral("wallpaper"), 600)),
      body_(new QWidget),
      doodles_(new QCheckBox),
      colourLabel_(plainLabel()),
      preview_(new WallpaperPreview) {
  setObjectName(QStringLiteral("wallpaperPicker"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_->setObjectName(QStringLiteral("wallpaperHeader"));
  column->addWidget(header_);
  connect(header_, &SettingsTile::clicked, this, [this] { setExpanded(!isExpanded()); });

  auto *inner = new QVBoxLayout(body_);
  inner->setContentsMargins(16, 4, 16, 16);
  inner->setSpacing(12);
  doodles_->setObjectName(QStringLiteral("doodlesBox"));
  // Uses clicked, not toggled, so setChecked() in showChoice() does not report back as a user's
  // choice. The callback is tested at the click, so the owner may set it after construction.
  connect(doodles_, &QCheckBox::clicked, this, [this](bool on) {
    if (onDoodlesChosen) onDoodlesChosen(on);
  });
  inner->addWidget(doodles_);
  applyTextStyle(colourLabel_, &AppTypography::fieldLabel, TextTone::muted);
  inner->addWidget(colourLabel_);
  auto *rows = new SwatchRows;
  auto *flow = new FlowLayout(kSwatchGap, kSwatchGap, rows);
  flow->setContentsMargins(0, 0, 0, 0);
  for (const ChatWallpaperOption &option : chatWallpaperOptions) {
    auto *swatch = new WallpaperSwatch(option);
    // The click leaves the swatch's checked state alone; the selection moves when the owner
    // answers with showChoice().
    connect(swatch, &WallpaperSwatch::clicked, this, [this, key = QString(option.key)] {
      if (onKeyChosen) onKeyChosen(key);
    });
    swatches_.append(swatch);
    flow->addWidget(swatch);
  }
  inner->addWidget(rows);
  inner->addSpacing(4);
  inner->addWidget(preview_);
  column->addWidget(body_);
  body_->hide();
  // Comes before showChoice(), which takes the title from the header and passes it on unchanged.
  retranslate();
  showChoice(QStringLiteral("default"), true);
  setExpanded(false);
}

QString ChatWallpaperPicker::subtitleFor(const QString &key) {
  return QString(chatWallpaperByKey(key).label) + QStringLiteral(" color, optional Vemtor doodles");
}

void ChatWallpaperPicker::showChoice(const QString &key, bool doodles) {
  // Kept so that retranslate() can rebuild the subtitle without being told the choice again.
  key_ = key;
  const ChatWallpaperOption &option = chatWallpaperByKey(key);
  header_->setTexts(header_->title(), subtitleFor(key));
  doodles_->setChecked(doodles);
  // Only the stored key itself selects a swatch: an unknown key shows the default's colour but
  // selects nothing.
  for (WallpaperSwatch *swatch : swatches_) swatch->setSelected(QString(swatch->option().key) == key);
  preview_->showOption(option, doodles);
}

void ChatWallpaperPicker::setExpanded(bool expanded) {
  body_->setVisible(expanded);
  header_->setTrailingIcon(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"));
}

// Asks for the body's own hidden flag. isVisible() would also be false while a parent is not
// shown, and the header's click would then misjudge the fold.
bool ChatWallpaperPicker::isExpanded() const { return !body_->isHidden(); }

void ChatWallpaperPicker::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  // The title follows the language; the subtitle is built again for the current key because
  // setTexts takes both.
  header_->setTexts(l10n.chatWallpaper(), subtitleFor(key_));
  // Built-in English in every language.
  doodles_->setText(QStringLiteral("Add Vemtor doodles"));
  colourLabel_->setText(QStringLiteral("Wallpaper color"));
}

void ChatWallpaperPicker::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}
