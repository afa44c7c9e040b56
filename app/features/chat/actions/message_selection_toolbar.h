// The bar in the composer's place while messages are selected: cancel, the count and the copy,
// forward, star and delete buttons. The chat screen decides what they do.
#pragma once

#include <QWidget>
#include <functional>

class ChatIconButton;
class QLabel;

class MessageSelectionToolbar : public QWidget {
  Q_OBJECT
 public:
  struct Actions {
    std::function<void()> onClear, onCopy, onForward, onStar, onDelete;
  };
  explicit MessageSelectionToolbar(Actions actions, QWidget *parent = nullptr);

  void setSelectedCount(int count);
  QString countText() const;
  ChatIconButton *clearButton() const { return clear_; }
  ChatIconButton *copyButton() const { return copy_; }
  ChatIconButton *forwardButton() const { return forward_; }
  ChatIconButton *starButton() const { return star_; }
  ChatIconButton *deleteButton() const { return delete_; }
  // Sets the tooltips; called by the owner once the bar is in its window, then on each
  // language change.
  void retranslate();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  int count_ = 0;
  QLabel *label_;
  ChatIconButton *clear_, *copy_, *forward_, *star_, *delete_;
};
