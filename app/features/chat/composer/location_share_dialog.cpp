/*
 * Lets the user pick a place from the city field and share it. Each pick goes through pick(),
 * which stores it and sets the error text and the share button from the same test,
 * hasCoordinates(). ask() creates the dialog, waits for it and hands back the stored place.
 */
#include "features/chat/composer/location_share_dialog.h"

#include "shared/await_dialog.h"
#include "shared/city_autocomplete.h"
#include "shared/dialog_layout.h"
#include "shared/icons.h"
#include "shared/plain_text.h"
#include "theme/theme.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The dialog's width of 440 less the side margins of 24 each leaves 392 for the wrapped text; the
// margins set in the constructor must match.
constexpr int kContentWidth = 440 - 2 * 24;
}  // namespace

LocationShareDialog::LocationShareDialog(QWidget *parent)
    : QDialog(parent),
      city_(
          new CityAutocomplete(QStringLiteral("City or place"), [this](const LocationOption &place) { pick(place); })),
      error_(plainLabel(QStringLiteral("This location does not have map coordinates yet."))),
      cancel_(new QPushButton),
      share_(new QPushButton(QStringLiteral("Share location"))) {
  setObjectName(QStringLiteral("locationShareDialog"));
  setWindowTitle(QStringLiteral("Share a location"));
  setModal(true);
  keepDialogOnScreen(this, DialogKind::ShareLocation);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(0);
  // The dialog takes the height of what it shows, so the city suggestions, which come and go,
  // push the buttons down instead of being squeezed.
  column->setSizeConstraint(QLayout::SetFixedSize);
  auto *title = plainLabel(QStringLiteral("Share a location"));
  applyTextStyle(title, &AppTypography::sectionTitle);
  column->addWidget(title);
  column->addSpacing(12);
  auto *text = plainLabel(QStringLiteral("Search for a city to send a map preview in this conversation."));
  text->setWordWrap(true);
  text->setFixedWidth(kContentWidth);
  applyTextStyle(text, &AppTypography::bodyMedium, TextTone::muted);
  column->addWidget(text);
  column->addSpacing(14);
  column->addWidget(city_);
  error_->setObjectName(QStringLiteral("locationCoordinatesError"));
  error_->setWordWrap(true);
  error_->setForegroundRole(QPalette::BrightText);
  applyTextStyle(error_, &AppTypography::bodySmall);
  error_->hide();
  column->addSpacing(6);
  column->addWidget(error_);
  column->addSpacing(18);
  // Borrows Qt's own translation of the button and drops the mnemonic mark, so "&Cancel" becomes
  // "Cancel".
  cancel_->setText(QCoreApplication::translate("QPlatformTheme", "Cancel").remove(QLatin1Char('&')));
  share_->setIcon(themedIcon(QStringLiteral("place"), 18, icon_colour::onPrimary));
  // Nothing is picked yet; pick() enables the button.
  share_->setEnabled(false);
  column->addLayout(dialogButtonRow({.secondary = {cancel_}, .primary = share_, .primaryIsDefault = false}));
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(share_, &QPushButton::clicked, this, [this] {
    if (hasCoordinates()) accept();
  });
}

// Tests whether the coordinates are present, not their value, so a place at latitude 0 can be
// shared.
bool LocationShareDialog::hasCoordinates() const { return selected_ && selected_->latitude && selected_->longitude; }

void LocationShareDialog::pick(const LocationOption &place) {
  // Replaces the earlier pick even when the new place has no coordinates, in which case sharing is
  // disabled again.
  selected_ = place;
  // The typed text may change afterwards; the pick stays until another suggestion is picked.
  error_->setVisible(!hasCoordinates());
  share_->setEnabled(hasCoordinates());
  adjustSize();
}

QCoro::Task<std::optional<LocationOption>> LocationShareDialog::ask(QWidget *parent) {
  auto *dialog = new LocationShareDialog(parent);
  // The pick stays set after Cancel, so selected() alone does not tell whether the user agreed to
  // share.
  auto read = [](LocationShareDialog *d) { return d->selected(); };
  QCoro::Task<std::optional<LocationOption>> place = awaitDialog(dialog, read);
  co_return co_await std::move(place);
}
