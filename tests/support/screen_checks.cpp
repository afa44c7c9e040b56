#include "support/screen_checks.h"

#include "backend/standin_server.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>

namespace {

QString describe(const QWidget *widget) {
  QString text;
  if (const auto *label = qobject_cast<const QLabel *>(widget)) text = label->text();
  if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) text = button->text();
  if (const auto *box = qobject_cast<const QComboBox *>(widget)) text = box->currentText();
  return QStringLiteral("%1 %2 \"%3\"")
      .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text.left(40));
}

// What a screen reader hears of the parts under `iface`, with where each came from; item views
// are read from their models, whose accessible rows Qt keeps only while a screen reader listens.
void collectSpoken(QAccessibleInterface *iface, QList<std::pair<QString, QString>> &texts, int depth = 0) {
  if (!iface || depth > 40 || iface->state().invisible) return;
  if (qobject_cast<QAbstractItemView *>(iface->object())) return;
  const QString from = iface->object() ? QString::fromLatin1(iface->object()->metaObject()->className()) +
                                             QLatin1Char(' ') + iface->object()->objectName()
                                       : QStringLiteral("accessible part");
  for (const QAccessible::Text kind : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
    texts.append({from, iface->text(kind)});
  for (int i = 0, n = qMin(iface->childCount(), 200); i < n; ++i) collectSpoken(iface->child(i), texts, depth + 1);
}

// The rows of the visible item views under `top`, as their models give them to the eye and to a
// screen reader.
void collectRows(QWidget *top, QList<std::pair<QString, QString>> &texts) {
  for (const QAbstractItemView *view : top->findChildren<QAbstractItemView *>()) {
    if (!view->isVisible() || !view->model()) continue;
    const QString from =
        QStringLiteral("%1 %2 row").arg(QString::fromLatin1(view->metaObject()->className()), view->objectName());
    for (int row = 0; row < view->model()->rowCount(); ++row) {
      const QModelIndex index = view->model()->index(row, 0);
      for (const int role : {int(Qt::DisplayRole), int(Qt::AccessibleTextRole), int(Qt::AccessibleDescriptionRole)})
        texts.append({from, index.data(role).toString()});
    }
  }
}

// Whether `widget` is a part of a stock control (a field's buttons, a list's scroll bars, a tab
// bar's scroll arrows), which the control lays out itself.
bool insideStockControl(const QWidget *widget) {
  for (const QWidget *up = widget->parentWidget(); up; up = up->parentWidget())
    if (qobject_cast<const QComboBox *>(up) || qobject_cast<const QLineEdit *>(up) ||
        qobject_cast<const QAbstractSpinBox *>(up) || qobject_cast<const QTabBar *>(up) ||
        qobject_cast<const QScrollBar *>(up) || qobject_cast<const QPlainTextEdit *>(up) ||
        qobject_cast<const QTextEdit *>(up))
      return true;
  return false;
}

// The scroll area whose viewport holds `widget` directly, or none.
const QAbstractScrollArea *areaOfViewport(const QWidget *viewport) {
  const auto *area = viewport ? qobject_cast<const QAbstractScrollArea *>(viewport->parentWidget()) : nullptr;
  return area && area->viewport() == viewport ? area : nullptr;
}

// A widget that lies in a scroll area's viewport which scrolls sideways on purpose.
bool scrollsSideways(const QWidget *widget) {
  const QAbstractScrollArea *area = areaOfViewport(widget->parentWidget());
  if (!area) return false;
  // The chat filter chips scroll with chevrons of their own instead of a bar.
  const QWidget *owner = area->parentWidget();
  return area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ||
         (owner && owner->objectName() == QStringLiteral("chatFilterChips"));
}

// A long text's beginning as the kit bounds it for one line (long_text::lineOf): a line's or a
// drop-down entry's worth of characters, ending with the ellipsis that says it goes on. Texts of
// ours are shorter than any such bound.
bool isBoundedBeginning(const QString &text) {
  return text.size() >= long_text::kEntryChars && text.endsWith(QChar(0x2026));
}

// The width `box` asks for to show `entry` whole, from what it asks for its widest entry.
int widthFor(const QComboBox *box, const QString &entry) {
  int widest = 0;
  for (int i = 0; i < box->count(); ++i) widest = qMax(widest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
  return box->sizeHint().width() - widest + box->fontMetrics().horizontalAdvance(entry);
}

bool isControl(const QWidget *widget) {
  return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QLineEdit *>(widget) ||
         qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget) ||
         qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget) ||
         (qobject_cast<const QAbstractSlider *>(widget) && !qobject_cast<const QScrollBar *>(widget));
}

}  // namespace

namespace screen_checks {

QString shownText(QWidget *top) {
  QStringList texts;
  for (const QLabel *label : top->findChildren<QLabel *>())
    if (label->isVisible()) texts << label->text();
  for (const QAbstractButton *button : top->findChildren<QAbstractButton *>())
    if (button->isVisible()) texts << button->text();
  QList<std::pair<QString, QString>> found;
  collectRows(top, found);
  collectSpoken(QAccessible::queryAccessibleInterface(top), found);
  for (const auto &[from, text] : std::as_const(found)) texts << text;
  return texts.join(QLatin1Char('\n'));
}

QStringList markedTexts(QWidget *top, const QString &mark) {
  QList<std::pair<QString, QString>> texts;
  QList<QWidget *> widgets = top->findChildren<QWidget *>();
  widgets.prepend(top);
  for (QWidget *widget : std::as_const(widgets)) {
    if (!widget->isVisible()) continue;
    const QString from = describe(widget);
    if (const auto *label = qobject_cast<const QLabel *>(widget)) texts.append({from, label->text()});
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) texts.append({from, button->text()});
    if (const auto *field = qobject_cast<const QLineEdit *>(widget)) texts.append({from, field->text()});
    if (const auto *field = qobject_cast<const QPlainTextEdit *>(widget)) texts.append({from, field->toPlainText()});
    if (const auto *field = qobject_cast<const QTextEdit *>(widget)) texts.append({from, field->toPlainText()});
    if (const auto *box = qobject_cast<const QComboBox *>(widget))
      for (int i = 0; i < box->count(); ++i) texts.append({from, box->itemText(i)});
    if (widget->isWindow()) texts.append({from, widget->windowTitle()});
    texts.append({from, widget->toolTip()});
    texts.append({from, widget->accessibleName()});
    texts.append({from, widget->accessibleDescription()});
  }
  collectRows(top, texts);
  collectSpoken(QAccessible::queryAccessibleInterface(top), texts);
  QStringList found;
  for (const auto &[from, text] : std::as_const(texts))
    if (text.contains(mark)) found << QStringLiteral("%1: %2").arg(from, text.left(80));
  found.removeDuplicates();
  return found;
}

qsizetype requestLogMark(const StandinServer &server) { return server.requests().size(); }

QStringList requestsWithToken(const StandinServer &server, qsizetype mark, const QByteArray &token) {
  QStringList found;
  const QList<StandinRequest> &log = server.requests();
  const QByteArray bearer = QByteArray("Bearer ") + token;
  for (qsizetype i = qMax<qsizetype>(0, mark); i < log.size(); ++i)
    if (log.at(i).header("authorization") == bearer)
      found << QString::fromLatin1(log.at(i).method) + QLatin1Char(' ') + log.at(i).path;
  return found;
}

QStringList misfits(QWidget *top, Cut allowed) {
  const bool elidedBeginnings = allowed == Cut::ElidedBeginnings;
  QStringList found;
  QList<QWidget *> widgets = top->findChildren<QWidget *>();
  for (QWidget *widget : std::as_const(widgets)) {
    if (!widget->isVisibleTo(top) || widget->isWindow() || insideStockControl(widget)) continue;
    const QWidget *parent = widget->parentWidget();
    // A page parked beside its parent (a sliding page that is not shown) starts past its edge.
    if (!scrollsSideways(widget) && widget->x() < parent->width() &&
        widget->geometry().right() > parent->rect().right())
      found << describe(widget) + QStringLiteral(" ends at %1 in %2 px of %3")
                                      .arg(widget->geometry().right() + 1)
                                      .arg(parent->width())
                                      .arg(describe(parent));
    if (auto *label = qobject_cast<QLabel *>(widget)) {
      if (label->text().isEmpty()) continue;
      if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (label->height() < needed)
          found << describe(label) + QStringLiteral(" is %1 px high of %2").arg(label->height()).arg(needed);
      } else if (elidedBeginnings && qobject_cast<const PlainLabel *>(label) && isBoundedBeginning(label->text())) {
        // The kit's label elides it on its line.
        continue;
      } else if (label->width() < label->minimumSizeHint().width()) {
        found << describe(label) +
                     QStringLiteral(" is %1 px wide of %2").arg(label->width()).arg(label->minimumSizeHint().width());
      }
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
      if (!button->text().isEmpty() && button->width() < button->sizeHint().width())
        found << describe(button) +
                     QStringLiteral(" is %1 px wide of %2").arg(button->width()).arg(button->sizeHint().width());
    } else if (auto *box = qobject_cast<QComboBox *>(widget)) {
      // A drop-down elides its entry on its face; a long one of the server's may be cut there,
      // but the drop-down must still show an entry of ours whole.
      const QString entry = box->currentText();
      const int needed = !elidedBeginnings           ? box->sizeHint().width()
                         : isBoundedBeginning(entry) ? 0
                                                     : widthFor(box, entry);
      if (box->width() < needed)
        found << describe(box) + QStringLiteral(" is %1 px wide of %2").arg(box->width()).arg(needed);
    }
  }
  return found;
}

QStringList outOfReach(QWidget *top) {
  QStringList found;
  QList<QWidget *> widgets = top->findChildren<QWidget *>();
  for (QWidget *widget : std::as_const(widgets)) {
    if (!isControl(widget) || !widget->isVisible() || insideStockControl(widget)) continue;
    QWidget *window = widget->window();
    // A control inside a scroll area is reached by scrolling: the area itself must be in reach.
    const QWidget *anchor = widget;
    for (const QWidget *up = widget->parentWidget(); up && up != window; up = up->parentWidget())
      if (const QAbstractScrollArea *area = areaOfViewport(up)) anchor = area;
    // What of it shows through every widget above it, up to its window.
    const QRect whole(anchor->mapTo(window, QPoint()), anchor->size());
    QRect shown = whole;
    for (const QWidget *up = anchor->parentWidget(); up; up = up->parentWidget()) {
      shown &= QRect(up->mapTo(window, QPoint()), up->size());
      if (up == window) break;
    }
    if (shown != whole)
      found << QStringLiteral("%1 at %2,%3 %4x%5 shows only %6x%7 in its %8x%9 window")
                   .arg(describe(widget))
                   .arg(whole.x())
                   .arg(whole.y())
                   .arg(whole.width())
                   .arg(whole.height())
                   .arg(shown.width())
                   .arg(shown.height())
                   .arg(window->width())
                   .arg(window->height());
  }
  if (top->isWindow() && qobject_cast<QDialog *>(top)) {
    const auto outside = [&](QSize room, const QString &what) {
      if (top->width() > room.width() || top->height() > room.height())
        found << QStringLiteral("%1 is %2x%3 over %4 of %5x%6")
                     .arg(describe(top))
                     .arg(top->width())
                     .arg(top->height())
                     .arg(what)
                     .arg(room.width())
                     .arg(room.height());
    };
    if (const QScreen *screen = top->screen()) outside(screen->availableGeometry().size(), QStringLiteral("a screen"));
    // A dialog fits inside the window it opens over.
    if (top->parentWidget()) outside(top->parentWidget()->window()->size(), QStringLiteral("a window"));
  }
  return found;
}

QStringList fitProblems(QWidget *top, Cut allowed) { return misfits(top, allowed) + outOfReach(top); }

}  // namespace screen_checks
