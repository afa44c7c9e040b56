#include "shared/text_entry.h"

#include "l10n/app_localizations_scope.h"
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
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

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

PlainEditor::PlainEditor(QWidget *parent) : QPlainTextEdit(parent), maxLength_(long_text::kEditorChars) {
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  // The document tells of a change before it lays the change out, so a text cut here is laid
  // out only as far as it is kept.
  connect(document(), &QTextDocument::contentsChange, this, [this](int position, int removed, int added) {
    // Whatever changes the text once it is held (the user, or the program putting its own
    // text in) makes the text shown what the editor holds.
    if (!filling_ && (removed > 0 || added > 0)) edited_ = true;
    keepBounded(position, added);
  });
}

void PlainEditor::setMaxLength(int maxLength) {
  maxLength_ = std::max(0, maxLength);
  keepBounded(0, length());
}

void PlainEditor::setHeldText(const QString &text) {
  held_ = text;
  hasHeld_ = true;
  heldRoom_ = int(std::min<qsizetype>(text.size(), std::numeric_limits<int>::max()));
  filling_ = true;
  setPlainText(text);
  filling_ = false;
  edited_ = false;
}

bool PlainEditor::showsHeld() const { return hasHeld_ && !edited_; }

// The document keeps line breaks and spaces in forms of its own, so the held text is given back
// as it was put in rather than as the document gives it.
QString PlainEditor::value() const { return showsHeld() ? held_ : toPlainText(); }

int PlainEditor::length() const { return std::max(0, document()->characterCount() - 1); }

int PlainEditor::room() const {
  const QTextCursor cursor = textCursor();
  return limit() - (length() - (cursor.selectionEnd() - cursor.selectionStart()));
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
  // A held text the user shortened does not grow back: what was let go is no longer held.
  if (!filling_ && heldRoom_ > length()) heldRoom_ = length();
  const int excess = length() - limit();
  if (cutting_ || excess <= 0) return;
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

// ---- The one-line field.

PlainField::PlainField(QWidget *parent) : QLineEdit(parent) { setMaxLength(long_text::kFieldChars); }

void PlainField::setHeldText(const QString &text) {
  held_ = text;
  hasHeld_ = true;
  setText(text.size() > maxLength() ? long_text::headOf(text, maxLength()) : text);
  heldShown_ = this->text();
  setCursorPosition(0);
}

QString PlainField::value() const { return showsHeld() ? held_ : text(); }

bool PlainField::showsHeld() const { return hasHeld_ && text() == heldShown_; }

qsizetype PlainField::room() const { return maxLength() - (text().size() - selectionLength()); }

void PlainField::noteIfCut(qsizetype incoming, qsizetype room) {
  if (!isReadOnly() && incoming > room) text_entry::showCutNote(this, maxLength());
}

void PlainField::keyPressEvent(QKeyEvent *event) {
  const qsizetype room = this->room();
  const qsizetype incoming = event->matches(QKeySequence::Paste)
                                 ? QGuiApplication::clipboard()->text(QClipboard::Clipboard).size()
                                 : insertedByKey(event, false);
  QLineEdit::keyPressEvent(event);
  noteIfCut(incoming, room);
}

void PlainField::mouseReleaseEvent(QMouseEvent *event) {
  const qsizetype room = this->room();
  const bool pastes = event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection();
  const qsizetype incoming = pastes ? QGuiApplication::clipboard()->text(QClipboard::Selection).size() : 0;
  QLineEdit::mouseReleaseEvent(event);
  noteIfCut(incoming, room);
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
    // The menu's own connection pastes first; the room is what there was before it.
    const qsizetype room = this->room();
    connect(action, &QAction::triggered, this,
            [this, room] { noteIfCut(QGuiApplication::clipboard()->text(QClipboard::Clipboard).size(), room); });
  }
  menu->popup(event->globalPos());
}
