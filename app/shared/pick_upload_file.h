// Picks one file for an upload the one way every screen does it: the open panel, reading the
// chosen file and preparing it as an image upload.
#pragma once

#include "core/platform/image_upload_normalizer.h"

#include <QString>
#include <optional>

class QWidget;

// The name filter of the open panel for pictures.
inline const QString kImageFilesFilter = QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.webp *.bmp *.heic *.heif)");

// The chosen file read and prepared. None when nothing was chosen, when the file has no bytes or
// when `context` went away meanwhile (the panel runs its own event loop); a failure to read or
// prepare it shows its text in `context`'s message bar and gives none.
std::optional<NormalizedImageUpload> pickUploadFile(QWidget *context, const QString &title, const QString &filter);
