// The header of a page that stands in for a screen (advertising, a campaign's detail, the
// settings' sub-pages): a back button when there is a way back, the title, an optional refresh
// button and room for further actions. Where the title and the actions do not fit on one line
// (a narrow pane, a long language, large text), the actions move to a line below the title.
#pragma once

#include <QWidget>
#include <functional>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class QToolButton;

class PageHeader : public QWidget {
  Q_OBJECT
 public:
  // Whether the page offers a refresh, and whether its button shows a tooltip.
  enum class Refresh { None, Silent, WithTooltip };

  PageHeader(std::function<void()> onBack, Refresh refresh, QWidget *parent = nullptr);

  void setTitle(const QString &title);
  QString title() const;
  // Adds a widget after the refresh button.
  void addAction(QWidget *action);
  QToolButton *backButton() const { return back_; }
  QToolButton *refreshButton() const { return refresh_; }
  // Sets the tooltips of the current language; the owner calls it once the header is in a
  // window (the texts are found there), and it follows language changes itself.
  void retranslate();

 Q_SIGNALS:
  void refreshRequested();

 protected:
  void changeEvent(QEvent *event) override;
  bool event(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  // The width that the title and every action need on one line.
  int oneLineWidth() const;
  void placeActions();
  // Puts `action` at the row's end, after a gap of 8 px, before the trailing 12 px.
  void putInRow(QWidget *action);

  QToolButton *back_;
  QLabel *title_;
  QToolButton *refresh_;
  QHBoxLayout *row_;
  QHBoxLayout *below_;  // the actions when they do not fit beside the title
  QList<QWidget *> actions_;
  bool actionsBelow_ = false;
  Refresh refreshKind_;
};
