#include "shared/text_entry.h"

#include "l10n/app_localizations_scope.h"
#include "shared/held_aside.h"
#include "shared/held_text_mirror.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"

#include <QAccessible>
#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QStyleOptionFrame>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>

#include <limits>

namespace {

// A small window under the field, as a tooltip is: it lies over what follows the field without
// moving it, and goes when the field loses the keyboard, hides, or after a while.
class CutNote : public PlainLabel {
 public:
  explicit CutNote(QWidget *field) : PlainLabel({}, field), field_(field) {
    setWindowFlags(Qt::ToolTip | Qt::BypassGraphicsProxyWidget);
    setObjectName(QLatin1String(text_entry::kCutNoteName));
    setWordWrap(true);
    setMargin(6);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    setAutoFillBackground(true);
    setFrameShape(QFrame::Box);
    hideTimer_.setSingleShot(true);
    hideTimer_.setInterval(text_entry::kCutNoteMs);
    connect(&hideTimer_, &QTimer::timeout, this, &QWidget::hide);
    // The field and what holds it: a field that grows with its text (the composer) is laid out
    // again once the paste is in, and the row holding it moves up, not the field within it.
    for (QWidget *w = field; w && !w->isWindow(); w = w->parentWidget()) w->installEventFilter(this);
  }

  void showFor(int maxChars) {
    const QString text = AppLocalizationsScope::nearestOrEnglish(field_).textCut(QString::number(maxChars));
    setText(text);
    setAccessibleName(text);
    place();
    show();
    raise();
    hideTimer_.start();
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
  }

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    const QEvent::Type type = event->type();
    if (watched == field_ && (type == QEvent::FocusOut || type == QEvent::Hide)) hide();
    if ((type == QEvent::Move || type == QEvent::Resize) && isVisible()) placeSoon();
    return PlainLabel::eventFilter(watched, event);
  }

 private:
  // Once the layout that moved the field is done.
  void placeSoon() {
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (isVisible()) place();
        },
        Qt::QueuedConnection);
  }

  // Under the field, or above it where the screen ends first; within the screen's width.
  void place() {
    setMaximumWidth(std::max(field_->width(), 260));
    adjustSize();
    QPoint at = field_->mapToGlobal(QPoint(0, field_->height() + 2));
    if (const QScreen *screen = field_->screen()) {
      const QRect area = screen->availableGeometry();
      if (at.y() + height() > area.bottom()) at.setY(field_->mapToGlobal(QPoint()).y() - height() - 2);
      at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() - width())));
    }
    move(at);
  }

  QWidget *field_;
  QTimer hideTimer_;
};

// A key that adds its text where the caret is: a printable character or a line break, without
// the Control or Meta key that makes it a shortcut.
qsizetype insertedByKey(const QKeyEvent *event, bool lineBreaks) {
  if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return 0;
  if (lineBreaks && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) return 1;
  const QString text = event->text();
  return !text.isEmpty() && text.front().isPrint() ? text.size() : 0;
}

// The field's note, found by its name: CutNote has no metaobject of its own, so a search by its
// type would take any label the field holds (an editor's placeholder or counter, say).
QLabel *noteOf(const QWidget *field) {
  return field->findChild<QLabel *>(QLatin1String(text_entry::kCutNoteName), Qt::FindDirectChildrenOnly);
}

}  // namespace

namespace text_entry {

void showCutNote(QWidget *field, int maxChars) {
  // A text put in a field not yet shown is the program's, not a paste.
  if (!field->isVisible()) return;
  auto *note = static_cast<CutNote *>(noteOf(field));
  if (!note) note = new CutNote(field);
  note->showFor(maxChars);
}

QLabel *cutNote(const QWidget *field) {
  QLabel *note = noteOf(field);
  return note && note->isVisible() ? note : nullptr;
}

}  // namespace text_entry

// ---- The editor.

PlainEditor::PlainEditor(QWidget *parent)
    : QPlainTextEdit(parent), maxLength_(long_text::kEditorChars), mirror_(std::make_unique<HeldTextMirror>()) {
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  mirror_->reset({}, document());
  // The document tells of a change before it lays the change out, so a text cut here is laid
  // out only as far as it is kept.
  connect(document(), &QTextDocument::contentsChange, this, &PlainEditor::changed);
}

PlainEditor::~PlainEditor() = default;

void PlainEditor::setMaxLength(int maxLength) {
  maxLength_ = std::max(0, maxLength);
  keepBounded(0, length());
}

void PlainEditor::changed(int position, int removed, int added) {
  if (filling_) return;
  mirror_->apply(document(), position, removed, added);
  keepBounded(position, added);
}

void PlainEditor::fill(const QString &text) {
  filling_ = true;
  setPlainText(text);
  filling_ = false;
}

void PlainEditor::setHeldText(const QString &text) {
  held_ = text;
  hasHeld_ = true;
  // Room for the whole text while it goes in; the text's own length once it is in.
  heldRoom_ = int(std::min<qsizetype>(text.size(), std::numeric_limits<int>::max()));
  if (held_aside::fitsEditor(text)) {
    fill(text);
    if (mirror_->reset(text, document())) {
      dropNotice();
      heldRoom_ = length();
      return;
    }
  }
  holdAside();
}

void PlainEditor::holdAside() {
  if (!notice_) {
    readOnlyBefore_ = isReadOnly();
    horizontalBarBefore_ = horizontalScrollBarPolicy();
    // Its lines wrap; a bar would only take the room of the line above the notice.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    notice_ = new HeldAsideNotice(held_.size(), this);
    connect(notice_, &HeldAsideNotice::replaceChosen, this, &PlainEditor::replaceAside);
    connect(notice_, &HeldAsideNotice::keepChosen, this, &PlainEditor::holdAside);
    connect(notice_, &HeldAsideNotice::roomChanged, this, &PlainEditor::placeNotice);
  }
  notice_->setReplacing(false);
  // Its beginning, read-only: enough to know the text by, and laid out at once.
  const QString beginning = long_text::beginningOf(held_).text;
  heldRoom_ = int(beginning.size());
  fill(beginning);
  mirror_->reset(beginning, document());
  heldRoom_ = 0;
  setReadOnly(true);
  notice_->show();
  placeNotice();
}

void PlainEditor::replaceAside() {
  if (!notice_) return;
  fill({});
  mirror_->reset({}, document());
  setReadOnly(readOnlyBefore_);
  notice_->setReplacing(true);
  placeNotice();
  setFocus(Qt::OtherFocusReason);
}

bool PlainEditor::holdsAside() const { return notice_ && !notice_->replacing(); }

bool PlainEditor::showsHeld() const { return hasHeld_ && value() == held_; }

QString PlainEditor::value() const { return holdsAside() ? held_ : mirror_->value(); }

int PlainEditor::length() const { return std::max(0, document()->characterCount() - 1); }

int PlainEditor::room() const {
  const QTextCursor cursor = textCursor();
  const int kept = length() - (cursor.selectionEnd() - cursor.selectionStart());
  // What replaces the whole text is the user's own: the bound is its room.
  return (kept == 0 ? maxLength_ : limit()) - kept;
}

void PlainEditor::insertFromMimeData(const QMimeData *source) {
  if (isReadOnly() || !source || !source->hasText()) {
    QPlainTextEdit::insertFromMimeData(source);
    return;
  }
  const QString text = source->text();
  const int room = this->room();
  if (text.size() <= room) {
    QPlainTextEdit::insertFromMimeData(source);
    return;
  }
  QMimeData kept;
  kept.setText(long_text::headOf(text, room));
  if (kept.hasText() && !kept.text().isEmpty()) QPlainTextEdit::insertFromMimeData(&kept);
  text_entry::showCutNote(this, maxLength_);
}

void PlainEditor::keyPressEvent(QKeyEvent *event) {
  const qsizetype inserted = isReadOnly() ? 0 : insertedByKey(event, true);
  if (inserted > room()) {
    event->accept();
    text_entry::showCutNote(this, maxLength_);
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void PlainEditor::keepBounded(int position, int added) {
  // A text held aside shows its beginning, which no bound cuts.
  const int excess = length() - limit();
  if (cutting_ || filling_ || holdsAside() || excess <= 0) return;
  cutting_ = true;
  // What just arrived gives way from its end; when it is shorter than the excess (the bound
  // lowered), the text's own end.
  int end = std::min(position + added, length());
  int start = std::max(position, end - excess);
  if (end - start < excess) {
    end = length();
    start = limit();
  }
  QTextCursor cursor(document());
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
  cutting_ = false;
  text_entry::showCutNote(this, maxLength_);
}

void PlainEditor::placeNotice() {
  if (!notice_) return;
  const QRect area = contentsRect();
  const int height = notice_->heightForWidth(area.width());
  const QMargins margins = viewportMargins();
  if (margins.bottom() != height) setViewportMargins(margins.left(), margins.top(), margins.right(), height);
  notice_->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
  // A line of the text's beginning above the notice, however few lines the editor was given.
  const int needed = this->height() - area.height() + margins.top() + height + fontMetrics().lineSpacing() +
                     2 * int(document()->documentMargin());
  if (minimumHeight() < needed) {
    if (!heightsBefore_) heightsBefore_ = std::pair(minimumHeight(), maximumHeight());
    setMinimumHeight(needed);
    setMaximumHeight(std::max(maximumHeight(), needed));
  }
}

void PlainEditor::dropNotice() {
  if (!notice_) return;
  delete notice_;
  notice_ = nullptr;
  setReadOnly(readOnlyBefore_);
  setHorizontalScrollBarPolicy(horizontalBarBefore_);
  setAccessibleDescription({});
  const QMargins margins = viewportMargins();
  setViewportMargins(margins.left(), margins.top(), margins.right(), 0);
  if (heightsBefore_) {
    setMinimumHeight(heightsBefore_->first);
    setMaximumHeight(heightsBefore_->second);
    heightsBefore_.reset();
  }
}

// ---- The one-line field.

PlainField::PlainField(QWidget *parent) : QLineEdit(parent) { setMaxLength(long_text::kFieldChars); }

void PlainField::fill(const QString &text, qsizetype room) {
  if (!raised_) bound_ = maxLength();
  const int limit = int(std::clamp<qsizetype>(room, bound_, std::numeric_limits<int>::max()));
  raised_ = limit > bound_;
  // A field keeps no more than its maximum length of what it is given: first the room, then the
  // text, then the room it keeps.
  setMaxLength(std::max(maxLength(), limit));
  setText(text);
  setMaxLength(limit);
}

void PlainField::setHeldText(const QString &text) {
  held_ = text;
  hasHeld_ = true;
  if (!held_aside::fitsField(text)) {
    holdAside();
    return;
  }
  if (notice_) {
    delete notice_;
    notice_ = nullptr;
    setReadOnly(readOnlyBefore_);
    setAccessibleDescription({});
    const QMargins margins = textMargins();
    setTextMargins(margins.left(), margins.top(), margins.right(), 0);
  }
  fill(text, text.size());
  setCursorPosition(0);
}

void PlainField::holdAside() {
  if (!notice_) {
    readOnlyBefore_ = isReadOnly();
    notice_ = new HeldAsideNotice(held_.size(), this);
    connect(notice_, &HeldAsideNotice::replaceChosen, this, &PlainField::replaceAside);
    connect(notice_, &HeldAsideNotice::keepChosen, this, &PlainField::holdAside);
    connect(notice_, &HeldAsideNotice::roomChanged, this, &PlainField::placeNotice);
  }
  notice_->setReplacing(false);
  // Its beginning on one line, read-only: enough to know the value by, and laid out at once.
  fill(long_text::lineOf(held_), 0);
  setCursorPosition(0);
  setReadOnly(true);
  notice_->show();
  placeNotice();
}

void PlainField::replaceAside() {
  if (!notice_) return;
  setReadOnly(readOnlyBefore_);
  fill({}, 0);
  notice_->setReplacing(true);
  placeNotice();
  setFocus(Qt::OtherFocusReason);
}

bool PlainField::holdsAside() const { return notice_ && !notice_->replacing(); }

QString PlainField::value() const { return holdsAside() ? held_ : text(); }

bool PlainField::showsHeld() const { return hasHeld_ && value() == held_; }

qsizetype PlainField::room() const {
  const qsizetype kept = text().size() - selectionLength();
  // What replaces the whole text is the user's own: the bound is its room.
  return (kept == 0 ? bound() : maxLength()) - kept;
}

void PlainField::noteIfCut(qsizetype incoming, qsizetype room) {
  if (!isReadOnly() && incoming > room) text_entry::showCutNote(this, bound());
}

void PlainField::pasteFrom(QClipboard::Mode mode) {
  if (isReadOnly()) return;
  const QString text = QGuiApplication::clipboard()->text(mode);
  const qsizetype room = std::max<qsizetype>(0, this->room());
  if (!text.isEmpty() || hasSelectedText()) insert(long_text::headOf(text, room));
  noteIfCut(text.size(), room);
}

void PlainField::keyPressEvent(QKeyEvent *event) {
  if (event->matches(QKeySequence::Paste)) {
    event->accept();
    pasteFrom(QClipboard::Clipboard);
    return;
  }
  const qsizetype room = this->room();
  const qsizetype incoming = insertedByKey(event, false);
  QLineEdit::keyPressEvent(event);
  noteIfCut(incoming, room);
}

void PlainField::mouseReleaseEvent(QMouseEvent *event) {
  if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() && !isReadOnly()) {
    // Where the press put the caret, as the field itself pastes the selection.
    deselect();
    pasteFrom(QClipboard::Selection);
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void PlainField::dropEvent(QDropEvent *event) {
  // A drop replaces no selection: it goes where it lands.
  const qsizetype room = maxLength() - text().size();
  const qsizetype incoming = event->mimeData() ? event->mimeData()->text().size() : 0;
  QLineEdit::dropEvent(event);
  noteIfCut(incoming, room);
}

void PlainField::contextMenuEvent(QContextMenuEvent *event) {
  QMenu *menu = createStandardContextMenu();
  if (!menu) return;
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const QString pasteText = QLineEdit::tr("&Paste");
  for (QAction *action : menu->actions()) {
    if (action->objectName() != QLatin1String("edit-paste") && !action->text().startsWith(pasteText)) continue;
    // The field's own paste, bounded and told.
    disconnect(action, &QAction::triggered, nullptr, nullptr);
    connect(action, &QAction::triggered, this, [this] { pasteFrom(QClipboard::Clipboard); });
  }
  menu->popup(event->globalPos());
}

void PlainField::placeNotice() {
  if (!notice_) return;
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  const int height = notice_->heightForWidth(area.width());
  const QMargins margins = textMargins();
  if (margins.bottom() != height) {
    setTextMargins(margins.left(), margins.top(), margins.right(), height);
    updateGeometry();
  }
  notice_->setGeometry(area.left(), area.bottom() + 1 - height, area.width(), height);
  // The field's icons stay beside its line of text, not in the middle of the taller field.
  const int lineCentre = (area.top() + area.bottom() + 1 - height) / 2;
  for (QToolButton *icon : findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
    icon->move(icon->x(), lineCentre - icon->height() / 2);
}

void PlainField::focusInEvent(QFocusEvent *event) {
  QLineEdit::focusInEvent(event);
  // A value held aside keeps its beginning in sight, as nothing of it is to be typed over.
  if (holdsAside()) {
    deselect();
    setCursorPosition(0);
  }
}
