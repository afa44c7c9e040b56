#include "core/platform/app_link_service.h"

#include "platform/app_link_source.h"

#include <QMetaObject>

AppLinkService *AppLinkService::instance() {
  static AppLinkService *service = new AppLinkService;
  return service;
}

void AppLinkService::setSource(AppLinkSource *source) { instance()->source_ = source; }

QCoro::Task<> AppLinkService::start() {
  AppLinkService *self = instance();
  // Without a source (a run without the program's start-up) no link comes from outside.
  if (self->started_ || !self->source_) co_return;
  self->started_ = true;
  // Links opened while running first, so that none falls between the two.
  connect(self->source_, &AppLinkSource::linkReceived, self, &AppLinkService::accept, Qt::UniqueConnection);
  self->source_->start();
  if (const std::optional<QString> launch = self->source_->launchLink()) self->accept(*launch);
  co_return;
}

QStringList AppLinkService::consumePendingLinks() {
  QStringList out;
  out.swap(instance()->pending_);
  return out;
}

void AppLinkService::resetForTests() {
  AppLinkService *self = instance();
  if (self->source_) disconnect(self->source_, nullptr, self, nullptr);
  self->source_ = nullptr;
  self->started_ = false;
  self->lastAccepted_.reset();
  self->pending_.clear();
}

void AppLinkService::accept(const QString &link) {
  if (link.trimmed().isEmpty()) return;
  // The same link twice in a row is one opening (a double click, a repeated hand-over).
  if (lastAccepted_ == link) return;
  lastAccepted_ = link;
  pending_.append(link);
  QMetaObject::invokeMethod(
      this, [this, link] { Q_EMIT links(link); }, Qt::QueuedConnection);
}
