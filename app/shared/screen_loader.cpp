#include "shared/screen_loader.h"

#include "core/errors.h"
#include "core/task_util.h"
#include "shared/load_state_pages.h"
#include "shared/long_text.h"
#include "shared/session_follower.h"

#include <QPointer>

ScreenLoader::ScreenLoader(LoadStatePages *pages, std::function<QCoro::Task<>()> reload, QString what,
                           WhileLoading whileLoading)
    : QObject(pages),
      pages_(pages),
      reload_(std::move(reload)),
      what_(std::move(what)),
      whileLoading_(whileLoading),
      follower_(new SessionFollower(pages, [this] { start(); })) {
  if (whileLoading_ == WhileLoading::Spinner)
    pages_->showLoading();
  else
    pages_->showContent();
  connect(pages_, &LoadStatePages::retryRequested, this, &ScreenLoader::start);
  connect(follower_, &SessionFollower::changed, this, &ScreenLoader::dropForNewSession);
}

void ScreenLoader::dropForNewSession() {
  // A load of the old session still under way never shows.
  latest_.begin();
  loading_ = true;
  error_.reset();
  // Kept content shows what the state holds, which the switch has emptied already.
  if (whileLoading_ == WhileLoading::Spinner || pages_->page() == LoadStatePages::Page::Error) pages_->showLoading();
  Q_EMIT sessionChanged();
  Q_EMIT stateChanged();
}

void ScreenLoader::setAudience(std::function<bool(const AppState &)> audience) {
  follower_->setAudience(std::move(audience));
}

std::function<bool()> ScreenLoader::currentLater() const { return follower_->currentLater(); }

void ScreenLoader::start() {
  if (reload_) runDetached(reload_(), what_);
}

QCoro::Task<> ScreenLoader::run(QCoro::Task<> request, std::function<void()> show) {
  QPointer<ScreenLoader> self(this);
  const LatestRequest::Ticket ticket = latest_.begin();
  follower_->markCurrent();
  loading_ = true;
  error_.reset();
  // Kept content stays in view, but a failure's text gives way to the spinner.
  if (whileLoading_ == WhileLoading::Spinner || pages_->page() == LoadStatePages::Page::Error) pages_->showLoading();
  Q_EMIT stateChanged();
  bool answered = false;
  std::optional<QString> failure;
  try {
    co_await std::move(request);
    answered = true;
  } catch (const SessionEnded &) {
    // The screen belongs to a session that is over; there is nothing to show or retry.
  } catch (const std::exception &error) {
    // The server's message is anyone's length: the failure's text is its beginning.
    failure = long_text::beginningOf(errorText(error), long_text::kRowChars, long_text::kRowLines).text;
  }
  // A load that a newer one overtook would bring back older data.
  if (!self || !latest_.isLatest(ticket)) co_return;
  if (answered && show) show();
  finish(std::move(failure));
}

void ScreenLoader::finish(std::optional<QString> failure) {
  loading_ = false;
  error_ = std::move(failure);
  if (error_)
    pages_->showError(*error_);
  else
    pages_->showContent();
  Q_EMIT stateChanged();
}
