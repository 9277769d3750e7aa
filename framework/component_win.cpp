/*
 * Refuses each property and each child no derived class has accepted.
 */
#include "framework/component_win.h"

namespace fw {

bool TComponent::SetProperty(PropertyReader& reader) { return reader.Unknown(); }

bool TComponent::AddChild(TComponent&) { return false; }

}  // namespace fw
