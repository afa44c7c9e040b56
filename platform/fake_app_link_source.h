// The app-link source of tests: a scripted launch link, links sent by hand, and a start that
// can fail.
#pragma once

#include "platform/app_link_source.h"

#include <stdexcept>

class FakeAppLinkSource : public AppLinkSource {
  Q_OBJECT
 public:
  using AppLinkSource::AppLinkSource;

  void start() override {
    ++starts;
    if (failStart) throw std::runtime_error("no link source");
  }
  std::optional<QString> launchLink() override {
    ++launchLinkReads;
    return launch;
  }
  void open(const QString &link) { Q_EMIT linkReceived(link); }

  std::optional<QString> launch;
  bool failStart = false;
  int starts = 0;
  int launchLinkReads = 0;
};
