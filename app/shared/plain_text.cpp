#include "shared/plain_text.h"

#include "shared/long_text.h"
#include "shared/text_entry.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

namespace {

// The same text, not merely an equal one: what the label holds is what it was last given.
bool sameText(const QString &a, const QString &b) { return a.size() == b.size() && a.constData() == b.constData(); }

// What a label shows of `text`: a wrapping label its beginning within a message's bound; a
// one-line label a line of at most a one-line text's bound (a few short lines of our own stay
// as they are).
QString boundedForm(const QString &text, bool wraps) {
  if (wraps) return long_text::beginningOf(text, long_text::kShownChars, long_text::kShownLines).text;
  if (text.size() <= long_text::kLineChars && text.count(QLatin1Char('\n')) < long_text::kTitleLines) return text;
  return long_text::lineOf(text, long_text::kLineChars);
}

// A stretch of `text` longer than any word, without a blank (an encoded file, a long address):
// QLabel wraps only between words, so it would run past the label and ask for its whole width.
bool hasUnbrokenRun(const QString &text) {
  int unbroken = 0;
  for (const QChar c : text) {
    unbroken = c.isSpace() ? 0 : unbroken + 1;
    if (unbroken > PlainLabel::kUnbrokenChars) return true;
  }
  return false;
}

// Lays `text` out at `width`, broken between words where it can and anywhere where it must;
// returns its height.
qreal layOut(QTextLayout &layout, int width, Qt::Alignment alignment) {
  QTextOption option(alignment & Qt::AlignHorizontal_Mask);
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal y = 0;
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(qMax(1, width));
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
  return y;
}

// The label's text as a text layout takes it: its line breaks as line separators.
QString laidOutText(QString text) { return text.replace(QLatin1Char('\n'), QChar::LineSeparator); }

}  // namespace

PlainLabel::PlainLabel(const QString &text, QWidget *parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  setText(text);
}

void PlainLabel::keepBounded() const {
  if (accepting_) return;
  const QString given = text();
  if (sameText(given, accepted_) && wordWrap() == acceptedWrap_) return;
  heights_.clear();
  acceptedWrap_ = wordWrap();
  // Rich text is our own markup around escaped data: it is never cut.
  accepted_ = textFormat() == Qt::PlainText ? boundedForm(given, wordWrap()) : given;
  breaksAnywhere_ = textFormat() == Qt::PlainText && wordWrap() && hasUnbrokenRun(accepted_);
  if (sameText(accepted_, given)) return;
  accepting_ = true;
  // The label's own measures and paint (and a screen reader's name) now hold the beginning.
  const_cast<PlainLabel *>(this)->QLabel::setText(accepted_);
  accepting_ = false;
}

int PlainLabel::oneLineWidth() const { return fontMetrics().horizontalAdvance(text()); }

bool PlainLabel::isElided() const {
  keepBounded();
  if (wordWrap() || text().isEmpty() || text().contains(QLatin1Char('\n'))) return false;
  const int room = contentsRect().width() - 2 * margin();
  return room < oneLineWidth();
}

QMargins PlainLabel::frame() const {
  const QMargins margins = contentsMargins();
  return margins + QMargins(margin(), margin(), margin(), margin());
}

QSize PlainLabel::sizeHint() const {
  keepBounded();
  if (!breaksAnywhere_) return QLabel::sizeHint();
  const int width = 80 * fontMetrics().averageCharWidth() + frame().left() + frame().right();
  return {width, heightForWidth(width)};
}

QSize PlainLabel::minimumSizeHint() const {
  keepBounded();
  // A line without a blank breaks anywhere: the label is as narrow as a word.
  if (breaksAnywhere_)
    return {10 * fontMetrics().averageCharWidth() + frame().left() + frame().right(),
            fontMetrics().lineSpacing() + frame().top() + frame().bottom()};
  QSize hint = QLabel::minimumSizeHint();
  if (wordWrap() || text().isEmpty() || text().contains(QLatin1Char('\n'))) return hint;
  // A long line may be elided down to this; a short one keeps its width.
  const int frame = QLabel::sizeHint().width() - oneLineWidth();
  hint.setWidth(qMin(hint.width(), frame + kElideFromChars * fontMetrics().averageCharWidth()));
  return hint;
}

int PlainLabel::heightForWidth(int width) const {
  keepBounded();
  // A wrapped label lays its text out again at every ask, and layouts ask for the same few
  // widths again and again: the heights are kept while the text, the font and the margins stay.
  if (font() != measuredFont_ || contentsMargins() != measuredMargins_ || wordWrap() != measuredWrap_) {
    heights_.clear();
    measuredFont_ = font();
    measuredMargins_ = contentsMargins();
    measuredWrap_ = wordWrap();
  }
  for (const auto &[known, height] : std::as_const(heights_))
    if (known == width) return height;
  int height = 0;
  if (breaksAnywhere_) {
    QTextLayout layout(laidOutText(text()), font());
    const QMargins around = frame();
    height =
        qCeil(layOut(layout, width - around.left() - around.right(), alignment())) + around.top() + around.bottom();
  } else {
    height = QLabel::heightForWidth(width);
  }
  if (heights_.size() >= 8) heights_.removeFirst();
  heights_.append({width, height});
  return height;
}

bool PlainLabel::event(QEvent *event) {
  // A press, a key or a hover reaches the label's text handling only once the text is bounded.
  keepBounded();
  return QLabel::event(event);
}

void PlainLabel::paintEvent(QPaintEvent *event) {
  keepBounded();
  if (breaksAnywhere_) {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QTextLayout layout(laidOutText(text()), font());
    const qreal height = layOut(layout, room.width(), QStyle::visualAlignment(layoutDirection(), alignment()));
    qreal top = room.top();
    if (alignment() & Qt::AlignVCenter) top += qMax<qreal>(0, (room.height() - height) / 2);
    if (alignment() & Qt::AlignBottom) top += qMax<qreal>(0, room.height() - height);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    layout.draw(&painter, QPointF(room.left(), top));
    return;
  }
  if (!isElided()) {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  drawFrame(&painter);
  const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  const QString line = long_text::elided(fontMetrics(), text(), room.width());
  style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(), isEnabled(),
                        line, foregroundRole());
}

QLabel *plainLabel(const QString &text, QWidget *parent) { return new PlainLabel(text, parent); }

PlainField *plainField(const QString &text, QWidget *parent) {
  auto *field = new PlainField(parent);
  field->setHeldText(text);
  return field;
}

PlainEditor *plainEditor(const QString &text, QWidget *parent) {
  auto *editor = new PlainEditor(parent);
  editor->setHeldText(text);
  return editor;
}

int entryIndex(QComboBox *box, const QVariant &value, const QString &shown) {
  const int index = box->findData(value);
  if (index >= 0) return index;
  const QString line = long_text::lineOf(shown, long_text::kEntryChars);
  box->addItem(line, value);
  if (shown.size() > long_text::kEntryChars) box->setItemData(box->count() - 1, plainToolTip(shown), Qt::ToolTipRole);
  return box->count() - 1;
}

void setPlainWindowTitle(QWidget *window, const QString &title) {
  window->setWindowTitle(long_text::lineOf(title, long_text::kTitleChars));
}

QLabel *showAsPlainText(QLabel *label) {
  label->setTextFormat(Qt::PlainText);
  return label;
}

QString escapedForMarkup(const QString &data) { return data.toHtmlEscaped(); }

namespace {

// A tooltip is a small window laid out whole: a text of any length shows its beginning.
QString tipOf(const QString &data) { return long_text::beginningOf(data, 1000, 20).text; }

}  // namespace

QString plainToolTip(const QString &data) {
  if (data.isEmpty()) return {};
  return Qt::convertFromPlainText(tipOf(data), Qt::WhiteSpaceNormal);
}

void setPlainToolTip(QWidget *widget, const QString &data) {
  widget->setToolTip(plainToolTip(data));
  widget->setAccessibleDescription(tipOf(data));
}

QString buttonText(const QString &data) {
  QString text = data;
  return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString withoutMnemonic(const QString &text) {
  QString read;
  read.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != QLatin1Char('&')) {
      read.append(text[i]);
    } else if (i + 1 < text.size() && text[i + 1] == QLatin1Char('&')) {
      read.append(QLatin1Char('&'));
      ++i;
    }
  }
  return read;
}

void showFileName(QAbstractButton *button, const QString &name, int width) {
  button->setText(buttonText(long_text::elided(button->fontMetrics(), name, width, Qt::ElideMiddle)));
  button->setAccessibleName(long_text::lineOf(name));
  setPlainToolTip(button, name);
}
