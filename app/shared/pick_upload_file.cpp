/*
 * Runs the open panel for a single file, reads its bytes and hands them to the normalizer. An
 * exception from reading or normalizing ends here as a message, so the caller has only an empty
 * result to handle.
 */
#include "shared/pick_upload_file.h"

#include "core/errors.h"
#include "core/platform/picked_file_data.h"
#include "shared/message_bar.h"

#include <QPointer>
#include <QWidget>

std::optional<NormalizedImageUpload> pickUploadFile(QWidget *context, const QString &title, const QString &filter) {
  QPointer<QWidget> view(context);
  const QList<PickedFile> picked = FilePanels::instance()->chooseFilesToOpen(title, filter, false);
  if (picked.isEmpty() || !view) return std::nullopt;
  try {
    const PickedFileData file = PickedFileData::read(picked.first());
    if (!view || file.bytes.isEmpty()) return std::nullopt;
    return ImageUploadNormalizer::normalize(file.bytes, file.filename);
  } catch (const std::exception &error) {
    if (view) MessageBar::show(view, errorText(error));
  }
  return std::nullopt;
}
