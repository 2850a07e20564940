/*
 * Holds what a test gives an element: attribute values, settable marks, and handlers for writes
 * and actions, each kept by name. The methods here only fill and read back that state; none of
 * them runs a handler or enforces a settable mark. Most return the element itself for chaining,
 * but addChild returns the new child, so a chain goes on from there.
 */
#include "platform/sim/SimulatedElement.h"

#include "platform/AXNames.h"
#include "platform/sim/SimulatedDesktop.h"

namespace corvane {

namespace platform::sim {

SimulatedElement::SimulatedElement(SimulatedDesktop& desktop, AXElement handle, std::int32_t processIdentifier,
                                   Role role)
    : desktop_(desktop), handle_(handle), processIdentifier_(processIdentifier), role_(role) {}

SimulatedElement& SimulatedElement::set(std::string attribute, AXValue value, bool settable) {
    // False leaves an earlier settable mark in place; setSettable withdraws it.
    if (settable) {
        settable_.insert(attribute);
    }
    attributes_.insert_or_assign(std::move(attribute), std::move(value));
    return *this;
}

SimulatedElement& SimulatedElement::remove(std::string_view attribute) {
    if (auto found = attributes_.find(attribute); found != attributes_.end()) {
        attributes_.erase(found);
    }
    return *this;
}

SimulatedElement& SimulatedElement::setSettable(std::string attribute, bool settable) {
    if (settable) {
        settable_.insert(std::move(attribute));
    } else {
        settable_.erase(attribute);
    }
    return *this;
}

std::optional<AXValue> SimulatedElement::stored(std::string_view attribute) const {
    auto found = attributes_.find(attribute);
    if (found == attributes_.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool SimulatedElement::isStoredSettable(std::string_view attribute) const { return settable_.count(attribute) > 0; }

// Marks the attribute settable as well; a second handler for the same name replaces the first.
SimulatedElement& SimulatedElement::onSet(std::string attribute, std::function<AXError(const AXValue&)> handler) {
    settable_.insert(attribute);
    setters_.insert_or_assign(std::move(attribute), std::move(handler));
    return *this;
}

SimulatedElement& SimulatedElement::onAction(std::string action, std::function<AXError()> handler) {
    actions_.insert_or_assign(std::move(action), std::move(handler));
    return *this;
}

SimulatedElement& SimulatedElement::addChild() {
    // The desktop creates the child; only its handle is kept here.
    SimulatedElement& child = desktop_.createElement(processIdentifier_, Role::custom);
    child.set(AXAttribute::parent, handle_);
    children_.push_back(child.handle());
    return child;
}

} // namespace platform::sim

} // namespace corvane
