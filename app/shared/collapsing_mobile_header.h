// A page header with a large title that gives way to a compact centred title once the page
// has scrolled, with rows of leading and trailing actions. The owning screen keeps the flags.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class QLabel;
class QHBoxLayout;
class QVariantAnimation;

class CollapsingMobileHeader : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFadeMs = 160;

  explicit CollapsingMobileHeader(QWidget *parent = nullptr);

  void setTitle(const QString &title);
  void setCollapsed(bool collapsed);
  void setSearchActive(bool active);
  // The header takes ownership of the actions; a new list replaces the old one.
  void setLeadingActions(const QList<QWidget *> &actions);
  void setTrailingActions(const QList<QWidget *> &actions);
  void setLeadingWidth(std::optional<double> width);
  void setLargeTitleRightInset(double inset);

  // Top padding of a page's scrolling content under the expanded header (also its height).
  static double scrollContentTopPaddingFor(const QWidget *context);
  // Top padding of content under the collapsed header.
  static double compactContentTopPaddingFor(const QWidget *context);

  QLabel *largeTitleLabel() const { return large_; }
  QLabel *compactTitleLabel() const { return compact_; }
  // Target opacities (what the fades run towards).
  bool largeTitleShown() const { return !collapsed_ && !searchActive_; }
  bool compactTitleShown() const { return collapsed_ && !searchActive_; }

 protected:
  void resizeEvent(QResizeEvent *event) override;
  bool event(QEvent *event) override;

 private:
  void relayout();
  void restyle();
  void updateVisibility(bool animate);
  void setActions(QWidget *row, QList<QPointer<QWidget>> &store, const QList<QWidget *> &actions);

  QString title_;
  bool collapsed_ = false;
  bool searchActive_ = false;
  std::optional<double> leadingWidth_;
  double largeTitleRightInset_ = 0;
  QLabel *large_;
  QLabel *compact_;
  QWidget *leadingRow_;
  QWidget *trailingRow_;
  QList<QPointer<QWidget>> leading_;
  QList<QPointer<QWidget>> trailing_;
  QVariantAnimation *largeFade_;
  QVariantAnimation *compactFade_;
};
