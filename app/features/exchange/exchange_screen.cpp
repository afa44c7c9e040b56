#include "features/exchange/exchange_screen.h"

#include "l10n/app_localizations.h"

#include <QTimer>

ExchangeScreen::ExchangeScreen(Options options, QWidget *parent)
    : SectionPlaceholder(
          QStringLiteral("exchangeScreen"), [](const AppLocalizations &l) { return l.exchange(); }, parent),
      options_(std::move(options)) {
  // After the first frame, like every later change of the counter.
  QTimer::singleShot(0, this, [this] { takeTarget(); });
}

void ExchangeScreen::setOptions(Options options) {
  const bool newRequest = options.targetNonce != options_.targetNonce;
  options_ = std::move(options);
  if (newRequest) QTimer::singleShot(0, this, [this] { takeTarget(); });
}

void ExchangeScreen::takeTarget() {
  const std::optional<qint64> load = options_.sharedLoadId;
  const std::optional<qint64> vehicle = options_.sharedVehicleId;
  if (!load && !vehicle) return;
  if (options_.onClearTarget) options_.onClearTarget();
  opened_.append(OpenedPost{!load.has_value(), load ? *load : *vehicle});
}
