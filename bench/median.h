// The median of a benchmark's runs; -1 marks a run that measured nothing and is left out.
#pragma once

#include <QList>
#include <algorithm>

inline double median(QList<double> values) {
  values.removeAll(-1);
  if (values.isEmpty()) return -1;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
