// The frame every settings pane shares and the parts its rows are made of: the scrolling pane
// with its header (icon and title), the bordered card around one row, a small header between
// cards, an information row, a row with a switch and a bordered chip.
#pragma once

#include "shared/icons.h"
#include "shared/rounded_panel.h"

#include <QCoro/QCoroTask>
#include <QScrollArea>
#include <functional>

class AppLocalizations;
class ButtonSpinner;
class QLabel;
class QPushButton;
class QVBoxLayout;
class ThemedIcon;
class ToggleSwitch;

// A localised text, read again when the language changes.
using SettingsText = std::function<QString(const AppLocalizations &)>;

// A scrolling column 22 in from every edge that starts with the pane's icon (30) and title and
// continues with the rows added to it.
class SettingsDetail : public QScrollArea {
  Q_OBJECT
 public:
  SettingsDetail(const QString &icon, SettingsText title, QWidget *parent = nullptr);
  void addRow(QWidget *row);
  QString title() const;

 protected:
  void changeEvent(QEvent *event) override;

 private:
  SettingsText titleOf_;
  QLabel *title_;
  QVBoxLayout *rows_;
};

// A card in the theme's surface colour around one row, 14 in.
class SoftPanel : public RoundedPanel {
 public:
  explicit SoftPanel(QWidget *child = nullptr, QWidget *parent = nullptr);
  QVBoxLayout *column() const { return column_; }

 private:
  QVBoxLayout *column_;
};

class SettingsTile;
// An entry of a pane that opens something: `tile` with a chevron in a card.
QWidget *settingsEntryCard(SettingsTile *tile);

// A row of a card: a muted 24-pixel icon beside `texts`, `left` in from the card's edge.
QWidget *settingsIconRow(const QString &icon, QVBoxLayout *texts, int left = 0);

// The small header above a group of cards.
QLabel *settingsHeader();

// A card that only informs: a muted icon beside `title` (bold) over `value` (muted, selectable).
// The owner sets both texts.
QWidget *settingsInfoRow(const QString &icon, QLabel *title, QLabel *value);

// A bordered chip: a 16-pixel icon and a label, both in the chip's colour, inside a border of
// that colour at 35 % opacity.
class SettingsChip : public QWidget {
 public:
  // The widest a chip's text becomes before it is elided.
  static constexpr int kTextWidth = 260;
  SettingsChip(const QString &name, const QString &icon, IconColour colour, const QString &text,
               QWidget *parent = nullptr);
  QString text() const;
  void setText(const QString &text);

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  IconColour colour_;
  QLabel *label_;
};

// A row with an optional icon, a title over a wrapping subtitle, and a switch at its end. The
// owner sets the texts (again on a language change) and the value; a click only asks for the
// other value through `switchButton()->toggleRequested`.
class SettingsSwitchRow : public QWidget {
  Q_OBJECT
 public:
  explicit SettingsSwitchRow(const QString &icon = QString(), QWidget *parent = nullptr);
  void setTexts(const QString &title, const QString &subtitle);
  ToggleSwitch *switchButton() const { return switch_; }

 private:
  QLabel *title_;
  QLabel *subtitle_;
  ToggleSwitch *switch_;
};

// While `busy`, `spinner`'s ring takes the place of `button`'s label at the button's width;
// afterwards `label` comes back.
void showButtonBusy(QPushButton *button, ButtonSpinner *spinner, bool busy, const QString &label);

// Runs `task` without waiting; its failure shows in the message bar over `context` while that
// is still there (an ended session says nothing), and is logged as "Unable to <what>".
void runShowingFailure(QWidget *context, QCoro::Task<> task, const QString &what);
