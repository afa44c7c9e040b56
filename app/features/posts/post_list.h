// One page of my posts: a painted list of post cards (model, delegate, view) with its
// "Load more" row, or, without posts, the panel that says why (loading, failed, none).
#pragma once

#include <QAbstractListModel>
#include <QListView>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

class BusySpinner;
class QLabel;
class QPushButton;
class ThemedIcon;
class QScrollArea;
class PullToRefresh;

// The texts and mark of one card, ready to paint.
struct PostCardRow {
  qint64 id = 0;
  QString title;
  QString subtitle;
  // "open" and "available" get the highlighted mark with a truck, every other status a box.
  bool live = false;
  bool operator==(const PostCardRow &) const = default;
};

class PostListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { SubtitleRole = Qt::UserRole + 1, LiveRole, IdRole, FooterRole };
  using QAbstractListModel::QAbstractListModel;

  // Keeps rows already shown in place when `rows` only adds to them, so that a further page
  // leaves the scroll position alone; anything else resets the list.
  void setRows(const QList<PostCardRow> &rows, bool footer);
  int postCount() const { return int(rows_.size()); }
  bool hasFooter() const { return footer_; }
  bool isFooter(const QModelIndex &index) const { return footer_ && index.row() == rows_.size(); }

  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;

 private:
  QList<PostCardRow> rows_;
  bool footer_ = false;
};

class PostCardDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  static constexpr int kGap = 10;
  static constexpr int kInset = 14;
  static constexpr int kMark = 44;
  static constexpr int kMenuButton = 40;
  static constexpr int kFooterHeight = 48;

  using QStyledItemDelegate::QStyledItemDelegate;
  // Where the action menu button of the card in `rowRect` sits.
  static QRect menuButtonRect(const QRect &rowRect);

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
  QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

class PostListView : public QListView {
  Q_OBJECT
 public:
  explicit PostListView(QWidget *parent = nullptr);
  PostListModel *postModel() const { return model_; }
  // Opens the post's action menu as its button does: the card comes into view first, as the menu
  // opens under the button.
  void openMenu(int row);

 Q_SIGNALS:
  // The card's menu button was pressed (or the menu key used on it); `anchor` is the bottom right
  // corner of the button, in global coordinates.
  void menuRequested(int row, QPoint anchor);

 protected:
  void mouseReleaseEvent(QMouseEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;
  bool viewportEvent(QEvent *event) override;

 private:
  PostListModel *model_;
  QPersistentModelIndex hovered_;
};

// The panel of a page without posts.
class PostsEmptyPanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMaxWidth = 520;
  static constexpr int kMinHeight = 180;

  explicit PostsEmptyPanel(QWidget *parent = nullptr);
  void setState(bool loading, const std::optional<QString> &error);
  QPushButton *refreshButton() const { return refresh_; }
  QString text() const;

 Q_SIGNALS:
  void refreshRequested();

 protected:
  void paintEvent(QPaintEvent *event) override;
  void changeEvent(QEvent *event) override;

 private:
  void retranslate();
  void restyle();

  bool loading_ = true;
  std::optional<QString> error_;
  BusySpinner *spinner_;
  ThemedIcon *icon_;
  QLabel *text_;
  QPushButton *refresh_;
};

class PostsPage : public QStackedWidget {
  Q_OBJECT
 public:
  // Load more starts once the end of the list is closer than this.
  static constexpr int kLoadMoreDistance = 700;

  // `refresh` is the screen's refresh, which pulling the page down runs.
  PostsPage(std::function<QCoro::Task<>()> refresh, QWidget *parent = nullptr);

  void setPosts(const QList<PostCardRow> &rows, bool hasMore, bool loadingMore);
  void setEmptyState(bool loading, const std::optional<QString> &error);

  PostListView *list() const { return list_; }
  PostsEmptyPanel *emptyPanel() const { return empty_; }
  QScrollArea *emptyArea() const { return emptyArea_; }
  PullToRefresh *listPull() const { return listPull_; }
  PullToRefresh *emptyPull() const { return emptyPull_; }
  // The footer's "Load more" button, or null while a page is loading or there is none.
  QPushButton *loadMoreButton() const;

 Q_SIGNALS:
  void loadMoreRequested();
  void refreshRequested();
  void menuRequested(int row, QPoint anchor);

 protected:
  void resizeEvent(QResizeEvent *event) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

 private:
  void updateFooter();
  void checkLoadMore();

  PostListView *list_;
  QScrollArea *emptyArea_;
  PostsEmptyPanel *empty_;
  PullToRefresh *listPull_;
  PullToRefresh *emptyPull_;
  bool hasMore_ = false;
  bool loadingMore_ = false;
};
