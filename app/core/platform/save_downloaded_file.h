// Saving downloaded bytes where the user chooses, under a name made safe for the disk.
#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

// A file name fit to propose and write: trimmed, every run of \ / : * ? " < > | made one "_",
// leading dots dropped (no hidden files, no "..") and "download" for what is left empty; a name
// too long for the disk keeps its start and its extension within 200 bytes.
QString safeDownloadName(const QString &suggested);

// Asks for a place in the save panel ("Save file") proposing the safe name; true when the
// bytes were written there, false when the user cancelled. A failed write throws.
QCoro::Task<bool> saveDownloadedFile(QByteArray bytes, QString suggestedName);

// Writes the bytes to `path` as a whole (nothing half-written on failure); throws AppError.
void writeWholeFile(const QString &path, const QByteArray &bytes);
