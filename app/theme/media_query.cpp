/*
 * Passes canvas size and text scale down the widget tree as a dynamic property: provide() stores
 * them on one widget, and of() walks up the parents to the nearest.
 */
#include "theme/media_query.h"

#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <algorithm>

namespace {
constexpr const char *kMediaProperty = "vemtorMedia";
}

MediaData MediaData::of(const QWidget *widget) {
  // The walk starts at the widget itself, so a provider reads its own media.
  for (const QWidget *w = widget; w; w = w->parentWidget()) {
    const QVariant v = w->property(kMediaProperty);
    if (v.isValid()) return v.value<MediaData>();
  }
  MediaData media;
  if (widget) media.size = widget->window()->size();
  return media;
}

void MediaData::provide(QWidget *widget, const MediaData &media) {
  widget->setProperty(kMediaProperty, QVariant::fromValue(media));
}

int clampFontScalePercent(int percent) { return std::clamp(percent, kMinFontScalePercent, kMaxFontScalePercent); }

double desktopTextScale(const QScreen *screen) {
  if (!screen) return 1.0;
  const double dpi = screen->logicalDotsPerInch();
  // A screen that reports nothing sensible counts as unscaled.
  if (!(dpi >= 24 && dpi <= 960)) return 1.0;
  // 120 DPI gives 1.25; the range check above keeps results within 0.25 to 10.
  return dpi / 96.0;
}
