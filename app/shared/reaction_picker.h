// The emoji a chat message can be reacted with, and the ways to pick one: the quick reaction
// bar over a message and the full picker with a search field and category tabs. The composer's
// emoji panel draws from the same table. Picking only returns the emoji; sending it is the
// caller's business.
#pragma once

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

struct ReactionOption {
  QString emoji;
  QString name;  // a short English name: the tooltip and a search text
  QString category;
  QStringList keywords;

  // Substring tests of the trimmed, lower-cased query against the name, the category and each
  // keyword; an empty query matches every option.
  bool matches(const QString &query) const;
};

// The 73 selectable emoji, in the order the pickers show them.
const QList<ReactionOption> &reactionOptions();

namespace reaction_catalogue {

inline const QString kRecent = QStringLiteral("Recent");
// "Recent" and the six categories of the table, in the pickers' order.
const QStringList &categories();
// The icon (shared icon set) of a category.
QString categoryIcon(const QString &category);
// The built-in list behind "Recent"; nothing records what the user picks.
const QStringList &recentEmoji();
// The seven reactions of the quick bar.
const QStringList &quickReactions();
// The row of an emoji, or null.
const ReactionOption *optionFor(const QString &emoji);
// What a picker shows: a non-blank query searches the whole table; else the "Recent" list or
// the rows of the category.
QList<ReactionOption> visibleOptions(const QString &query, const QString &category);
// The reaction picker's section title (shown in capitals).
QString sectionTitle(const QString &category);

}  // namespace reaction_catalogue

// One emoji to click: the emoji centred at a fixed size on a rounded hover area. Tab and the
// arrows reach it (in a grid, Up and Down go a row up or down) and Space or Return choose it;
// a click leaves the keyboard where it was (the composer's field).
class EmojiCell : public QAbstractButton {
  Q_OBJECT
 public:
  EmojiCell(const ReactionOption &option, int emojiSize, int radius, QWidget *parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  void enterEvent(QEnterEvent *event) override;
  void leaveEvent(QEvent *event) override;

 private:
  int emojiSize_;
  int radius_;
  bool hovered_ = false;
};

// A grid of emoji cells that does not scroll by itself.
class EmojiGrid : public QWidget {
  Q_OBJECT
 public:
  // `keyPrefix` + emoji names each cell; `onPicked` runs on a click.
  EmojiGrid(const QList<ReactionOption> &options, int columns, int spacing, int emojiSize, int radius,
            const QString &keyPrefix, std::function<void(const QString &)> onPicked, QWidget *parent = nullptr);
  QStringList emoji() const;
  // Makes every cell this tall (square cells follow the grid's width).
  void setCellHeight(int height);
};

namespace reaction_catalogue {
// `base` at `pixelSize` with the colour emoji font first, so no monochrome glyph of the text
// font stands in for an emoji.
QFont emojiFont(const QFont &base, int pixelSize);
// An emoji as an icon drawn in that font at any size, for buttons that show an icon: a
// button's own text takes the widget's font, whose fallback may draw an emoji monochrome.
QIcon emojiIcon(const QString &emoji);
// A section title of a picker: small, semi-bold, spaced, muted, in capitals.
QLabel *sectionTitleLabel(const QString &title);

// What a picker lists, chosen by its category bar and its search field: the bar marks the
// category only while nothing is searched, and choosing a category empties the search. The
// search field is dense and rounded, with a search icon at the start and a "Clear search" button
// at the end while it holds any text. changed() follows every change of the choice.
class CategorySearch : public QObject {
  Q_OBJECT
 public:
  // Category buttons are named `buttonPrefix` + category, with icons of `iconSize`.
  CategorySearch(int iconSize, const QString &buttonPrefix, const QString &searchName, const QString &searchHint,
                 QWidget *owner);
  // The bar and the field, for the owner's layout.
  QWidget *bar() const { return bar_; }
  QLineEdit *searchField() const { return search_; }
  QString category() const { return category_; }
  QString query() const { return query_; }
  // The category marked as selected, empty when none is.
  QString markedCategory() const;
  void selectCategory(const QString &category);
  // Gives the category icons their colours: the primary colour when marked.
  void tint();

 Q_SIGNALS:
  void changed();

 private:
  void updateMarks();

  int iconSize_;
  QWidget *bar_;
  QLineEdit *search_;
  QAction *clear_;
  QList<QToolButton *> buttons_;
  QString category_ = kRecent;
  QString query_;
};
}  // namespace reaction_catalogue

// The reaction picker's content: search field, category bar, and the list of sections.
class ReactionPickerSurface : public QWidget {
  Q_OBJECT
 public:
  explicit ReactionPickerSurface(std::function<void(const QString &)> onPicked, QWidget *parent = nullptr);

  QLineEdit *searchField() const { return choice_->searchField(); }
  QString category() const { return choice_->category(); }
  // The section titles shown (in capitals), and the emoji of every section in order.
  QStringList sectionTitles() const;
  QStringList shownEmoji() const;
  bool showsEmptyText() const;
  // The category marked as selected, empty when none is.
  QString markedCategory() const;
  void selectCategory(const QString &category);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  void rebuildContent();

  std::function<void(const QString &)> onPicked_;
  reaction_catalogue::CategorySearch *choice_;
  QScrollArea *scroll_;
  QWidget *content_ = nullptr;
};

// The pill of quick reactions over a message, with a more button that opens the picker. Each
// is a stop of Tab and the arrows, chosen with Space or Return.
class QuickReactionBar : public QWidget {
  Q_OBJECT
 public:
  QuickReactionBar(QStringList reactions, std::function<void(const QString &)> onReact, QWidget *parent = nullptr);
  QSize sizeHint() const override;
  QToolButton *moreButton() const { return more_; }

 protected:
  void paintEvent(QPaintEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  QToolButton *more_;
};

// Opens the full picker over `context`'s window; the chosen emoji, or none when dismissed
// (Escape, a click beside it, or `context` going away).
QCoro::Task<std::optional<QString>> showReactionPicker(QWidget *context);
