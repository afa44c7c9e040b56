// An icon button wrapper for headers. The native glass button it stands for does not exist on
// this platform, so it always shows the fallback view its caller gives.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class AdaptiveIosGlassIconButton : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString symbolName;
    QString accessibilityLabel;
    QString accessibilityIdentifier;
    std::function<void()> onPressed;
    bool prominent = false;
    std::optional<QColor> tint;
    double size = 44;
    double symbolSize = 18;
  };

  // Takes ownership of `fallback`.
  AdaptiveIosGlassIconButton(Options options, QWidget *fallback, QWidget *parent = nullptr);

  const Options &options() const { return options_; }
  QWidget *fallback() const { return fallback_; }

 private:
  Options options_;
  QWidget *fallback_;
};
