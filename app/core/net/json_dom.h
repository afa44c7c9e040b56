// The parser's own view of a JsonDomRef, for the few sources that read parsed documents.
#pragma once

#include "core/net/json_document.h"

#include <simdjson.h>
#include <bit>
#include <type_traits>

namespace json_dom {

static_assert(sizeof(simdjson::dom::element) == sizeof(JsonDomRef) &&
              std::is_trivially_copyable_v<simdjson::dom::element>);

inline simdjson::dom::element element(const JsonDomRef &ref) { return std::bit_cast<simdjson::dom::element>(ref); }
inline JsonDomRef ref(simdjson::dom::element element) { return std::bit_cast<JsonDomRef>(element); }

// The map form of one value of a parsed document.
JsonValue toValue(simdjson::dom::element element);

}  // namespace json_dom
