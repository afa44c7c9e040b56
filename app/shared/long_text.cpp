#include "shared/long_text.h"

#include "l10n/app_localizations.h"
#include "l10n/app_localizations_scope.h"
#include "shared/button_variant.h"
#include "shared/full_text_view.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

namespace long_text {

QString headOf(const QString &text, qsizetype n) {
  if (n >= text.size()) return text;
  if (n <= 0) return {};
  if (text.at(n - 1).isHighSurrogate()) --n;
  return text.left(n);
}

namespace {

constexpr QChar kEllipsis(0x2026);
// A cut within a word goes back to the word's start when that is this near.
constexpr int kWordReach = 40;

// The last `n` characters of `text`, not splitting a surrogate pair.
QString tailOf(const QString &text, qsizetype n) {
  if (n >= text.size()) return text;
  qsizetype from = text.size() - n;
  if (text.at(from).isLowSurrogate()) ++from;
  return text.mid(from);
}

}  // namespace

Beginning beginningOf(const QString &text, int maxChars, int maxLines) {
  const qsizetype limit = qMin<qsizetype>(text.size(), qMax(0, maxChars));
  qsizetype end = limit;
  int lines = 1;
  for (qsizetype i = 0; i < limit; ++i) {
    if (text.at(i) == QLatin1Char('\n') && ++lines > maxLines) {
      end = i;
      break;
    }
  }
  if (end >= text.size()) return {text, false};
  QString shown = headOf(text, end);
  // Within a word, the cut goes back to the word's start.
  if (!text.at(end).isSpace()) {
    const qsizetype blank = shown.lastIndexOf(QLatin1Char(' '));
    if (blank > 0 && shown.size() - blank <= kWordReach) shown.truncate(blank);
  }
  while (!shown.isEmpty() && shown.back().isSpace()) shown.chop(1);
  shown.append(kEllipsis);
  return {shown, true};
}

namespace {

// `text` with its line breaks as blanks.
QString onOneLine(QString text) {
  for (QChar &c : text)
    if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
      c = QLatin1Char(' ');
  return text;
}

}  // namespace

QString lineOf(const QString &text, int maxChars) {
  const bool cut = text.size() > maxChars;
  QString line = onOneLine(headOf(text, qMax(0, maxChars)));
  if (cut) line.append(kEllipsis);
  return line;
}

int charsFor(int lines, int width) { return qMax(1, lines) * (qMax(0, width) / 2 + 2); }

namespace {

// A stand-in for `text` that elides as `text` does but holds only what `width` can show.
QString elisionStandIn(const QString &text, int width, Qt::TextElideMode mode) {
  const int n = charsFor(1, width);
  if (text.size() <= n) return text;
  switch (mode) {
    case Qt::ElideLeft:
      return kEllipsis + tailOf(text, n);
    case Qt::ElideMiddle:
      return headOf(text, n) + kEllipsis + tailOf(text, n);
    case Qt::ElideRight:
      return headOf(text, n) + kEllipsis;
    case Qt::ElideNone:
      return headOf(text, n);
  }
  return headOf(text, n);
}

}  // namespace

// Qt elides a text with line breaks but keeps them, and a painter then draws what follows each
// break on a line of its own, spilling out of a one-line room.
QString elided(const QFontMetrics &metrics, const QString &text, int width, Qt::TextElideMode mode) {
  return metrics.elidedText(onOneLine(elisionStandIn(text, width, mode)), mode, width);
}

}  // namespace long_text

namespace {

// The shown beginning: a wrapping plain-text label. It prefers the width of its longest line, up
// to its range's maximum (eighty average characters without one), measured when a layout first
// asks (the style's font is in place by then). QLabel's own hints lay the text out ten times
// over (at no width, at every width, at a "nice" width); these measure what is shown once.
class BeginningLabel : public QLabel {
 public:
  BeginningLabel() {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
  }
  void setWidthRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    setMaximumWidth(maximum);
    forgetWidth();
  }
  void forgetWidth() {
    preferred_ = -1;
    heights_.clear();
    updateGeometry();
  }
  // A wrapped label lays its whole text out twice for every height a layout asks, and layouts
  // ask for the same few widths again and again: the heights are kept while the text, the font
  // and the margins stay (a style's polish and every move into a layout announce a change that
  // is often none).
  // A box layout asks an item placed by its alignment (a message box at one side) for the height
  // at the column's whole width: the height is the one at the width the label can take.
  int heightForWidth(int width) const override {
    width = qMin(width, maximumWidth());
    keepMeasures();
    for (const auto &[known, height] : heights_)
      if (known == width) return height;
    const int height = selectable() ? selectableHeight(width) : QLabel::heightForWidth(width);
    if (heights_.size() >= 8) heights_.removeFirst();
    heights_.append({width, height});
    return height;
  }
  QSize sizeHint() const override {
    const int width = preferred();
    return {width, heightForWidth(width)};
  }
  // As QLabel's: narrow (no narrower than the range's minimum where the text is that wide), and
  // as tall as its lines unwrapped; the layout asks the height for the width it gives.
  QSize minimumSizeHint() const override {
    const QMargins margins = contentsMargins();
    const int lines = int(text().count(QLatin1Char('\n'))) + 1;
    const int narrowest = maximum_ > 0 ? minimum_ : 10 * fontMetrics().averageCharWidth();
    return {qMin(preferred(), narrowest), lines * fontMetrics().lineSpacing() + margins.top() + margins.bottom()};
  }

 protected:
  void changeEvent(QEvent *event) override {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange ||
        event->type() == QEvent::ContentsRectChange)
      updateGeometry();
  }

 private:
  bool selectable() const {
    return textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  }
  // A selectable label lays its text out in a document, and QLabel's measure lays that document
  // out at the width asked and then again at its own: two layouts of the whole text for each
  // width a layout tries, on every label of a screen. The same lines are found by laying each
  // paragraph out once, as the document does (lines as tall as the font, no leading between
  // them), and the label's own document is left laid out at its width.
  int selectableHeight(int width) const {
    // The document places tabs by rules of its own: a text with one is measured by QLabel, as
    // is no text (which QLabel gives no height of its own).
    const QString shown = text();
    if (shown.isEmpty() || margin() != 0 || indent() > 0 || frameWidth() != 0 || shown.contains(QLatin1Char('\t')))
      return QLabel::heightForWidth(width);
    const QMargins margins = contentsMargins();
    const int textWidth = qMax(0, qMax(width, minimumWidth()) - margins.left() - margins.right());
    QTextOption option;
    option.setAlignment(alignment());
    option.setWrapMode(QTextOption::WordWrap);
    qreal height = 0;
    qsizetype from = 0;
    while (from <= shown.size()) {
      qsizetype end = from;
      while (end < shown.size() && !isParagraphEnd(shown.at(end))) ++end;
      QTextLayout paragraph(shown.mid(from, end - from), font());
      paragraph.setTextOption(option);
      paragraph.beginLayout();
      for (QTextLine line = paragraph.createLine(); line.isValid(); line = paragraph.createLine()) {
        line.setLineWidth(textWidth);
        height += line.height();
      }
      paragraph.endLayout();
      // A "\r\n" ends one paragraph, as in the document.
      const bool pair =
          end + 1 < shown.size() && shown.at(end) == QLatin1Char('\r') && shown.at(end + 1) == QLatin1Char('\n');
      from = end + (pair ? 2 : 1);
    }
    return qMax(minimumHeight(), qCeil(height) + margins.top() + margins.bottom());
  }
  static bool isParagraphEnd(QChar c) {
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator;
  }
  int widest() const { return maximum_ > 0 ? maximum_ : 80 * fontMetrics().averageCharWidth(); }
  // Forgets what was measured of another text, with another font or other margins.
  void keepMeasures() const {
    if (font() == measuredFont_ && contentsMargins() == measuredMargins_ && text() == measuredText_) return;
    measuredText_ = text();
    measuredFont_ = font();
    measuredMargins_ = contentsMargins();
    preferred_ = -1;
    heights_.clear();
  }
  // The longest shown line, measured no further than the widest it may be.
  int preferred() const {
    keepMeasures();
    if (preferred_ >= 0) return preferred_;
    const QFontMetrics metrics = fontMetrics();
    const int widest = this->widest();
    const int reach = long_text::charsFor(1, widest);
    int longest = 0;
    const QString shown = text();
    for (const QStringView line : QStringView(shown).tokenize(QLatin1Char('\n'))) {
      if (line.size() > reach) {
        longest = widest;
        break;
      }
      longest = qMax(longest, metrics.horizontalAdvance(line.toString()));
    }
    const QMargins margins = contentsMargins();
    preferred_ = qMin(widest, longest + 4) + margins.left() + margins.right();
    return preferred_;
  }

  int minimum_ = 0;
  int maximum_ = 0;
  mutable int preferred_ = -1;
  mutable QList<std::pair<int, int>> heights_;
  mutable QString measuredText_;
  mutable QFont measuredFont_;
  mutable QMargins measuredMargins_;
};

}  // namespace

LongText::LongText(const QString &text, QWidget *parent)
    : QWidget(parent), label_(new BeginningLabel), showAll_(new QPushButton) {
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(label_);
  showAll_->setObjectName(QStringLiteral("showAllText"));
  setButtonVariant(showAll_, ButtonVariant::Text);
  showAll_->hide();
  connect(showAll_, &QPushButton::clicked, this, &LongText::showAll);
  column->addWidget(showAll_, 0, Qt::AlignLeft);
  retranslate();
  setText(text);
}

void LongText::setText(const QString &text) {
  text_ = text;
  showBeginning();
}

void LongText::setBound(int maxChars, int maxLines) {
  maxChars_ = maxChars;
  maxLines_ = maxLines;
  showBeginning();
}

void LongText::setWidthRange(int minimum, int maximum) {
  static_cast<BeginningLabel *>(label_)->setWidthRange(minimum, maximum);
}

void LongText::showBeginning() {
  const long_text::Beginning beginning = long_text::beginningOf(text_, maxChars_, maxLines_);
  cut_ = beginning.cut;
  label_->setText(beginning.text);
  static_cast<BeginningLabel *>(label_)->forgetWidth();
  showAll_->setVisible(cut_);
}

void LongText::showAll() {
  QString title = title_;
  if (title.isEmpty()) title = AppLocalizationsScope::nearestOrEnglish(this).showAll();
  showFullText(this, title, text_);
}

bool LongText::event(QEvent *event) {
  // The texts' table is the one above the widget, which it has by the time it is polished.
  if (event->type() == QEvent::Polish || event->type() == QEvent::LanguageChange) retranslate();
  return QWidget::event(event);
}

void LongText::retranslate() {
  const QString text = AppLocalizationsScope::nearestOrEnglish(this).showAll();
  showAll_->setText(text);
  showAll_->setAccessibleName(text);
}
