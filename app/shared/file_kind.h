// What a file is shown as (a picture, a PDF, anything else), decided the same way by the chat's
// bubbles and by the file viewer: by the media type the server gives, unless that type is generic
// (none, or application/octet-stream, as files sent from this program are uploaded and kept), in
// which case by the file's name and, once its bytes are there, its content.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace file_kind {

// Whether a media type says nothing of what the file holds.
bool isGenericType(const QString &type);
// The media type to go by, in lower case and without parameters: the server's, or when that is
// generic, the one the name and the content (when given) suggest; else the server's as it is.
QString effectiveType(const std::optional<QString> &serverType, const QString &name, const QByteArray &content = {});
bool isImage(const std::optional<QString> &serverType, const QString &name, const QByteArray &content = {});
bool isPdf(const std::optional<QString> &serverType, const QString &name, const QByteArray &content = {});

}  // namespace file_kind
