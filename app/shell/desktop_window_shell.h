// The frame of the signed-in window: the rail column on the frame colour with room above it
// for the title-bar buttons, a thin divider, and the content column on the content colour.
#pragma once

#include <QColor>
#include <QWidget>

class QVBoxLayout;

class DesktopWindowShell : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTitleBarGap = 34;

  // Takes ownership of both.
  DesktopWindowShell(QWidget *rail, QWidget *content, QWidget *parent = nullptr);

  // The three colours of the current theme.
  static QColor frameColor();
  static QColor contentColor();
  static QColor dividerColor();

  QWidget *contentColumn() const { return content_; }

 protected:
  void paintEvent(QPaintEvent *event) override;

 private:
  QWidget *rail_;
  QWidget *content_;
};

// A frame for full-window pages (the file viewer, the gallery). This platform draws no frame
// of its own around them, so it shows its page unchanged.
class WindowsDesktopRouteFrame : public QWidget {
  Q_OBJECT
 public:
  explicit WindowsDesktopRouteFrame(QWidget *page, QWidget *parent = nullptr);
  QWidget *page() const { return page_; }

 private:
  QWidget *page_;
};
