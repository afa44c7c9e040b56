// A launcher for the tests: records the pages it was asked to open and opens none.
#pragma once

#include "platform/url_launcher.h"

#include <QList>

class FakeUrlLauncher : public UrlLauncher {
 public:
  QCoro::Task<bool> openExternal(QUrl url) override {
    opened.append(url);
    co_return succeeds;
  }

  QList<QUrl> opened;
  // What the launcher answers: false as when the desktop has no browser.
  bool succeeds = true;
};
