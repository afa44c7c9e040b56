// The open and save panels through which the user picks files. The program uses the Qt file
// dialogs; tests put a scripted double in their place.
#pragma once

#include <QIODevice>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

// One file chosen in the open panel: its name, its path when it has one, and its content
// for a file without a path (a portal or a network place). `size` is what the panel reports
// in bytes, -1 when it cannot tell.
struct PickedFile {
  QString name;
  QString path;
  std::function<std::unique_ptr<QIODevice>()> open;
  qint64 size = -1;
};

class FilePanels {
 public:
  virtual ~FilePanels() = default;

  // The path the user chose to save to, or none when they cancelled.
  virtual std::optional<QString> chooseSavePath(const QString &title, const QString &suggestedName) = 0;
  // The files the user chose to open (empty when cancelled). `filter` is a name filter such as
  // "Images (*.png *.jpg)", empty for any file.
  virtual QList<PickedFile> chooseFilesToOpen(const QString &title, const QString &filter, bool multiple) = 0;

  // The panels the program uses; the Qt dialogs unless a test set others.
  static FilePanels *instance();
  // Replaces the panels (not owned); null goes back to the Qt dialogs.
  static void setInstance(FilePanels *panels);
};

// The Qt file dialogs, parented to the active window.
class QtFilePanels : public FilePanels {
 public:
  std::optional<QString> chooseSavePath(const QString &title, const QString &suggestedName) override;
  QList<PickedFile> chooseFilesToOpen(const QString &title, const QString &filter, bool multiple) override;
};

// Scripted panels: the next answers and what was asked.
class FakeFilePanels : public FilePanels {
 public:
  std::optional<QString> chooseSavePath(const QString &title, const QString &suggestedName) override {
    asked.append({title, suggestedName});
    return savePath;
  }
  QList<PickedFile> chooseFilesToOpen(const QString &title, const QString &, bool) override {
    asked.append({title, QString()});
    return picked;
  }

  std::optional<QString> savePath;
  QList<PickedFile> picked;
  QList<std::pair<QString, QString>> asked;  // title and proposed name
};
