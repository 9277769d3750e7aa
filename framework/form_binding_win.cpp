/*
 * Turns a parsed description tree into live components, one for each object below the root. Read
 * gives the root's properties to the form, then ReadObject goes depth-first through the children
 * and creates each through the field entry of the same name, so fields and handlers must be
 * declared before Read runs. The first mismatch ends the walk with its reason in error.
 */
#include "framework/form_binding_win.h"

#include <algorithm>

namespace fw {

bool TFormBinding::Read(const DescriptionObject& root, TComponent& form,
                        std::vector<std::unique_ptr<TComponent>>& components, std::string& error) {
  if (!ReadProperties(root, form, error)) return false;
  for (const DescriptionObject& child : root.children) {
    if (!ReadObject(child, form, form, components, error)) return false;
  }
  // Checked only after the whole tree is read, because an object may sit at any depth. A field
  // left over here would be a pointer that this binding never set.
  for (const FieldEntry& field : fields_) {
    if (!field.assigned) {
      error = std::string(field.className) + " " + field.name + " is missing from the description";
      return false;
    }
  }
  return true;
}

bool TFormBinding::ReadObject(const DescriptionObject& object, TComponent& owner, TComponent& parent,
                              std::vector<std::unique_ptr<TComponent>>& components, std::string& error) {
  auto field = std::find_if(fields_.begin(), fields_.end(),
                            [&](const FieldEntry& f) { return object.name == f.name; });
  if (field == fields_.end()) {
    error = LineError(object.line, className_ + std::string(" has no field ") + object.name);
    return false;
  }
  if (object.className != field->className) {
    error = LineError(object.line, object.name + " is a " + field->className + ", not a " + object.className);
    return false;
  }
  if (field->assigned) {
    error = LineError(object.line, object.name + " appears twice");
    return false;
  }
  TComponent* component = field->create(owner, field->slot);
  // The list takes ownership at once, so the component is already held if a later step returns
  // false.
  components.emplace_back(component);
  // Nothing clears this flag, so a second Read of the same objects fails with "appears twice".
  field->assigned = true;
  component->SetName(object.name);
  // Properties come before AddChild, so the parent receives a child that is already configured.
  if (!ReadProperties(object, *component, error)) return false;
  if (!parent.AddChild(*component)) {
    error = LineError(object.line, object.name + " cannot be placed in " + parent.Name());
    return false;
  }
  for (const DescriptionObject& child : object.children) {
    // The owner stays the form at every level; only the parent changes.
    if (!ReadObject(child, owner, *component, components, error)) return false;
  }
  return true;
}

bool TFormBinding::ReadProperties(const DescriptionObject& object, TComponent& component, std::string& error) const {
  for (const DescriptionProperty& property : object.properties) {
    PropertyReader reader(*this, property);
    if (!component.SetProperty(reader)) {
      error = reader.Error() + " (" + object.name + ")";
      return false;
    }
  }
  return true;
}

TNotifyEvent TFormBinding::FindNotify(std::string_view name) const {
  return Find<TNotifyEvent>(notifyHandlers_, name);
}

TKeyPressEvent TFormBinding::FindKeyPress(std::string_view name) const {
  return Find<TKeyPressEvent>(keyPressHandlers_, name);
}

TCloseEvent TFormBinding::FindClose(std::string_view name) const {
  return Find<TCloseEvent>(closeHandlers_, name);
}

}  // namespace fw
