#include "theme/media_query.h"

#include <QVariant>
#include <QWidget>

namespace {
constexpr const char *kMediaProperty = "vemtorMedia";
}

MediaData MediaData::of(const QWidget *widget) {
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
