/*
 * Lays the given fallback out edge to edge and names the wrapper for screen readers; the press
 * callback is only stored, so the fallback handles its own clicks.
 */
#include "shared/adaptive_ios_glass_icon_button.h"

#include <QVBoxLayout>

AdaptiveIosGlassIconButton::AdaptiveIosGlassIconButton(Options options, QWidget *fallback, QWidget *parent)
    : QWidget(parent), options_(std::move(options)), fallback_(fallback) {
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  if (fallback_) layout->addWidget(fallback_);
  if (!options_.accessibilityIdentifier.isEmpty()) setObjectName(options_.accessibilityIdentifier);
  setAccessibleName(options_.accessibilityLabel);
}
