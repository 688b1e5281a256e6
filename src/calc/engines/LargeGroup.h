#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

// The budgets of one board layout's search in a large group. Each fill of a board's search costs
// more the more part entries its lists hold (the memo's keys, the scans and the list copies grow
// with them), and a larger group lays out more boards too, so that a group's run grows far faster
// than the group. Past kLargeGroupEntries entries (parts and secondary parts) a budget shrinks
// with the cube of kLargeGroupEntries over the entries; up to it every budget stays as it is, and
// no group of the bench jobs up to 300 part types, the public instances or the examples is past
// it. The row engine's row takes at most kLargeGroupEntries candidates there. The budgets stay
// counts: a result never depends on the machine or the number of threads.
inline constexpr std::size_t kLargeGroupEntries = 128;

constexpr std::int64_t LargeGroupBudget(std::int64_t budget, std::size_t entries)
{
    if (entries <= kLargeGroupEntries) {
        return budget;
    }
    const auto all = static_cast<std::int64_t>(entries);
    const auto most = static_cast<std::int64_t>(kLargeGroupEntries);
    return std::max<std::int64_t>(1, budget * most / all * most / all * most / all);
}
