/*
 * Builds the filter panel of one board and the dialog that names a filter to be saved. The panel
 * does not change the filter values itself: an edit goes out through the callbacks in actions_,
 * and setValues writes the resulting state into the controls. Retranslating refills the texts and
 * then runs setValues with the stored values to restore the selections. The controls sit in items_
 * in display order, and one routine both measures and places them, so the reported height matches
 * the layout. The dialog keeps its answer in result_ when it is accepted.
 */
#include "features/exchange/board_filters.h"

#include "features/exchange/saved_load_filters.h"
#include "l10n/app_localizations.h"
#include "shared/dialog_layout.h"
#include "shared/filter_chip.h"
#include "shared/long_text.h"
#include "shared/plain_text.h"
#include "shared/themed_icon.h"
#include "theme/app_typography.h"
#include "theme/theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

// kMargin is the inset on all four sides; kSpacing is the gap between neighbours on a line and
// also between lines.
constexpr int kMargin = 12;
constexpr int kSpacing = 10;
constexpr int kMenuEntryHeight = 48;
// The most an entry's lines take of the saved-filter menu's width: a longer name is elided, so the
// menu stays a menu beside its button instead of a band across the screen.
constexpr int kMenuTextWidth = 320;

// A field with its small label above it.
QWidget *labelled(QLabel *label, QWidget *field) {
  // The box has no parent yet, so the caller must give it one or add it to a layout. The label and
  // the field become its children.
  auto *box = new QWidget;
  auto *column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  applyTextStyle(label, &AppTypography::fieldLabel, TextTone::muted);
  column->addWidget(label);
  column->addWidget(field);
  return box;
}

// One entry of the saved-filter menu: an icon, a line and an optional second line.
QWidgetAction *menuEntry(QMenu *menu, const QString &icon, const QString &text, const QString &below) {
  // The menu owns the action and the action owns its row widget, so clearing the menu frees both.
  auto *action = new QWidgetAction(menu);
  auto *row = new QWidget;
  row->setMinimumHeight(kMenuEntryHeight);
  auto *layout = new QHBoxLayout(row);
  layout->setContentsMargins(12, 4, 16, 4);
  layout->setSpacing(12);
  layout->addWidget(new ThemedIcon(icon, 20, icon_colour::ink));
  auto *texts = new QVBoxLayout;
  texts->setSpacing(0);
  auto *top = plainLabel(text);
  applyTextStyle(top, &AppTypography::bodyMedium);
  top->setMaximumWidth(kMenuTextWidth);
  texts->addWidget(top);
  if (!below.isEmpty()) {
    auto *second = plainLabel(below);
    applyTextStyle(second, &AppTypography::captionText, TextTone::muted);
    second->setMaximumWidth(kMenuTextWidth);
    texts->addWidget(second);
  }
  layout->addLayout(texts, 1);
  row->setAttribute(Qt::WA_Hover);
  action->setDefaultWidget(row);
  // What screen readers read of the entry: the filter's name is the user's, of any length.
  action->setText(below.isEmpty() ? long_text::lineOf(text) : long_text::lineOf(text) + QLatin1Char('\n') + below);
  return action;
}

}  // namespace

// These strings are the filter values themselves as well as the entry texts, so they are not
// translated and a change of language leaves the combo's entries alone.
const QStringList &BoardFilters::equipmentTypes() {
  static const QStringList types{QStringLiteral("Curtain side"), QStringLiteral("Box truck"), QStringLiteral("Flatbed"),
                                 QStringLiteral("Reefer"), QStringLiteral("Van")};
  return types;
}

BoardFilters::BoardFilters(BoardKind mode, Actions actions, QWidget *parent)
    : QFrame(parent),
      mode_(mode),
      actions_(std::move(actions)),
      equipmentLabel_(plainLabel()),
      equipment_(new QComboBox),
      sortLabel_(plainLabel()),
      sort_(new QComboBox),
      clear_(new QPushButton) {
  setObjectName(mode == BoardKind::loads ? QStringLiteral("loadFilters") : QStringLiteral("vehicleFilters"));
  const bool loads = mode == BoardKind::loads;
  // One slot for each text field, indexed by the number of its BoardTextField. A field this board
  // does not offer keeps its null pair: minCapacity on the loads board, maxWeight and minRate on
  // the vehicles board.
  for (int i = 0; i < 6; ++i) fields_.append({nullptr, nullptr});
  const auto addField = [&](BoardTextField which, bool numeric) {
    auto *label = plainLabel();
    auto *edit = plainField();
    edit->setObjectName(QStringLiteral("filterField%1").arg(int(which)));
    // This only suggests an on-screen keyboard; it does not keep letters out of the field.
    if (numeric) edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // textEdited reports typing but not setText, so writing the state back into the field does not
    // send it out again.
    connect(edit, &QLineEdit::textEdited, this, [this, which](const QString &text) {
      if (actions_.setText) actions_.setText(which, text);
    });
    fields_[int(which)] = {label, edit};
    QWidget *box = labelled(label, edit);
    box->setParent(this);
    // True gives the box the shared column width in place(); the chips and buttons are added with
    // false and keep their own width.
    items_.append({box, true});
  };
  const auto addCombo = [&](QLabel *label, QComboBox *box) {
    QWidget *wrapped = labelled(label, box);
    wrapped->setParent(this);
    items_.append({wrapped, true});
  };
  equipment_->setObjectName(QStringLiteral("equipmentFilter"));
  for (const QString &type : equipmentTypes()) equipment_->addItem(type, type);
  // No entry is selected at first, which lets the placeholder text show.
  equipment_->setCurrentIndex(-1);
  // activated comes only from a choice by the user, also when the same entry is picked again, and
  // not from setCurrentIndex.
  connect(equipment_, &QComboBox::activated, this, [this](int index) {
    if (actions_.setEquipment) actions_.setEquipment(equipment_->itemData(index).toString());
  });
  sort_->setObjectName(QStringLiteral("sortFilter"));
  connect(sort_, &QComboBox::activated, this, [this](int index) {
    if (actions_.setSort) actions_.setSort(sort_->itemData(index).toString());
  });

  addField(BoardTextField::origin, false);
  addField(BoardTextField::destination, false);
  addCombo(equipmentLabel_, equipment_);
  addField(BoardTextField::date, false);
  if (loads) {
    addField(BoardTextField::maxWeight, true);
    addField(BoardTextField::minRate, true);
  } else {
    addField(BoardTextField::minCapacity, true);
  }
  addCombo(sortLabel_, sort_);
  if (loads) {
    // Filled with a check mark while on, so a saved filter's "Urgent only" shows at a glance.
    urgent_ = new FilterChip(QStringLiteral("priority_high"), icon_colour::role(&ColorScheme::error), this);
    urgent_->setObjectName(QStringLiteral("urgentChip"));
    connect(urgent_, &QPushButton::clicked, this, [this](bool checked) {
      if (actions_.setUrgentOnly) actions_.setUrgentOnly(checked);
    });
    items_.append({urgent_, false});
    save_ = new QPushButton(this);
    save_->setObjectName(QStringLiteral("saveFilterButton"));
    save_->setProperty("tonal", true);
    save_->setIcon(themedIcon(QStringLiteral("bookmark_add"), 18, icon_colour::primary));
    connect(save_, &QPushButton::clicked, this, [this] {
      if (actions_.saveLoadFilter) actions_.saveLoadFilter();
    });
    items_.append({save_, false});
    saved_ = new QToolButton(this);
    saved_->setObjectName(QStringLiteral("savedFiltersButton"));
    // Drawn as the chips beside it; disabled (no saved filter yet) its text stays readable.
    saved_->setProperty("chip", true);
    saved_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    saved_->setIcon(themedIcon(QStringLiteral("bookmarks"), 18, icon_colour::primary));
    // A press opens the menu at once; the button has no click action of its own.
    saved_->setPopupMode(QToolButton::InstantPopup);
    menu_ = new QMenu(saved_);
    menu_->setObjectName(QStringLiteral("savedFiltersMenu"));
    saved_->setMenu(menu_);
    items_.append({saved_, false});
  }
  clear_->setParent(this);
  clear_->setObjectName(QStringLiteral("clearFilters"));
  clear_->setIcon(themedIcon(QStringLiteral("close"), 18, icon_colour::primary));
  connect(clear_, &QPushButton::clicked, this, &BoardFilters::clear);
  items_.append({clear_, false});
  retranslate();
  rebuildMenu();
}

// Null when this board does not offer the field, so a caller must check.
QLineEdit *BoardFilters::field(BoardTextField which) const { return fields_[int(which)].second; }

// The vehicles board reuses the loads' keys under its own labels: "lowest_rate" stands for the
// soonest available and "distance" for the city. Code that reads a sort key therefore has to know
// the board as well.
QList<std::pair<QString, QString>> BoardFilters::sortChoices() const {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  if (mode_ == BoardKind::loads)
    return {{l10n.newest(), QStringLiteral("newest")},
            {l10n.highestRate(), QStringLiteral("highest_rate")},
            {l10n.lowestRate(), QStringLiteral("lowest_rate")},
            {l10n.distance(), QStringLiteral("distance")}};
  return {{l10n.newest(), QStringLiteral("newest")},
          {l10n.availableSoon(), QStringLiteral("lowest_rate")},
          {l10n.city(), QStringLiteral("distance")}};
}

void BoardFilters::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(this);
  const bool loads = mode_ == BoardKind::loads;
  // The order must follow the numbers of BoardTextField, as fields_ does; the texts in setValues
  // rely on the same order.
  const QString labels[6] = {loads ? l10n.origin() : l10n.currentCity(),
                             loads ? l10n.destination() : l10n.destinationPreference(),
                             loads ? l10n.pickupAfter() : l10n.availableAfter(),
                             l10n.maxKg(),
                             l10n.minRate(),
                             l10n.minKg()};
  for (int i = 0; i < 6; ++i) {
    if (!fields_[i].first) continue;
    fields_[i].first->setText(labels[i]);
    fields_[i].second->setAccessibleName(labels[i]);
  }
  equipmentLabel_->setText(loads ? l10n.equipment() : l10n.truckType());
  equipment_->setAccessibleName(equipmentLabel_->text());
  equipment_->setPlaceholderText(equipmentLabel_->text());
  sortLabel_->setText(l10n.sort());
  sort_->setAccessibleName(l10n.sort());
  {
    // Emptying and refilling the combo moves its current index, which is no choice of the user.
    // The selection lost here comes back through setValues at the end.
    const QSignalBlocker block(sort_);
    sort_->clear();
    for (const auto &[label, value] : sortChoices()) sort_->addItem(label, value);
  }
  if (urgent_) {
    urgent_->setText(l10n.urgentOnly());
    urgent_->setAccessibleName(l10n.urgentOnly());
    save_->setText(l10n.saveFilter());
    save_->setAccessibleName(l10n.saveFilter());
    saved_->setToolTip(l10n.savedLoadFilters());
    saved_->setAccessibleName(l10n.savedLoadFilters());
  }
  clear_->setText(l10n.clear());
  clear_->setAccessibleName(l10n.clear());
  setValues(values_, savedFilters_);
}

void BoardFilters::setValues(const BoardFilterValues &values, const QList<SavedLoadFilter> &saved) {
  values_ = values;
  const QString texts[6] = {values.origin,    values.destination, values.date,
                            values.maxWeight, values.minRate,     values.minCapacity};
  for (int i = 0; i < 6; ++i) {
    QLineEdit *edit = fields_[i].second;
    // Rewriting an equal text would throw the cursor to the end while the user types in the
    // middle, so only a differing text is set.
    if (edit && edit->text() != texts[i]) {
      const QSignalBlocker block(edit);
      edit->setText(texts[i]);
    }
  }
  {
    // A value beyond the fixed list (a saved filter's, say) is shown as one more entry, so the
    // panel shows every filter the board applies.
    const QSignalBlocker block(equipment_);
    // Entries from index 5 on are extras left by earlier values. An extra "Tanker" stays while it
    // is still the wanted value and is removed once the value is "Reefer" or empty; the fixed five
    // are not touched.
    const qsizetype fixed = equipmentTypes().size();
    while (equipment_->count() > fixed && equipment_->itemData(equipment_->count() - 1).toString() != values.equipment)
      equipment_->removeItem(equipment_->count() - 1);
    equipment_->setCurrentIndex(
        values.equipment.isEmpty() ? -1 : entryIndex(equipment_, values.equipment, values.equipment));
  }
  {
    // A key the board does not offer shows as "newest"; the key itself stays as it is.
    const QSignalBlocker block(sort_);
    // For example "highest_rate" is not among the vehicles' choices, so findData gives -1 and
    // entry 0 is selected, while values_ still holds "highest_rate".
    const int index = sort_->findData(values.sortKey);
    sort_->setCurrentIndex(index < 0 ? 0 : index);
  }
  if (urgent_) {
    // setChecked does not emit clicked, the signal the chip is connected to, so no blocker is
    // needed here.
    urgent_->setChecked(values.urgentOnly);
    save_->setEnabled(!currentLoadFilters(values).isEmpty());
    // Must be worked out before the next lines overwrite the stored list and the text. An empty
    // text marks the first call, when the menu has not been filled yet.
    const bool changed = saved != savedFilters_ || saved_->text().isEmpty();
    savedFilters_ = saved;
    saved_->setText(AppLocalizations::of(this).savedCount(int(saved.size())));
    saved_->setEnabled(!saved.isEmpty());
    if (changed) rebuildMenu();
  } else {
    savedFilters_ = saved;
  }
}

void BoardFilters::rebuildMenu() {
  if (!menu_) return;
  const AppLocalizations &l10n = AppLocalizations::of(this);
  // The old actions are deleted with their connections, so each rebuild connects new actions once
  // and handlers do not pile up.
  menu_->clear();
  for (const SavedLoadFilter &filter : savedFilters_) {
    QWidgetAction *apply = menuEntry(menu_, QStringLiteral("tune"), filter.name,
                                     filter.pushEnabled ? l10n.pushAlertsOn() : l10n.pushAlertsOff());
    // The verb and the id travel in the action's data and are taken apart in
    // handleSavedFilterAction, so both places must keep the same form.
    apply->setData(QStringLiteral("apply:%1").arg(filter.id));
    menu_->addAction(apply);
    QWidgetAction *remove =
        menuEntry(menu_, QStringLiteral("delete_outline"), l10n.delete_() + QLatin1Char(' ') + filter.name, QString());
    remove->setData(QStringLiteral("delete:%1").arg(filter.id));
    menu_->addAction(remove);
  }
  for (QAction *action : menu_->actions())
    connect(action, &QAction::triggered, this, [this, action] { handleSavedFilterAction(action->data().toString()); });
}

// "delete:42" splits into the verb "delete" and the id 42. A value without a colon, with an id
// that is no number, or with an id no longer in the list does nothing.
void BoardFilters::handleSavedFilterAction(const QString &value) {
  const qsizetype colon = value.indexOf(QLatin1Char(':'));
  if (colon < 0) return;
  bool ok = false;
  const qint64 id = value.mid(colon + 1).toLongLong(&ok);
  if (!ok) return;
  const SavedLoadFilter *found = nullptr;
  for (const SavedLoadFilter &f : savedFilters_)
    if (f.id == id) {
      found = &f;
      break;
    }
  if (!found) return;
  // Copied because a callback that leads to setValues replaces savedFilters_, and `found` would
  // then point into the old list.
  const SavedLoadFilter filter = *found;
  const QString verb = value.left(colon);
  if (verb == QStringLiteral("apply") && actions_.applySavedLoadFilter)
    actions_.applySavedLoadFilter(filter);
  else if (verb == QStringLiteral("delete") && actions_.deleteSavedLoadFilter)
    actions_.deleteSavedLoadFilter(filter);
}

// Resets the state through the callbacks and leaves the widgets as they are until the next
// setValues. It goes through all six text fields, also those this board does not show, so no
// hidden value stays behind.
void BoardFilters::clear() {
  for (BoardTextField which : {BoardTextField::origin, BoardTextField::destination, BoardTextField::date,
                               BoardTextField::maxWeight, BoardTextField::minRate, BoardTextField::minCapacity})
    if (actions_.setText) actions_.setText(which, QString());
  if (actions_.setEquipment) actions_.setEquipment(QString());
  if (actions_.setSort) actions_.setSort(QStringLiteral("newest"));
  if (actions_.setUrgentOnly) actions_.setUrgentOnly(false);
}

int BoardFilters::perLine(int innerWidth) { return innerWidth >= 1040 ? 4 : 3; }

// An inner width of 1040 gives four columns of (1040 - 30) / 4 = 252, and 600 gives three of 193.
// At 280 the result of 86 is raised to 132, so place() fits two on a line. The inner max keeps the
// upper bound from falling below 132, which std::clamp requires.
int BoardFilters::controlWidth(int innerWidth) {
  const int n = perLine(innerWidth);
  return std::clamp((innerWidth - kSpacing * (n - 1)) / n, 132, std::max(132, innerWidth));
}

// Walks the items once, breaking lines as it goes, and returns the full height. With `apply` false
// no widget is moved, so the height can be asked for at a width the panel does not have.
int BoardFilters::place(int width, bool apply) const {
  // Below a total width of 304 the items are still laid out for 280 and reach past the right edge.
  const int inner = std::max(280, width - 2 * kMargin);
  const int control = std::min(controlWidth(inner), inner);
  int x = 0;
  int y = 0;
  int lineHeight = 0;
  QList<std::pair<QWidget *, QRect>> line;
  const auto flush = [&] {
    // The line's items are centred on its height.
    if (apply)
      for (const auto &[w, r] : line)
        w->setGeometry(kMargin + r.x(), kMargin + y + (lineHeight - r.height()) / 2, r.width(), r.height());
    line.clear();
  };
  for (const Item &item : items_) {
    const QSize hint = item.widget->sizeHint();
    const int w = item.control ? control : std::min(hint.width(), inner);
    // The test on x keeps the first item of a line from starting another, empty line. x already
    // includes the gap after the previous item.
    if (x > 0 && x + w > inner) {
      // The finished line has to be placed before y and lineHeight change, because its geometry is
      // computed from both.
      flush();
      y += lineHeight + kSpacing;
      x = 0;
      lineHeight = 0;
    }
    line.append({item.widget, QRect(x, 0, w, hint.height())});
    lineHeight = std::max(lineHeight, hint.height());
    x += w + kSpacing;
  }
  flush();
  // y is the top of the last line here. Two lines of height 60 give y = 70 and a total of 70 + 60
  // + 24 = 154.
  return y + lineHeight + 2 * kMargin;
}

int BoardFilters::heightForWidth(int width) const { return place(width, false); }

QSize BoardFilters::sizeHint() const { return QSize(600, heightForWidth(600)); }

QSize BoardFilters::minimumSizeHint() const {
  // Uses the real width once there is one, since a narrower panel needs more lines; 600 stands in
  // before the first layout.
  return QSize(280 + 2 * kMargin, heightForWidth(width() > 0 ? width() : 600));
}

void BoardFilters::resizeEvent(QResizeEvent *event) {
  QFrame::resizeEvent(event);
  place(width(), true);
  // Raises or lowers the minimum height as the lines rewrap. Setting it can resize the panel and
  // bring control back here; the width is then the same, the heights agree and the repetition
  // ends.
  if (minimumHeight() != heightForWidth(width())) setMinimumHeight(heightForWidth(width()));
}

void BoardFilters::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(theme.border, 1));
  p.setBrush(theme.cardBackground);
  // The half-pixel inset centres the one-pixel pen on whole pixels, so the border is sharp and is
  // not cut off at the edge.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void BoardFilters::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  // A new text size changes the chips' widths.
  if (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange) {
    updateGeometry();
    // Placed directly because the panel may keep its size, in which case no resize event would do
    // it.
    place(width(), true);
  }
  QFrame::changeEvent(event);
}

// ---- The save dialog.

SaveLoadFilterDialog::SaveLoadFilterDialog(const QString &initialName, QWidget *parent)
    : QDialog(parent),
      name_(plainField(initialName)),
      nameLabel_(plainLabel()),
      push_(new QCheckBox),
      save_(new QPushButton),
      cancel_(new QPushButton) {
  setObjectName(QStringLiteral("saveLoadFilterDialog"));
  setModal(true);
  name_->setObjectName(QStringLiteral("filterNameField"));
  push_->setObjectName(QStringLiteral("pushAlertsSwitch"));
  push_->setChecked(true);
  save_->setObjectName(QStringLiteral("saveFilterConfirm"));
  keepDialogOnScreen(this, DialogKind::SaveFilter);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(14);
  auto *content = new QWidget;
  content->setFixedWidth(360);
  auto *inner = new QVBoxLayout(content);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(12);
  inner->addWidget(labelled(nameLabel_, name_));
  inner->addWidget(push_);
  column->addWidget(content);
  column->addLayout(dialogButtonRow({.secondary = {cancel_}, .primary = save_}));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &SaveLoadFilterDialog::trySave);
  // Return in the name field takes the same path as the save button, including the check for a
  // blank name.
  connect(name_, &QLineEdit::returnPressed, this, &SaveLoadFilterDialog::trySave);
  retranslate();
  name_->setFocus(Qt::OtherFocusReason);
  // The suggested name is selected, so typing replaces it at once.
  name_->selectAll();
}

void SaveLoadFilterDialog::retranslate() {
  const AppLocalizations &l10n = AppLocalizations::of(parentWidget() ? parentWidget() : this);
  setWindowTitle(l10n.saveLoadFilter());
  nameLabel_->setText(l10n.filterName());
  name_->setAccessibleName(l10n.filterName());
  push_->setText(l10n.pushAlerts());
  push_->setAccessibleName(l10n.pushAlerts());
  save_->setText(l10n.save());
  cancel_->setText(l10n.cancel());
}

void SaveLoadFilterDialog::trySave() {
  // "  North  " is stored as "North", and a name of spaces only becomes empty.
  const QString name = name_->text().trimmed();
  // A blank name is no name: the dialog stays open.
  if (name.isEmpty()) return;
  // Stored before accept(), because accept() emits its signals at once and whoever handles them
  // may read the result. Cancelling leaves result_ untouched.
  result_ = Result{name, push_->isChecked()};
  accept();
}

void SaveLoadFilterDialog::changeEvent(QEvent *event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QDialog::changeEvent(event);
}
