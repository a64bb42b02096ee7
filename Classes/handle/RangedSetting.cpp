/*
 * Bounds a stored number for use as a setting: read fetches the key (0 without a store), and from
 * maps non-positive or NaN values to the fallback, then clamps.
 */
#include "handle/RangedSetting.h"

#include <algorithm>

#include "platform/UserDefault.h"

double RangedSetting::from(double stored, double fallback, double least, double most)
{
    // NaN fails the comparison and takes the fallback too.
    if (!(stored > 0.0)) {
        return fallback;
    }
    return std::clamp(stored, least, most);
}

double RangedSetting::read(reef::UserDefault* defaults, const char* key, double fallback, double least, double most)
{
    const double stored = defaults != nullptr ? defaults->getDoubleForKey(key, 0.0) : 0.0;
    return from(stored, fallback, least, most);
}
