// Query parameters and text form fields in the order they were added, so that a request goes
// out as it was built (a board's filters first, its paging last). A key appears once: setting
// it again replaces its value where it stands.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <initializer_list>
#include <utility>

class QueryMap {
 public:
  using Entry = std::pair<QString, QString>;

  QueryMap() = default;
  QueryMap(std::initializer_list<Entry> entries) {
    for (const Entry &entry : entries) insert(entry.first, entry.second);
  }

  void insert(const QString &key, const QString &value) {
    for (Entry &entry : entries_) {
      if (entry.first == key) {
        entry.second = value;
        return;
      }
    }
    entries_.append({key, value});
  }
  qsizetype remove(const QString &key) {
    return entries_.removeIf([&](const Entry &entry) { return entry.first == key; });
  }
  bool contains(const QString &key) const {
    for (const Entry &entry : entries_)
      if (entry.first == key) return true;
    return false;
  }
  QString value(const QString &key, const QString &fallback = {}) const {
    for (const Entry &entry : entries_)
      if (entry.first == key) return entry.second;
    return fallback;
  }
  QStringList keys() const {
    QStringList out;
    out.reserve(entries_.size());
    for (const Entry &entry : entries_) out.append(entry.first);
    return out;
  }

  void clear() { entries_.clear(); }
  bool isEmpty() const { return entries_.isEmpty(); }
  qsizetype size() const { return entries_.size(); }
  const QList<Entry> &entries() const { return entries_; }
  QList<Entry>::const_iterator begin() const { return entries_.cbegin(); }
  QList<Entry>::const_iterator end() const { return entries_.cend(); }

  bool operator==(const QueryMap &) const = default;

 private:
  QList<Entry> entries_;
};
