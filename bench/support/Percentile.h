// SPDX-License-Identifier: MIT
#ifndef PERCENTILE_H
#define PERCENTILE_H

#include <algorithm>
#include <vector>

// The value below which the given share of the values lie; values must not be empty.
inline double percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

#endif
