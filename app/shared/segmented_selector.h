// A row of joined segments of which exactly one is selected, each with its text and an
// optional icon; the selected one is filled and carries a check mark when it has no icon.
#pragma once

#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QButtonGroup;

class SegmentedSelector : public QWidget {
  Q_OBJECT
 public:
  explicit SegmentedSelector(QWidget *parent = nullptr);

  // Appends a segment; `icon` names a file of the icon set, or is empty.
  QAbstractButton *addSegment(const QString &text, const QString &icon = QString());
  void setSegmentText(int index, const QString &text);
  int selected() const;
  void setSelected(int index);
  QAbstractButton *segment(int index) const { return segments_.at(index); }

 Q_SIGNALS:
  // The user chose another segment.
  void selectedChanged(int index);

 private:
  QButtonGroup *group_;
  QList<QAbstractButton *> segments_;
  int chosen_ = 0;
};
