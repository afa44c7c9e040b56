/*
 * Builds the scrolling frame of a settings pane and the cards, rows and chips that go into it, and
 * runs a pane's background work so that its failure is shown. The builder functions return widgets
 * without a parent, which the caller hands over to a layout or panel. Texts that depend on the
 * language are either read through a stored function, as the pane's title is, or set from outside
 * by the owner. Failures travel from the task through a wrapping coroutine to the message bar and
 * then on to the detached runner.
 */
#include "features/settings/settings_detail.h"

#include "core/errors.h"
#include "core/task_util.h"
#include "features/settings/settings_tile.h"
#include "l10n/app_localizations.h"
#include "shared/busy_spinner.h"
#include "shared/message_bar.h"
#include "shared/plain_text.h"
#include "shared/themed_icon.h"
#include "shared/toggle_switch.h"
#include "theme/text_style_rules.h"
#include "theme/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int kInset = 22;
constexpr int kCardInset = 14;
constexpr int kBelowCard = 10;
}  // namespace

SettingsDetail::SettingsDetail(const QString &icon, SettingsText title, QWidget *parent)
    : QScrollArea(parent), titleOf_(std::move(title)), title_(plainLabel()) {
  setObjectName(QStringLiteral("settingsDetail"));
  // Its cards and controls are the stops of Tab; the area follows the focus.
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::NoFrame);
  setWidgetResizable(true);
  // The content is resized to the viewport's width, and with no horizontal bar a row whose minimum
  // width is larger is cut off, so rows have to wrap or elide.
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  viewport()->setAutoFillBackground(false);
  auto *content = new QWidget;
  content->setAutoFillBackground(false);
  rows_ = new QVBoxLayout(content);
  rows_->setContentsMargins(kInset, kInset, kInset, kInset);
  rows_->setSpacing(kBelowCard);
  auto *header = new QHBoxLayout;
  header->setContentsMargins(0, 0, 0, 8);
  header->setSpacing(12);
  header->addWidget(new ThemedIcon(icon, 30, icon_colour::ink));
  title_->setObjectName(QStringLiteral("settingsDetailTitle"));
  applyTextStyle(title_, &AppTypography::screenTitle);
  applyTextWeight(title_, 900);
  header->addWidget(title_, 1);
  rows_->addLayout(header);
  // This stretch keeps the rows at the top of a tall pane. It must stay the last item, because
  // addRow counts on it.
  rows_->addStretch(1);
  setWidget(content);
  title_->setText(titleOf_(AppLocalizations::of(this)));
}

// Inserts just before the closing stretch. With the header and the stretch alone the count is 2,
// so the first row goes to index 1 and the next, at count 3, to index 2.
void SettingsDetail::addRow(QWidget *row) { rows_->insertWidget(rows_->count() - 1, row); }

QString SettingsDetail::title() const { return title_->text(); }

void SettingsDetail::changeEvent(QEvent *event) {
  // A pane that overrides changeEvent has to call this one, or its title stays in the old
  // language.
  if (event->type() == QEvent::LanguageChange) title_->setText(titleOf_(AppLocalizations::of(this)));
  QScrollArea::changeEvent(event);
}

SoftPanel::SoftPanel(QWidget *child, QWidget *parent)
    : RoundedPanel([](const VemtorTheme &theme) { return theme.scheme.surface; }, parent),
      column_(new QVBoxLayout(this)) {
  column_->setContentsMargins(kCardInset, kCardInset, kCardInset, kCardInset);
  column_->setSpacing(12);
  // Without a child the card starts empty and the caller fills it through column().
  if (child) column_->addWidget(child);
}

QWidget *settingsEntryCard(SettingsTile *tile) {
  auto *card = new SoftPanel(tile);
  // Replaces the usual inset of 14, so that the tile reaches almost to the card's edge.
  card->column()->setContentsMargins(2, 2, 2, 2);
  tile->setTrailingIcon(QStringLiteral("chevron_right"));
  return card;
}

QWidget *settingsIconRow(const QString &icon, QVBoxLayout *texts, int left) {
  auto *row = new QWidget;
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(left, 0, 0, 0);
  line->setSpacing(16);
  line->addWidget(new ThemedIcon(icon, 24, icon_colour::muted), 0, Qt::AlignVCenter);
  // The new row takes over the layout, so `texts` must not belong to another widget or layout yet.
  line->addLayout(texts, 1);
  return row;
}

QLabel *settingsHeader() {
  auto *label = plainLabel();
  applyTextStyle(label, &AppTypography::cardTitle);
  label->setContentsMargins(2, 10, 0, 2);
  return label;
}

QWidget *settingsInfoRow(const QString &icon, QLabel *title, QLabel *value) {
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  applyTextStyle(title, &AppTypography::bodyLarge);
  applyTextWeight(title, 900);
  applyTextStyle(value, &AppTypography::bodyMedium, TextTone::muted);
  value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  value->setWordWrap(true);
  texts->addWidget(title);
  texts->addWidget(value);
  return new SoftPanel(settingsIconRow(icon, texts, 4));
}

SettingsChip::SettingsChip(const QString &name, const QString &icon, IconColour colour, const QString &text,
                           QWidget *parent)
    : QWidget(parent), colour_(colour), label_(plainLabel(text)) {
  setObjectName(name);
  label_->setObjectName(QStringLiteral("chipText"));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(10, 5, 12, 5);
  row->setSpacing(6);
  row->addWidget(new ThemedIcon(icon, 16, colour));
  applyTextStyle(label_, &AppTypography::bodySmall);
  applyTextWeight(label_, 700);
  // A chip names a state in a few words: a longer text from the server (a role, a review state) is
  // elided, so that the chip never widens its row past the window.
  label_->setMaximumWidth(kTextWidth);
  row->addWidget(label_);
  // Maximum keeps the chip at the width of its content when the row has room to spare.
  setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QString SettingsChip::text() const { return label_->text(); }
void SettingsChip::setText(const QString &text) { label_->setText(text); }

void SettingsChip::paintEvent(QPaintEvent *) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The colour is asked for at each paint, so a repaint after a theme change picks up the new one.
  QColor border = colour_();
  border.setAlphaF(0.35);
  painter.setPen(QPen(border, 1));
  // A 1-pixel pen is centred on its path, so the box is drawn half a pixel in. At a width of 100
  // the path runs from 0.5 to 99.5 and the line covers 0 to 100, with nothing clipped.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.drawRoundedRect(box, 8, 8);
}

SettingsSwitchRow::SettingsSwitchRow(const QString &icon, QWidget *parent)
    : QWidget(parent), title_(plainLabel()), subtitle_(plainLabel()), switch_(new ToggleSwitch) {
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(4, 0, 0, 0);
  row->setSpacing(16);
  if (!icon.isEmpty()) row->addWidget(new ThemedIcon(icon, 24, icon_colour::muted), 0, Qt::AlignVCenter);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(2);
  applyTextStyle(title_, &AppTypography::bodyLarge);
  applyTextWeight(title_, 600);
  title_->setWordWrap(true);
  applyTextStyle(subtitle_, &AppTypography::bodySmall, TextTone::muted);
  subtitle_->setWordWrap(true);
  texts->addWidget(title_);
  texts->addWidget(subtitle_);
  row->addLayout(texts, 1);
  row->addWidget(switch_, 0, Qt::AlignVCenter);
}

void SettingsSwitchRow::setTexts(const QString &title, const QString &subtitle) {
  title_->setText(title);
  subtitle_->setText(subtitle);
  // A hidden label takes no room in the layout, so a row without a subtitle closes up around its
  // title.
  subtitle_->setVisible(!subtitle.isEmpty());
  switch_->setAccessibleName(title);
}

void showButtonBusy(QPushButton *button, ButtonSpinner *spinner, bool busy, const QString &label) {
  // Set in both states, because the visible text is empty while the ring turns and a screen reader
  // still needs the label.
  button->setAccessibleName(label);
  if (busy) {
    // The width has to be read before the text is cleared, otherwise the button could shrink to
    // fit no text.
    button->setMinimumWidth(button->width());
    button->setText(QString());
    spinner->setSpinning(true);
  } else {
    spinner->setSpinning(false);
    button->setMinimumWidth(0);
    // The icon is cleared too, so a button that carried one of its own needs it set again
    // afterwards.
    button->setIcon(QIcon());
    button->setText(label);
  }
}

namespace {
// Both parameters are taken by value, so they live in the coroutine and stay valid after the
// caller has returned.
QCoro::Task<> showingFailure(QCoro::Task<> work, QPointer<QWidget> context) {
  try {
    co_await std::move(work);
  } catch (const SessionEnded &) {
    // Returning normally means that the runner sees no failure for an ended session either.
    co_return;
  } catch (...) {
    // The widget may have been destroyed while the work was awaited, in which case the pointer is
    // null and no message is shown.
    if (context) MessageBar::show(context, errorText(std::current_exception()));
    // Thrown on so that the detached runner still learns of the failure.
    throw;
  }
}
}  // namespace

void runShowingFailure(QWidget *context, QCoro::Task<> task, const QString &what) {
  runDetached(showingFailure(std::move(task), QPointer<QWidget>(context)), what);
}
