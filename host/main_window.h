// The host's main window: it embeds the application library's view and owns the
// host end of the desktop channel.
#pragma once

#include <QMainWindow>

namespace engine {
class Messenger;
}

class MainWindow : public QMainWindow {
  Q_OBJECT
public:
  explicit MainWindow(engine::Messenger *messenger, QWidget *parent = nullptr);

  // The container that the application library fills.
  QWidget *contentContainer() const { return content_; }

private:
  engine::Messenger *messenger_;
  QWidget *content_;
};
