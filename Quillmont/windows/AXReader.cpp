/*
 * Reads Accessibility attributes as plain typed values, folding every kind of failure into
 * "absent". The attribute readers share read(), differing only in the accessor they pass to pick
 * one kind out of the value; the window number has its own call and its own check.
 */
#include "Quillmont/windows/AXReader.h"

#include "platform/Accessibility.h"

namespace corvane {

namespace {

// The attribute's value when the call succeeded with one of the wanted kind.
template <typename Get>
auto read(platform::Accessibility& accessibility, platform::AXElement element, std::string_view attribute, Get get)
    -> std::optional<std::remove_cvref_t<decltype(*get(std::declval<const platform::AXValue&>()))>> {
    // `result` is local, so the return type strips const and reference from what the accessor
    // yields and the value is copied out.
    auto result = accessibility.copyAttributeValue(element, attribute);
    if (!result.ok() || !result.value) return std::nullopt;
    // Tests whether the accessor found its kind, not the value itself: an attribute that reads
    // false comes back as a present false.
    if (auto value = get(*result.value)) return *value;
    return std::nullopt;
}

} // namespace

std::optional<std::string> AXReader::string(platform::AXElement element, std::string_view attribute) const {
    return read(accessibility_, element, attribute, [](const platform::AXValue& v) { return v.text(); });
}

std::optional<bool> AXReader::boolean(platform::AXElement element, std::string_view attribute) const {
    return read(accessibility_, element, attribute, [](const platform::AXValue& v) { return v.boolean(); });
}

std::optional<platform::AXElement> AXReader::element(platform::AXElement element, std::string_view attribute) const {
    return read(accessibility_, element, attribute, [](const platform::AXValue& v) { return v.element(); });
}

std::vector<platform::AXElement> AXReader::elements(platform::AXElement element, std::string_view attribute) const {
    auto list = read(accessibility_, element, attribute, [](const platform::AXValue& v) { return v.elements(); });
    return list ? std::move(*list) : std::vector<platform::AXElement>{};
}

std::optional<std::uint32_t> AXReader::windowNumber(platform::AXElement window) const {
    auto result = accessibility_.windowNumber(window);
    // Zero is treated as no number even when the call succeeds.
    if (!result.ok() || !result.value || *result.value == 0) return std::nullopt;
    return result.value;
}

} // namespace corvane
