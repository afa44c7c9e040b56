/*
 * Gives the program its file panels and implements them with modal Qt dialogs. Callers go through
 * FilePanels::instance(), which prefers a replacement set by setInstance() and otherwise returns
 * one shared Qt version.
 */
#include "platform/file_panels.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

namespace {
// Not owned: a replacement must outlive its use here, and setInstance(nullptr) must come before it
// is destroyed.
FilePanels *installed = nullptr;
}  // namespace

FilePanels *FilePanels::instance() {
  static QtFilePanels qtPanels;
  return installed ? installed : &qtPanels;
}

void FilePanels::setInstance(FilePanels *panels) { installed = panels; }

std::optional<QString> QtFilePanels::chooseSavePath(const QString &title, const QString &suggestedName) {
  QFileDialog dialog(QApplication::activeWindow(), title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Lets the user name a file that does not exist yet.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.selectFile(suggestedName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

QList<PickedFile> QtFilePanels::chooseFilesToOpen(const QString &title, const QString &filter, bool multiple) {
  QFileDialog dialog(QApplication::activeWindow(), title);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  if (!filter.isEmpty()) dialog.setNameFilter(filter);
  QList<PickedFile> out;
  if (dialog.exec() != QDialog::Accepted) return out;
  for (const QString &path : dialog.selectedFiles()) {
    const QFileInfo info(path);
    // The opener captures the path by value, so it works after the dialog is gone; each call makes
    // a new QFile that is not yet opened.
    out.append(PickedFile{info.fileName(), path,
                          [path]() -> std::unique_ptr<QIODevice> { return std::make_unique<QFile>(path); },
                          info.isFile() ? info.size() : -1});
  }
  return out;
}
