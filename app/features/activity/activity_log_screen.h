// The account's activity log: the service's newest events, one row each with the device,
// network address, place and time. Shown by the settings as a sub-page; read-only.
#pragma once

#include "core/records/account_records.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QWidget>

class AppState;
class LoadStatePages;
class QLabel;
class QListView;
class QStackedWidget;
class ScreenLoader;

namespace activity_texts {
// The action with every "." shown as a blank.
QString title(const ActivityItem &item);
// Device, then the address and the place when they are set and not empty, joined by " | ".
QString subtitle(const ActivityItem &item);
// "created_at" in local time as "d MMM yyyy" over "HH:mm"; empty when unreadable.
QString time(const QString &createdAt);
}  // namespace activity_texts

class ActivityListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { SubtitleRole = Qt::UserRole + 1, TimeRole };
  using QAbstractListModel::QAbstractListModel;
  void setItems(const QList<ActivityItem> &items);
  int rowCount(const QModelIndex &parent = {}) const override;
  QVariant data(const QModelIndex &index, int role) const override;

 private:
  QList<ActivityItem> items_;
};

class ActivityLogScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ActivityLogScreen(QWidget *parent = nullptr);

  QListView *list() const { return list_; }
  QLabel *emptyText() const { return empty_; }
  ActivityListModel *model() const { return model_; }
  bool showsEmptyText() const;
  // The list, or a failed load's text with Retry.
  LoadStatePages *body() const { return body_; }

  // Loads the log into the application state; a failure shows in place of the list.
  QCoro::Task<> load();

 protected:
  void showEvent(QShowEvent *event) override;
  void changeEvent(QEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;

 private:
  void rebuild();
  void retranslate();
  void updateInsets();

  QPointer<AppState> state_;
  QStackedWidget *stack_;
  QListView *list_;
  ActivityListModel *model_;
  QWidget *emptyBox_;
  QLabel *empty_;
  LoadStatePages *body_;
  ScreenLoader *loader_;
  bool loadStarted_ = false;
};
