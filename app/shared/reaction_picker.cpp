/*
 * Lets the user choose an emoji, either from a short bar of quick reactions or from a searchable
 * picker laid over the window. A fixed table is turned once into a list of options, which
 * visibleOptions() narrows by search text or category. CategorySearch holds that choice and emits
 * changed(), upon which ReactionPickerSurface builds a new grid of cells. A pick runs back through
 * callbacks to the overlay, whose finish() sends one answer through PickerAnswer to the coroutine
 * waiting in showReactionPicker().
 */
#include "shared/reaction_picker.h"

#include "core/task_util.h"
#include "shared/content_scroll_area.h"
#include "shared/focus_ring.h"
#include "shared/icons.h"
#include "shared/plain_text.h"
#include "shared/window_overlay.h"
#include "theme/theme.h"

#include <QAction>
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIconEngine>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One emoji of the table, as UTF-16 literals so that the table can be constexpr. The keywords are
// one comma-separated string that reactionOptions() splits. The category has to equal a name in
// categories() exactly, or no category tab but the recent one can list the emoji.
struct Row {
  const char16_t *emoji, *name, *category, *keywords;
};

// Emoji with a text-style default carry the emoji presentation selector U+FE0F.
constexpr Row kRows[] = {
    {u"😀", u"grinning face", u"Smileys", u"happy, smile"},
    {u"😃", u"happy face", u"Smileys", u"smile, joy"},
    {u"😄", u"smiling face", u"Smileys", u"happy, laugh"},
    {u"😁", u"beaming face", u"Smileys", u"grin, happy"},
    {u"😂", u"tears of joy", u"Smileys", u"laugh, funny"},
    {u"🤣", u"rolling with laughter", u"Smileys", u"laugh, funny"},
    {u"😊", u"smiling face", u"Smileys", u"blush, happy"},
    {u"😍", u"heart eyes", u"Smileys", u"love, crush"},
    {u"🥰", u"smiling with hearts", u"Smileys", u"love, affection"},
    {u"😘", u"blowing a kiss", u"Smileys", u"love, kiss"},
    {u"😎", u"cool face", u"Smileys", u"sunglasses"},
    {u"🤩", u"star struck", u"Smileys", u"amazing, wow"},
    {u"🥳", u"party face", u"Smileys", u"celebrate, birthday"},
    {u"😇", u"angel face", u"Smileys", u"halo, innocent"},
    {u"🙂", u"slightly smiling", u"Smileys", u"smile"},
    {u"🙃", u"upside down face", u"Smileys", u"silly"},
    {u"😉", u"winking face", u"Smileys", u"wink"},
    {u"🤔", u"thinking face", u"Smileys", u"think, question"},
    {u"🤭", u"face with hand over mouth", u"Smileys", u"oops"},
    {u"🤗", u"hugging face", u"Smileys", u"hug"},
    {u"😐", u"neutral face", u"Smileys", u"blank"},
    {u"😮", u"surprised face", u"Smileys", u"wow, shock"},
    {u"😢", u"crying face", u"Smileys", u"sad, tear"},
    {u"😭", u"loudly crying", u"Smileys", u"sad, tears"},
    {u"😡", u"angry face", u"Smileys", u"mad"},
    {u"🤯", u"mind blown", u"Smileys", u"shock, amazed"},
    {u"😴", u"sleeping face", u"Smileys", u"sleep, tired"},
    {u"🤢", u"nauseated face", u"Smileys", u"sick"},
    {u"👍", u"thumbs up", u"Gestures", u"like, yes, approve"},
    {u"👎", u"thumbs down", u"Gestures", u"dislike, no"},
    {u"👏", u"clapping hands", u"Gestures", u"applause, bravo"},
    {u"🙌", u"raised hands", u"Gestures", u"celebrate, hooray"},
    {u"🙏", u"folded hands", u"Gestures", u"pray, please, thanks"},
    {u"👌", u"ok hand", u"Gestures", u"okay, perfect"},
    {u"✌\uFE0F", u"victory hand", u"Gestures", u"peace, two"},
    {u"🤞", u"crossed fingers", u"Gestures", u"luck, hope"},
    {u"🤝", u"handshake", u"Gestures", u"deal, agreement"},
    {u"💪", u"flexed biceps", u"Gestures", u"strong, strength"},
    {u"👋", u"waving hand", u"Gestures", u"hello, bye"},
    {u"🫡", u"saluting face", u"Gestures", u"respect, yes"},
    {u"❤\uFE0F", u"red heart", u"Hearts", u"love"},
    {u"🧡", u"orange heart", u"Hearts", u"love"},
    {u"💛", u"yellow heart", u"Hearts", u"love"},
    {u"💚", u"green heart", u"Hearts", u"love"},
    {u"💙", u"blue heart", u"Hearts", u"love"},
    {u"💜", u"purple heart", u"Hearts", u"love"},
    {u"🖤", u"black heart", u"Hearts", u"love"},
    {u"🤍", u"white heart", u"Hearts", u"love"},
    {u"💔", u"broken heart", u"Hearts", u"sad, breakup"},
    {u"💯", u"hundred points", u"Symbols", u"perfect, score"},
    {u"✅", u"check mark", u"Symbols", u"done, yes, complete"},
    {u"❌", u"cross mark", u"Symbols", u"no, wrong"},
    {u"⚠\uFE0F", u"warning", u"Symbols", u"alert, caution"},
    {u"❓", u"question mark", u"Symbols", u"question"},
    {u"❗", u"exclamation mark", u"Symbols", u"important"},
    {u"🔥", u"fire", u"Symbols", u"hot, great"},
    {u"⭐", u"star", u"Symbols", u"favorite"},
    {u"✨", u"sparkles", u"Symbols", u"shine, new"},
    {u"🎉", u"party popper", u"Objects", u"celebrate, party"},
    {u"🎂", u"birthday cake", u"Objects", u"birthday, cake"},
    {u"🎁", u"gift", u"Objects", u"present"},
    {u"💡", u"light bulb", u"Objects", u"idea"},
    {u"📌", u"pushpin", u"Objects", u"pin"},
    {u"📦", u"package", u"Objects", u"box, delivery, cargo"},
    {u"📄", u"document", u"Objects", u"file, paper"},
    {u"📞", u"telephone", u"Objects", u"call, phone"},
    {u"🚚", u"delivery truck", u"Travel", u"lorry, cargo, freight"},
    {u"🚛", u"articulated lorry", u"Travel", u"truck, cargo"},
    {u"🚗", u"car", u"Travel", u"vehicle"},
    {u"🚢", u"ship", u"Travel", u"sea, cargo"},
    {u"✈\uFE0F", u"airplane", u"Travel", u"flight, air"},
    {u"🏁", u"finish flag", u"Travel", u"done, finish"},
    {u"⏰", u"alarm clock", u"Travel", u"time, urgent"},
};

QString text(const char16_t *s) { return QString::fromUtf16(s); }

// Return and Enter choose a focused button as Space does.
bool chooseOnReturn(QAbstractButton *button, QKeyEvent *event) {
  if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
  // click() runs the connected slots before it returns; the true result then tells the caller not
  // to pass the key on.
  button->click();
  return true;
}

}  // namespace

// Looks for the query as a part of the name, the category or a keyword, ignoring case and outer
// blanks. "LOVE " becomes "love" and finds "heart eyes" through its keyword, while "heart" finds
// the whole Hearts category. An empty or blank query matches every option.
bool ReactionOption::matches(const QString &query) const {
  const QString needle = query.trimmed().toLower();
  if (needle.isEmpty()) return true;
  if (name.toLower().contains(needle) || category.toLower().contains(needle)) return true;
  return std::any_of(keywords.cbegin(), keywords.cend(),
                     [&](const QString &keyword) { return keyword.toLower().contains(needle); });
}

// Built on first use and kept until the program ends, so the pointers that optionFor() hands out
// stay valid. The order is the table's, and the grids show it unchanged.
const QList<ReactionOption> &reactionOptions() {
  static const QList<ReactionOption> options = [] {
    QList<ReactionOption> out;
    for (const Row &row : kRows) {
      QStringList keywords = text(row.keywords).split(QLatin1Char(','));
      // Splitting "happy, smile" at the comma leaves a blank before the second word, which is
      // removed here.
      for (QString &keyword : keywords) keyword = keyword.trimmed();
      out.append(ReactionOption{text(row.emoji), text(row.name), text(row.category), keywords});
    }
    return out;
  }();
  return options;
}

namespace reaction_catalogue {

// The order of the tabs. kRecent is no category of the table but stands for the list in
// recentEmoji(); the other names have to equal the table's category texts and the keys in
// categoryIcon().
const QStringList &categories() {
  static const QStringList list{kRecent,
                                QStringLiteral("Smileys"),
                                QStringLiteral("Gestures"),
                                QStringLiteral("Hearts"),
                                QStringLiteral("Symbols"),
                                QStringLiteral("Objects"),
                                QStringLiteral("Travel")};
  return list;
}

// A category without an entry gives an empty icon name, so a new tab needs a line here as well.
QString categoryIcon(const QString &category) {
  static const QHash<QString, QString> icons{{kRecent, QStringLiteral("history")},
                                             {QStringLiteral("Smileys"), QStringLiteral("emoji_emotions_outlined")},
                                             {QStringLiteral("Gestures"), QStringLiteral("back_hand_outlined")},
                                             {QStringLiteral("Hearts"), QStringLiteral("favorite_border")},
                                             {QStringLiteral("Symbols"), QStringLiteral("auto_awesome")},
                                             {QStringLiteral("Objects"), QStringLiteral("lightbulb_outline")},
                                             {QStringLiteral("Travel"), QStringLiteral("local_shipping_outlined")}};
  return icons.value(category);
}

// A fixed list, not a record of what was used. visibleOptions() looks each entry up in the table
// and silently drops one it does not find, so the strings must match the table's exactly,
// presentation selector included.
const QStringList &recentEmoji() {
  static const QStringList list{text(u"👍"), text(u"❤\uFE0F"), text(u"😂"), text(u"😮"), text(u"😭"),
                                text(u"🙏"), text(u"🥰"),    text(u"👏"), text(u"🔥"), text(u"✅")};
  return list;
}

const QStringList &quickReactions() {
  // The fifth is the crying face, not the loudly crying one of "Recent".
  static const QStringList list{text(u"👍"), text(u"❤\uFE0F"), text(u"😂"),   text(u"😮"),
                                text(u"😢"), text(u"🙏"),       text(u"🥰")};
  return list;
}

// Compares whole strings, so a red heart without its U+FE0F is not found. The pointer leads into
// the static list and is not the caller's to delete; null means the table does not have the emoji.
const ReactionOption *optionFor(const QString &emoji) {
  for (const ReactionOption &option : reactionOptions())
    if (option.emoji == emoji) return &option;
  return nullptr;
}

// A query with any text besides blanks wins over the category and searches the whole table; only
// without one does the category decide. Searching for "cargo" therefore lists the package from
// Objects together with the delivery truck, the articulated lorry and the ship from Travel, in
// table order.
QList<ReactionOption> visibleOptions(const QString &query, const QString &category) {
  QList<ReactionOption> out;
  if (!query.trimmed().isEmpty()) {
    for (const ReactionOption &option : reactionOptions())
      if (option.matches(query)) out.append(option);
  } else if (category == kRecent) {
    for (const QString &emoji : recentEmoji())
      if (const ReactionOption *option = optionFor(emoji)) out.append(*option);
  } else {
    for (const ReactionOption &option : reactionOptions())
      if (option.category == category) out.append(option);
  }
  return out;
}

// Only categories whose heading differs from their name are listed; the others, such as Hearts,
// fall back to the name itself.
QString sectionTitle(const QString &category) {
  static const QHash<QString, QString> titles{{kRecent, QStringLiteral("Frequently used")},
                                              {QStringLiteral("Smileys"), QStringLiteral("Smileys & people")},
                                              {QStringLiteral("Gestures"), QStringLiteral("Gestures & people")},
                                              {QStringLiteral("Travel"), QStringLiteral("Travel & places")}};
  return titles.value(category, category);
}

namespace {

// Both actions belong to the field. The clear action starts hidden and then follows the text; it
// is returned because selectCategory() empties the field with its signals blocked and has to hide
// the action itself.
QAction *setUpSearchField(QLineEdit *field, const QString &hint) {
  field->setPlaceholderText(hint);
  field->setAccessibleName(hint);
  field->setProperty("emojiSearch", true);
  field->addAction(themedIcon(QStringLiteral("search"), 18, icon_colour::muted), QLineEdit::LeadingPosition);
  auto *clear =
      new QAction(themedIcon(QStringLiteral("close"), 18, icon_colour::muted), QStringLiteral("Clear search"), field);
  clear->setObjectName(QStringLiteral("clearSearch"));
  clear->setToolTip(QStringLiteral("Clear search"));
  clear->setVisible(false);
  field->addAction(clear, QLineEdit::TrailingPosition);
  // Blanks count as a query here: the button shows for any text at all.
  QObject::connect(field, &QLineEdit::textChanged, clear,
                   [clear](const QString &t) { clear->setVisible(!t.isEmpty()); });
  QObject::connect(clear, &QAction::triggered, field, [field] { field->clear(); });
  return clear;
}

}  // namespace

// Puts the colour emoji families ahead of the base font's own, so emoji come from whichever of
// them is installed and other characters can still fall back to the base. A base font without a
// family list contributes its single family name.
QFont emojiFont(const QFont &base, int pixelSize) {
  QFont font = base;
  QStringList families{QStringLiteral("Noto Color Emoji"), QStringLiteral("Apple Color Emoji"),
                       QStringLiteral("Segoe UI Emoji")};
  families += base.families().isEmpty() ? QStringList{base.family()} : base.families();
  font.setFamilies(families);
  font.setPixelSize(pixelSize);
  return font;
}

namespace {

// Draws the emoji as text for each request instead of scaling a stored picture, so the icon stays
// sharp at whatever size and device scale it is asked for.
class EmojiIconEngine : public QIconEngine {
 public:
  explicit EmojiIconEngine(QString emoji) : emoji_(std::move(emoji)) {}
  void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State) override {
    painter->save();
    if (mode == QIcon::Disabled) painter->setOpacity(0.38);
    // Nine tenths of the height leave a little room around the glyph: a 20-pixel icon gets an
    // 18-pixel font. The lower bound of 1 is needed because QFont does not accept a pixel size of
    // zero.
    painter->setFont(emojiFont(QApplication::font(), qMax(1, rect.height() * 9 / 10)));
    painter->drawText(rect, Qt::AlignCenter, emoji_);
    painter->restore();
  }
  QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
    return scaledPixmap(size, mode, state, 1.0);
  }
  QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    // The pixmap is sized in device pixels, but once its ratio is set the painter works in logical
    // ones. A 20-pixel icon at scale 2 has 40 device pixels a side and is still painted into a
    // rectangle of 20.
    QPixmap pixmap(size * scale);
    pixmap.setDevicePixelRatio(scale);
    // A new QPixmap has undefined contents, so it has to be cleared before the emoji is drawn over
    // it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return pixmap;
  }
  // QIcon calls this when a shared icon has to detach, and the copy belongs to the caller.
  QIconEngine *clone() const override { return new EmojiIconEngine(emoji_); }

 private:
  QString emoji_;
};

}  // namespace

// The icon takes ownership of the engine.
QIcon emojiIcon(const QString &emoji) { return QIcon(new EmojiIconEngine(emoji)); }

namespace {

// A category tab: its icon on a soft primary tint while selected.
class CategoryButton : public QToolButton {
 protected:
  // Paints everything itself without calling the base class, so the style's own checked and hover
  // looks never appear. The selected tint takes precedence over the hover one, and the focus ring
  // comes last so that the icon cannot cover it.
  void paintEvent(QPaintEvent *) override {
    const ColorScheme &s = VemtorTheme::current().scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF area = QRectF(rect()).adjusted(3, 4, -3, -4);
    if (isChecked()) {
      painter.setBrush(withOpacity(s.primary, 0.12));
      painter.drawRoundedRect(area, 12, 12);
    } else if (underMouse()) {
      painter.setBrush(withOpacity(s.onSurface, 0.06));
      painter.drawRoundedRect(area, 12, 12);
    }
    const QSize size = iconSize();
    icon().paint(&painter, QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size));
    if (focus_ring::shows(this)) focus_ring::paintInside(painter, area, 12, s.primary);
  }
  void keyPressEvent(QKeyEvent *event) override {
    if (!chooseOnReturn(this, event)) QToolButton::keyPressEvent(event);
  }
};

// Keeps the category as a property of the button, from which updateMarks(), tint() and
// markedCategory() read it back. No icon is set here, because its colour depends on the checked
// state; tint() supplies it.
QToolButton *makeCategoryButton(const QString &category, int iconSize, const QString &keyPrefix) {
  auto *button = new CategoryButton;
  button->setObjectName(keyPrefix + category);
  button->setToolTip(category);
  button->setAccessibleName(category);
  button->setCheckable(true);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  // Reached by Tab and the arrows; a click leaves the keyboard where it was.
  button->setFocusPolicy(Qt::TabFocus);
  button->setIconSize(QSize(iconSize, iconSize));
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  button->setProperty("category", category);
  return button;
}

}  // namespace

// The owner becomes the parent of this object alone. The bar is made without a parent and gets one
// when the caller puts it into a layout, as ReactionPickerSurface does.
CategorySearch::CategorySearch(int iconSize, const QString &buttonPrefix, const QString &searchName,
                               const QString &searchHint, QWidget *owner)
    : QObject(owner), iconSize_(iconSize), bar_(new QWidget), search_(plainField()) {
  auto *row = new QHBoxLayout(bar_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  for (const QString &category : categories()) {
    QToolButton *button = makeCategoryButton(category, iconSize, buttonPrefix);
    // A click has already toggled the checkable button when this runs. selectCategory() sets all
    // the marks anew, so clicking the marked tab does not unmark it.
    connect(button, &QToolButton::clicked, this, [this, category] { selectCategory(category); });
    buttons_.append(button);
    row->addWidget(button, 1);
  }
  search_->setObjectName(searchName);
  clear_ = setUpSearchField(search_, searchHint);
  connect(search_, &QLineEdit::textChanged, this, [this](const QString &text) {
    // Kept untrimmed. A single blank already unmarks the tabs, as updateMarks() tests for an empty
    // query, while visibleOptions() trims it and goes on listing the category.
    query_ = text;
    updateMarks();
    Q_EMIT changed();
  });
  updateMarks();
}

// Read from the buttons themselves, so it is empty while the search field has text, when no tab is
// checked.
QString CategorySearch::markedCategory() const {
  for (QToolButton *button : buttons_)
    if (button->isChecked()) return button->property("category").toString();
  return QString();
}

// Choosing a tab ends any search. The state is complete before the single changed() at the end, so
// a listener that reads query() and category() sees the new pair.
void CategorySearch::selectCategory(const QString &category) {
  category_ = category;
  {
    // If its signals went through, clearing a field with text in it would emit changed() from here
    // too, and the content would be built twice.
    const QSignalBlocker quiet(search_);
    search_->clear();
  }
  // The handlers of textChanged did not run while the signals were blocked, so the clear action is
  // hidden and query_ emptied by hand.
  clear_->setVisible(false);
  query_.clear();
  updateMarks();
  Q_EMIT changed();
}

// Leaves at most one tab checked, and none during a search. setChecked() does not emit clicked(),
// so this cannot lead back into selectCategory().
void CategorySearch::updateMarks() {
  for (QToolButton *button : std::as_const(buttons_))
    button->setChecked(query_.isEmpty() && button->property("category").toString() == category_);
  tint();
}

// The colour goes into the icon when it is made, so a change of marks needs new icons. It has to
// run after the checked states are set, since it reads them.
void CategorySearch::tint() {
  for (QToolButton *button : std::as_const(buttons_)) {
    const QString category = button->property("category").toString();
    button->setIcon(
        themedIcon(categoryIcon(category), iconSize_,
                   button->isChecked() ? icon_colour::primary : icon_colour::role(&ColorScheme::onSurfaceVariant)));
  }
}

}  // namespace reaction_catalogue

// ---- Cells and grids.

EmojiCell::EmojiCell(const ReactionOption &option, int emojiSize, int radius, QWidget *parent)
    : QAbstractButton(parent), emojiSize_(emojiSize), radius_(radius) {
  // The emoji is the button's text, which paintEvent() draws and EmojiGrid::emoji() reads back;
  // the name goes to the tooltip and to screen readers.
  setText(option.emoji);
  setToolTip(option.name);
  setAccessibleName(option.name);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Eight pixels around the emoji on each side, so one of 27 asks for 43. The height stays at that
// unless setCellHeight() or another size policy changes it, while the width grows with the column.
QSize EmojiCell::sizeHint() const { return QSize(emojiSize_ + 16, emojiSize_ + 16); }

void EmojiCell::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // isDown() is also true while Space holds the button, so a press from the keyboard shows the
  // stronger tint without the pointer being over the cell.
  if (hovered_ || isDown()) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(theme.scheme.onSurface, isDown() ? 0.12 : 0.08));
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
  }
  painter.setFont(reaction_catalogue::emojiFont(font(), emojiSize_));
  painter.setPen(theme.scheme.onSurface);
  painter.drawText(rect(), Qt::AlignCenter, text());
  if (focus_ring::shows(this)) focus_ring::paintInside(painter, QRectF(rect()), radius_, theme.scheme.primary);
}

void EmojiCell::keyPressEvent(QKeyEvent *event) {
  if (chooseOnReturn(this, event)) return;
  // In a grid, Up and Down go to the cell above or below; elsewhere the arrows step along.
  const auto *grid = parentWidget() ? qobject_cast<QGridLayout *>(parentWidget()->layout()) : nullptr;
  if (grid && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
    int row = 0, column = 0, rows = 0, columns = 0;
    // Ten options in seven columns leave the second row with columns 0 to 2 only. Down from row 0,
    // column 4 then asks for row 1, column 4, gets null, and the focus stays where it is; Up from
    // the first row ends the same way.
    grid->getItemPosition(grid->indexOf(this), &row, &column, &rows, &columns);
    QLayoutItem *item = grid->itemAtPosition(row + (event->key() == Qt::Key_Down ? 1 : -1), column);
    if (item && item->widget()) {
      item->widget()->setFocus(Qt::TabFocusReason);
      focus_ring::keyboardUsed(item->widget());
      // A row below the picker's view scrolls in, as Tab's next stop does.
      for (QWidget *up = parentWidget(); up; up = up->parentWidget())
        if (auto *area = qobject_cast<QScrollArea *>(up)) {
          area->ensureWidgetVisible(item->widget());
          break;
        }
    }
    // Accepted even when the focus did not move. The base class would otherwise take the arrow as
    // a step to the next or previous control, and the view around the grid could scroll.
    event->accept();
    return;
  }
  // Space is handled here, as are Left and Right. In the quick bar, whose layout is no grid, Up
  // and Down arrive here too.
  QAbstractButton::keyPressEvent(event);
}

void EmojiCell::enterEvent(QEnterEvent *event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void EmojiCell::leaveEvent(QEvent *event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

// The column count must be above zero, as the cell positions are computed by dividing by it.
// onPicked is called without a test, so it must not be empty; a caller whose own callback may be
// empty wraps it, as rebuildContent() does.
EmojiGrid::EmojiGrid(const QList<ReactionOption> &options, int columns, int spacing, int emojiSize, int radius,
                     const QString &keyPrefix, std::function<void(const QString &)> onPicked, QWidget *parent)
    : QWidget(parent) {
  auto *grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(spacing);
  // Each column gets an equal share of the width even when it holds no cell, so a search with two
  // hits does not stretch them over the whole row.
  for (int c = 0; c < columns; ++c) grid->setColumnStretch(c, 1);
  for (qsizetype i = 0; i < options.size(); ++i) {
    auto *cell = new EmojiCell(options[i], emojiSize, radius);
    cell->setObjectName(keyPrefix + options[i].emoji);
    // Copied for the lambda, because the options are only borrowed while the constructor runs.
    const QString emoji = options[i].emoji;
    connect(cell, &QAbstractButton::clicked, this, [onPicked, emoji] { onPicked(emoji); });
    // Fills row by row: with seven columns, index 9 goes to row 1, column 2. The layout also makes
    // this grid the parent of the cell.
    grid->addWidget(cell, int(i / columns), int(i % columns));
  }
}

// A fixed height overrides the one from the cell's size hint. It applies to the cells that exist
// now, and the grid adds none after its construction.
void EmojiGrid::setCellHeight(int height) {
  for (EmojiCell *cell : findChildren<EmojiCell *>(Qt::FindDirectChildrenOnly)) cell->setFixedHeight(height);
}

// Follows the layout's order, which is the order the options were given in. The cast relies on the
// QGridLayout that the constructor installs.
QStringList EmojiGrid::emoji() const {
  QStringList out;
  const auto *grid = static_cast<QGridLayout *>(layout());
  for (int i = 0; i < grid->count(); ++i)
    if (auto *cell = qobject_cast<EmojiCell *>(grid->itemAt(i)->widget())) out.append(cell->text());
  return out;
}

// ---- The picker's surface.

QLabel *reaction_catalogue::sectionTitleLabel(const QString &title) {
  // The text itself is put in capitals, so sectionTitles() reports "TRAVEL & PLACES" for "Travel &
  // places".
  auto *label = plainLabel(title.toUpper());
  label->setObjectName(QStringLiteral("emojiSectionTitle"));
  applyTextStyle(label, &AppTypography::captionText, TextTone::muted);
  // Read after applyTextStyle(), so the weight and the letter spacing are added to the font the
  // label has by then.
  QFont font = label->font();
  font.setWeight(QFont::DemiBold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.35);
  label->setFont(font);
  return label;
}

ReactionPickerSurface::ReactionPickerSurface(std::function<void(const QString &)> onPicked, QWidget *parent)
    : QWidget(parent),
      onPicked_(std::move(onPicked)),
      choice_(new reaction_catalogue::CategorySearch(22, QStringLiteral("reaction-category-"),
                                                     QStringLiteral("reaction-picker-search"),
                                                     QStringLiteral("Search reactions"), this)),
      scroll_(new QScrollArea) {
  setObjectName(QStringLiteral("reaction-picker"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(14, 16, 14, 8);
  column->setSpacing(8);
  column->addWidget(choice_->searchField());
  choice_->bar()->setFixedHeight(46);
  column->addWidget(choice_->bar());
  scroll_->setWidgetResizable(true);
  // The emoji take Tab; the area around them is no stop of its own.
  scrollOnlyToControls(scroll_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The surface paints its own rounded background, so the viewport and the content in it have to
  // stay transparent.
  scroll_->viewport()->setAutoFillBackground(false);
  scroll_->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
  column->addWidget(scroll_, 1);
  connect(choice_, &reaction_catalogue::CategorySearch::changed, this, &ReactionPickerSurface::rebuildContent);
  // changed() comes only with a later search or tab click, so the first content is built by hand.
  // It also sets content_, which sectionTitles(), shownEmoji() and showsEmptyText() use without a
  // test.
  rebuildContent();
}

void ReactionPickerSurface::selectCategory(const QString &category) { choice_->selectCategory(category); }

QString ReactionPickerSurface::markedCategory() const { return choice_->markedCategory(); }

// Builds a whole new content widget for the current query and category instead of altering the old
// one. Cells and labels live only until the next change, so no pointer to them may be kept across
// a call.
void ReactionPickerSurface::rebuildContent() {
  auto *content = new QWidget;
  content->setObjectName(QStringLiteral("reactionPickerContent"));
  content->setAutoFillBackground(false);
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 4, 0, 8);
  column->setSpacing(8);
  // Trimmed just as in visibleOptions(), so that heading and list agree on whether this is a
  // search. A query of blanks still shows the category under its own title.
  const bool searching = !choice_->query().trimmed().isEmpty();
  const QList<ReactionOption> options = reaction_catalogue::visibleOptions(choice_->query(), choice_->category());
  if (searching && options.isEmpty()) {
    auto *empty = plainLabel(QStringLiteral("No reactions found"));
    empty->setObjectName(QStringLiteral("reactionPickerEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    applyTextStyle(empty, &AppTypography::bodyMedium, TextTone::muted);
    column->addWidget(empty, 1);
  } else {
    column->addWidget(reaction_catalogue::sectionTitleLabel(
        searching ? QStringLiteral("Search results") : reaction_catalogue::sectionTitle(choice_->category())));
    // The bare numbers are the columns, the spacing, the emoji size and the corner radius. Seven
    // columns put the 28 smileys into four full rows. The lambda tests onPicked_, which the grid
    // itself does not do with its callback.
    column->addWidget(
        new EmojiGrid(options, 7, 4, 27, 10, QStringLiteral("reaction-option-"), [this](const QString &emoji) {
          if (onPicked_) onPicked_(emoji);
        }));
    column->addStretch(1);
  }
  scroll_->setWidget(content);  // deletes the previous content
  // The old pointer is dead once setWidget() returns, so it is replaced at once.
  content_ = content;
}

// Looks at the widgets on show, not at the catalogue. The labels are found by the object name that
// sectionTitleLabel() gives them, so both places have to change together; the list is empty when a
// search finds nothing.
QStringList ReactionPickerSurface::sectionTitles() const {
  QStringList out;
  for (const QLabel *label : content_->findChildren<QLabel *>(QStringLiteral("emojiSectionTitle")))
    out.append(label->text());
  return out;
}

QStringList ReactionPickerSurface::shownEmoji() const {
  QStringList out;
  for (const EmojiGrid *grid : content_->findChildren<EmojiGrid *>()) out += grid->emoji();
  return out;
}

// Depends on the object name that rebuildContent() gives the label, and is true only after a
// search without hits.
bool ReactionPickerSurface::showsEmptyText() const {
  return content_->findChild<QLabel *>(QStringLiteral("reactionPickerEmpty")) != nullptr;
}

void ReactionPickerSurface::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(VemtorTheme::current().scheme.surface);
  painter.drawRoundedRect(QRectF(rect()), 28, 28);
}

// ---- Quick reaction bar.

QuickReactionBar::QuickReactionBar(QStringList reactions, std::function<void(const QString &)> onReact, QWidget *parent)
    : QWidget(parent), more_(new QToolButton) {
  setObjectName(QStringLiteral("quick-reaction-bar"));
  setFixedHeight(38);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(5, 3, 5, 3);
  row->setSpacing(0);
  for (qsizetype i = 0; i < reactions.size(); ++i) {
    const ReactionOption *known = reaction_catalogue::optionFor(reactions[i]);
    // An emoji that is not in the table still gets a cell, with the emoji itself as its name for
    // the tooltip and screen readers.
    const ReactionOption option = known ? *known : ReactionOption{reactions[i], reactions[i], {}, {}};
    auto *cell = new EmojiCell(option, 19, 18);
    cell->setObjectName(QStringLiteral("quick-reaction-option-%1").arg(i));
    // Replaces the cell's fixed height. Its size hint would ask for 19 + 16 = 35 pixels, but the
    // bar leaves only 32: its 38 less a margin of 3 above and below.
    cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const QString emoji = reactions[i];
    connect(cell, &QAbstractButton::clicked, this, [onReact, emoji] {
      if (onReact) onReact(emoji);
    });
    row->addWidget(cell, 1);
  }
  row->addSpacing(4);
  more_->setObjectName(QStringLiteral("more-reactions-button"));
  more_->setToolTip(QStringLiteral("More reactions"));
  more_->setAccessibleName(QStringLiteral("More reactions"));
  more_->setFixedSize(28, 28);
  more_->setIconSize(QSize(17, 17));
  more_->setCursor(Qt::PointingHandCursor);
  // Its focus shows as a ring around the round background the bar paints, and Return presses it.
  more_->setFocusPolicy(Qt::TabFocus);
  more_->installEventFilter(this);
  // The bar paints the round background; the button draws no frame of its own.
  more_->setAutoRaise(true);
  row->addWidget(more_, 0, Qt::AlignVCenter);
  auto *shadow = new QGraphicsDropShadowEffect(this);
  shadow->setColor(QColor(0, 0, 0, 56));
  shadow->setOffset(0, 10);
  shadow->setBlurRadius(22);
  // The widget takes ownership of the effect.
  setGraphicsEffect(shadow);
  more_->setIcon(themedIcon(QStringLiteral("add"), 17, icon_colour::role(&ColorScheme::onSurface)));
  // The inner lambda captures nothing and receives its state as parameters, because a coroutine
  // copies its parameters into its own frame. Captures would live in the lambda object, a
  // temporary that is gone while the picker is still open.
  connect(more_, &QToolButton::clicked, this, [this, onReact] {
    // The bar may go away while the picker is open; nothing is sent then.
    runDetached(
        [](QPointer<QuickReactionBar> self, std::function<void(const QString &)> onReact) -> QCoro::Task<> {
          const std::optional<QString> emoji = co_await showReactionPicker(self);
          // No value means the picker was closed without a choice, and then there is nothing to
          // report.
          if (self && emoji && onReact) onReact(*emoji);
        }(this, onReact),
        QStringLiteral("pick a reaction"));
  });
}

QSize QuickReactionBar::sizeHint() const { return QSize(264, 38); }

void QuickReactionBar::paintEvent(QPaintEvent *) {
  const VemtorTheme &theme = VemtorTheme::current();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(withOpacity(theme.scheme.outlineVariant, 0.45), 1));
  painter.setBrush(theme.dark ? withOpacity(QColor(0xFF202725), 0.96) : withOpacity(Qt::white, 0.96));
  painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withOpacity(theme.scheme.surfaceContainerHighest, 0.82));
  // A parent is painted before its children, so the circle drawn here at the button's place ends
  // up beneath the button's icon.
  const QRectF more(more_->geometry());
  painter.drawEllipse(more);
  if (focus_ring::shows(more_)) focus_ring::paint(painter, more, more.height() / 2);
}

// Serves the plain tool button in two ways. The bar paints the button's focus ring, so it has to
// repaint when that focus changes; and Return presses the button, where true keeps the key from
// being handled a second time.
bool QuickReactionBar::eventFilter(QObject *watched, QEvent *event) {
  if (watched == more_) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
    if (event->type() == QEvent::KeyPress && chooseOnReturn(more_, static_cast<QKeyEvent *>(event))) return true;
  }
  return QWidget::eventFilter(watched, event);
}

// ---- The picker over the window.

namespace {

constexpr int kPickerWidth = 390;
constexpr int kPickerHeight = 470;
constexpr int kPickerInset = 24;

// Carries the answer out of the overlay; deleted later, since the awaiting frame resumes
// inside its signal.
class PickerAnswer : public QObject {
  Q_OBJECT
 public:
  // The first answer wins and later ones are dropped, so the signal is emitted at most once.
  void send(std::optional<QString> emoji) {
    if (sent_) return;
    sent_ = true;
    Q_EMIT answered(emoji);
  }

 Q_SIGNALS:
  void answered(std::optional<QString> emoji);

 private:
  bool sent_ = false;
};

// Modal over the window: a dimmed barrier, the surface in the middle; every key goes to the
// picker while it is open, so Escape closes the picker and nothing behind it.
class ReactionPickerOverlay : public WindowOverlay {
  Q_OBJECT
 public:
  // Opens itself: once constructed, the overlay is placed, shown and focused. It also removes
  // itself through finish(), so the caller need not keep a pointer to it.
  ReactionPickerOverlay(QWidget *context, PickerAnswer *answer)
      : WindowOverlay(context),
        answer_(answer),
        surface_(new ReactionPickerSurface([this](const QString &e) { finish(e); }, this)) {
    setObjectName(QStringLiteral("reactionPickerOverlay"));
    setFocusPolicy(Qt::StrongFocus);
    // A filter on the application sees events before the widget they are meant for, which lets the
    // overlay hold keys back from the window behind it.
    qApp->installEventFilter(this);
    place();
    show();
    setFocus();
  }
  ~ReactionPickerOverlay() override {
    qApp->removeEventFilter(this);
    // If the overlay is destroyed while still open, for example along with its window, this sends
    // an empty answer so that the waiting coroutine does not stay suspended. After an ordinary
    // close done_ is set and the call does nothing.
    finish(std::nullopt);
  }

 protected:
  void paintEvent(QPaintEvent *) override {
    QPainter(this).fillRect(rect(), withOpacity(VemtorTheme::current().scheme.scrim, 0.54));
  }
  void mousePressEvent(QMouseEvent *event) override {
    // Presses on bare parts of the surface can propagate up to here and must not close the picker,
    // hence the test. The surface's geometry and the event's position are both in the overlay's
    // coordinates.
    if (!surface_->geometry().contains(event->position().toPoint())) finish(std::nullopt);
  }
  void windowResized() override { place(); }
  // Tab walks the picker only: the search, the categories and the emoji.
  bool focusNextPrevChild(bool next) override { return moveFocusWithin(surface_, next); }
  // Sees the events of the whole application and acts on key events only. Escape closes the picker
  // wherever it was headed; other keys are swallowed if their target is a widget outside the
  // overlay, and pass if it is the overlay or something inside it.
  bool eventFilter(QObject *watched, QEvent *event) override {
    const QEvent::Type type = event->type();
    // Qt sends ShortcutOverride ahead of the key press so that the focused widget can claim the
    // key, so it has to be held back from the widgets behind as well.
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
      const auto *key = static_cast<QKeyEvent *>(event);
      if (type == QEvent::KeyPress && key->key() == Qt::Key_Escape) {
        finish(std::nullopt);
        return true;
      }
      auto *target = qobject_cast<QWidget *>(watched);
      // Targets that are not widgets are let through. Qt delivers a key to the window object first
      // and from there to the focused widget, so blocking that step would cut off the picker's own
      // keys too.
      if (target && target != this && !isAncestorOf(target)) return true;
    }
    return WindowOverlay::eventFilter(watched, event);
  }

 private:
  void place() {
    // Leaves the inset free on both sides when the window is small: one 400 wide gives 400 - 48 =
    // 352 instead of 390. Below 48 the result is negative, which the qMax() calls further down
    // turn into zero.
    const int w = qMin(kPickerWidth, width() - 2 * kPickerInset);
    const int h = qMin(kPickerHeight, height() - 2 * kPickerInset);
    surface_->setGeometry((width() - w) / 2, (height() - h) / 2, qMax(0, w), qMax(0, h));
  }
  // The one way out, shared by a pick, Escape, a press on the barrier and the destructor; done_
  // lets only the first call through. Deletion is deferred because the call may come from the
  // click of a cell inside this very widget. The answer goes last, as the waiting coroutine
  // resumes within that call and should find the overlay already hidden.
  void finish(std::optional<QString> emoji) {
    if (done_) return;
    done_ = true;
    hide();
    deleteLater();
    if (answer_) answer_->send(emoji);
  }

  // Guarded, because the answer object is deleted separately, by the coroutine that waits on it.
  QPointer<PickerAnswer> answer_;
  ReactionPickerSurface *surface_;
  bool done_ = false;
};

}  // namespace

QCoro::Task<std::optional<QString>> showReactionPicker(QWidget *context) {
  // Without a widget to open over, the result is the same as for a dismissed picker.
  if (!context) co_return std::nullopt;
  auto *answer = new PickerAnswer;
  new ReactionPickerOverlay(context, answer);
  // The overlay's constructor only opens the picker and does not answer, and events are not
  // processed before this wait begins, so the signal cannot be missed.
  const std::optional<QString> emoji = co_await qCoro(answer, &PickerAnswer::answered);
  answer->deleteLater();
  co_return emoji;
}

#include "reaction_picker.moc"
