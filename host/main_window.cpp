#include "host/main_window.h"

#include <QVBoxLayout>

MainWindow::MainWindow(engine::Messenger *messenger, QWidget *parent)
    : QMainWindow(parent), messenger_(messenger), content_(new QWidget(this)) {
  setWindowTitle(QStringLiteral("Vemtor"));
  setObjectName(QStringLiteral("VemtorMainWindow"));
  content_->setObjectName(QStringLiteral("appContainer"));
  auto *layout = new QVBoxLayout(content_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setCentralWidget(content_);
  setMinimumSize(900, 640);
  resize(1200, 800);
}
