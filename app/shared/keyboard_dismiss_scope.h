// Ends text editing when the user presses outside the focused field, except inside the
// regions that ask to keep it (such as the chat composer with its send button).
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class KeyboardKeepFocusRegion;

class KeyboardDismissScope : public QWidget {
  Q_OBJECT
 public:
  explicit KeyboardDismissScope(QWidget *parent = nullptr);
  ~KeyboardDismissScope() override;

  void setChild(QWidget *child);
  void registerRegion(QWidget *region);
  void unregisterRegion(QWidget *region);
  // The nearest scope above `widget`, or null.
  static KeyboardDismissScope *maybeOf(const QWidget *widget);

 protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void handlePress(QWidget *target, const QPointF &globalPos);

  QList<QPointer<QWidget>> regions_;
};

// Wraps a child whose presses keep the focus where it is.
class KeyboardKeepFocusRegion : public QWidget {
  Q_OBJECT
 public:
  explicit KeyboardKeepFocusRegion(QWidget *child, QWidget *parent = nullptr);
  ~KeyboardKeepFocusRegion() override;

 protected:
  bool event(QEvent *event) override;

 private:
  friend class KeyboardDismissScope;
  void attachToScope();

  QPointer<KeyboardDismissScope> scope_;
};
