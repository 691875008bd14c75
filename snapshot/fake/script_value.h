// Service values written as JSON, for scripting the fake service.
#pragma once

#include <nlohmann/json.hpp>

#include "tunewhisk/service.h"

namespace tunewhisk {

// null → none, string → text, number → number (true/false → 1/0),
// array → list, object → dictionary, except {"$date": s}: the date s
// seconds from `nowSeconds`.
Value valueFromJson(const nlohmann::json& json, double nowSeconds);

}  // namespace tunewhisk
