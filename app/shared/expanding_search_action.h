// The header's search action: a round search button that widens into a search field.
// The owning screen keeps the expanded flag, reacts to the open and close requests and gives
// the texts (again on QEvent::LanguageChange); the search button's tooltip is the hint.
#pragma once

#include <QPointer>
#include <QWidget>

class QLineEdit;
class QToolButton;
class QLabel;
class QVariantAnimation;

class ExpandingSearchAction : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kResizeMs = 260;
  static constexpr int kHeight = 48;
  static constexpr int kMinExpandedWidth = 180;

  explicit ExpandingSearchAction(QWidget *parent = nullptr);

  void setExpanded(bool expanded);
  bool isExpanded() const { return expanded_; }
  // The field's hint, also the search button's tooltip and accessible name.
  void setHintText(const QString &hint);
  void setCloseTooltip(const QString &tooltip);
  void setExpandedWidth(double width);
  // The expanded width clamped to between 180 and the canvas width minus 32, taken again
  // whenever the canvas changes size.
  int targetExpandedWidth() const;

  // The search field; its text is the screen's search text.
  QLineEdit *field() const { return field_; }
  QToolButton *openButton() const { return openButton_; }
  QToolButton *closeButton() const { return closeButton_; }

 Q_SIGNALS:
  void openRequested();
  void closeRequested();
  void searchChanged(const QString &text);
  void searchSubmitted(const QString &text);

 protected:
  bool event(QEvent *event) override;
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void applyWidth(bool animate);
  void restyle();
  void clipToPill();

  bool expanded_ = false;
  double expandedWidth_ = 320;
  QWidget *collapsedView_;
  QWidget *expandedView_;
  QToolButton *openButton_;
  QLabel *searchIcon_;
  QLineEdit *field_;
  QToolButton *closeButton_;
  QVariantAnimation *resize_;
};
