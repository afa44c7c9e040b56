// One paged list of the state (a board, the own posts): the items of the pages fetched so far,
// the server's total and paging, and the load of a further page under way.
#pragma once

#include "core/net/json_document.h"
#include "core/net/query_map.h"
#include "core/state/list_reading.h"

#include <QList>
#include <QString>

// What every paged list has besides its items; the one load-more of the state works on it.
struct Paging {
  qint64 total = 0;
  qint64 page = 1;
  qint64 lastPage = 1;
  bool loadingMore = false;
  // The latest load-more's ticket: only the latest clears the loading flag.
  quint64 ticket = 0;

  bool hasMore() const { return page < lastPage; }
  // A query that replaces the list starts again at its first page.
  void restart() {
    page = lastPage = 1;
    loadingMore = false;
  }
};

// A board or own-posts query: the filters, then "page" and "per_page" = "20". Paging always
// follows the filters, even when the filters carried paging of their own.
inline QueryMap pageQuery(QueryMap filters, qint64 page) {
  filters.remove(QStringLiteral("page"));
  filters.remove(QStringLiteral("per_page"));
  filters.insert(QStringLiteral("page"), QString::number(page));
  filters.insert(QStringLiteral("per_page"), QStringLiteral("20"));
  return filters;
}

template <typename T>
struct PagedList : Paging {
  QList<T> items;

  // Stores one page answer: the items replaced, or merged by identifier for a further page; the
  // total (the list's length when the server gives none) and the paging as far as the server
  // gives it. The records are read straight from the parsed answer.
  void store(const JsonDocument &answer, bool append, const QString &label) {
    store(readListPage<T>(answer, label), append);
  }
  void store(const ListPage<T> &read, bool append) {
    items = append ? mergeById(items, read.items, [](const T &item) { return item.id; }) : read.items;
    total = read.total.value_or(items.size());
    page = read.currentPage.value_or(page);
    lastPage = read.lastPage.value_or(lastPage);
  }
};
