#pragma once

// Binds a form description to the class that declares the form: each object of the description
// is created into the field of its name and given its properties, and event properties find the
// class's handler methods by name.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/component_win.h"
#include "framework/form_description.h"
#include "framework/properties_win.h"

namespace fw {

class TFormBinding : public THandlerLookup {
 public:
  // Handlers are methods of receiver, the form of that class.
  TFormBinding(TObject& receiver, const char* className) : receiver_(receiver), className_(className) {}

  // Declared by the form class in declaration order, so that the description can name them.
  template <class T>
  void Field(const char* name, T*& field) {
    fields_.push_back(FieldEntry{name, T::ClassName, &field, &CreateInto<T>, false});
  }
  template <class F>
  void Handler(const char* name, void (F::*method)(TObject*)) {
    notifyHandlers_.push_back({name, static_cast<TNotifyEvent::Method>(method)});
  }
  template <class F>
  void Handler(const char* name, void (F::*method)(TObject*, char&)) {
    keyPressHandlers_.push_back({name, static_cast<TKeyPressEvent::Method>(method)});
  }
  template <class F>
  void Handler(const char* name, void (F::*method)(TObject*, TCloseAction&)) {
    closeHandlers_.push_back({name, static_cast<TCloseEvent::Method>(method)});
  }

  // The root's properties go to form, its objects are created owned by form into components
  // (in the order of the description) and placed in their parents. False with the reason, naming
  // the line, when the description and the class do not fit together.
  bool Read(const DescriptionObject& root, TComponent& form, std::vector<std::unique_ptr<TComponent>>& components,
            std::string& error);

  TNotifyEvent FindNotify(std::string_view name) const override;
  TKeyPressEvent FindKeyPress(std::string_view name) const override;
  TCloseEvent FindClose(std::string_view name) const override;

 private:
  struct FieldEntry {
    const char* name;
    const char* className;
    void* slot;
    TComponent* (*create)(TComponent& owner, void* slot);
    bool assigned;
  };
  template <class M>
  struct NamedMethod {
    const char* name;
    M method;
  };

  template <class T>
  static TComponent* CreateInto(TComponent& owner, void* slot) {
    T* component = new T(&owner);
    *static_cast<T**>(slot) = component;
    return component;
  }
  template <class Event, class M>
  Event Find(const std::vector<NamedMethod<M>>& handlers, std::string_view name) const {
    for (const auto& h : handlers) {
      if (name == h.name) return Event(&receiver_, h.method);
    }
    return Event();
  }

  bool ReadObject(const DescriptionObject& object, TComponent& owner, TComponent& parent,
                  std::vector<std::unique_ptr<TComponent>>& components, std::string& error);
  bool ReadProperties(const DescriptionObject& object, TComponent& component, std::string& error) const;

  TObject& receiver_;
  const char* className_;
  std::vector<FieldEntry> fields_;
  std::vector<NamedMethod<TNotifyEvent::Method>> notifyHandlers_;
  std::vector<NamedMethod<TKeyPressEvent::Method>> keyPressHandlers_;
  std::vector<NamedMethod<TCloseEvent::Method>> closeHandlers_;
};

}  // namespace fw
