#include "shared/current_row.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QVariant>
#include <memory>
#include <utility>

namespace {

// The current row before a change of the rows: its record and its place.
struct Place {
  QVariant key;
  int row = -1;
};

// The row of `key`, else the one at `row` (the last when fewer are left); none when empty.
QModelIndex rowFor(const QAbstractItemModel *model, int keyRole, const Place &place) {
  const int count = model->rowCount();
  if (count == 0 || place.row < 0) return {};
  if (place.key.isValid())
    for (int row = 0; row < count; ++row) {
      const QModelIndex index = model->index(row, 0);
      if (index.data(keyRole) == place.key) return index;
    }
  return model->index(qMin(place.row, count - 1), 0);
}

}  // namespace

void keepCurrentRow(QAbstractItemView *view, int keyRole) {
  QAbstractItemModel *model = view->model();
  if (!model) return;
  auto place = std::make_shared<Place>();
  QPointer<QAbstractItemView> list(view);
  const auto note = [list, keyRole, place] {
    const QModelIndex current = list ? list->currentIndex() : QModelIndex();
    place->row = current.isValid() ? current.row() : -1;
    place->key = current.isValid() ? current.data(keyRole) : QVariant();
  };
  const auto restore = [list, model, keyRole, place] {
    if (!list || place->row < 0) return;
    const Place was = std::exchange(*place, Place{});
    const QModelIndex index = rowFor(model, keyRole, was);
    if (index.isValid() && list->currentIndex() != index) list->setCurrentIndex(index);
  };
  QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, view, note);
  QObject::connect(model, &QAbstractItemModel::modelReset, view, restore);
  QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, view,
                   [list, note, place](const QModelIndex &parent, int first, int last) {
                     const QModelIndex current = list ? list->currentIndex() : QModelIndex();
                     if (parent.isValid() || !current.isValid() || current.row() < first || current.row() > last) {
                       place->row = -1;
                       return;
                     }
                     note();
                     // The record goes: the row that comes after the removed ones takes its place.
                     place->key = QVariant();
                     place->row = first;
                   });
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, view, restore);
}
