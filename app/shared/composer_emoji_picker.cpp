/*
 * Opens an emoji panel over the window from a button, and inserts text at a field's selection. The
 * button holds the open state: overlay_ is set while the panel is up, and the icon follows it. The
 * overlay reports Escape or a click outside the panel through onDismiss_, which leads to the
 * button's hidePicker and from there to the overlay's dismiss, so these share one way of closing.
 * In the panel, a changed category or search rebuilds the grid, while a pick goes to onSelected_
 * and closes nothing.
 */
#include "shared/composer_emoji_picker.h"

#include "shared/icons.h"
#include "shared/plain_text.h"
#include "theme/theme.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {
// Width and height are upper limits: composerEmojiPanelGeometry shrinks the panel in a smaller
// window.
constexpr int kPanelWidth = 430;
constexpr int kPanelHeight = 500;
constexpr int kEdge = 12;
constexpr int kGapToButton = 8;
constexpr int kColumns = 8;
constexpr int kCellGap = 3;
constexpr int kCategoryIcon = 21;
// A one-pixel line in the theme's outline colour.
class PanelDivider : public QWidget {
 public:
  PanelDivider() { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter(this).fillRect(rect(), VemtorTheme::current().scheme.outlineVariant);
  }
};

}  // namespace

// With "hello", a selection from 4 back to 1 and the text "X", the ends are swapped to 1 and 4,
// the result is "hXo" and the caret is 2. If either end is negative, the text is appended.
TextSelectionValue insertAtSelection(const TextSelectionValue &value, const QString &text) {
  const int length = int(value.text.size());
  int start = value.selectionStart;
  int end = value.selectionEnd;
  if (start < 0 || end < 0) start = end = length;
  // The start is the smaller end, however the selection was made.
  if (start > end) std::swap(start, end);
  start = std::clamp(start, 0, length);
  // Clamped from start upwards, so the replaced length is never negative: 3 to 9 in a text of five
  // becomes 3 to 5.
  end = std::clamp(end, start, length);
  QString next = value.text;
  next.replace(start, end - start, text);
  const int caret = start + int(text.size());
  return TextSelectionValue{next, caret, caret};
}

// Works out the result on plain values first, then derives from it the range to replace in the
// field. For "hello" with 1 to 4 selected and "X" inserted, from is 2 - 1 = 1 and replaced is 5 +
// 1 - 3 = 3.
void insertAtCurrentSelection(QPlainTextEdit *field, const QString &text) {
  QTextCursor cursor = field->textCursor();
  const TextSelectionValue before{field->toPlainText(), cursor.selectionStart(), cursor.selectionEnd()};
  const TextSelectionValue after = insertAtSelection(before, text);
  const int from = after.selectionStart - int(text.size());
  const int replaced = int(before.text.size() + text.size() - after.text.size());
  // One edit block: the field's listeners hear one change of its text.
  cursor.beginEditBlock();
  cursor.setPosition(from);
  cursor.setPosition(from + replaced, QTextCursor::KeepAnchor);
  cursor.insertText(text);
  cursor.endEditBlock();
  // textCursor() returned a copy, so the field's own caret moves only when the cursor is set back.
  field->setTextCursor(cursor);
}

// In a window of 1000 by 800, a button at left 900 and top 740 gives left 558, the last place
// where 430 pixels and the edge fit, and top 740 - 8 - 500 = 232. In one of 400 by 500 the panel
// shrinks to 376 by 476 and sits at 12, 12, even if it then covers the button.
QRect composerEmojiPanelGeometry(const QRect &anchor, const QSize &window) {
  const int w = std::min(kPanelWidth, window.width() - 2 * kEdge);
  const int h = std::min(kPanelHeight, window.height() - 2 * kEdge);
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow.
  const int left = std::clamp(anchor.left(), kEdge, std::max(kEdge, window.width() - w - kEdge));
  int top = anchor.top() - kGapToButton - h;
  if (top < kEdge)
    top =
        std::clamp(anchor.top() + anchor.height() + kGapToButton, kEdge, std::max(kEdge, window.height() - h - kEdge));
  return QRect(left, top, w, h);
}

// ---- Panel.

ComposerEmojiPickerPanel::ComposerEmojiPickerPanel(std::function<void(const QString &)> onSelected, QWidget *parent)
    : QWidget(parent),
      onSelected_(std::move(onSelected)),
      choice_(new reaction_catalogue::CategorySearch(kCategoryIcon, QStringLiteral("composer-emoji-category-"),
                                                     QStringLiteral("composer-emoji-search"),
                                                     QStringLiteral("Search emoji"), this)),
      title_(reaction_catalogue::sectionTitleLabel(QString())),
      scroll_(new QScrollArea) {
  setObjectName(QStringLiteral("composer-emoji-picker"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(12, 6, 12, 10);
  column->setSpacing(8);
  choice_->bar()->setFixedHeight(50);
  column->addWidget(choice_->bar());
  column->addWidget(choice_->searchField());
  column->addWidget(new PanelDivider);
  column->addWidget(title_);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area and its content stay transparent so that the rounded background from
  // paintEvent shows through.
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  column->addWidget(scroll_, 1);
  connect(choice_, &reaction_catalogue::CategorySearch::changed, this, &ComposerEmojiPickerPanel::rebuildOptions);
  auto *shadow = new QGraphicsDropShadowEffect(this);
  shadow->setColor(QColor(0, 0, 0, 115));
  shadow->setOffset(0, 6);
  shadow->setBlurRadius(36);
  setGraphicsEffect(shadow);
  // The first fill comes last, because it needs the layout and the scroll area in place.
  rebuildOptions();
}

void ComposerEmojiPickerPanel::selectCategory(const QString &category) { choice_->selectCategory(category); }

QString ComposerEmojiPickerPanel::markedCategory() const { return choice_->markedCategory(); }

void ComposerEmojiPickerPanel::rebuildOptions() {
  // Blanks count as a search for the title, not for the options.
  const QString query = choice_->query();
  title_->setText((query.isEmpty() ? choice_->category() : QStringLiteral("Search results")).toUpper());
  const QList<ReactionOption> options = reaction_catalogue::visibleOptions(query, choice_->category());
  auto *content = new QWidget;
  content->setAutoFillBackground(false);
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  if (options.isEmpty()) {
    auto *empty = plainLabel(QStringLiteral("No emoji found"));
    empty->setObjectName(QStringLiteral("composerEmojiEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    applyTextStyle(empty, &AppTypography::bodyMedium, TextTone::muted);
    column->addWidget(empty, 1);
  } else {
    column->addWidget(new EmojiGrid(options, kColumns, kCellGap, 27, 9, QStringLiteral("composer-emoji-"),
                                    [this](const QString &emoji) {
                                      if (onSelected_) onSelected_(emoji);
                                    }));
    // Takes up the spare height, so that a few search results stay at the top.
    column->addStretch(1);
  }
  // The scroll area deletes its previous content here, so content_ must be moved to the new widget
  // before anything reads it.
  scroll_->setWidget(content);
  content_ = content;
  // The new grid has not yet been given a cell height that suits the panel's width.
  fitCells();
}

// Makes the cells about as high as they are wide. With a panel of 430, margins of 12 and a scroll
// bar of 14, 392 pixels remain; less seven gaps of 3 and divided by 8, that gives 46. The bar's
// width is taken off even while it is hidden, so its appearance does not change the cells.
void ComposerEmojiPickerPanel::fitCells() {
  auto *grid = content_ ? content_->findChild<EmojiGrid *>() : nullptr;
  if (!grid) return;
  // From the panel's own width: the scroll area has not taken its new size yet on a resize.
  const int width = contentsRect().width() - layout()->contentsMargins().left() - layout()->contentsMargins().right() -
                    scroll_->verticalScrollBar()->sizeHint().width();
  grid->setCellHeight(std::max(24, (width - (kColumns - 1) * kCellGap) / kColumns));
}

QString ComposerEmojiPickerPanel::title() const { return title_->text(); }

// Empty while the "No emoji found" text stands in for the grid.
QStringList ComposerEmojiPickerPanel::shownEmoji() const {
  auto *grid = content_ ? content_->findChild<EmojiGrid *>() : nullptr;
  return grid ? grid->emoji() : QStringList();
}

bool ComposerEmojiPickerPanel::showsEmptyText() const {
  return content_ && content_->findChild<QLabel *>(QStringLiteral("composerEmojiEmpty"));
}

void ComposerEmojiPickerPanel::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(VemtorTheme::current().scheme.surfaceContainerHigh);
  painter.drawRoundedRect(QRectF(rect()), 18, 18);
}

void ComposerEmojiPickerPanel::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  fitCells();
}

// ---- Overlay.

ComposerEmojiOverlay::ComposerEmojiOverlay(QWidget *context, QRect anchor, std::function<void()> onDismiss,
                                           std::function<void(const QString &)> onSelected)
    : WindowOverlay(context),
      anchor_(anchor),
      onDismiss_(std::move(onDismiss)),
      panel_(new ComposerEmojiPickerPanel(std::move(onSelected), this)) {
  setObjectName(QStringLiteral("composer-emoji-dismiss-area"));
  // Installed after every screen's own filter, so it hears Escape first and keeps it.
  qApp->installEventFilter(this);
  place();
  show();
}

// Covers an overlay that is deleted without dismiss(); removing the filter a second time does
// nothing.
ComposerEmojiOverlay::~ComposerEmojiOverlay() { qApp->removeEventFilter(this); }

void ComposerEmojiOverlay::dismiss() {
  // Deleted later, yet deaf at once: nothing may call back into an owner that is going away.
  qApp->removeEventFilter(this);
  onDismiss_ = {};
  hide();
  // The call can come from this object's own mouse press or event filter, so the object has to
  // survive until they return.
  deleteLater();
}

void ComposerEmojiOverlay::place() { panel_->setGeometry(composerEmojiPanelGeometry(anchor_, size())); }

void ComposerEmojiOverlay::windowResized() { place(); }

void ComposerEmojiOverlay::mousePressEvent(QMouseEvent *event) {
  // A press on the panel that no child takes is passed up to this layer, hence the test of the
  // position.
  if (!panel_->geometry().contains(event->position().toPoint()) && onDismiss_) onDismiss_();
}

bool ComposerEmojiOverlay::eventFilter(QObject *watched, QEvent *event) {
  if (event->type() == QEvent::KeyPress) {
    const auto *key = static_cast<QKeyEvent *>(event);
    // Repeats of a held Escape are let through, and while a modal dialog is open the key is left
    // to that dialog.
    if (key->key() == Qt::Key_Escape && !key->isAutoRepeat() && !QApplication::activeModalWidget()) {
      if (onDismiss_) onDismiss_();
      return true;
    }
  }
  return WindowOverlay::eventFilter(watched, event);
}

// ---- Button.

ComposerEmojiButton::ComposerEmojiButton(std::function<void(const QString &)> onSelected, QWidget *parent)
    : QToolButton(parent), onSelected_(std::move(onSelected)) {
  setObjectName(QStringLiteral("composerEmojiButton"));
  setToolTip(QStringLiteral("Emoji"));
  setAccessibleName(QStringLiteral("Emoji"));
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  // Clicking the button leaves the focus in the text field.
  setFocusPolicy(Qt::NoFocus);
  setIconSize(QSize(22, 22));
  setFixedSize(36, 36);
  tint();
  connect(this, &QToolButton::clicked, this, &ComposerEmojiButton::togglePicker);
}

// The overlay's callback holds this button, so it must be cut off before the button goes; the icon
// is no longer updated.
ComposerEmojiButton::~ComposerEmojiButton() { hidePicker(false); }

void ComposerEmojiButton::togglePicker() {
  if (overlay_)
    hidePicker();
  else
    showPicker();
}

void ComposerEmojiButton::showPicker() {
  QWidget *top = window();
  // Not laid out yet: there is no place to anchor the panel to.
  if (!top || top == this || !isVisible() || width() <= 0 || height() <= 0) return;
  // The button's rectangle in window coordinates, taken once: a later move of the button does not
  // move the panel.
  const QRect anchor(mapTo(top, QPoint(0, 0)), size());
  overlay_ = new ComposerEmojiOverlay(
      this, anchor, [this] { hidePicker(); }, onSelected_);
  tint();
}

void ComposerEmojiButton::hidePicker(bool notify) {
  if (!overlay_) return;
  ComposerEmojiOverlay *overlay = overlay_;
  // Cleared before dismiss(), so that a repeated call returns at once and tint() already sees the
  // picker as closed.
  overlay_ = nullptr;
  overlay->dismiss();
  if (notify) tint();
}

void ComposerEmojiButton::tint() {
  setIcon(overlay_ ? themedIcon(QStringLiteral("emoji_emotions"), 22, icon_colour::primary)
                   : themedIcon(QStringLiteral("emoji_emotions_outlined"), 22,
                                icon_colour::role(&ColorScheme::onSurfaceVariant)));
}
