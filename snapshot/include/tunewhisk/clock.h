// The wall clock in the unit that dates and records carry.
#pragma once

#include <glib.h>

namespace tunewhisk {

// Now, in seconds since 1970-01-01 00:00 UTC.
inline double secondsSince1970() { return static_cast<double>(g_get_real_time()) / G_USEC_PER_SEC; }

}  // namespace tunewhisk
