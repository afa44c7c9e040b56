// A slow route of the stand-in: its answers go out later, as a slow server's would, while the
// request is recorded at once. Tests press a button twice while the first answer is on its way.
#pragma once

#include <QByteArray>
#include <QString>

class StandinServer;

// Delays the answers of the route `pattern` (as it was given to StandinServer::route) by
// `delayMs`; the route answers as it did before, only later. A route not set yet answers 404.
void delayRoute(StandinServer &server, const QByteArray &method, const QString &pattern, int delayMs);
