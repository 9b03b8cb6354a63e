#pragma once

// The stored values a page of the options sheet shows, each as the page's member and the
// member of the record it comes from and goes back to: a configuration's CMailConfig or the
// program-wide CAppSettings. A page lists them once; Fill and Collect follow the list.

#include "config/StoredValues.h"

#include <QString>
#include <span>
#include <utility>
#include <variant>

template <typename Page>
using CPageValue = std::variant<std::pair<int Page::*, int CMailConfig::*>,
                                std::pair<QString Page::*, QString CMailConfig::*>,
                                std::pair<int Page::*, int CAppSettings::*>,
                                std::pair<QString Page::*, QString CAppSettings::*>>;

// One entry of a page's list: the page's member shows the record's value.
template <typename Page, typename Type, typename Record>
constexpr CPageValue<Page> Shows(Type Page::*member, Type Record::*value) {
    return std::pair{member, value};
}

namespace PageValues {
template <typename Type>
const CMailConfig& RecordOf(Type CMailConfig::*, const CMailConfig& config, const CAppSettings&) {
    return config;
}
template <typename Type>
const CAppSettings& RecordOf(Type CAppSettings::*, const CMailConfig&,
                             const CAppSettings& settings) {
    return settings;
}
template <typename Type>
CMailConfig& RecordOf(Type CMailConfig::*, CMailConfig& config, CAppSettings&) {
    return config;
}
template <typename Type>
CAppSettings& RecordOf(Type CAppSettings::*, CMailConfig&, CAppSettings& settings) {
    return settings;
}
} // namespace PageValues

// Puts the listed values of the records into the page's members.
template <typename Page>
void FillValues(Page& page, std::span<const CPageValue<Page>> values, const CMailConfig& config,
                const CAppSettings& settings) {
    for (const CPageValue<Page>& value : values) {
        std::visit(
            [&](const auto& shown) {
                page.*shown.first =
                    PageValues::RecordOf(shown.second, config, settings).*shown.second;
            },
            value);
    }
}

// Gives the page's members of the listed values back to the records.
template <typename Page>
void CollectValues(const Page& page, std::span<const CPageValue<Page>> values, CMailConfig& config,
                   CAppSettings& settings) {
    for (const CPageValue<Page>& value : values) {
        std::visit(
            [&](const auto& shown) {
                PageValues::RecordOf(shown.second, config, settings).*shown.second =
                    page.*shown.first;
            },
            value);
    }
}
