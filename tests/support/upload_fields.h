// The text parts of a multipart request the stand-in saw, by name.
#pragma once

#include "backend/standin_server.h"

#include <QMap>

inline QMap<QString, QString> textFields(const StandinRequest &request) {
  QMap<QString, QString> fields;
  for (const StandinPart &part : request.parts)
    if (part.filename.isEmpty()) fields.insert(part.name, QString::fromUtf8(part.bytes));
  return fields;
}
