// The small stateless views the console's tabs share: tiny chips, metric tiles, detail
// sections and lines, the status avatar and the status summary. The painted card list draws
// the chip and the avatar with the same functions as these widgets.
#pragma once

#include "core/net/json.h"
#include "features/admin/page_kit/admin_card_list.h"
#include "shared/rounded_panel.h"
#include "theme/app_typography.h"

#include <QWidget>

class QPainter;

// The typography's style as the widget's font at the current text size.
QFont adminStyleFont(const QWidget *widget, TextStyle AppTypography::*style);

// A report status's colour: resolved green, dismissed grey, reviewing amber, else red.
QColor adminStatusColour(const QString &status);
void paintStatusAvatar(QPainter *painter, const QRect &rect, const QString &status, qreal devicePixelRatio);
void paintTinyChip(QPainter *painter, const QRect &rect, const AdminCard::Chip &chip, const QWidget *context,
                   qreal devicePixelRatio);
QSize tinyChipSize(const AdminCard::Chip &chip, const QWidget *context);

// An icon and a short text in a fully rounded pill.
class AdminTinyChip : public QWidget {
 public:
  AdminTinyChip(const QString &icon, const QString &text, QWidget *parent = nullptr);
  QSize sizeHint() const override { return tinyChipSize(chip_, this); }

 protected:
  void paintEvent(QPaintEvent *) override;

 private:
  AdminCard::Chip chip_;
};

// A 230-pixel tile: a value in its compact form, large, over its label.
class AdminMetric : public RoundedPanel {
 public:
  AdminMetric(const QString &label, const JsonValue &value, QWidget *parent = nullptr);
};

// A label in a 130-pixel column and its value as selectable text ("-" when blank); a long value
// shows its first lines and "Show all".
class AdminDetailLine : public QWidget {
 public:
  AdminDetailLine(const QString &label, const QString &value, QWidget *parent = nullptr);
};

// A titled box of detail lines, as wide as its container.
class AdminDetailSection : public RoundedPanel {
 public:
  AdminDetailSection(const QString &title, const QList<QWidget *> &lines, QWidget *parent = nullptr);
};

// A circle in the status's colour at 12 % with the status's icon.
class AdminStatusAvatar : public QWidget {
 public:
  explicit AdminStatusAvatar(const QString &status, QWidget *parent = nullptr);
  QSize sizeHint() const override { return {40, 40}; }

 protected:
  void paintEvent(QPaintEvent *) override;

 private:
  QString status_;
};

// An icon, a count and a label in a rounded box.
class AdminSummaryPill : public RoundedPanel {
 public:
  AdminSummaryPill(const QString &icon, const QString &label, qint64 count, QWidget *parent = nullptr);
};

// The pending, reviewing and resolved counts as three pills in a wrapping row.
class AdminStatusSummary : public QWidget {
 public:
  AdminStatusSummary(qint64 pending, qint64 reviewing, qint64 resolved, QWidget *parent = nullptr);
};
