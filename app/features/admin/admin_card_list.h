// The console's painted card list: every tab that lists records (users, reports, audit entries
// and the like) shows them as cards in one list view, a model of display records and one
// delegate; no widget per row. A card: a leading avatar, status or icon, a title, subtitle
// lines, rows of tiny chips, trailing buttons and an optional body that opens in place.
#pragma once

#include <QAbstractListModel>
#include <QFont>
#include <QHash>
#include <QListView>
#include <QSet>
#include <QStyledItemDelegate>
#include <optional>

// What one card shows, made by the tab from its record.
struct AdminCard {
  enum class Leading { None, Initials, Status, Icon };
  struct Chip {
    QString icon;
    QString text;
    bool operator==(const Chip &) const = default;
  };
  struct Button {
    QString key;  // what a click reports
    QString icon;
    QString tooltip;
    bool operator==(const Button &) const = default;
  };

  QString key;  // stable per record
  Leading leading = Leading::None;
  QString leadingText;  // the name for initials, the status, or the icon's name
  QString title;
  QStringList subtitles;
  QList<Chip> chips;
  QList<Button> buttons;
  QString body;  // shown while the card is open; empty: the card does not open
  bool operator==(const AdminCard &) const = default;
};

class AdminCardModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { CardRole = Qt::UserRole + 1, OpenRole };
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

// The laid-out parts of one card at one width, kept until the card, its state, the width or the
// style changes.
struct AdminCardLayout {
  int height = 0;
  QRect leading;
  QRect title;
  QList<QRect> subtitles;
  QList<QRect> chips;
  QList<QRect> buttons;
  QRect body;
  QRect toggle;
};

class AdminCardDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  explicit AdminCardDelegate(QAbstractItemView *view);

  // The card's layout at the given row width (cached).
  const AdminCardLayout &layoutFor(const AdminCard &card, bool open, int width) const;
  // Forgets every layout (a style, text size or theme change).
  void clearLayouts();

  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
  bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                 const QModelIndex &index) override;

 Q_SIGNALS:
  void buttonClicked(const QString &cardKey, const QString &buttonKey);

 private:
  struct Hit {
    int button = -1;
    bool toggle = false;
  };
  Hit hitTest(const AdminCard &card, bool open, const QRect &row, const QPoint &pos) const;

  struct Fonts {
    QFont title, subtitle, body;
  };
  const Fonts &fonts() const;

  QAbstractItemView *view_;
  // The layouts of one width (another width forgets them), keyed by card and open state, with
  // the card each was made for.
  mutable int width_ = -1;
  mutable QHash<QString, AdminCardLayout> layouts_;
  mutable QHash<QString, AdminCard> laidOut_;
  mutable std::optional<Fonts> fonts_;
};

// The list view of the cards; it reports a button's click with the card's key.
class AdminCardList : public QListView {
  Q_OBJECT
 public:
  explicit AdminCardList(QWidget *parent = nullptr);
  AdminCardModel *cardModel() const { return model_; }
  AdminCardDelegate *cardDelegate() const { return delegate_; }

 Q_SIGNALS:
  void buttonClicked(const QString &cardKey, const QString &buttonKey);

 protected:
  void changeEvent(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  AdminCardModel *model_;
  AdminCardDelegate *delegate_;
};
