/*
 * Draws the country field and runs the searchable list it leads to, handing back one chosen
 * country. The panel adds one list item per country and stores that country's index on it, so
 * painting, filtering and choosing all go from the item back to the same country list. Typing
 * hides rows instead of rebuilding them. A choice by click or key is stored first and then
 * signalled; the dialog accepts on that signal, and its caller reads the stored choice afterwards.
 */
#include "features/auth/country_picker.h"

#include "shared/dialog_layout.h"
#include "shared/focus_ring.h"
#include "shared/icons.h"
#include "shared/long_text.h"
#include "shared/pick_list_keys.h"
#include "shared/plain_text.h"
#include "theme/app_typography.h"
#include "theme/media_query.h"
#include "theme/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int kFieldHeight = 60;
constexpr int kRowHeight = 56;
// Holds the row's index into the country list, so a row finds its country without comparing names.
enum Role { CountryIndexRole = Qt::UserRole + 1 };

// The size follows the user's text scaling. It is rounded and kept at 1 or more because Qt rejects
// a pixel size of zero or less.
QFont styled(const QWidget *context, double size, int weight) {
  QFont font = context->font();
  font.setPixelSize(qMax(1, qRound(MediaData::of(context).textScaler.scale(size))));
  font.setWeight(QFont::Weight(weight));
  return font;
}

// One row of the picker: flag, name over iso2, and a check mark for the selected country or
// the dial code for the others.
class CountryRowDelegate : public QStyledItemDelegate {
 public:
  // `countries` is borrowed, not copied: the list must outlive the delegate and keep the indexes
  // stored on the items valid. `selected` is a copy, so the mark stays on the country that was
  // selected at construction.
  CountryRowDelegate(const QList<DialCountry> *countries, std::optional<DialCountry> selected, QWidget *view)
      : QStyledItemDelegate(view), countries_(countries), selected_(std::move(selected)), view_(view) {}

  // A fixed height for each row is what lets the list use uniform item sizes. The text lines are
  // placed for this height, so change them together.
  QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {0, kRowHeight}; }

  void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
    const DialCountry &country = countries_->at(index.data(CountryIndexRole).toInt());
    const VemtorTheme &theme = VemtorTheme::current();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The hovered row and the list's current selection get the same tint; the country already in
    // use is shown by the check mark instead.
    if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
      QPainterPath hover;
      hover.addRoundedRect(QRectF(option.rect).adjusted(4, 2, -4, -2), 8, 8);
      painter->fillPath(hover, withOpacity(theme.scheme.primary, 0.08));
    }
    // The row the keys stand on.
    if ((option.state & QStyle::State_HasFocus) && focus_ring::shows(view_))
      focus_ring::paint(*painter, QRectF(option.rect).adjusted(4, 2, -4, -2), 8);
    QRect r = option.rect.adjusted(16, 0, -16, 0);
    painter->setFont(styled(view_, 22, 400));
    painter->setPen(theme.ink);
    painter->drawText(QRect(r.left(), r.top(), 34, r.height()), Qt::AlignVCenter | Qt::AlignLeft, country.flagEmoji());

    // Countries are compared by iso2 alone, so a different name or dial code does not lose the
    // mark.
    const bool isSelected = selected_ && selected_->iso2 == country.iso2;
    // Width taken at the right edge by the check mark or the dial code; the name is cut short to
    // stay clear of it.
    int trailing = 0;
    if (isSelected) {
      trailing = 24;
      // Rendered at the paint device's pixel ratio so the icon stays sharp on a scaled display.
      const QPixmap check =
          tintedIcon(QStringLiteral("check"), 22, QColor::fromRgba(0xFF0F5F4C), painter->device()->devicePixelRatioF());
      painter->drawPixmap(r.right() - 22, r.center().y() - 11, check);
    } else {
      const QFont dialFont = styled(view_, 14, 800);
      painter->setFont(dialFont);
      painter->setPen(theme.muted);
      // Measured in the font it is drawn with, plus 4 pixels of slack, so a longer code takes its
      // room from the name.
      trailing = QFontMetrics(dialFont).horizontalAdvance(country.dialCode) + 4;
      painter->drawText(QRect(r.right() - trailing, r.top(), trailing, r.height()), Qt::AlignVCenter | Qt::AlignRight,
                        country.dialCode);
    }
    // In a row 400 wide, r is 368 wide; with the check mark the text gets 368 - 42 - 24 - 12 =
    // 290. The 42 leaves the flag's 34 pixels and a gap of 8.
    const QRect text(r.left() + 42, r.top() + 8, r.width() - 42 - trailing - 12, r.height() - 16);
    const QFont nameFont = styled(view_, 15, 800);
    painter->setFont(nameFont);
    painter->setPen(theme.ink);
    // The text area is 40 high: the name gets the upper 22 pixels and the iso2 starts at the
    // middle with 20, so the two boxes overlap slightly.
    painter->drawText(QRect(text.left(), text.top(), text.width(), text.height() / 2 + 2),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      long_text::elided(QFontMetrics(nameFont), country.name, text.width()));
    painter->setFont(styled(view_, 13, 400));
    painter->setPen(theme.muted);
    painter->drawText(QRect(text.left(), text.center().y() + 1, text.width(), text.height() / 2),
                      Qt::AlignLeft | Qt::AlignVCenter, country.iso2);
    painter->restore();
  }

 private:
  const QList<DialCountry> *countries_;
  std::optional<DialCountry> selected_;
  QWidget *view_;
};

}  // namespace

CountrySearchField::CountrySearchField(QWidget *parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("countryField"));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The button text is kept in step for readers of text(); paintEvent draws from country_ and never
// uses it.
void CountrySearchField::setCountry(const std::optional<DialCountry> &country) {
  country_ = country;
  setText(country ? country->name + QLatin1Char(' ') + country->dialCode : QStringLiteral("Select country"));
  update();
}

void CountrySearchField::setLabel(const QString &label) {
  label_ = label;
  setAccessibleName(label);
  update();
}

QSize CountrySearchField::sizeHint() const { return {280, kFieldHeight}; }

void CountrySearchField::mousePressEvent(QMouseEvent *event) {
  // Taking the focus away from the phone field closes its editing before the picker opens.
  if (QWidget *focused = QApplication::focusWidget()) focused->clearFocus();
  // The base class marks the button as pressed, and without that the release would not emit
  // clicked(), which the owner relies on to open the picker.
  QAbstractButton::mousePressEvent(event);
}

void CountrySearchField::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  const bool enabled = isEnabled();
  const QColor disabled = withOpacity(theme.scheme.onSurface, 0.38);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath box;
  // The half-pixel inset puts a 1-pixel outline on whole pixels and keeps it inside the widget.
  box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  painter.fillPath(box, theme.fieldFill);
  const bool focused = hasFocus() && enabled;
  painter.setPen(
      QPen(focused ? theme.scheme.primary : (enabled ? theme.border : withOpacity(theme.scheme.onSurface, 0.12)),
           focused ? 2 : 1));
  painter.drawPath(box);

  const qreal dpr = devicePixelRatioF();
  int left = 13;
  // Without a country the icon stands at the left, and both the label and the placeholder move
  // from 13 to 43.
  if (!country_) {
    painter.drawPixmap(left, (height() - 20) / 2,
                       tintedIcon(QStringLiteral("language"), 20, enabled ? theme.muted : disabled, dpr));
    left += 30;
  }
  painter.drawPixmap(width() - 13 - 24, (height() - 24) / 2,
                     tintedIcon(QStringLiteral("arrow_drop_down"), 24, enabled ? theme.muted : disabled, dpr));
  // Text ends 6 pixels before the arrow: at 280 wide that is 280 - 13 - 24 - 6 = 237.
  const int right = width() - 13 - 24 - 6;

  const QFont labelFont = styled(this, 12, 500);
  painter.setFont(labelFont);
  painter.setPen(enabled ? (focused ? theme.scheme.primary : theme.muted) : disabled);
  const int labelHeight = QFontMetrics(labelFont).height();
  painter.drawText(QRect(left, 7, right - left, labelHeight), Qt::AlignLeft | Qt::AlignVCenter, label_);

  // The content fills what the label leaves, with 7 pixels above and below: at height 60 and a
  // label of 15 it starts at 22 and is 31 high.
  const QRect content(left, 7 + labelHeight, right - left, height() - 14 - labelHeight);
  if (!country_) {
    painter.setFont(styled(this, 16, 400));
    painter.setPen(enabled ? theme.fieldHint : disabled);
    painter.drawText(content, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Select country"));
    return;
  }
  int x = content.left();
  const QString flag = country_->flagEmoji();
  // A country without a flag starts its name at the left edge instead of leaving a gap.
  if (!flag.isEmpty()) {
    const QFont flagFont = styled(this, 18, 400);
    painter.setFont(flagFont);
    painter.setPen(enabled ? theme.ink : disabled);
    painter.drawText(QRect(x, content.top(), 28, content.height()), Qt::AlignLeft | Qt::AlignVCenter, flag);
    x += 30;
  }
  const QFont dialFont = styled(this, 16, 800);
  const QString dial = QLatin1Char(' ') + country_->dialCode;
  // The dial code is measured first and keeps its full width; only the name is shortened.
  const int dialWidth = QFontMetrics(dialFont).horizontalAdvance(dial);
  const QFont nameFont = styled(this, 16, 700);
  // With the content ending at 236, x at 43 and a dial code 40 wide, the name gets 153. The floor
  // of 0 covers a field too narrow for even the dial code.
  const int nameSpace = std::max(0, content.right() - x - dialWidth);
  const QString name = long_text::elided(QFontMetrics(nameFont), country_->name, nameSpace);
  const int nameWidth = QFontMetrics(nameFont).horizontalAdvance(name);
  painter.setPen(enabled ? theme.scheme.onSurface : disabled);
  painter.setFont(nameFont);
  painter.drawText(QRect(x, content.top(), nameWidth + 1, content.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
  painter.setFont(dialFont);
  // Placed by the width of the shortened name, so the code follows the name directly instead of
  // lining up at the right.
  painter.drawText(QRect(x + nameWidth, content.top(), dialWidth + 1, content.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, dial);
}

// The search field, list and empty label are created without a parent; adding them to the layout
// makes this panel their owner.
CountryPickerPanel::CountryPickerPanel(QList<DialCountry> countries, std::optional<DialCountry> selected,
                                       QWidget *parent)
    : QWidget(parent),
      countries_(std::move(countries)),
      selected_(std::move(selected)),
      search_(plainField()),
      list_(new QListWidget),
      empty_(plainLabel(QStringLiteral("No countries found"))) {
  setObjectName(QStringLiteral("countryPickerPanel"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 12);
  layout->setSpacing(10);
  search_->setPlaceholderText(QStringLiteral("Search country or code"));
  search_->setAccessibleName(search_->placeholderText());
  search_->addAction(themedIcon(QStringLiteral("search"), 20, icon_colour::muted), QLineEdit::LeadingPosition);
  layout->addWidget(search_);
  list_->setAccessibleName(QStringLiteral("Countries"));
  list_->setFrameShape(QFrame::NoFrame);
  // Hover needs mouse moves with no button held, which Qt sends only with tracking on.
  list_->setMouseTracking(true);
  list_->setUniformItemSizes(true);
  list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  list_->viewport()->setAutoFillBackground(false);
  list_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; }"));
  // The delegate points into countries_, so that member must not be changed after the rows are
  // built.
  list_->setItemDelegate(new CountryRowDelegate(&countries_, selected_, list_));
  for (int i = 0; i < countries_.size(); ++i) {
    // The names come from the server: the row paints its own, and the item keeps a line's
    // beginning, which is what a screen reader reads.
    const QString name = long_text::lineOf(countries_.at(i).name);
    // Passing the list as parent appends the item and gives the list ownership. Rows therefore
    // stand in the order of countries_, which filter() depends on.
    auto *item = new QListWidgetItem(name, list_);
    item->setData(CountryIndexRole, i);
    item->setData(Qt::AccessibleTextRole, name);
  }
  layout->addWidget(list_, 1);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setForegroundRole(QPalette::PlaceholderText);
  empty_->hide();
  layout->addWidget(empty_, 1);
  connect(search_, &QLineEdit::textChanged, this, &CountryPickerPanel::filter);
  // chosen_ is set before the signal because the dialog closes in response and its caller then
  // reads chosen().
  auto choose = [this](QListWidgetItem *item) {
    chosen_ = countries_.at(item->data(CountryIndexRole).toInt());
    Q_EMIT chosenCountry(*chosen_);
  };
  connect(list_, &QListWidget::itemClicked, this, choose);
  // By the keys: Down from the search into the list, the arrows along it, Space or Return choose.
  pickRowsWithKeys(list_, Picks::One, [this, choose](const QModelIndex &index) { choose(list_->item(index.row())); });
  searchLeadsToList(search_, list_);
  // The keyboard's search action takes the first country found.
  connect(search_, &QLineEdit::returnPressed, this, [this, choose] {
    // Takes the first row still shown; when nothing matches, Return chooses nothing.
    for (int i = 0; i < list_->count(); ++i)
      if (!list_->isRowHidden(i)) return choose(list_->item(i));
  });
  // Sets the starting state, so an empty country list shows the label at once.
  filter();
}

QList<DialCountry> CountryPickerPanel::shownCountries() const {
  QList<DialCountry> out;
  for (int i = 0; i < list_->count(); ++i)
    if (!list_->isRowHidden(i)) out.append(countries_.at(list_->item(i)->data(CountryIndexRole).toInt()));
  return out;
}

// Uses the row number directly as the index into countries_, so sorting or removing items would
// hide the wrong rows.
void CountryPickerPanel::filter() {
  const QString query = search_->text();
  bool any = false;
  for (int i = 0; i < list_->count(); ++i) {
    const bool match = countries_.at(i).matches(query);
    list_->setRowHidden(i, !match);
    any = any || match;
  }
  // The list and the label have the same stretch and exactly one is shown, so the message takes
  // over the list's space.
  list_->setVisible(any);
  empty_->setVisible(!any);
}

CountryPickerDialog::CountryPickerDialog(QList<DialCountry> countries, std::optional<DialCountry> selected,
                                         QWidget *parent)
    : QDialog(parent), panel_(new CountryPickerPanel(std::move(countries), std::move(selected), this)) {
  setObjectName(QStringLiteral("countryPicker"));
  setWindowTitle(QStringLiteral("Country"));
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 12);
  layout->addWidget(panel_);
  // Backing out keeps the country as it was, as Escape does.
  auto *cancel = new QPushButton(QStringLiteral("Cancel"));
  // Never the dialog's default: Return in the search or on a choice is not a Cancel.
  cancel->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  QHBoxLayout *buttons = dialogButtonRow({.secondary = {cancel}});
  buttons->setContentsMargins(16, 0, 16, 0);
  layout->addLayout(buttons);
  const QWidget *window = parent ? parent->window() : nullptr;
  // A window 800 high gives a dialog of 624; one 300 high would give 234 and is raised to 240.
  // Without a parent the height is 520.
  const int height = window ? qRound(window->height() * 0.78) : 520;
  resize(420, std::max(240, height));
  setMaximumWidth(420);
  keepDialogOnScreen(this, DialogKind::CountryPicker);
  // The panel has stored the choice by the time this accepts the dialog.
  connect(panel_, &CountryPickerPanel::chosenCountry, this, &QDialog::accept);
  // Typing searches straight away, without a click into the field first.
  panel_->searchField()->setFocus();
}

// Empty until a row is chosen, so after Cancel or Escape the caller gets no country and must leave
// its own selection alone.
std::optional<DialCountry> CountryPickerDialog::chosen() const { return panel_->chosen(); }
