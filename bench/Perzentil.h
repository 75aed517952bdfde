#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zyklora::bench {

/// The value below which the share `p` (0 … 1) of `werte` lies; 0 for none.
inline double perzentil(std::vector<double> werte, double p) {
    if (werte.empty()) return 0;
    std::sort(werte.begin(), werte.end());
    const auto stelle = static_cast<std::size_t>(p * static_cast<double>(werte.size()));
    return werte[std::min(werte.size() - 1, stelle)];
}

}  // namespace zyklora::bench
