/*
 * Mixes two packed colours one byte channel at a time.
 */
#include "base/colour.h"

#include <algorithm>
#include <cmath>

namespace tolvan {

int BlendColour(int first, int second, int percent) {
    int result = 0;
    for (int shift : {0, 8, 16}) {
        int a = (first >> shift) & 0xFF, b = (second >> shift) & 0xFF;
        long c = a + std::lround(percent * (b - a) / 100.0);
        // A percent outside 0 to 100 can overshoot; the clamp keeps it out of neighbouring
        // channels.
        result |= static_cast<int>(std::clamp(c, 0L, 255L)) << shift;
    }
    return result;
}

}  // namespace tolvan
