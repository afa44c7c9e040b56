// JSON text that keeps the order of an object's members as the map holds them, for request
// bodies whose reader shows that order (toJsonText goes through Qt's JSON object, which sorts
// members by name).
#pragma once

#include "core/net/json.h"

QByteArray toOrderedJsonText(const JsonValue &value);
