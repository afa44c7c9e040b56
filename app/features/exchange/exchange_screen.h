// The exchange section: the live load and vehicle boards. Until the boards are built it shows
// the section's title, but it already takes the shell's post target: it takes a target when it
// is created with one and whenever the request counter changes, and hands it back at once.
#pragma once

#include "shared/section_placeholder.h"

#include <QList>
#include <functional>
#include <optional>

class ExchangeScreen : public SectionPlaceholder {
  Q_OBJECT
 public:
  struct Options {
    int targetNonce = 0;
    std::optional<qint64> sharedLoadId;
    std::optional<qint64> sharedVehicleId;
    std::function<void()> onClearTarget;
    std::function<void()> onOpenChats;
    std::function<void()> onCreatePost;
  };
  // A post the board was asked to open.
  struct OpenedPost {
    bool vehicle = false;
    qint64 id = 0;
    bool operator==(const OpenedPost &) const = default;
  };

  explicit ExchangeScreen(Options options, QWidget *parent = nullptr);
  // The shell's rebuild: the same screen with its current options.
  void setOptions(Options options);
  const Options &options() const { return options_; }
  const QList<OpenedPost> &openedPosts() const { return opened_; }

 private:
  void takeTarget();

  Options options_;
  QList<OpenedPost> opened_;
};
