// The composer's emoji button and the panel it opens above (or below) itself, over the whole
// window: the reaction table by category with a search field. Every pick is handed to the
// composer; the panel stays open for more until Escape, a click outside it, the button again
// or the composer going away.
#pragma once

#include "shared/reaction_picker.h"
#include "shared/window_overlay.h"

#include <QPointer>
#include <QRect>
#include <QToolButton>
#include <functional>

class QPlainTextEdit;

// A field's text with its selection, offsets in UTF-16 code units; -1 for no selection.
struct TextSelectionValue {
  QString text;
  int selectionStart = -1;
  int selectionEnd = -1;
  bool operator==(const TextSelectionValue &) const = default;
};

// `text` in place of the selection (appended when there is none), the caret after it. A
// selection reaching past the text is cut at its end.
TextSelectionValue insertAtSelection(const TextSelectionValue &value, const QString &text);
// The same on a field, as one change of its content.
void insertAtCurrentSelection(QPlainTextEdit *field, const QString &text);

// Where the panel goes for a button at `anchor` in a window of `window`'s size: above the
// button when it fits there, else below; always 12 pixels inside the window.
QRect composerEmojiPanelGeometry(const QRect &anchor, const QSize &window);

// The panel's content: category bar, search field, title and the scrolling grid.
class ComposerEmojiPickerPanel : public QWidget {
  Q_OBJECT
 public:
  explicit ComposerEmojiPickerPanel(std::function<void(const QString &)> onSelected, QWidget *parent = nullptr);

  QLineEdit *searchField() const { return choice_->searchField(); }
  QString title() const;
  QStringList shownEmoji() const;
  bool showsEmptyText() const;
  QString markedCategory() const;
  void selectCategory(const QString &category);

 protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void rebuildOptions();
  void fitCells();

  std::function<void(const QString &)> onSelected_;
  reaction_catalogue::CategorySearch *choice_;
  QLabel *title_;
  QScrollArea *scroll_;
  QWidget *content_ = nullptr;
};

// The layer over the window: a transparent area that closes the panel on a click, and the panel.
class ComposerEmojiOverlay : public WindowOverlay {
  Q_OBJECT
 public:
  ComposerEmojiOverlay(QWidget *context, QRect anchor, std::function<void()> onDismiss,
                       std::function<void(const QString &)> onSelected);
  ~ComposerEmojiOverlay() override;
  ComposerEmojiPickerPanel *panel() const { return panel_; }
  // Hides the layer and deletes it later, hearing nothing more.
  Q_INVOKABLE void dismiss();

 protected:
  void mousePressEvent(QMouseEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;
  void windowResized() override;

 private:
  void place();

  QRect anchor_;
  std::function<void()> onDismiss_;
  ComposerEmojiPickerPanel *panel_;
};

class ComposerEmojiButton : public QToolButton {
  Q_OBJECT
 public:
  explicit ComposerEmojiButton(std::function<void(const QString &)> onSelected, QWidget *parent = nullptr);
  ~ComposerEmojiButton() override;

  bool isPickerOpen() const { return overlay_ != nullptr; }
  ComposerEmojiOverlay *overlay() const { return overlay_; }
  void togglePicker();
  void hidePicker(bool notify = true);

 private:
  void showPicker();
  void tint();

  std::function<void(const QString &)> onSelected_;
  QPointer<ComposerEmojiOverlay> overlay_;
};
