// The console's painted card list: every tab that lists records (users, reports, audit entries
// and the like) shows them as cards in one list view, a model of display records and one
// delegate; no widget per row. A card: a leading avatar, status, icon or check box, a title,
// subtitle lines, rows of tiny chips, trailing buttons, a menu or a chip, and an optional body
// that opens in place.
#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QListView>
#include <QPersistentModelIndex>
#include <QSet>
#include <QStyledItemDelegate>
#include <optional>

// What one card shows, made by the tab from its record.
struct AdminCard {
  enum class Leading { None, Initials, Status, Icon, Check };
  struct Chip {
    QString icon;
    QString text;
    bool operator==(const Chip &) const = default;
  };
  struct Button {
    // Round: an icon with the text as its tooltip; the others show the text beside the icon.
    enum class Look { Round, Outlined, Filled, Tonal };
    QString key;  // what a click reports
    QString icon;
    QString tooltip;           // also the entry's text in a menu
    bool enabled = true;       // a menu entry that does not apply to the card shows greyed
    bool destructive = false;  // drawn in the error colour (removes something for good)
    Look look = Look::Round;
    bool operator==(const Button &) const = default;
  };

  QString key;  // stable per record
  Leading leading = Leading::None;
  QString leadingText;        // the name for initials, the status, or the icon's name
  QColor leadingColour;       // the leading icon's colour; invalid: the muted ink
  bool leadingAlert = false;  // initials in the alarm colours (a banned user)
  bool checked = false;       // the check box's state (Leading::Check)
  QString title;
  QStringList subtitles;
  int twoLineSubtitle = -1;   // the subtitle that may take two lines; the others take one
  bool buttonsBelow = false;  // the buttons stand in a row under the card's text, not at its end
  QList<Chip> chips;
  // A titled group of chips under the others (a company's team); a chip with a key reports it
  // like a button when clicked, one without is only shown. Its text is the entry's tooltip.
  QString groupTitle;
  QList<Button> groupChips;
  QList<Button> buttons;
  QList<Button> menu;   // entries of the trailing "more" menu; empty: no menu
  QString menuTooltip;  // the menu button's tooltip and the menu's name; "More actions" when empty
  std::optional<Chip> trailingChip;
  // Shown while the card is open (its beginning, with "Show all" when it goes on); empty: the
  // card does not open.
  QString body;
  QString clickKey;  // what a click on the card reports; empty: the click opens the body
  QColor tint;       // laid over the card's fill (the selected card of a list); invalid: none
  bool operator==(const AdminCard &) const = default;
};

class AdminCardModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { OpenRole = Qt::UserRole + 1, KeyRole };
  using QAbstractListModel::QAbstractListModel;

  // The same cards in the same order update only the rows that changed; others reset.
  void setCards(const QList<AdminCard> &cards);
  const QList<AdminCard> &cards() const { return cards_; }
  void toggleOpen(const QString &key);
  bool isOpen(const QString &key) const { return open_.contains(key); }

  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;

 private:
  QList<AdminCard> cards_;
  QSet<QString> open_;
};

// The parts of a card that answer the pointer.
enum class AdminCardPart { None, Check, Button, Menu, Chip, GroupChip, Toggle, ShowAll, Card };

// The laid-out parts of one card at one width, kept until the card, its state, the width or the
// style changes.
struct AdminCardLayout {
  int height = 0;
  QRect leading;
  QRect title;
  QList<QRect> subtitles;
  QList<QStringList> subtitleLines;  // each subtitle as drawn: its lines, the last cut with "…"
  bool cut = false;                  // some text is cut: the card's tooltip shows it whole
  QList<QRect> chips;
  QRect groupTitle;
  QList<QRect> groupChips;
  QList<QRect> buttons;
  QRect menu;
  QRect trailingChip;
  QRect body;
  QString shownBody;  // the body's beginning as drawn
  QRect showAll;      // "Show all" under a body that goes on; null when it all shows
  QRect toggle;
};

class AdminCardDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  struct Hit {
    AdminCardPart part = AdminCardPart::None;
    int button = -1;  // with AdminCardPart::Button and AdminCardPart::GroupChip
    bool operator==(const Hit &) const = default;
  };

  explicit AdminCardDelegate(QAbstractItemView *view);

  // The card's layout at the given row width (cached).
  const AdminCardLayout &layoutFor(const AdminCard &card, bool open, int width) const;
  // Forgets every layout (a style, text size or theme change).
  void clearLayouts();
  // What lies at `pos` of the viewport, and its tooltip.
  Hit hitAt(const QModelIndex &index, const QPoint &pos) const;
  QString toolTip(const AdminCard &card, bool open, const Hit &hit) const;
  // Carries out a click on a part (also the keyboard's way to a part).
  void activate(const QModelIndex &index, const Hit &hit);
  // The pointer at `pos` of the viewport (outside: a point no row holds).
  void hover(const QPoint &pos);

  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
  bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                 const QModelIndex &index) override;

 Q_SIGNALS:
  void buttonClicked(const QString &cardKey, const QString &buttonKey);
  void checkToggled(const QString &cardKey, bool checked);
  // `withButtons`: the menu also offers the card's buttons (the keyboard's way to them).
  void menuRequested(const QString &cardKey, const QPoint &globalPos, bool withButtons);

 private:
  Hit hitTest(const AdminCard &card, bool open, const QRect &row, const QPoint &pos) const;
  void paintLeading(QPainter *painter, const AdminCard &card, const QRect &rect, qreal dpr) const;
  void paintLabelledButton(QPainter *painter, const QRect &rect, const AdminCard::Button &button, bool hovered,
                           qreal dpr) const;
  void paintTrailing(QPainter *painter, const AdminCard &card, bool open, const AdminCardLayout &layout,
                     bool hoveredRow, qreal dpr) const;

  struct Fonts {
    QFont title, subtitle, body, initials, button;
  };
  const Fonts &fonts() const;
  int buttonWidth(const AdminCard::Button &button) const;
  QString showAllText() const;

  QAbstractItemView *view_;
  // The layouts of one width (another width forgets them), keyed by card and open state, with
  // the card each was made for.
  mutable int width_ = -1;
  mutable QHash<QString, AdminCardLayout> layouts_;
  mutable QHash<QString, AdminCard> laidOut_;
  mutable std::optional<Fonts> fonts_;
  QPersistentModelIndex hoveredRow_;
  Hit hovered_;
};

// The list view of the cards. It reports a button's or a menu entry's click and a check box's
// toggle with the card's key. Keys: Return opens or closes the current card, Space toggles its
// check box (else opens it), the menu key opens a menu of all its buttons and menu entries.
class AdminCardList : public QListView {
  Q_OBJECT
 public:
  explicit AdminCardList(QWidget *parent = nullptr);
  AdminCardModel *cardModel() const { return model_; }
  AdminCardDelegate *cardDelegate() const { return delegate_; }

 Q_SIGNALS:
  void buttonClicked(const QString &cardKey, const QString &buttonKey);
  void checkToggled(const QString &cardKey, bool checked);

 protected:
  void changeEvent(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool viewportEvent(QEvent *event) override;

 private:
  void openMenu(const QString &cardKey, const QPoint &globalPos, bool withButtons);

  AdminCardModel *model_;
  AdminCardDelegate *delegate_;
};
